// The share half of the request controller: the share sheet with the screen as its
// delegate, and the roads to each target. The pieces the roads are made of (notices,
// authorisation options, the titled road, the editor, the composer, the direct post) are
// ShareRoads', shared with the share screen of the plain screen base.

#include <fmt/format.h>

#include "kit/QVAFViewController.h"
#include "platform/services/SharingKit.h"
#include "sharing/AWAction2Sheet.h"
#include "sharing/ShareRoads.h"

namespace {

// Marks the two targets that checkAuthorizeWithType() can ask an authorisation for; other types
// are turned down there.
bool isMicroblog(ShareType type) {
    return type == ShareTypeSinaWeibo || type == ShareTypeTencentWeibo;
}

}  // namespace

// Gives the screen as a shared pointer that converts to the delegate interfaces it implements. The
// screen must already be owned by a shared pointer, so this cannot be used from a constructor.
std::shared_ptr<QVAFViewController> QVAFViewController::selfSharingScreen() {
    return std::static_pointer_cast<QVAFViewController>(shared_from_this());
}

void QVAFViewController::shareAction() {
    // Writes the limit back as read, so a number is stored under the key before the sheet opens.
    setMaxShareContentIndentifier(maxShareContent());
    std::shared_ptr<AWActionSheetDelegate> delegate = selfSharingScreen();
    AWAction2Sheet::initWithIconSheetDelegate(delegate, shareShowDelete(), shareShowUnSiginList())->show();
}

// Reads the text limit from the shared dictionary. A missing entry or one that is not a number is
// replaced by the default, which is stored too, so the next read finds a number.
int QVAFViewController::maxShareContent() {
    const foundation::Value& stored = kQVDictionary()[MAXSHARECONTENTIDENTIFIER];
    if (stored.isNumber()) return stored.intValue();
    setMaxShareContentIndentifier(ShareRoads::kDefaultMaxShareContent);
    return ShareRoads::kDefaultMaxShareContent;
}

void QVAFViewController::setMaxShareContentIndentifier(int limit) {
    kQVDictionary().set(MAXSHARECONTENTIDENTIFIER, foundation::Value(limit));
}

ui::Image QVAFViewController::imageForActionSheetAtIndex(int index) {
    return ShareRoads::imageForSheetPosition(index);
}

std::optional<std::string> QVAFViewController::titleForActionSheetAtIndex(int index) {
    return ShareRoads::titleForSheetPosition(index);
}

// The count comes from the same table of sheet entries that decides whether cellForActionAtIndex()
// looks up an image and a title.
int QVAFViewController::numberOfItemsInActionSheet() {
    return static_cast<int>(kShareSheetEntries.size());
}

std::shared_ptr<ui::View> QVAFViewController::cellForActionAtIndex(int index) {
    // With no entries the cell is made without image and title, and neither lookup is made for the
    // index.
    if (numberOfItemsInActionSheet() <= 0) return ShareRoads::sheetCell(index, {}, std::nullopt);
    return ShareRoads::sheetCell(index, imageForActionSheetAtIndex(index), titleForActionSheetAtIndex(index));
}

// The index is a place in the sheet and not a ShareType value, so it has to be translated before
// it reaches didSelectedShareType().
void QVAFViewController::didTapOnItemAtIndex(int index) {
    didSelectedShareType(ShareTypeForSheetPosition(index));
}

// This and the three button methods below pass the sheet's taps to the screen's own didSelected
// methods, which keeps the sheet's interface apart from what a screen does.
void QVAFViewController::didClickDeleteButton() {
    didSelectedDeleteButton();
}

void QVAFViewController::didClickReportButton() {
    didSelectedReportButton();
}

void QVAFViewController::didClickRepostButton() {
    didSelectedRepostButton();
}

void QVAFViewController::didClickUnSiginListButton() {
    didSelectedUnSiginListButton();
}

// The screen is also the composer's delegate, so the end of the message comes back through
// messageComposeViewControllerDidFinish().
void QVAFViewController::shareToSendMessageWithContent(const std::string& content) {
    std::shared_ptr<services::MessageComposeViewControllerDelegate> delegate = selfSharingScreen();
    ShareRoads::presentMessageComposer(*this, content, delegate);
}

void QVAFViewController::shareToWeixinSessionWithTitle(const std::string& title,
                                                       const std::string& imageUrl,
                                                       const std::string& content,
                                                       const std::string& urlString) {
    // The six-argument overload is the titled road and takes title, image, content, link; the
    // four-argument one opens the editor and takes content, link, image. All of these are plain
    // strings, so the compiler does not notice a swapped order. Without a network nothing is
    // shared.
    if (isNetworkNormal()) shareWithType(ShareTypeWeChatSession, title, imageUrl, content, urlString, "");
}

void QVAFViewController::shareToWeixinTimelineTitle(const std::string& title,
                                                    const std::string& imageUrl,
                                                    const std::string& content,
                                                    const std::string& urlString) {
    if (isNetworkNormal()) shareWithType(ShareTypeWeChatTimeline, title, imageUrl, content, urlString, "");
}

