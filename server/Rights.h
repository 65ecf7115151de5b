#pragma once

#include <cstdint>
#include <string>

#include "Api.h"

namespace tolvane_server {

// Staff of a school: a grade head, principal, counsellor or head teacher the operator placed
// there. A school someone merely names in a form, or a class someone made or joined in it,
// gives no rights over the school.
bool schoolStaff(Ctx& c, const json& user, const std::string& schoolId);
// A class made by someone who does not hold its school waits until the school's staff confirm
// it; until then its head teacher's phone is only what its maker said, and it lets nobody in.
bool confirmedClass(const json& cls);
// A class that waited this many days without being confirmed is gone: listed to nobody, found
// by nobody, and erased when the server starts or someone names its place again.
constexpr int kWaitingClassDays = 14;
bool goneClass(const json& cls, int64_t now);
// Who is shown a class in lists and may file a child under it: a confirmed class is for
// everyone, a waiting one only for its maker and its school's staff.
bool mayListClass(Ctx& c, const json& cls);
// At start-up: erases the classes that waited too long, and opens the classes made in the app
// that staff confirmed while confirming left a class closed (in transactions of its own,
// writing only when there are some); answers how many of each.
struct ClassesSettled {
    int dropped = 0, opened = 0;
};
ClassesSettled settleClasses(Store& store, int64_t now);
// The operator refuses a waiting class: it is erased (a confirmed one is not). Answers what was
// done; throws std::invalid_argument for an unknown or confirmed class.
std::string refuseClass(Store& store, const std::string& id);
// A teacher asks for a class of a school by grade and number (or by id) with its head
// teacher's phone: 1 joined, 2 refused (a wrong phone, or none), 0 waiting for the school to
// confirm a class that is new or not yet confirmed. The school's staff confirm such a class,
// with the phone they give, and join it. `cls` is the class found, or null: then the new one.
int teacherAsksForClass(Ctx& c, json& cls, const std::string& schoolId, int grade, int index, const std::string& phone);
// The notice that tells the school's staff a class waits for them: a system notice whose tap
// opens the profile editor, where staff confirm a class. Once the class is confirmed it says
// who opened it, and once it is refused or its wait runs out, that it is gone; either way that
// nothing is left to do.
constexpr int kClassWaitsNotice = 12;
enum class ClassWaitEnd { refused, expired };
// What those notices say of a class gone without being confirmed.
std::string classWaitEnded(Store& store, const json& cls, ClassWaitEnd end);
// Tells the staff who confirm classes (the school's principal and counsellors, the grade heads
// of its grade) that `cls`, made by the teacher named `makerName`, waits, and how it is
// confirmed: a notice in each one's messages.
void tellStaffClassWaits(Store& store, int64_t now, const json& cls, const std::string& makerName);
// A topic published to classes is for the members of those classes and the school's staff;
// school-wide and public topics are for everyone.
bool canReadTopic(Ctx& c, const json& topic);
// The head teacher's phone guards a class: only its members and its school's staff see it.
bool mayKnowClassPhone(Ctx& c, const json& cls);
// A child whose class was given without the head teacher's phone waits for a verification
// before the family counts as members of that class.
bool verifiedChild(const json& student);
// Whether `url` names a picture this server stored (an avatar cannot point elsewhere).
bool ownPicture(const Settings& settings, const std::string& url);
// The staff roles an operator gives (grade head, principal, counsellor, head teacher).
inline bool operatorRole(int role) { return role >= 2 && role <= 5; }

}  // namespace tolvane_server
