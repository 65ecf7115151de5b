#pragma once
// "邀请妈妈" / "邀请爸爸": a signed-in parent creates an account for the child's other
// parent. The server sends a code by SMS to the number typed; the password screen of the
// account screens then takes the code and a password. After a code went out the send
// button rests for a minute, so one number is not flooded with messages.

#include <memory>
#include <optional>
#include <string>

#include "foundation/RunLoop.h"
#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"

class GGInviteMomViewController : public SubBaseViewController, public ui::TextFieldDelegate {
  public:
    static constexpr const char* kSendCodePath = "user/regist/sendValidCode.do";
    static constexpr const char* kBadNumberWarning = "请输入正确的手机号码";
    static constexpr const char* kSendTitle = "发送验证码";
    static constexpr int kMaxLength = 11;
    static constexpr int kResendCooldown = 60;

    GGInviteMomViewController() { setDress(ScreenDresses::kWithBar); }
    ~GGInviteMomViewController() override;

    void setIsMother(bool on) { isMother_ = on; }
    bool isMother() const { return isMother_; }

    void viewDidLoad() override;
    void configUI();
    void sendMessageAction();
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& text) override;

    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::TextField> phoneTextField() const { return phoneTextField_; }
    std::shared_ptr<ui::View> phoneNumView() const { return phoneNumView_; }
    std::shared_ptr<ui::Button> sendButton() const { return sendButton_; }
    // Seconds left before another code may be asked for (0: now).
    int cooldownLeft() const { return cooldownLeft_; }
    bool isSending() const { return sending_; }
    // The number handed to the password screen by the last successful send.
    const std::optional<std::string>& handedOverPhone() const { return handedOverPhone_; }

  private:
    std::shared_ptr<GGInviteMomViewController> selfScreen();
    void buildViews();
    void startCooldown();
    void tickCooldown();
    void updateSendButton();
    void openSetupPassword(const std::string& phone);

    bool isMother_ = false;
    bool sending_ = false;
    int cooldownLeft_ = 0;
    std::optional<std::string> handedOverPhone_;
    std::shared_ptr<foundation::Timer> cooldownTimer_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::TextField> phoneTextField_;
    std::shared_ptr<ui::View> phoneNumView_;
    std::shared_ptr<ui::Button> sendButton_;
};
