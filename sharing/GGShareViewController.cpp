/*
 * Turns a tap on the share sheet into a share on the chosen target. The screen is the sheet's
 * delegate: a tapped position is mapped to a share type and handed to a hook, and the subclass
 * answers by calling one of the roads with its own content. The WeChat and QQ roads check the
 * network and meet in the six-string shareWithType, the two microblog roads pass through an
 * authorisation step to the shorter overload, and SMS goes straight to the composer. The platform
 * work is left to ShareRoads; the one state kept here is the text limit, which both overloads read
 * at the moment of sharing.
 */
#include "sharing/GGShareViewController.h"

#include <fmt/format.h>

#include "platform/services/SharingKit.h"
#include "sharing/AWAction2Sheet.h"
#include "sharing/ShareRoads.h"

GGShareViewController::~GGShareViewController() = default;

// shared_from_this needs a screen already owned by a shared_ptr, so this can't be called from a
// constructor.
std::shared_ptr<GGShareViewController> GGShareViewController::selfScreen() {
    return std::static_pointer_cast<GGShareViewController>(shared_from_this());
}

// Running this again puts the limit back to the default, so a subclass that wants another limit
// sets it after calling this.
void GGShareViewController::initParams() {
    GGViewController::initParams();
    maxShareContentLength_ = ShareRoads::kDefaultMaxShareContent;
}

void GGShareViewController::shareAction() {
    // Both flags are read here, at each opening, so a subclass may answer differently from one
    // opening to the next.
    std::shared_ptr<AWActionSheetDelegate> delegate = selfScreen();
    AWAction2Sheet::initWithIconSheetDelegate(delegate, shareShowDelete(), shareShowUnSiginList())->show();
}

ui::Image GGShareViewController::imageForActionSheetAtIndex(int index) {
    return ShareRoads::imageForSheetPosition(index);
}

std::optional<std::string> GGShareViewController::titleForActionSheetAtIndex(int index) {
    return ShareRoads::titleForSheetPosition(index);
}

int GGShareViewController::numberOfItemsInActionSheet() {
    return static_cast<int>(kShareSheetEntries.size());
}

std::shared_ptr<ui::View> GGShareViewController::cellForActionAtIndex(int index) {
    // The count is virtual: when a subclass brings it to zero, the cell is built blank and the
    // icon and title hooks are not asked.
    if (numberOfItemsInActionSheet() <= 0) return ShareRoads::sheetCell(index, {}, std::nullopt);
    return ShareRoads::sheetCell(index, imageForActionSheetAtIndex(index), titleForActionSheetAtIndex(index));
}

void GGShareViewController::didTapOnItemAtIndex(int index) {
    // The type follows from the position alone, so overriding the icon or title hooks changes how
    // an entry looks, not where it shares.
    didSelectedShareType(ShareTypeForSheetPosition(index));
}

void GGShareViewController::didClickDeleteButton() {
    didSelectedDeleteButton();
}

void GGShareViewController::didClickReportButton() {
    didSelectedReportButton();
}

void GGShareViewController::didClickRepostButton() {
    didSelectedRepostButton();
}

void GGShareViewController::didClickUnSiginListButton() {
    didSelectedUnSiginListButton();
}

void GGShareViewController::shareToSendMessageWithContent(const std::string& content) {
    // The content is handed over whole: the length limit is not applied on this road.
    std::shared_ptr<services::MessageComposeViewControllerDelegate> delegate = selfScreen();
    ShareRoads::presentMessageComposer(*this, content, delegate);
}

void GGShareViewController::shareToWeixinSessionWithTitle(const std::string& title,
                                                          const std::string& imageUrl,
                                                          const std::string& content,
                                                          const std::string& urlString) {
    if (isNetworkNormal()) shareWithType(ShareTypeWeChatSession, title, imageUrl, content, urlString, "");
}

