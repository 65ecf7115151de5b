// The share half of the request controller. The sheet and the roads to each target are
// ShareActions', shared with the share screen of the plain screen base; what is left here
// is the limit kept in kQVDictionary and the microblog steps only composers use.

#include "kit/QVAFViewController.h"
#include "services/SharingKit.h"
#include "sharing/ShareRoads.h"

namespace {

bool isMicroblog(ShareType type) { return type == ShareTypeSinaWeibo || type == ShareTypeTencentWeibo; }

}  // namespace

int QVAFViewController::maxShareContent() {
    const foundation::Value& stored = kQVDictionary()[MAXSHARECONTENTIDENTIFIER];
    if (stored.isNumber()) return stored.intValue();
    setMaxShareContentIndentifier(ShareRoads::kDefaultMaxShareContent);
    return ShareRoads::kDefaultMaxShareContent;
}

void QVAFViewController::setMaxShareContentIndentifier(int limit) {
    kQVDictionary().set(MAXSHARECONTENTIDENTIFIER, foundation::Value(limit));
}

void QVAFViewController::checkAuthorizeWithType(ShareType type, std::function<void(bool)> completeBlock) {
    if (!isMicroblog(type)) {
        if (completeBlock) completeBlock(false);
        return;
    }
    if (services::SharingKit::shared().hasAuthorized(type)) {
        if (completeBlock) completeBlock(true);
        return;
    }
    showAuthViewWithType(type, std::move(completeBlock));
}

void QVAFViewController::synShareToSinaWeiBoWithContent(const std::string& content, const ui::Image& image,
                                                        const std::string& urlString) {
    synShareWithType(ShareTypeSinaWeibo, content, image, urlString);
}

void QVAFViewController::synShareToTencentWeiBoWithContent(const std::string& content, const ui::Image& image,
                                                           const std::string& urlString) {
    synShareWithType(ShareTypeTencentWeibo, content, image, urlString);
}

void QVAFViewController::synShareWithType(ShareType type, const std::string& content, const ui::Image& image,
                                          const std::string& /*urlString*/) {
    // The link does not go into the content: callers put it into the text themselves.
    ShareRoads::postDirect(type, content, image);
}