void QVAFViewController::shareToQQWithTitle(const std::string& title, const std::string& imageUrl,
                                            const std::string& content, const std::string& urlString) {
    if (isNetworkNormal()) {
        // QQ hands over an error text of its own, which the two WeChat roads do not use.
        shareWithType(ShareTypeQQ, title, imageUrl, content, urlString, ShareRoads::kQQErrorText);
    }
}

void QVAFViewController::shareToSinaWeiBoWithContent(const std::string& content,
                                                     const std::string& imageUrl,
                                                     const std::string& urlString) {
    shareToMicroblog(ShareTypeSinaWeibo, content, imageUrl, urlString);
}

void QVAFViewController::shareToTencentWeiboWithContent(const std::string& content,
                                                        const std::string& imageUrl,
                                                        const std::string& urlString) {
    shareToMicroblog(ShareTypeTencentWeibo, content, imageUrl, urlString);
}

// Opens the editor at once when the account is authorised, and otherwise asks for authorisation
// first. After a success the callback calls the public method for the same type, which leads back
// here; hasAuthorized() now holds and the editor opens.
void QVAFViewController::shareToMicroblog(ShareType type, const std::string& content,
                                          const std::string& imageUrl, const std::string& urlString) {
    if (services::SharingKit::shared().hasAuthorized(type)) {
        // Link and image change places compared with this method's own parameters, to match the
        // editor overload.
        shareWithType(type, content, urlString, imageUrl);
        return;
    }
    // Authorised now, the same road opens the editor.
    std::weak_ptr<QVAFViewController> weak = selfSharingScreen();
    // The texts are captured by value because the answer can come after this call has returned.
    // The screen is captured weakly, so waiting for the answer does not keep a closed screen
    // alive; a refusal ends the share here.
    showAuthViewWithType(type, [weak, type, content, imageUrl, urlString](bool success) {
        if (!success) return;
        auto screen = weak.lock();
        if (!screen) return;
        if (type == ShareTypeSinaWeibo) {
            screen->shareToSinaWeiBoWithContent(content, imageUrl, urlString);
        } else {
            screen->shareToTencentWeiboWithContent(content, imageUrl, urlString);
        }
    });
}

void QVAFViewController::messageComposeViewControllerDidFinish(
    services::MessageComposeViewController& controller, services::MessageComposeResult result) {
    ShareRoads::finishMessageComposer(controller, result);
}

void QVAFViewController::setupStatusBarStyle() {
    ShareRoads::setupStatusBarStyle();
}

bool QVAFViewController::isNetworkNormal() {
    return ShareRoads::isNetworkNormal();
}

void QVAFViewController::showAuthViewWithType(ShareType type, std::function<void(bool)> completeBlock) {
    ShareRoads::showAuthView(type, std::move(completeBlock));
}

void QVAFViewController::shareWithType(ShareType type, const std::string& content,
                                       const std::string& urlString, const std::string& imageUrl) {
    // The content goes through the cut before the link is joined on, so the link does not count
    // towards the limit and is not shortened by it. The space and the link come on top of the cut
    // text.
    const std::string text = ShareRoads::cutText(content, maxShareContent());
    ShareRoads::presentEditor(*this, type, fmt::format("{} {}", text, urlString), imageUrl);
}

// The limit is passed along instead of being applied here, so on this road ShareRoads receives the
// full content.
void QVAFViewController::shareWithType(ShareType type, const std::string& title,
                                       const std::string& imageUrl, const std::string& content,
                                       const std::string& urlString, const std::string& errorMess) {
    ShareRoads::shareTitled(type, title, imageUrl, content, urlString, errorMess, maxShareContent());
}

// Answers through the block: false for a type that is not a microblog, true for one already
// authorised, both before this method returns. Otherwise the authorisation view gets the block and
// the answer comes from there, so callers must cope with both timings.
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

// The synShare methods post the text and image directly, without the editor that the shareTo
// methods open for the same targets.
void QVAFViewController::synShareToSinaWeiBoWithContent(const std::string& content, const ui::Image& image,
                                                        const std::string& urlString) {
    synShareWithType(ShareTypeSinaWeibo, content, image, urlString);
}

void QVAFViewController::synShareToTencentWeiBoWithContent(const std::string& content,
                                                           const ui::Image& image,
                                                           const std::string& urlString) {
    synShareWithType(ShareTypeTencentWeibo, content, image, urlString);
}

// The content is handed on as it is: neither the cut to maxShareContent() nor the joining of the
// link that the editor road does takes place here.
void QVAFViewController::synShareWithType(ShareType type, const std::string& content, const ui::Image& image,
                                          const std::string& /*urlString*/) {
    // The link does not go into the content: callers put it into the text themselves.
    ShareRoads::postDirect(type, content, image);
}
