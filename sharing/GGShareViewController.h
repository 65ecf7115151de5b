#pragma once
// A screen base that carries the share actions for screens built on GGViewController: it
// opens the share sheet with itself as delegate (shareAction), hears the chosen target in
// didSelectedShareType, and offers the roads to each target:
//   - WeChat friend, WeChat moments, QQ friend: a titled link through the sharing kit;
//   - Sina Weibo, Tencent Weibo: the microblog editor, after authorising the account;
//   - SMS: the message composer with the text as body.
// Every road ends in a notice on the status bar. Texts going to WeChat, QQ and the editor
// are cut to maxShareContentLength (100) UTF-16 units; the editor starts with the text,
// " 分享自【Tolvane】 " and the link.
//
// A sharing screen overrides didSelectedShareType (and, when it offers them, the button
// hooks and their flags) and calls the road of the chosen target with its own content.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/GGViewController.h"
#include "platform/services/MessageComposeViewControllerDelegate.h"
#include "platform/ui/Image.h"
#include "sharing/AWActionSheetDelegate.h"
#include "sharing/ShareType.h"

class GGShareViewController : public GGViewController,
                              public AWActionSheetDelegate,
                              public services::MessageComposeViewControllerDelegate {
  public:
    static constexpr const char* kEditorSignature = " 分享自【Tolvane】 ";

    using GGViewController::GGViewController;
    ~GGShareViewController() override;

    // The base's hook, then maxShareContentLength = 100.
    void initParams() override;

    // Opens the share sheet with the screen as delegate.
    void shareAction();

    // --- Hooks ---
    virtual bool shareShowDelete() { return false; }
    virtual bool shareShowUnSiginList() { return false; }
    // The icon and title of a sheet position; none outside the five positions.
    virtual ui::Image imageForActionSheetAtIndex(int index);
    virtual std::optional<std::string> titleForActionSheetAtIndex(int index);
    virtual void didSelectedShareType(ShareType /*type*/) {}
    virtual void didSelectedDeleteButton() {}
    virtual void didSelectedReportButton() {}
    virtual void didSelectedRepostButton() {}
    virtual void didSelectedUnSiginListButton() {}

    // --- The sheet's delegate ---
    int numberOfItemsInActionSheet() override;
    std::shared_ptr<ui::View> cellForActionAtIndex(int index) override;
    // Positions 0 to 4 become 22, 23, 24, 1 and 19; others pass unchanged.
    void didTapOnItemAtIndex(int index) override;
    void didClickDeleteButton() override;
    void didClickReportButton() override;
    void didClickRepostButton() override;
    void didClickUnSiginListButton() override;

    // --- Roads ---
    void shareToSendMessageWithContent(const std::string& content);
    void shareToWeixinSessionWithTitle(const std::string& title, const std::string& imageUrl,
                                       const std::string& content, const std::string& urlString);
    void shareToWeixinTimelineTitle(const std::string& title, const std::string& imageUrl,
                                    const std::string& content, const std::string& urlString);
    void shareToQQWithTitle(const std::string& title, const std::string& imageUrl,
                            const std::string& content, const std::string& urlString);
    void shareToSinaWeiBoWithContent(const std::string& content, const std::string& imageUrl,
                                     const std::string& urlString);
    void shareToTencentWeiboWithContent(const std::string& content, const std::string& imageUrl,
                                        const std::string& urlString);
    void messageComposeViewControllerDidFinish(services::MessageComposeViewController& controller,
                                               services::MessageComposeResult result) override;

    // --- Steps ---
    void setupStatusBarStyle();
    bool isNetworkNormal();
    void showAuthViewWithType(ShareType type, std::function<void(bool)> completeBlock);
    // Opens the microblog editor.
    void shareWithType(ShareType type, const std::string& content, const std::string& urlString,
                       const std::string& imageUrl);
    // The titled road.
    void shareWithType(ShareType type, const std::string& title, const std::string& imageUrl,
                       const std::string& content, const std::string& urlString,
                       const std::string& errorMess);

    int maxShareContentLength() const { return maxShareContentLength_; }
    void setMaxShareContentLength(int length) { maxShareContentLength_ = length; }

  private:
    void shareToMicroblog(ShareType type, const std::string& content, const std::string& imageUrl,
                          const std::string& urlString);
    std::shared_ptr<GGShareViewController> selfScreen();

    int maxShareContentLength_ = 100;
};
