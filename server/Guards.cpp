#include "Guards.h"

#include <arpa/inet.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "Limits.h"
#include "Model.h"
#include "Rights.h"
#include "Sessions.h"
#include "Store.h"

namespace tolvane_server {

namespace {

constexpr int64_t kGuardDay = 24 * kGuardHour;

// Wrong passwords from one network for one account: slower from the 3rd (a second, doubling,
// at most a minute); the 10th and each one after it make that network wait a quarter of an
// hour, until a day passes without one.
const Limits::Policy kPasswordsFromAddress{3, 10, 15 * kGuardMinute, kGuardDay};
// Wrong passwords of one account a day, from every network; once spent, places the account
// signed in from try as before, and every network (as it pays: an IPv4 address, an IPv6 /48)
// that has not guessed at it from elsewhere that day has one try, while the wrong late ones
// last: kLateTriesPerRegion from each region (an IPv4 /16, an IPv6 /32) and kLateTriesPerDay
// in all. Her right password from a new phone on a new network still gets in however much
// strangers guessed from theirs, unless they spent her new place's region too, or the day's
// late tries from at least kLateTriesPerDay / kLateTriesPerRegion regions: a stranger gains one
// guess for each fresh network he holds, at most kLateTriesPerDay, and cannot spend where she
// will come from next with a handful of addresses. A reset leaves what strangers spent.
constexpr int kPasswordsPerDay = 50;
constexpr int kLateTriesPerRegion = 5;
// Counted in counters of their most times each (see Limits::kMostTimes), the first with room.
constexpr int kLateCounters = 8;
constexpr int kLateTriesPerDay = kLateCounters * static_cast<int>(Limits::kMostTimes);
// After a reset the network it was made from has a few sign-in tries within the hour past
// every day's budget: the reset names no device, so it is there that her device signs in next.
constexpr int kTriesAfterReset = 3;
// Accounts one network may fail with in an hour before it is slowed: each further account it
// fails with makes its next try for an account new to it wait (a second, doubling, at most a
// minute). Numbers that are no account are not counted: nothing is guessed with them.
constexpr int kAccountsPerAddress = 20;
const Limits::Policy kSpreadSlowing{1, INT_MAX, 0, kGuardHour};
// Wrong SMS codes of one phone a day, over all its codes and networks: with six digits, a
// takeover within a day stays below one chance in 50,000.
constexpr int kCodesPerDay = 20;
// Once those are spent, the owner still takes a code she asked for from a place her account
// signed in from, with this many wrong tries a day per place.
constexpr int kCodesPerKnownPlace = 3;
// Wrong head teachers' phones a day: per account and per class. Once a class's are spent, the
// accounts that failed with it that day are held; others still try.
constexpr int kClassPhonesPerAccount = 10;
constexpr int kClassPhonesPerClass = 20;
// Wrong answers' counters a try from a device the account signed in from (on the network it
// signed in from) may still make once that network's part of the table is spent (a stranger
// behind the same address may have spent it): paid from the account's own few, which nobody
// without that device id on that network can spend.
constexpr size_t kDeviceCounters = 3;
// The places an account remembers, and for how long.
constexpr size_t kPlacesKept = 20;
constexpr int64_t kPlaceLife = 30 * kGuardDay;

// Every place's failures with the account of this phone start with this.
std::string accountPairs(const std::string& phone) { return "pw:" + phone + "@"; }

std::string waitWords(int64_t wait) {
    if (wait > kGuardMinute) {
        return "登录失败次数过多，请" + std::to_string((wait + kGuardMinute - 1) / kGuardMinute) + "分钟后再试";
    }
    return "登录失败次数过多，请" + std::to_string((wait + 999) / 1000) + "秒后再试";
}

// Places as the record keeps them: hashes, so the database lists no addresses and no device
// ids. A place is a network, and a device together with the network it signed in from: the
// device id goes in the clear, so anyone may send hers, and alone it proves nothing; nor does a
// network, which strangers share (a school's Wi-Fi, a carrier's address).
std::string networkHash(const std::string& address) { return sha256Hex("net:" + networkOf(address)).substr(0, 32); }
std::string pairHash(const std::string& address, const std::string& device) {
    return sha256Hex("pair:" + networkOf(address) + '\n' + device).substr(0, 32);
}

std::vector<std::string> placesOf(const std::string& address, const std::string& device) {
    std::vector<std::string> places = {networkHash(address)};
    if (!device.empty()) places.push_back(pairHash(address, device));
    return places;
}

std::vector<std::string> placesOf(Ctx& c) { return placesOf(c.clientAddress, c.opt("imei")); }

bool sameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

bool holdsPlace(int64_t now, const json& user, const std::string& mine) {
    const json* places = user.contains("places") ? &user["places"] : nullptr;
    if (!places || !places->is_array()) return false;
    for (auto& place : *places) {
        if (place.is_object() && sameText(place.value("h", ""), mine) &&
            now - place.value("t", int64_t{0}) <= kPlaceLife) {
            return true;
        }
    }
    return false;
}

bool holdsPlace(Ctx& c, const json& user, const std::string& mine) { return holdsPlace(c.now, user, mine); }

// The request's device on its network, when the account signed in from that pair ("" otherwise).
std::string knownDevice(Ctx& c, const json* user) {
    std::string device = c.opt("imei");
    if (!user || device.empty()) return "";
    std::string pair = pairHash(c.clientAddress, device);
    return holdsPlace(c, *user, pair) ? pair : "";
}

// Wrong passwords are counted, and locked, per place: the network they come from, or the
// account's own device on the network it signed in from, which is a place of its own. A
// stranger on the owner's network locks that network, never her device; one who sends her
// device id from elsewhere is that elsewhere.
std::string pairKey(Ctx& c, const std::string& phone, const json* user) {
    std::string device = knownDevice(c, user);
    return accountPairs(phone) + (device.empty() ? networkOf(c) : "dev:" + device);
}

void refuseBusy() { refuse(codes::tooSoon, "尝试的人太多，请稍后再试"); }

// Whether the request comes from the place that asked for the code `sms`.
bool fromAsker(Ctx& c, const json* sms) {
    if (!sms) return false;
    json from = sms->value("from", json::array());
    if (!from.is_array()) return false;
    for (auto& place : placesOf(c)) {
        for (auto& asked : from) {
            if (asked.is_string() && sameText(asked.get<std::string>(), place)) return true;
        }
    }
    return false;
}

std::string payerOf(Ctx& c) { return tolvane_server::payerOf(c.clientAddress); }

// A count taken before the hash, given back once the password was right.
void giveBackReserved(Ctx& c, const std::string& key) {
    if (!countedBefore(c, key)) return;
    requestLimits(c).giveBack(key, c.now);
    if (c.counted) c.counted->erase(key);
}

// What a network (as it pays: an IPv4 address, an IPv6 /48) spent of its tries at an account
// from places the account never signed in from, and the account's count of the wrong ones
// among those it let past the day's wrong passwords.
std::string lateTries(const std::string& phone) { return "pwlate:" + phone + "@"; }
std::string lateTry(Ctx& c, const std::string& phone) { return lateTries(phone) + payerOf(c); }
std::string lateCount(const std::string& phone, int i) { return "pwlatecount:" + phone + "#" + std::to_string(i); }

// Takes one of the account's wrong late tries of the day before the hash; false when all are spent.
bool reserveLate(Ctx& c, const std::string& phone) {
    for (int i = 0; i < kLateCounters; ++i) {
        if (requestLimits(c).reserveOwned(lateCount(phone, i), static_cast<int>(Limits::kMostTimes), kGuardDay,
                                          c.now)) {
            markCounted(c, lateCount(phone, i));
            return true;
        }
    }
    return false;
}

// The block of leading bits an address lies in (an IPv4-mapped IPv6 address as IPv4).
std::string blockOf(const std::string& address, int v4Bits, int v6Bits) {
    unsigned char bytes[16];
    auto cut = [&](unsigned char* at, int size, int bits) {
        for (int i = 0; i < size; ++i) {
            int keep = std::clamp(bits - 8 * i, 0, 8);
            at[i] &= static_cast<unsigned char>(0xff00 >> keep);
        }
    };
    char text[INET6_ADDRSTRLEN];
    if (inet_pton(AF_INET, address.c_str(), bytes) == 1) {
        cut(bytes, 4, v4Bits);
        if (inet_ntop(AF_INET, bytes, text, sizeof text)) return std::string(text) + "/" + std::to_string(v4Bits);
    } else if (inet_pton(AF_INET6, address.c_str(), bytes) == 1) {
        static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
        if (std::memcmp(bytes, mapped, sizeof mapped) == 0) {
            cut(bytes + 12, 4, v4Bits);
            if (inet_ntop(AF_INET, bytes + 12, text, sizeof text)) {
                return std::string(text) + "/" + std::to_string(v4Bits);
            }
        }
        cut(bytes, 16, v6Bits);
        if (inet_ntop(AF_INET6, bytes, text, sizeof text)) return std::string(text) + "/" + std::to_string(v6Bits);
    }
    return address;
}

// Where a network's late tries at an account are counted together: an IPv4 /16, an IPv6 /32.
std::string lateRegion(Ctx& c, const std::string& phone) {
    return "pwlateregion:" + phone + "@" + blockOf(c.clientAddress, 16, 32);
}

// A reset's network, and its tries after it (see kTriesAfterReset).
std::string resetFrom(Ctx& c, const std::string& phone) { return "pwreset:" + phone + "@" + networkOf(c); }
std::string triedAfterReset(Ctx& c, const std::string& phone) { return "pwresettry:" + phone + "@" + networkOf(c); }

// A network's slowing across accounts (see kSpreadSlowing), and where it is counted when the
// table has no room for the network's own counters: its /24 or /48 beside the table.
std::string spreadOf(const std::string& network) { return "pwspread@" + network; }
std::string slowOf(const std::string& network) { return "pwslow@" + network; }
std::string coarseOf(Ctx& c) { return "~" + blockOf(c.clientAddress, 24, 48); }

// Who pays for the counters a wrong password of this try would make: its network, or the
// account when its network's part is spent and the try names a device the account signed in
// from; "" when neither may.
std::string passwordPayer(Ctx& c, const std::string& phone, const json* user) {
    Limits& limits = requestLimits(c);
    // The account's own count of wrong passwords is kept with it, and always has room.
    std::string pair = pairKey(c, phone, user), spread = spreadOf(networkOf(c));
    bool own = user && knownPlace(c, *user);
    std::string network = payerOf(c);
    // A try from elsewhere also marks its network as having guessed at the account today.
    auto fits = [&](const std::string& payer, size_t most) {
        return own ? limits.canCount({pair, spread}, own, c.now, payer, most)
                   : limits.canCount({pair, spread, lateTry(c, phone)}, own, c.now, payer, most);
    };
    if (fits(network, 0)) return network;
    std::string account = "device@" + phone;
    if (!knownDevice(c, user).empty() && fits(account, kDeviceCounters)) return account;
    return "";
}

// Past the day's wrong passwords: the network's one try, if it has not guessed at the account
// from elsewhere that day; spent before any hash, so that a network sending many at once gets
// one; refused when it cannot be counted (a try that is not written down could come again).
// The account's count of late tries is taken before the hash too (given back if the password
// was right): late tries from many networks at once find no more room than the day's number.
void guardLateTry(Ctx& c, const std::string& phone) {
    const std::string mine = lateTry(c, phone), region = lateRegion(c, phone);
    if (countedBefore(c, mine)) return;
    Limits& limits = requestLimits(c);
    auto spent = [] {
        refuse(codes::tooSoon, "该账号今天密码错误次数过多，请在以前登录过的设备上登录，或通过忘记密码重设密码");
    };
    // The day's count first: a region's counter is made only for a try that found room there.
    auto giveBackLate = [&] {
        for (int i = 0; i < kLateCounters; ++i) giveBackReserved(c, lateCount(phone, i));
    };
    // Where the table had no room for a network's mark, its /24 or /48 is marked beside it (see
    // Limits::keepBeside): one late try for the block, rather than none for anyone.
    const std::string block = lateTries(phone) + coarseOf(c);
    auto used = [&](const std::string& key) { return limits.spent(key, kGuardDay, c.now) > 0; };
    if (used(mine) || (!limits.has(mine) && used(block)) || !reserveLate(c, phone)) spent();
    // A region's count is a place's: in the table, paid by the network, so that strangers
    // spread over many regions fill their own share of it, not the memory; where the table has
    // no room for it, beside it as a network's counts are (see Limits::keepBeside).
    if (limits.spent(region, kGuardDay, c.now) >= kLateTriesPerRegion) {
        giveBackLate();
        spent();
    }
    if (!limits.reserve(region, kLateTriesPerRegion, kGuardDay, c.now, payerOf(c), false)) {
        limits.keepBeside(region, c.now);
        if (!limits.reserveOwned(region, kLateTriesPerRegion, kGuardDay, c.now)) {
            giveBackLate();
            spent();
        }
    }
    std::string mark = mine;
    limits.spend(mine, c.now, payerOf(c), false);
    if (!limits.has(mine)) {
        mark = block;
        limits.keepBeside(mark, c.now);
        limits.spendOwned(mark, c.now);
    }
    // Two of the network's tries at once: neither goes on.
    if (limits.spent(mark, kGuardDay, c.now) != 1) {
        giveBackLate();
        limits.giveBack(region, c.now);
        refuseBusy();
    }
    markCounted(c, mine);
    markCounted(c, region);
}

// A reset's network may try past the day's budgets a few times within the hour (see
// kTriesAfterReset), counted before the hash and given back if the password was right.
bool triesAfterReset(Ctx& c, const std::string& phone) {
    const std::string tried = triedAfterReset(c, phone);
    if (countedBefore(c, tried)) return true;
    Limits& limits = requestLimits(c);
    int resets = limits.spent(resetFrom(c, phone), kGuardHour, c.now);
    if (resets == 0 || !limits.reserveOwned(tried, kTriesAfterReset * resets, kGuardHour, c.now)) return false;
    markCounted(c, tried);
    return true;
}

// Refuses while `slow` makes this try wait; else the try holds its place there until the
// request ends (see Limits::hold), so that tries sent at once are checked as if one by one.
// `spread` counts what makes `slow` fail (see wrongPassword); a try that can count nothing
// (a number that is no account) only looks.
void holdSlowing(Ctx& c, const std::string& slow, const std::string* spread, const Limits::Policy& policy,
                 bool counts) {
    if (c.held && c.held->holds(slow)) return;
    Limits& limits = requestLimits(c);
    int64_t wait = 0;
    if (!counts || !c.held) wait = limits.wait(slow, policy, c.now);
    else if (spread) wait = limits.hold(slow, policy, *spread, kAccountsPerAddress, kGuardHour, c.now);
    else wait = limits.hold(slow, policy, c.now);
    if (wait > 0) refuse(codes::tooSoon, waitWords(wait));
    if (counts && c.held) c.held->add(slow);
}

std::string codePool(const std::string& pool) { return "codefail:" + pool; }
std::string codeLane(Ctx& c, const std::string& pool) { return "codeplace:" + pool + "@" + networkOf(c); }

}  // namespace

Limits& requestLimits(Ctx& c) {
    if (!c.limits) throw std::logic_error("no limits for the request");
    return *c.limits;
}

bool countedBefore(Ctx& c, const std::string& key) { return c.counted && c.counted->count(key); }
void markCounted(Ctx& c, const std::string& key) {
    if (c.counted) c.counted->insert(key);
}

std::string networkOf(Ctx& c) { return networkOf(c.clientAddress); }

std::string payerOf(const std::string& address) {
    std::string network = networkOf(address);
    unsigned char bytes[16];
    if (inet_pton(AF_INET6, address.c_str(), bytes) != 1) return network;
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(bytes, mapped, sizeof mapped) == 0) return network;
    std::memset(bytes + 6, 0, 10);
    char text[INET6_ADDRSTRLEN];
    return inet_ntop(AF_INET6, bytes, text, sizeof text) ? std::string(text) + "/48" : network;
}

