#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace tolvane_server {

// Hex text of `bytes` random bytes from the system's generator.
std::string randomHex(size_t bytes);
// A random decimal code of `digits` digits (SMS verification codes).
std::string randomDigits(int digits);
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>": salted and slow, never the password.
std::string hashPassword(const std::string& password, int iterations);
// How long a pair verifyPassword found right is answered again without a hash.
inline constexpr std::chrono::seconds kRememberedRightFor{30};
// A pair found right within kRememberedRightFor is answered again without a hash: one
// account's repeated sign-ins cost one.
bool verifyPassword(const std::string& password, const std::string& stored);
// Whether verifyPassword would answer this pair right from what it remembers, without a hash.
bool rememberedRight(const std::string& password, const std::string& stored);

// For the calling thread's hashes: asked between slices of a hash, true while a request waits
// for a processor the hash may hold (a job queued with a worker woken for it, an answer ready
// to send); the hash then steps off its processor for a moment. Empty: the hash runs through.
void setRequestWaiting(std::function<bool()> waiting);

// Runs on the hashing thread before each password hash or check is worked out; empty: nothing.
// Tests hold a hash back with it to see who waits on it.
void setHashWatcher(std::function<void()> watcher);

// While one lives on a thread, the hashes above are kept and given again for the same input:
// a request that runs a second time (as a writer) does not pay for its hash twice. It also
// tells whether the request hashed at all.
class HashMemo {
  public:
    HashMemo();
    ~HashMemo();
    HashMemo(const HashMemo&) = delete;
    HashMemo& operator=(const HashMemo&) = delete;
    bool hashed() const { return hashed_; }

  private:
    friend std::string hashPassword(const std::string&, int);
    friend bool verifyPassword(const std::string&, const std::string&);
    HashMemo* outer_;
    bool hashed_ = false;
    std::map<std::pair<std::string, int>, std::string> made_;
    std::map<std::pair<std::string, std::string>, bool> checked_;
};

}  // namespace tolvane_server