void GGShareViewController::shareToWeixinTimelineTitle(const std::string& title,
                                                       const std::string& imageUrl,
                                                       const std::string& content,
                                                       const std::string& urlString) {
    if (isNetworkNormal()) shareWithType(ShareTypeWeChatTimeline, title, imageUrl, content, urlString, "");
}

void GGShareViewController::shareToQQWithTitle(const std::string& title, const std::string& imageUrl,
                                               const std::string& content,
                                               const std::string& urlString) {
    if (isNetworkNormal()) {
        shareWithType(ShareTypeQQ, title, imageUrl, content, urlString, ShareRoads::kQQErrorText);
    }
}

void GGShareViewController::shareToSinaWeiBoWithContent(const std::string& content,
                                                        const std::string& imageUrl,
                                                        const std::string& urlString) {
    shareToMicroblog(ShareTypeSinaWeibo, content, imageUrl, urlString);
}

void GGShareViewController::shareToTencentWeiboWithContent(const std::string& content,
                                                           const std::string& imageUrl,
                                                           const std::string& urlString) {
    shareToMicroblog(ShareTypeTencentWeibo, content, imageUrl, urlString);
}

// An authorised account goes directly to the editor. Otherwise the authorisation view opens, and
// on success the public road is called again from the start, which repeats the hasAuthorized
// check.
void GGShareViewController::shareToMicroblog(ShareType type, const std::string& content,
                                             const std::string& imageUrl,
                                             const std::string& urlString) {
    if (services::SharingKit::shared().hasAuthorized(type)) {
        // The order changes here: this overload takes the link before the image. All are strings,
        // so a swap would still compile.
        shareWithType(type, content, urlString, imageUrl);
        return;
    }
    // The callback may run after the screen is gone, so it holds the screen weakly and carries its
    // own copies of the texts.
    std::weak_ptr<GGShareViewController> weak = selfScreen();
    showAuthViewWithType(type, [weak, type, content, imageUrl, urlString](bool success) {
        if (!success) return;
        auto screen = weak.lock();
        if (!screen) return;
        // Just two types arrive here, so anything but Sina means Tencent; a third microblog would
        // need its own branch.
        if (type == ShareTypeSinaWeibo) {
            screen->shareToSinaWeiBoWithContent(content, imageUrl, urlString);
        } else {
            screen->shareToTencentWeiboWithContent(content, imageUrl, urlString);
        }
    });
}

void GGShareViewController::messageComposeViewControllerDidFinish(
    services::MessageComposeViewController& controller, services::MessageComposeResult result) {
    ShareRoads::finishMessageComposer(controller, result);
}

void GGShareViewController::setupStatusBarStyle() {
    ShareRoads::setupStatusBarStyle();
}

bool GGShareViewController::isNetworkNormal() {
    return ShareRoads::isNetworkNormal();
}

void GGShareViewController::showAuthViewWithType(ShareType type, std::function<void(bool)> completeBlock) {
    ShareRoads::showAuthView(type, std::move(completeBlock));
}

void GGShareViewController::shareWithType(ShareType type, const std::string& content,
                                          const std::string& urlString, const std::string& imageUrl) {
    // Cutting before the signature and link are added keeps the link whole. With the limit at 100,
    // a text of 150 units gives 100 units plus signature plus link, so the result may exceed the
    // limit.
    const std::string text = ShareRoads::cutText(content, maxShareContentLength_);
    ShareRoads::presentEditor(*this, type, fmt::format("{}{}{}", text, kEditorSignature, urlString),
                              imageUrl);
}

void GGShareViewController::shareWithType(ShareType type, const std::string& title,
                                          const std::string& imageUrl, const std::string& content,
                                          const std::string& urlString, const std::string& errorMess) {
    // The text goes on uncut together with the limit, unlike in the editor overload, which cuts it
    // first.
    ShareRoads::shareTitled(type, title, imageUrl, content, urlString, errorMess, maxShareContentLength_);
}