void signedInFrom(Ctx& c, json& user) { signedInFrom(user, c.clientAddress, c.opt("imei"), c.now); }

void signedInFrom(json& user, const std::string& address, const std::string& device, int64_t now) {
    json kept = json::array();
    std::vector<std::string> mine = placesOf(address, device);
    for (auto& place : mine) kept.push_back({{"h", place}, {"t", now}});
    json old = user.value("places", json::array());
    if (old.is_array()) {
        for (auto& place : old) {
            if (kept.size() >= kPlacesKept) break;
            if (!place.is_object() || now - place.value("t", int64_t{0}) > kPlaceLife) continue;
            if (std::find(mine.begin(), mine.end(), place.value("h", "")) != mine.end()) continue;
            kept.push_back(place);
        }
    }
    user["places"] = kept;
}

bool knownPlace(Ctx& c, const json& user) { return knownPlace(user, c.clientAddress, c.opt("imei"), c.now); }

bool knownPlace(const json& user, const std::string& address, const std::string& device, int64_t now) {
    return !device.empty() && holdsPlace(now, user, pairHash(address, device));
}

bool knownNetwork(Ctx& c, const json& user) { return knownNetwork(user, c.clientAddress, c.now); }

bool knownNetwork(const json& user, const std::string& address, int64_t now) {
    return holdsPlace(now, user, networkHash(address));
}

