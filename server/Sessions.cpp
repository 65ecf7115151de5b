/*
 * Keeps logins as "token" documents, each filed under the hash of the token that the client holds.
 * openSession hands out the raw token and stores its hash, sessionUser hashes what a request
 * brings to find the session and its user, and endSessions drops an account's sessions.
 */
#include "Sessions.h"

#include <openssl/evp.h>

#include <algorithm>
#include <stdexcept>

#include "Crypto.h"
#include "Model.h"

namespace tolvane_server {

namespace {

// A use refreshes the session's clock at most this often, so reading needs no write each time.
constexpr int64_t kTouchEvery = int64_t{3600} * 1000;

// A session without "used" counts from the time it was opened.
int64_t lastUse(const json& session) { return session.value("used", session.value("time", int64_t{0})); }

}  // namespace

std::string sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("sha256 failed");
    }
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out.push_back(digits[digest[i] >> 4]);
        out.push_back(digits[digest[i] & 15]);
    }
    return out;
}

std::string openSession(Ctx& c, const std::string& uid) {
    std::vector<json> mine = c.db.find("token", "uid", uid);
    if (mine.size() >= kSessionsPerAccount) {
        std::sort(mine.begin(), mine.end(), [](const json& a, const json& b) { return lastUse(a) < lastUse(b); });
        // With 20 sessions open, 0 + 19 < 20 lets one go, and the new one makes 20 again.
        for (size_t i = 0; i + kSessionsPerAccount - 1 < mine.size(); ++i) c.db.erase("token", str(mine[i], "id"));
    }
    std::string value = randomHex(20);
    c.db.put("token", {{"id", sha256Hex(value)}, {"uid", uid}, {"time", c.now}, {"used", c.now}});
    return value;
}

json sessionUser(Ctx& c) {
    if (c.token.empty()) return nullptr;
    auto session = c.db.get("token", sha256Hex(c.token));
    if (!session) return nullptr;
    if (c.now - lastUse(*session) > kSessionIdle) {
        c.db.erase("token", str(*session, "id"));
        return nullptr;
    }
    auto user = c.db.get("user", str(*session, "uid"));
    if (!user) return nullptr;
    // Only expiry and this refresh write, so a lookup within an hour of the recorded use just
    // reads.
    if (c.now - lastUse(*session) > kTouchEvery) {
        (*session)["used"] = c.now;
        c.db.put("token", *session);
    }
    return *user;
}

void endSessions(Ctx& c, const std::string& uid, const std::string& keepToken) {
    // Session ids are hashes, so the token to keep is hashed before it is compared.
    std::string kept = keepToken.empty() ? "" : sha256Hex(keepToken);
    for (auto& session : c.db.find("token", "uid", uid)) {
        if (str(session, "id") != kept) c.db.erase("token", str(session, "id"));
    }
}

}  // namespace tolvane_server
