#include "Guards.h"

#include <openssl/crypto.h>

#include "Limits.h"
#include "Model.h"
#include "Rights.h"

namespace tolvane_server {

namespace {

constexpr int64_t kGuardDay = 24 * kGuardHour;

// Wrong passwords from one address for one account: slower from the 3rd (a second, doubling,
// at most a minute); the 10th and each one after it make that address wait a quarter of an
// hour, until a day passes without one.
const Limits::Policy kPasswordsFromAddress{3, 10, 15 * kGuardMinute, kGuardDay};
// Wrong passwords of one account a day, from every address; once spent, only addresses the
// account signed in from before may try.
constexpr int kPasswordsPerDay = 50;
// Accounts one address may fail with in an hour; beyond, it may try only accounts that signed
// in from it before.
constexpr int kAccountsPerAddress = 20;
// Wrong SMS codes of one phone a day, over all its codes: with six digits, a takeover within
// a day stays below one chance in 50,000.
constexpr int kCodesPerDay = 20;
// Wrong head teachers' phones a day: per account and per class.
constexpr int kClassPhonesPerAccount = 10;
constexpr int kClassPhonesPerClass = 20;

// Every address's failures with the account of this phone start with this.
std::string accountPairs(const std::string& phone) { return "pw:" + phone + "@"; }
std::string pairKey(Ctx& c, const std::string& phone) { return accountPairs(phone) + c.clientAddress; }

std::string waitWords(int64_t wait) {
    if (wait > kGuardMinute) {
        return "登录失败次数过多，请" + std::to_string((wait + kGuardMinute - 1) / kGuardMinute) + "分钟后再试";
    }
    return "登录失败次数过多，请" + std::to_string((wait + 999) / 1000) + "秒后再试";
}

}  // namespace

Limits& requestLimits(Ctx& c) {
    if (!c.limits) throw std::logic_error("no limits for the request");
    return *c.limits;
}

bool countedBefore(Ctx& c, const std::string& key) { return c.counted && c.counted->count(key); }
void markCounted(Ctx& c, const std::string& key) {
    if (c.counted) c.counted->insert(key);
}

void guardPassword(Ctx& c, const std::string& phone) {
    Limits& limits = requestLimits(c);
    std::string pair = pairKey(c, phone);
    if (int64_t wait = limits.wait(pair, kPasswordsFromAddress, c.now); wait > 0)
        refuse(codes::tooSoon, waitWords(wait));
    if (limits.known("pwok:" + pair, c.now)) return;
    if (limits.spent("pwfail:" + phone, kGuardDay, c.now) >= kPasswordsPerDay) {
        refuse(codes::tooSoon, "该账号今天密码错误次数过多，请在以前登录过的设备上登录，或通过忘记密码重设密码");
    }
    if (limits.spent("pwspread@" + c.clientAddress, kGuardHour, c.now) >= kAccountsPerAddress) {
        refuse(codes::tooSoon, "此网络登录失败次数过多，请稍后再试");
    }
}

void wrongPassword(Ctx& c, const std::string& phone) {
    Limits& limits = requestLimits(c);
    std::string pair = pairKey(c, phone);
    if (countedBefore(c, pair)) return;
    markCounted(c, pair);
    // An address that fails with many accounts is guessing across them; one that keeps failing
    // with one account counts once here.
    if (limits.failed(pair, kPasswordsFromAddress, c.now) == 1) limits.spend("pwspread@" + c.clientAddress, c.now);
    limits.spend("pwfail:" + phone, c.now);
}

void rightPassword(Ctx& c, const std::string& phone) {
    Limits& limits = requestLimits(c);
    std::string pair = pairKey(c, phone);
    limits.succeeded(pair);
    limits.remember("pwok:" + pair, c.now);
}

void passwordWasReset(Ctx& c, const std::string& phone) {
    Limits& limits = requestLimits(c);
    limits.forget(accountPairs(phone));
    limits.forget("pwfail:" + phone);
}

void guardCode(Ctx& c, const std::string& phone) {
    if (countedBefore(c, "codefail:" + phone)) return;
    if (requestLimits(c).spent("codefail:" + phone, kGuardDay, c.now) >= kCodesPerDay) {
        refuse(codes::tooSoon, "验证码错误次数过多，请明天再试");
    }
}

void wrongCode(Ctx& c, const std::string& phone) {
    if (countedBefore(c, "codefail:" + phone)) return;
    markCounted(c, "codefail:" + phone);
    requestLimits(c).spend("codefail:" + phone, c.now);
}

bool classPhoneOpens(Ctx& c, const json& cls, const std::string& phone) {
    if (phone.empty() || !confirmedClass(cls)) return false;
    std::string expected = str(cls, "teacherPhone");
    bool right = phone.size() == expected.size() && CRYPTO_memcmp(phone.data(), expected.data(), phone.size()) == 0;
    std::string guess = "classphone:" + str(cls, "id") + ":" + phone;
    if (countedBefore(c, guess)) return right;
    Limits& limits = requestLimits(c);
    std::string account = "classfail:" + c.uid(), ofClass = "classfail#" + str(cls, "id");
    if (limits.spent(account, kGuardDay, c.now) >= kClassPhonesPerAccount ||
        limits.spent(ofClass, kGuardDay, c.now) >= kClassPhonesPerClass) {
        refuse(codes::tooSoon, "班主任手机号码错误次数过多，请明天再试或联系班主任");
    }
    markCounted(c, guess);
    if (!right) {
        limits.spend(account, c.now);
        limits.spend(ofClass, c.now);
    }
    return right;
}

}  // namespace tolvane_server