int forgetStoredDevices(Store& store) {
    std::vector<json> clear = transaction(
        store,
        [&] {
            std::vector<json> users;
            for (auto& user : store.all("user")) {
                if (user.contains("imei")) users.push_back(user);
            }
            return users;
        },
        true);
    if (clear.empty()) return 0;
    transaction(store, [&] {
        for (auto& user : clear) {
            user.erase("imei");
            store.put("user", user);
        }
    });
    return static_cast<int>(clear.size());
}

void guardPassword(Ctx& c, const std::string& phone, const json* user) {
    Limits& limits = requestLimits(c);
    holdSlowing(c, pairKey(c, phone, user), nullptr, kPasswordsFromAddress, user != nullptr);
    bool own = user && knownPlace(c, *user);
    if (!own) {
        const std::string network = networkOf(c), spread = spreadOf(network);
        holdSlowing(c, slowOf(network), &spread, kSpreadSlowing, user != nullptr);
        // Where the network's guesses were counted when the table had no room for them.
        const std::string coarse = coarseOf(c), counted = spreadOf(coarse);
        if (limits.has(slowOf(coarse))) holdSlowing(c, slowOf(coarse), &counted, kSpreadSlowing, user != nullptr);
    }
    // A number that is no account counts nothing.
    if (user && passwordPayer(c, phone, user).empty()) refuseBusy();
    // Last: a try refused for anything else does not spend the network's late one. A try from
    // elsewhere is counted among the day's wrong ones before its hash (given back if it was
    // right): tries hashed at the same moment cannot all find the last of them left.
    const std::string failures = "pwfail:" + phone;
    if (!own && user && !countedBefore(c, failures)) {
        if (limits.reserveOwned(failures, kPasswordsPerDay, kGuardDay, c.now)) markCounted(c, failures);
        else if (!triesAfterReset(c, phone)) guardLateTry(c, phone);
    }
}

