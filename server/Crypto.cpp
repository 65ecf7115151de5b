#include "Crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tolvane_server {

namespace {

std::string toHex(const unsigned char* data, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 15]);
    }
    return out;
}

std::vector<unsigned char> randomBytes(size_t size) {
    std::vector<unsigned char> bytes(size);
    if (RAND_bytes(bytes.data(), static_cast<int>(size)) != 1) throw std::runtime_error("no random bytes");
    return bytes;
}

// PBKDF2-HMAC-SHA256, one block (the 32 bytes kept), computed in slices of kSlice iterations
// (about half a millisecond). The hashing lane runs at a lower priority, but the scheduler lets
// a running thread finish its time slice (a few milliseconds) before one woken for a request:
// between two slices the hash asks whether a request waits (see setRequestWaiting) and, while
// one does, steps off the processor for a moment. It never yields otherwise: a yielding thread
// of low priority is put far back behind every other runnable one of the host, and a hash
// beside busy neighbours took many times the library's time.
constexpr int kSlice = 1024;

thread_local std::function<bool()> requestWaiting;

// Sleeping, not yielding: the thread leaves the processor to whoever waits for it, who then
// runs to the end of its turn (a thread woken at a lower priority does not take the processor
// back), and comes back with its fair place, not behind everyone. Where nobody waited for this
// processor, the moment is what it costs (the hashing threads' timer slack is small).
void stepAside() { std::this_thread::sleep_for(std::chrono::microseconds(20)); }

void pbkdf2Sha256(const std::string& password, const std::string& salt, int iterations, unsigned char (&out)[32]) {
    std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr), EVP_MAC_free);
    std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> ctx(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr,
                                                                  EVP_MAC_CTX_free);
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_construct_end()};
    const unsigned char blockIndex[4] = {0, 0, 0, 1};
    unsigned char u[32];
    size_t size = 0;
    auto fail = [] { throw std::runtime_error("pbkdf2 failed"); };
    if (!ctx ||
        EVP_MAC_init(ctx.get(), reinterpret_cast<const unsigned char*>(password.data()), password.size(), params) !=
            1 ||
        EVP_MAC_update(ctx.get(), reinterpret_cast<const unsigned char*>(salt.data()), salt.size()) != 1 ||
        EVP_MAC_update(ctx.get(), blockIndex, sizeof blockIndex) != 1 ||
        EVP_MAC_final(ctx.get(), u, &size, sizeof u) != 1) {
        fail();
    }
    std::memcpy(out, u, sizeof u);
    for (int i = 1; i < iterations; ++i) {
        if (i % kSlice == 0 && requestWaiting && requestWaiting()) stepAside();
        // A null key keeps the one given first, already mixed into the pads.
        if (EVP_MAC_init(ctx.get(), nullptr, 0, nullptr) != 1 || EVP_MAC_update(ctx.get(), u, sizeof u) != 1 ||
            EVP_MAC_final(ctx.get(), u, &size, sizeof u) != 1) {
            fail();
        }
        for (size_t j = 0; j < sizeof u; ++j) out[j] ^= u[j];
    }
}

std::mutex watcherMutex;
std::function<void()> hashWatcher;

std::string derive(const std::string& password, const std::string& salt, int iterations) {
    std::function<void()> watcher;
    {
        std::lock_guard lock(watcherMutex);
        watcher = hashWatcher;
    }
    if (watcher) watcher();
    unsigned char out[32];
    pbkdf2Sha256(password, salt, iterations, out);
    return toHex(out, sizeof out);
}

}  // namespace

void setRequestWaiting(std::function<bool()> waiting) { requestWaiting = std::move(waiting); }

void setHashWatcher(std::function<void()> watcher) {
    std::lock_guard lock(watcherMutex);
    hashWatcher = std::move(watcher);
}

std::string randomHex(size_t bytes) {
    auto data = randomBytes(bytes);
    return toHex(data.data(), data.size());
}

std::string randomDigits(int digits) {
    // Bytes from 250 up are drawn again: 250 is the largest multiple of ten a byte holds, so
    // every digit is as likely as any other.
    std::string out;
    while (static_cast<int>(out.size()) < digits) {
        for (unsigned char byte : randomBytes(static_cast<size_t>(digits))) {
            if (byte < 250 && static_cast<int>(out.size()) < digits) out.push_back(static_cast<char>('0' + byte % 10));
        }
    }
    return out;
}

