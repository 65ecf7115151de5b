#pragma once

#include <string>

#include "Api.h"

namespace tolvane_server {

// Staff of a school: a grade head, principal, counsellor or head teacher the operator placed
// there, or a teacher with a verified class in it. A school someone merely names in a form
// gives no rights.
bool schoolStaff(Ctx& c, const json& user, const std::string& schoolId);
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