void wrongPassword(Ctx& c, const std::string& phone, const json* user) {
    Limits& limits = requestLimits(c);
    std::string pair = pairKey(c, phone, user);
    if (!user || countedBefore(c, pair)) return;
    markCounted(c, pair);
    // A network that fails with many accounts is guessing across them; one that keeps failing
    // with one account counts once here.
    std::string payer = passwordPayer(c, phone, user);
    if (payer.empty()) payer = payerOf(c);
    bool own = knownPlace(c, *user);
    int failures = limits.failed(pair, kPasswordsFromAddress, c.now, payer, own);
    if (failures == 1) {
        std::string spread = spreadOf(networkOf(c));
        limits.spend(spread, c.now, payer, own);
        if (limits.spent(spread, kGuardHour, c.now) > kAccountsPerAddress) {
            limits.failed(slowOf(networkOf(c)), kSpreadSlowing, c.now, payer, own);
        }
    } else if (failures == 0 && !own) {
        // The table had no room for this place: its network's guesses are counted by its /24
        // or /48 beside it, each wrong one (which account it was is not known), and slowed
        // there as the network would be.
        const std::string spread = spreadOf(coarseOf(c)), slow = slowOf(coarseOf(c));
        limits.keepBeside(spread, c.now);
        limits.keepBeside(slow, c.now);
        limits.spendOwned(spread, c.now);
        if (limits.spent(spread, kGuardHour, c.now) > kAccountsPerAddress) {
            limits.failed(slow, kSpreadSlowing, c.now);
        }
    }
    // A try from elsewhere was counted before its hash.
    if (!countedBefore(c, "pwfail:" + phone)) limits.spendOwned("pwfail:" + phone, c.now);
    // A late try was spent before its hash; any other wrong one from elsewhere spends the
    // network's late try now (one after a reset has its own count).
    if (!countedBefore(c, lateTry(c, phone)) && !countedBefore(c, triedAfterReset(c, phone)) && !own) {
        limits.spend(lateTry(c, phone), c.now, payer, false);
    }
}

