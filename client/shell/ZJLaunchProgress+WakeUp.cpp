// The launch object's URL entries and the outside platform's hand-over (ZJLaunchProgress.h,
// "URLs opened into the app").
#include <string>
#include <string_view>

#include "core/GGUtil.h"
#include "core/SessionStore.h"
#include "foundation/Config.h"
#include "foundation/Value.h"
#include "services/OutsidePlatform.h"
#include "services/SharingKit.h"
#include "shell/GGXXTParamItem.h"
#include "shell/ZJIntroViewController.h"
#include "shell/ZJLaunchProgress.h"

namespace {

using foundation::Value;

// Shown by the sourceApplication form of application() when a platform URL carries no token and no
// registered user is stored.
constexpr const char* kNotSignedIn = "您还没有登入，请登入后重新尝试！";
constexpr const char* kNotSignedInTitle = "提示";

// splitUrl's result. An empty host is how the callers learn that the text was no absolute URL.
struct UrlParts {
    std::string host;
    std::string query;
};

// The host (lower case) and the query of an absolute URL; empty parts when missing.
UrlParts splitUrl(std::string_view url) {
    UrlParts parts;
    const auto scheme = url.find("://");
    // Without "://" nothing is split off: "abc?token=1" gives an empty host and an empty query as
    // well.
    if (scheme == std::string_view::npos) return parts;
    std::string_view rest = url.substr(scheme + 3);
    const auto hostEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, hostEnd);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    // Drops the port, then lowers ASCII letters: "Host.CN:8080" becomes "host.cn", which lets
    // application() compare hosts with a plain ==.
    authority = authority.substr(0, authority.find(':'));
    for (char c : authority) parts.host += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (hostEnd == std::string_view::npos) return parts;
    rest = rest.substr(hostEnd);
    const auto question = rest.find('?');
    if (question == std::string_view::npos) return parts;
    std::string_view query = rest.substr(question + 1);
    // The fragment does not belong to the query: "a=1#top" leaves "a=1".
    parts.query = std::string(query.substr(0, query.find('#')));
    return parts;
}

// The digit's value 0 to 15, or -1 for any other character, which percentDecode takes as a broken
// escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent escapes decoded; a broken escape stays as it was.
std::string percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a trailing "%4" is copied as it is. "%41" gives
        // 4 * 16 + 1 = 65, the letter "A". A "+" is not turned into a space.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            // Steps over the two digits; the loop's own ++i steps over the percent sign.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string ZJLaunchProgress::webSiteHost() { return splitUrl(foundation::Config::sharePageBase()).host; }

Value ZJLaunchProgress::parseQueryString(const std::string& query) const {
    // Starts as a dictionary, so an empty query still gives the callers something they can look
    // keys up in.
    Value result{foundation::Dictionary{}};
    std::string_view rest = query;
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        std::string_view piece = rest.substr(0, amp);
        // Moves past the "&"; after the last piece the rest becomes empty, which ends the loop.
        // "a=1&&b" yields "a=1", an empty piece and "b".
        rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
        if (piece.empty()) continue;
        const auto eq = piece.find('=');
        std::string_view key = piece.substr(0, eq);
        std::string_view value;
        if (eq != std::string_view::npos) {
            value = piece.substr(eq + 1);
            // Ends the value at a second "=": "k=v=w" stores "v" under "k".
            value = value.substr(0, value.find('='));
        }
        // Decoding comes after the splitting, so escaped separators stay part of the text:
        // "u=a%26b" stores "a&b" under "u" and does not start a new piece.
        result.set(percentDecode(key), percentDecode(value));
    }
    return result;
}

bool ZJLaunchProgress::handleOpenUrl(const std::string& url, const Value& wxDelegate) {
    return services::SharingKit::shared().handleOpenURL(url, wxDelegate);
}

bool ZJLaunchProgress::handleOpenUrl(const std::string& url, const std::string& sourceApplication,
                                     const Value& annotation, const Value& wxDelegate) {
    return services::SharingKit::shared().handleOpenURL(url, sourceApplication, annotation, wxDelegate);
}

bool ZJLaunchProgress::application(ui::Application&, const std::string& url) {
    if (splitUrl(url).host == webSiteHost()) return true;
    return handleOpenUrl(url, Value("ZJLaunchProgress"));
}

bool ZJLaunchProgress::application(ui::Application&, const std::string& url, const std::string& sourceApplication,
                                   const Value& annotation) {
    const UrlParts parts = splitUrl(url);
    // The empty-host test comes first, so a URL without a host goes to the sharing kit even if the
    // configured base has no host either.
    if (parts.host.empty() || parts.host != webSiteHost()) {
        return handleOpenUrl(url, sourceApplication, annotation,
                             Value(std::static_pointer_cast<foundation::Object>(shared_from_this())));
    }
    // Only the platform's own app may hand a user over or ask for an action; a page or an
    // app posing as it gets nothing done.
    if (!services::OutsidePlatform::isPlatformApplication(sourceApplication)) return true;
    const Value query = parseQueryString(parts.query);
    auto root = zjIntroViewController_;
    // parseQueryString stores texts, so a bare "token" or "token=" also takes this branch, with an
    // empty token. The token is looked at before the stored user, so a hand-over goes ahead even
    // when someone is already signed in.
    if (query["token"].isString()) {
        if (root) root->didWakeUpFromZEZParameter(query);
    } else if (SessionStore::isRegisteredUserStored()) {
        if (root) root->handleZEZParameter(GGXXTParamItem::createParameter(query));
    } else {
        // Reached without a token and without a stored registered user; the requested action is
        // dropped, not kept for after the sign-in.
        GGUtil::showAlert(kNotSignedIn, kNotSignedInTitle);
    }
    return true;
}

void ZJLaunchProgress::getAuthorFromZEZ() { services::OutsidePlatform::requestSignIn(); }

void ZJLaunchProgress::popToZEZ() { services::OutsidePlatform::returnToPlatform(); }

// A value with no text form is sent as an empty string, so its key is not lost. If params is no
// dictionary, share is still called, with an empty list.
void ZJLaunchProgress::shareToZEZWithParams(const Value& params) {
    services::OutsidePlatform::Pairs pairs;
    if (const auto* dict = params.asDictionary()) {
        for (const auto& [key, value] : *dict) {
            const Value text = value.stringValue();
            pairs.emplace_back(key, text.isString() ? text.str() : std::string());
        }
    }
    services::OutsidePlatform::share(pairs);
}
