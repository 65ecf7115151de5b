#pragma once

#include <cstdint>
#include <string>

#include "Api.h"
#include "Http.h"

namespace tolvane_server {

// Guards on what can be guessed: passwords, SMS codes and head teachers' phones. Each counts
// wrong answers per account, phone or class across client addresses, refuses (code 10005, and
// nothing stored) once a budget is spent, and never turns on the owner of the right answer:
// a stranger's failures hold the stranger, and slow the people they aim at by a minute at most.

// The guards' counters and their units, shared with the budgets of codes asked for.
constexpr int64_t kGuardMinute = 60 * 1000;
constexpr int64_t kGuardHour = 60 * kGuardMinute;
class Limits;
Limits& requestLimits(Ctx& c);
// A request that writes runs twice (as a reader, then as the writer): what it counted in the
// first run is not counted again.
bool countedBefore(Ctx& c, const std::string& key);
void markCounted(Ctx& c, const std::string& key);

// The request's network (see networkOf in Http.h).
std::string networkOf(Ctx& c);
// Who pays for the wrong answers' counters a try from `address` makes (see Limits): its
// network, an IPv6 one with its whole /48 (what one subscriber or one rented server may be
// given), so that a holder of many /64s still pays from one share.
std::string payerOf(const std::string& address);

// The places an account signed in from are kept in its record for a month, so that a restart
// forgets none: its networks, and each device together with the network it signed in from.
// `signedInFrom` records the request's (the caller writes the record). `knownPlace` tells
// whether the request names a device the account signed in from on the network it comes from:
// a device id goes in the clear and a network is shared with strangers, so neither alone makes
// a stranger the owner.
void signedInFrom(Ctx& c, json& user);
bool knownPlace(Ctx& c, const json& user);
// The same for a request from `address` naming `device` (empty: none), at `now`.
void signedInFrom(json& user, const std::string& address, const std::string& device, int64_t now);
bool knownPlace(const json& user, const std::string& address, const std::string& device, int64_t now);
// Whether the request's network is one the account signed in from: for the requests about SMS
// codes, which name no device. What it opens is bounded by the code itself, which reaches
// only the owner's phone (see guardCodeAsked).
bool knownNetwork(Ctx& c, const json& user);
bool knownNetwork(const json& user, const std::string& address, int64_t now);
// Records written when registration kept the device id in the clear lose it: a device alone
// is no place of the account's. Answers how many records changed.
class Store;
int forgetStoredDevices(Store& store);

// Before a password of the account with this phone (`user`, or null for no account) is
// checked: refuses while this place must wait for the account (its network, or the device
// when the account signed in from it on this network: a stranger on the owner's network never
// locks her device, and one sending her device id from elsewhere is counted where he is),
// while the account's wrong passwords of the day are spent for a place it never signed in
// from, and slows a network that failed with many accounts (where the table had no room for
// the network's counters, by its /24 or /48). Each slowing holds the try from here until the
// request ends, so that tries sent at once are let through as if one by one.
void guardPassword(Ctx& c, const std::string& phone, const json* user);
// A wrong password; for a number that is no account (`user` null) nothing is held.
void wrongPassword(Ctx& c, const std::string& phone, const json* user);
void rightPassword(Ctx& c, const std::string& phone, const json* user);
// A password set from a code ends the locks of the account's own places (its devices', and
// the request's network, where the code was typed) and leaves what strangers spent elsewhere:
// a reset gives them no new guesses. A reset naming no device gives its network a few sign-in
// tries past the day's budgets for an hour, so that her device signs in there next.
void passwordWasReset(Ctx& c, const std::string& phone);

// Wrong codes are counted in pools of 20 a day, named by `pool`: a phone's reset codes share
// one, and each inviter's invitations of a number have their own, so that nobody else's
// invitations spend them.
//
// Whether a code of this pool may be sent to the request's place (`user`: the account of the
// phone, null for a phone without one). Refuses once the pool's wrong codes of the day are
// spent, except to a place the account signed in from.
void guardCodeAsked(Ctx& c, const std::string& pool, const json* user);
// Before the code is checked; `sms` is the share of it the request's place asked for (what
// askedFrom kept, with its tries), or null. Refuses once the
// pool's wrong codes of the day are spent, except for a try from the place that asked for the
// code when the account signed in from there (see guardCodeAsked). The try is counted as a
// wrong one here, before the code is looked at: tries sent at once cannot pass the pool.
void guardCode(Ctx& c, const std::string& pool, const json* sms, const json* user);
// A wrong code; answers whether it counts against the share `sms` of the code (a try from the
// place that asked for that share does; a stranger's tries cannot spend another place's).
bool wrongCode(Ctx& c, const std::string& pool, const json* sms);
// The try guarded was no wrong code (the code was right, or there was none to try): what
// guardCode counted goes back.
void codeNotWrong(Ctx& c, const std::string& pool);
// What a code's record keeps of the place that asked for it.
json askedFrom(Ctx& c);
// Whether the request comes from the place `asked` (what askedFrom kept).
bool askedHere(Ctx& c, const json& asked);

// Whether `phone` is the head teacher's phone of a confirmed class. A wrong one counts against
// the account and the class; the account's spent budget refuses the request, and so does the
// class's for the accounts that failed with it that day (others, on the same network too, may
// still give the right phone). An empty phone guesses nothing, and a class still waiting for
// its school's confirmation opens to no phone.
bool classPhoneOpens(Ctx& c, const json& cls, const std::string& phone);

}  // namespace tolvane_server
