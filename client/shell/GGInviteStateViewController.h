#pragma once
// "邀请": the result of an invitation: the account (mobile number) and the password the
// inviting user has just set, so that they can be passed on. The password shows as dots
// until the user asks to see it. Back returns to the me tab.

#include <memory>
#include <string>

#include "kit/SubBaseViewController.h"
#include "ui/Button.h"
#include "ui/Label.h"

class GGInviteStateViewController : public SubBaseViewController {
  public:
    static constexpr const char* kNibName = "GGInviteStateViewController";
    static constexpr const char* kTitle = "邀请";
    static constexpr const char* kPhoneFormat = "登录帐号：{}";
    static constexpr const char* kPasswordFormat = "登录密码：{}";
    static constexpr const char* kShow = "显示";
    static constexpr const char* kHide = "隐藏";

    GGInviteStateViewController() : SubBaseViewController(kNibName) {}
    ~GGInviteStateViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void setup();
    // Back to the me tab's screen when the stack holds it, then to the stack's root.
    void backBtnAction(ui::Control* sender) override;
    // Shows the password in clear text, or hides it again.
    void revealButtonAction();

    const std::string& phone() const { return phone_; }
    void setPhone(std::string phone) { phone_ = std::move(phone); }
    const std::string& password() const { return password_; }
    void setPassword(std::string password) { password_ = std::move(password); }
    bool isPasswordShown() const { return passwordShown_; }

    void setOutlets(std::weak_ptr<ui::View> box, std::weak_ptr<ui::Label> phone, std::weak_ptr<ui::Label> password,
                    std::weak_ptr<ui::Button> reveal);
    std::shared_ptr<ui::View> containtView() const { return containtView_.lock(); }
    std::shared_ptr<ui::Label> phoneLabel() const { return phoneLabel_.lock(); }
    std::shared_ptr<ui::Label> passwordLabel() const { return passwordLabel_.lock(); }
    std::shared_ptr<ui::Button> revealButton() const { return revealButton_.lock(); }

  private:
    void showPassword();

    std::string phone_;
    std::string password_;
    bool passwordShown_ = false;
    std::weak_ptr<ui::View> containtView_;
    std::weak_ptr<ui::Label> phoneLabel_;
    std::weak_ptr<ui::Label> passwordLabel_;
    std::weak_ptr<ui::Button> revealButton_;
};