void rightPassword(Ctx& c, const std::string& phone, const json* user) {
    requestLimits(c).succeeded(pairKey(c, phone, user));
    giveBackReserved(c, "pwfail:" + phone);
    for (int i = 0; i < kLateCounters; ++i) giveBackReserved(c, lateCount(phone, i));
    giveBackReserved(c, lateRegion(c, phone));
    giveBackReserved(c, triedAfterReset(c, phone));
}

void passwordWasReset(Ctx& c, const std::string& phone) {
    Limits& limits = requestLimits(c);
    // Her own places' locks end: her devices', and the network the code was typed on. What
    // strangers spent from elsewhere stays: her reset gives them no new guesses.
    limits.forget(accountPairs(phone) + "dev:");
    limits.succeeded(accountPairs(phone) + networkOf(c));
    // A reset that names no device (the app's names none) leaves her device to sign in there
    // next: the network has its few tries past the day's budgets (see kTriesAfterReset).
    if (c.opt("imei").empty()) limits.spendOwned(resetFrom(c, phone), c.now);
}

void guardCodeAsked(Ctx& c, const std::string& pool, const json* user) {
    Limits& limits = requestLimits(c);
    if (limits.spent(codePool(pool), kGuardDay, c.now) < kCodesPerDay) return;
    if (user && knownNetwork(c, *user) && limits.spent(codeLane(c, pool), kGuardDay, c.now) < kCodesPerKnownPlace) {
        return;
    }
    refuse(codes::tooSoon, "验证码错误次数过多，请明天再试，或在以前登录过的设备上获取验证码");
}

