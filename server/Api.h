#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Settings.h"
#include "Store.h"

namespace tolvane_server {

// Refusal codes of the envelope; "00000" is success.
namespace codes {
inline constexpr const char* ok = "00000";
inline constexpr const char* badParams = "10001";
inline constexpr const char* notSignedIn = "10002";
inline constexpr const char* noRight = "10003";
inline constexpr const char* notFound = "10004";
inline constexpr const char* tooSoon = "10005";
inline constexpr const char* noSpace = "10006";
inline constexpr const char* dissolved = "20120";
inline constexpr const char* deleted = "20150";
inline constexpr const char* nameMismatch = "20300";
inline constexpr const char* identityFailed = "20301";
}  // namespace codes

// A refusal travels as an exception out of the handler; the transaction rolls back and the
// envelope carries the code and a text a person can read.
struct Refusal : std::runtime_error {
    Refusal(std::string c, const std::string& d) : std::runtime_error(d), code(std::move(c)) {}
    std::string code;
};

[[noreturn]] inline void refuse(const char* code, const std::string& desc) { throw Refusal(code, desc); }
[[noreturn]] inline void noRight(const std::string& desc) { throw Refusal(codes::noRight, desc); }

class Limits;
class HeldTries;

struct Upload {
    std::string name, filename, contentType, content;
    // Width and height once the content was decoded ({0, 0}: not a picture within the limits).
    // The copies that a request's runs make share it, so a picture is decoded once, before the
    // writer's lock is taken.
    std::shared_ptr<std::optional<std::pair<int, int>>> decoded =
        std::make_shared<std::optional<std::pair<int, int>>>();
};

// One request as a handler sees it: the parameters from the query, the JSON body or the
// multipart text fields, the uploaded files, and the user the token names.
struct Ctx {
    Ctx(Store& store, const Settings& s) : db(store), settings(s) {}
    Store& db;
    const Settings& settings;
    json params = json::object();
    std::vector<Upload> files;
    json me;  // null when the request carries no valid token
    std::string token;
    int64_t now = 0;
    std::string clientAddress;  // the peer's IP address, as text
    Limits* limits = nullptr;   // the server's counters of attempts per phone, account and address
    // The attempts this request has already counted. A request that writes runs twice (first
    // as a reader, then as the writer), and its attempts count once.
    std::set<std::string>* counted = nullptr;
    // The tries this request holds from before its answer is checked until it ends (see
    // Limits::hold); none when a caller drives a guard without a request around it.
    HeldTries* held = nullptr;
    // The files this request has written, taken away again when it fails.
    std::vector<std::filesystem::path>* written = nullptr;
    std::string baseUrl;

    bool has(const std::string& key) const;
    // A required text parameter (numbers are accepted and printed in decimal).
    std::string text(const std::string& key) const;
    std::string opt(const std::string& key, const std::string& fallback = "") const;
    int64_t num(const std::string& key) const;
    int64_t optNum(const std::string& key, int64_t fallback) const;
    // A number that must lie in [lowest, highest] (the fallback is taken as it is).
    int64_t num(const std::string& key, int64_t lowest, int64_t highest) const;
    int64_t optNum(const std::string& key, int64_t fallback, int64_t lowest, int64_t highest) const;
    // An array of texts, or one text of ids joined by ",".
    // A page number from 1 (absent or empty: 1); refused when beyond any real list.
    int64_t pageNumber(const std::string& key) const;
    std::vector<std::string> list(const std::string& key) const;
    std::vector<std::string> optList(const std::string& key) const;
    const std::string& uid() const { return me.at("id").get_ref<const std::string&>(); }
};

using Handler = std::function<json(Ctx&)>;
struct Route {
    Handler handler;
    bool open = false;  // answered without a signed-in user
    // The form's file part the route takes and how many of it; a request with any other file,
    // or more, is refused before a picture is decoded.
    const char* filePart = nullptr;
    size_t maxFiles = 0;
    // Made an account when answered with success: the network it came from owes the slow
    // lanes a while (see HttpServer::newcomer).
    bool signsUp = false;
    // Hashes a password it is sent (a sign-in, a sign-up, a reset, an invitation, a change):
    // its body is small, and one past HttpOptions::smallBodyCap is refused before it is read.
    bool setsPassword = false;
    // Only checks the password it is sent against the account's (a sign-in): one checked right
    // of late is answered without a hash, so it need not wait for the hashing lane.
    bool checksPassword = false;
    // Sets a password from an SMS code sent to the account's phone (a reset): a network the
    // account signed in from is its own place here, the code being the proof a device is.
    bool takesPhoneCode = false;
};
using Routes = std::map<std::string, Route>;

void addAccountRoutes(Routes& routes);
void addBadgeRoutes(Routes& routes);
void addFeedRoutes(Routes& routes);
void addCircleRoutes(Routes& routes);
void addMeetingRoutes(Routes& routes);
void addContactRoutes(Routes& routes);
void addMeRoutes(Routes& routes);

}  // namespace tolvane_server