namespace {
thread_local HashMemo* currentMemo = nullptr;

// Passwords checked right in the last kRememberedRightFor, so that an account signing in again and again
// with its own password costs one hash in that time, not one a request. Only right ones are
// kept: every wrong guess still pays its hash. An entry names its pair by a keyed digest, the
// key drawn at start and never stored, so the table tells nothing about any password; a
// changed password has another stored hash, and its old entry matches nothing.
class RecentlyRight {
  public:
    static constexpr size_t kMost = 4096;

    std::string name(const std::string& password, const std::string& stored) const {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned size = 0;
        std::string message = stored + '\0' + password;
        HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), out, &size);
        return std::string(reinterpret_cast<const char*>(out), size);
    }
    bool holds(const std::string& name) {
        std::lock_guard lock(mutex_);
        dropExpired(Clock::now());
        return seen_.contains(name);
    }
    void add(const std::string& name) {
        std::lock_guard lock(mutex_);
        auto now = Clock::now();
        dropExpired(now);
        if (seen_.contains(name)) return;
        if (order_.size() == kMost) {
            seen_.erase(order_.front().second);
            order_.pop_front();
        }
        seen_.insert(name);
        order_.emplace_back(now + kRememberedRightFor, name);
    }

  private:
    using Clock = std::chrono::steady_clock;
    void dropExpired(Clock::time_point now) {
        while (!order_.empty() && order_.front().first <= now) {
            seen_.erase(order_.front().second);
            order_.pop_front();
        }
    }
    std::vector<unsigned char> key_ = randomBytes(32);
    std::mutex mutex_;
    std::deque<std::pair<Clock::time_point, std::string>> order_;  // oldest first
    std::unordered_set<std::string> seen_;
};

RecentlyRight recentlyRight;
}  // namespace

HashMemo::HashMemo() : outer_(currentMemo) { currentMemo = this; }
HashMemo::~HashMemo() { currentMemo = outer_; }

std::string hashPassword(const std::string& password, int iterations) {
    if (HashMemo* memo = currentMemo) {
        memo->hashed_ = true;
        auto key = std::make_pair(password, iterations);
        if (auto it = memo->made_.find(key); it != memo->made_.end()) return it->second;
        currentMemo = nullptr;
        std::string made = hashPassword(password, iterations);
        currentMemo = memo;
        return memo->made_[key] = made;
    }
    std::string salt = randomHex(16);
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + salt + "$" + derive(password, salt, iterations);
}

bool rememberedRight(const std::string& password, const std::string& stored) {
    return recentlyRight.holds(recentlyRight.name(password, stored));
}

bool verifyPassword(const std::string& password, const std::string& stored) {
    if (HashMemo* memo = currentMemo) {
        memo->hashed_ = true;
        auto key = std::make_pair(password, stored);
        if (auto it = memo->checked_.find(key); it != memo->checked_.end()) return it->second;
        currentMemo = nullptr;
        bool matches = verifyPassword(password, stored);
        currentMemo = memo;
        return memo->checked_[key] = matches;
    }
    std::string seen = recentlyRight.name(password, stored);
    if (recentlyRight.holds(seen)) return true;
    auto first = stored.find('$');
    auto second = stored.find('$', first + 1);
    auto third = stored.find('$', second + 1);
    if (first == std::string::npos || second == std::string::npos || third == std::string::npos) return false;
    if (stored.substr(0, first) != "pbkdf2-sha256") return false;
    int iterations = 0;
    try {
        iterations = std::stoi(stored.substr(first + 1, second - first - 1));
    } catch (...) {
        return false;
    }
    if (iterations <= 0 || iterations > 10'000'000) return false;
    std::string expected = stored.substr(third + 1);
    std::string actual = derive(password, stored.substr(second + 1, third - second - 1), iterations);
    bool right = expected.size() == actual.size() && CRYPTO_memcmp(expected.data(), actual.data(), actual.size()) == 0;
    if (right) recentlyRight.add(seen);
    return right;
}

}  // namespace tolvane_server
