#pragma once
// "邀请好友": invites one person by SMS, WeChat friend, WeChat moments, QQ, Sina Weibo or
// Tencent Weibo. When the signed-in parent's child has no account for its mother or
// father yet (and the parent has a joined class), a row opens the account screen for
// that parent. Every text is built anew on each tap from the properties and the current
// user.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "services/MessageComposeViewControllerDelegate.h"
#include "sharing/ShareType.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

class GGInviteViewController : public SubBaseViewController, public services::MessageComposeViewControllerDelegate {
  public:
    static constexpr const char* kPitch = "在这里有您专属的家长圈子，让您对孩子的爱触手可及。";
    static constexpr const char* kShareTitle = "Tolvane，让你的爱触手可及";
    static constexpr const char* kPageName = "addressbook_invite_page";
    static constexpr const char* kQQErrorText = "需要安装和登录QQ";

    GGInviteViewController() { setDress(ScreenDresses::kWithBar); }
    ~GGInviteViewController() override;

    // --- Set by the opener before the push ---
    void setInviteUser(std::optional<std::string> caption) { inviteUser_ = std::move(caption); }
    const std::optional<std::string>& inviteUser() const { return inviteUser_; }
    void setIsMother(bool on) { isMother_ = on; }
    bool isMother() const { return isMother_; }
    // The text the message names the invitee by, and what the screen shows of it (the name
    // isolated; the same text where no other is given).
    void setBeInviteUser(std::optional<std::string> name, std::optional<std::string> shown = std::nullopt) {
        beInviteUser_ = std::move(name);
        beInviteUserShown_ = std::move(shown);
    }
    const std::optional<std::string>& beInviteUser() const { return beInviteUser_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void configUI();

    // --- The texts ---
    static std::string downloadLink();
    // The SMS body and the microblog editor's text.
    std::string messageText() const;
    // The text of a WeChat or QQ share.
    std::string kitText() const;

    // --- The buttons ---
    void smsButtonAction();
    void weixinButtonAction();
    void weixinquanButtonAction();
    void qqButtonAction();
    void weiboButtonAction();
    void tecentWeiboButtonAction();
    void inviteAction();

    void showMessageView(const std::string& body);
    void shareToPlatformWithType(ShareType type);
    void showShareEditViewController(ShareType type);
    void showAuthView(ShareType type);
    void messageComposeViewControllerDidFinish(services::MessageComposeViewController& controller,
                                               services::MessageComposeResult result) override;

    std::shared_ptr<ui::Label> beInvitePersonLabel() const { return beInvitePersonLabel_; }
    std::shared_ptr<ui::View> shareView() const { return shareView_; }
    const std::vector<std::shared_ptr<ui::View>>& lineView() const { return lineView_; }
    std::shared_ptr<ui::Label> inviteLabel() const { return inviteLabel_; }
    std::shared_ptr<ui::Label> inviteUserLabel() const { return inviteUserLabel_; }
    std::shared_ptr<ui::ImageView> arrowImageView() const { return arrowImageView_; }
    std::shared_ptr<ui::Button> inviteButton() const { return inviteButton_; }
    // The six target buttons, in the order SMS, WeChat friend, WeChat moments, QQ, Sina
    // Weibo, Tencent Weibo.
    const std::vector<std::shared_ptr<ui::Button>>& targetButtons() const { return targetButtons_; }

  private:
    std::shared_ptr<GGInviteViewController> selfScreen();
    void buildViews();
    std::string wrapped(const std::string& text) const;
    bool hasInvitee() const { return beInviteUser_ && !beInviteUser_->empty(); }

    std::optional<std::string> inviteUser_;
    bool isMother_ = false;
    std::optional<std::string> beInviteUser_;
    std::optional<std::string> beInviteUserShown_;

    std::shared_ptr<ui::Label> beInvitePersonLabel_;
    std::shared_ptr<ui::View> shareView_;
    std::vector<std::shared_ptr<ui::View>> lineView_;
    std::shared_ptr<ui::Label> inviteLabel_;
    std::shared_ptr<ui::Label> inviteUserLabel_;
    std::shared_ptr<ui::ImageView> arrowImageView_;
    std::shared_ptr<ui::Button> inviteButton_;
    std::vector<std::shared_ptr<ui::Button>> targetButtons_;
};