void guardCode(Ctx& c, const std::string& pool, const json* sms, const json* user) {
    if (countedBefore(c, codePool(pool)) || countedBefore(c, codeLane(c, pool))) return;
    Limits& limits = requestLimits(c);
    auto spent = [] { refuse(codes::tooSoon, "验证码错误次数过多，请明天再试，或在以前登录过的设备上获取验证码"); };
    // Counted before the code is looked at, given back unless it was wrong (see codeNotWrong):
    // tries sent at once cannot all find the day's last one left. The pool's count is kept
    // with the code it counts for, and always has room.
    if (limits.reserveOwned(codePool(pool), kCodesPerDay, kGuardDay, c.now)) {
        markCounted(c, codePool(pool));
        return;
    }
    // The pool is spent: only the place that asked for this code, one the account knows.
    bool own = user && knownNetwork(c, *user);
    if (!fromAsker(c, sms) || !own || limits.spent(codeLane(c, pool), kGuardDay, c.now) >= kCodesPerKnownPlace) {
        spent();
    }
    if (!limits.canCount({codeLane(c, pool)}, own, c.now, payerOf(c))) refuseBusy();
    if (!limits.reserve(codeLane(c, pool), kCodesPerKnownPlace, kGuardDay, c.now, payerOf(c), own)) spent();
    markCounted(c, codeLane(c, pool));
}

bool wrongCode(Ctx& c, const std::string&, const json* sms) {
    // Counted before it was checked (see guardCode).
    return fromAsker(c, sms);
}

void codeNotWrong(Ctx& c, const std::string& pool) {
    giveBackReserved(c, codePool(pool));
    giveBackReserved(c, codeLane(c, pool));
}

json askedFrom(Ctx& c) {
    json from = json::array();
    for (auto& place : placesOf(c)) from.push_back(place);
    return from;
}

bool askedHere(Ctx& c, const json& asked) { return fromAsker(c, &asked); }

bool classPhoneOpens(Ctx& c, const json& cls, const std::string& phone) {
    if (phone.empty() || !confirmedClass(cls)) return false;
    std::string expected = str(cls, "teacherPhone");
    bool right = sameText(phone, expected);
    std::string id = str(cls, "id");
    std::string guess = "classphone:" + id + ":" + phone;
    if (countedBefore(c, guess)) return right;
    Limits& limits = requestLimits(c);
    std::string account = "classfail:" + c.uid(), ofClass = "classfail#" + id;
    std::string accountMissed = "classmiss:" + id + ":" + c.uid();
    bool held = limits.spent(account, kGuardDay, c.now) >= kClassPhonesPerAccount;
    // A class whose wrong phones of the day are spent still opens to whoever did not fail with
    // it. Only accounts are held, never their network: a school's Wi-Fi or a carrier's shared
    // address puts the guesser beside the class's own newcomers, and the routes that take the
    // phone name no device to tell them apart (a session is one device of one account).
    if (!held && limits.spent(ofClass, kGuardDay, c.now) >= kClassPhonesPerClass) {
        held = limits.spent(accountMissed, kGuardDay, c.now) > 0;
    }
    if (held) refuse(codes::tooSoon, "班主任手机号码错误次数过多，请明天再试或联系班主任");
    markCounted(c, guess);
    // Each counts against something that exists (the account, the class), kept with it.
    if (!right) {
        for (auto& key : {account, ofClass, accountMissed}) limits.spendOwned(key, c.now);
    }
    return right;
}

}  // namespace tolvane_server
