#pragma once
// The share actions of a screen, for both screen bases that offer them (the request
// controller and the share screen of the plain screen base): shareAction opens the share
// sheet with the screen as delegate, the chosen target comes back in didSelectedShareType,
// where a sharing screen builds its content and calls the road of the target:
//   - WeChat friend, WeChat moments, QQ friend: a titled link through the sharing kit;
//   - Sina Weibo, Tencent Weibo: the microblog editor, after authorising the account;
//   - SMS: the message composer with the text as body.
// Every road ends in a notice on the status bar.
//
// `Screen` is the ui::ViewController that derives from this (CRTP) and makes it a friend.
// It supplies only what differs between the bases:
//   int shareContentLimit()          the UTF-16 units kept of texts for WeChat, QQ and
//                                    the editor;
//   const char* editorSeparator()    what goes between the text and the link in the
//                                    editor's starting text;
//   void prepareShareSheet()         runs before the sheet opens.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "services/MessageComposeViewControllerDelegate.h"
#include "services/SharingKit.h"
#include "sharing/AWAction2Sheet.h"
#include "sharing/AWActionSheetDelegate.h"
#include "sharing/ShareRoads.h"
#include "sharing/ShareType.h"
#include "ui/Image.h"

template <class Screen>
class ShareActions : public AWActionSheetDelegate, public services::MessageComposeViewControllerDelegate {
  public:
    // Opens the share sheet with the screen as delegate.
    void shareAction();

    // --- Hooks a sharing screen overrides ---
    virtual bool shareShowDelete() { return false; }
    virtual bool shareShowUnSiginList() { return false; }
    // The icon and title of a sheet position; none outside the five positions.
    virtual ui::Image imageForActionSheetAtIndex(int index) { return ShareRoads::imageForSheetPosition(index); }
    virtual std::optional<std::string> titleForActionSheetAtIndex(int index) {
        return ShareRoads::titleForSheetPosition(index);
    }
    virtual void didSelectedShareType(ShareType /*type*/) {}
    virtual void didSelectedDeleteButton() {}
    virtual void didSelectedReportButton() {}
    virtual void didSelectedRepostButton() {}
    virtual void didSelectedUnSiginListButton() {}

    // --- The sheet's delegate ---
    int numberOfItemsInActionSheet() override { return static_cast<int>(kShareSheetEntries.size()); }
    std::shared_ptr<ui::View> cellForActionAtIndex(int index) override;
    // Positions 0 to 4 become 22, 23, 24, 1 and 19; others pass unchanged.
    void didTapOnItemAtIndex(int index) override { didSelectedShareType(ShareTypeForSheetPosition(index)); }
    void didClickDeleteButton() override { didSelectedDeleteButton(); }
    void didClickReportButton() override { didSelectedReportButton(); }
    void didClickRepostButton() override { didSelectedRepostButton(); }
    void didClickUnSiginListButton() override { didSelectedUnSiginListButton(); }

    // --- Roads ---
    void shareToSendMessageWithContent(const std::string& content);
    void shareToWeixinSessionWithTitle(const std::string& title, const std::string& imageUrl,
                                       const std::string& content, const std::string& urlString) {
        if (isNetworkNormal()) shareWithType(ShareTypeWeChatSession, title, imageUrl, content, urlString, "");
    }
    void shareToWeixinTimelineTitle(const std::string& title, const std::string& imageUrl, const std::string& content,
                                    const std::string& urlString) {
        if (isNetworkNormal()) shareWithType(ShareTypeWeChatTimeline, title, imageUrl, content, urlString, "");
    }
    void shareToQQWithTitle(const std::string& title, const std::string& imageUrl, const std::string& content,
                            const std::string& urlString) {
        if (isNetworkNormal()) {
            shareWithType(ShareTypeQQ, title, imageUrl, content, urlString, ShareRoads::kQQErrorText);
        }
    }
    void shareToSinaWeiBoWithContent(const std::string& content, const std::string& imageUrl,
                                     const std::string& urlString) {
        shareToMicroblog(ShareTypeSinaWeibo, content, imageUrl, urlString);
    }
    void shareToTencentWeiboWithContent(const std::string& content, const std::string& imageUrl,
                                        const std::string& urlString) {
        shareToMicroblog(ShareTypeTencentWeibo, content, imageUrl, urlString);
    }
    void messageComposeViewControllerDidFinish(services::MessageComposeViewController& controller,
                                               services::MessageComposeResult result) override {
        ShareRoads::finishMessageComposer(controller, result);
    }

