#pragma once
// What the social-sharing kit shares, and the options of its authorisation.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ValueDecl.h"
#include "services/SharingViewDelegate.h"

namespace ui {
class Image;
}

namespace services {

// The kit's network numbers.
namespace ShareNetwork {
enum : int { SinaWeibo = 1, TencentWeibo = 2, WeChatSession = 22, WeChatTimeline = 23, QQ = 24 };
}

// States of a share's result handler: 1 success, 2 failure, anything else intermediate.
namespace ShareState {
enum : int { Begin = 0, Success = 1, Fail = 2, Cancel = 3 };
}

// Media types of the content: 0 text (with an optional picture), 2 a titled link with
// text and picture ("news").
namespace ShareMediaType {
enum : int { Text = 0, Image = 1, News = 2 };
}

// A picture for a share: an address the kit loads itself when it sends, or JPEG bytes.
struct ShareAttachment {
    enum class Kind { Url, Jpeg };
    Kind kind = Kind::Url;
    std::string url;
    foundation::Bytes jpeg;
    double quality = 0;

    static ShareAttachment fromUrl(std::string url);
    // The image encoded as JPEG at `quality` (0 to 1) now.
    static ShareAttachment jpegImage(const ui::Image& image, double quality);
    bool operator==(const ShareAttachment&) const = default;
};

struct ShareContent {
    std::string content;
    std::string defaultContent;
    std::optional<ShareAttachment> image;
    std::string title;
    std::string url;
    std::string description;
    int mediaType = ShareMediaType::Text;
    bool operator==(const ShareContent&) const = default;
};

struct ShareAuthOptions {
    bool autoAuth = true;
    bool allowCallback = false;
    std::vector<std::string> scopes;
    bool powerByHidden = false;
    std::vector<std::string> followAccounts;
    int viewStyle = 0;
    std::weak_ptr<SharingViewDelegate> viewDelegate;
    std::weak_ptr<SharingViewDelegate> authManagerViewDelegate;
};

// One network the kit was connected to at launch. The keys are secrets: kept for the
// kit's own use, never logged.
struct ShareConnection {
    int network = 0;
    std::string appKey;     // app key or app id
    std::string appSecret;  // "" where the network has none
    std::string redirectUri;
    std::string apiName;  // the network's client library the app links ("" when none)
};

}  // namespace services
