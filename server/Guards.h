#pragma once

#include <cstdint>
#include <string>

#include "Api.h"

namespace tolvane_server {

// Guards on what can be guessed: passwords, SMS codes and head teachers' phones. Each counts
// wrong answers per account, phone or class across client addresses, refuses (code 10005, and
// nothing stored) once a budget is spent, and never turns on the owner of the right answer:
// a password lock holds one address, and a reset ends it.

// The guards' counters and their units, shared with the budgets of codes asked for.
constexpr int64_t kGuardMinute = 60 * 1000;
constexpr int64_t kGuardHour = 60 * kGuardMinute;
class Limits;
Limits& requestLimits(Ctx& c);
// A request that writes runs twice (as a reader, then as the writer): what it counted in the
// first run is not counted again.
bool countedBefore(Ctx& c, const std::string& key);
void markCounted(Ctx& c, const std::string& key);

// Before a password of the account with this phone is checked: refuses while this address must
// wait for the account, and while the account's wrong passwords of the day are spent for an
// address it never signed in from, or while this address has failed with too many accounts.
void guardPassword(Ctx& c, const std::string& phone);
void wrongPassword(Ctx& c, const std::string& phone);
void rightPassword(Ctx& c, const std::string& phone);
// A password set from a code ends every lock on the account.
void passwordWasReset(Ctx& c, const std::string& phone);

// Before an SMS code for this phone is checked (or sent): refuses once the phone's wrong codes
// of the day are spent, whatever code or address they were tried with.
void guardCode(Ctx& c, const std::string& phone);
void wrongCode(Ctx& c, const std::string& phone);

// Whether `phone` is the head teacher's phone of a confirmed class. A wrong one counts against
// the account and the class; a spent budget refuses the request. An empty phone guesses nothing,
// and a class still waiting for its school's confirmation opens to no phone.
bool classPhoneOpens(Ctx& c, const json& cls, const std::string& phone);

}  // namespace tolvane_server