    // --- Steps ---
    bool isNetworkNormal() { return ShareRoads::isNetworkNormal(); }
    void showAuthViewWithType(ShareType type, std::function<void(bool)> completeBlock) {
        ShareRoads::showAuthView(type, std::move(completeBlock));
    }
    // Opens the microblog editor with the cut text, the screen's separator and the link.
    void shareWithType(ShareType type, const std::string& content, const std::string& urlString,
                       const std::string& imageUrl);
    // The titled road.
    void shareWithType(ShareType type, const std::string& title, const std::string& imageUrl,
                       const std::string& content, const std::string& urlString, const std::string& errorMess) {
        ShareRoads::shareTitled(type, title, imageUrl, content, urlString, errorMess,
                                shareScreen().shareContentLimit());
    }

  protected:
    ShareActions() = default;
    ~ShareActions() override = default;

  private:
    Screen& shareScreen() { return static_cast<Screen&>(*this); }
    std::shared_ptr<Screen> sharedShareScreen() {
        return std::static_pointer_cast<Screen>(shareScreen().shared_from_this());
    }
    void shareToMicroblog(ShareType type, const std::string& content, const std::string& imageUrl,
                          const std::string& urlString);
};

template <class Screen>
void ShareActions<Screen>::shareAction() {
    shareScreen().prepareShareSheet();
    std::shared_ptr<AWActionSheetDelegate> delegate = sharedShareScreen();
    AWAction2Sheet::initWithIconSheetDelegate(delegate, shareShowDelete(), shareShowUnSiginList())->show();
}

template <class Screen>
std::shared_ptr<ui::View> ShareActions<Screen>::cellForActionAtIndex(int index) {
    if (numberOfItemsInActionSheet() <= 0) return ShareRoads::sheetCell(index, {}, std::nullopt);
    return ShareRoads::sheetCell(index, imageForActionSheetAtIndex(index), titleForActionSheetAtIndex(index));
}

template <class Screen>
void ShareActions<Screen>::shareToSendMessageWithContent(const std::string& content) {
    std::shared_ptr<services::MessageComposeViewControllerDelegate> delegate = sharedShareScreen();
    ShareRoads::presentMessageComposer(shareScreen(), content, delegate);
}

template <class Screen>
void ShareActions<Screen>::shareWithType(ShareType type, const std::string& content, const std::string& urlString,
                                         const std::string& imageUrl) {
    std::string text = ShareRoads::cutText(content, shareScreen().shareContentLimit());
    text += shareScreen().editorSeparator();
    text += urlString;
    ShareRoads::presentEditor(shareScreen(), type, std::move(text), imageUrl);
}

template <class Screen>
void ShareActions<Screen>::shareToMicroblog(ShareType type, const std::string& content, const std::string& imageUrl,
                                            const std::string& urlString) {
    if (services::SharingKit::shared().hasAuthorized(type)) {
        shareWithType(type, content, urlString, imageUrl);
        return;
    }
    // Authorised now, the same road opens the editor.
    std::weak_ptr<Screen> weak = sharedShareScreen();
    showAuthViewWithType(type, [weak, type, content, imageUrl, urlString](bool success) {
        if (!success) return;
        auto target = weak.lock();
        if (!target) return;
        if (type == ShareTypeSinaWeibo) {
            target->shareToSinaWeiBoWithContent(content, imageUrl, urlString);
        } else {
            target->shareToTencentWeiboWithContent(content, imageUrl, urlString);
        }
    });
}
