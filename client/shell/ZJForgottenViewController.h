#pragma once
// Lets a registered user set a new password: the mobile number, an SMS code asked for with
// the send button ("user/sendValidCode.do"), the code and a new password, confirmed with
// "user/password/reset.do". It signs nobody in: after a reset the user is back on the
// login screen, which pushed it.
//
// The send button counts down 60 seconds once the server has sent a code, and is ready
// again at once when nothing was sent (offline, a failure or a refusal).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "foundation/ValueDecl.h"
#include "kit/QVAFViewController.h"
#include "kit/QVTextField.h"
#include "kit/QVTextFieldDelegate.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"

class ZJForgottenViewController : public QVAFViewController, public QVTextFieldDelegate {
  public:
    static constexpr const char* kTitle = "找回密码";
    static constexpr const char* kSendCodePath = "user/sendValidCode.do";
    static constexpr const char* kResetPath = "user/password/reset.do";
    static constexpr const char* kSendTitle = "发送验证码";
    static constexpr const char* kSendingTitle = "正在发送";
    static constexpr const char* kResendTitle = "重发验证码";
    // fmt pattern with the seconds left.
    static constexpr const char* kCountdownFormat = "重发({}秒)";
    static constexpr const char* kChangedTitle = "密码修改成功";
    static constexpr const char* kCodeLengthTitle = "验证码为6位数字";
    static constexpr const char* kSendEvent = "setpsw_verification";
    // Six digits, a leading 0 too: the server's reset codes.
    static constexpr const char* kCodePattern = "^[0-9]{6}$";
    static constexpr int kCountdownTicks = 60;
    static constexpr double kRefusalDuration = 1.5;
    static constexpr double kBackDelay = 2;
    static constexpr double kReturnDelay = 0.15;
    static constexpr int kPhoneTag = 0;
    static constexpr int kCodeTag = 1;
    static constexpr int kSecretTag = 2;

    // Stops a running countdown.
    ~ZJForgottenViewController() override;

    void initParams() override;
    void initLoadedView() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderLeftViewsGroup() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override;
    void deployQVHeaderView(QVHeaderView& header) override;
    // Leaving the screen (it is no longer on a navigation stack) stops the countdown.
    void viewDidDisappear(bool animated) override;

    void initScrollView();
    void initPhoneTextField();
    void initVerifyTextField();
    void initPasswordTextField();
    void initComfirmButton();

    void didClickSendVerifyCodeAction();
    // Starts the countdown unless one runs; the first tick comes at once.
    void didSendVerifyCode();
    void timerChanged();
    void didClickComfirmButtonAction();
    void didSuccessChangePassword();

    std::optional<bool> textFieldShouldReturn(ui::TextField& textField) override;
    void keyboardWillShowWithSize(ui::Size size, double duration) override;
    void keyboardWillHideWithSize(ui::Size size, double duration) override;

    // Runs with the phone whose password was just reset, before the way back: the login
    // screen puts it in its own field.
    std::function<void(const std::string& phone)> onPasswordReset;

    // --- Accessors ---
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<QVTextField>& phoneTextField() const { return phoneTextField_; }
    const std::shared_ptr<QVTextField>& verifyTextField() const { return verifyTextField_; }
    const std::shared_ptr<QVTextField>& secretTextField() const { return secretTextField_; }
    const std::shared_ptr<ui::Button>& sendBtn() const { return sendBtn_; }
    const std::shared_ptr<ui::Button>& comfirmBtn() const { return comfirmBtn_; }
    const std::shared_ptr<foundation::Timer>& timer() const { return timer_; }
    int currentTime() const { return currentTime_; }

  private:
    std::shared_ptr<ZJForgottenViewController> self();
    std::shared_ptr<QVTextField> makeField(double top, const ui::EdgeInsets& insets);
    void stopTimer();
    void sendReady();

    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<QVTextField> phoneTextField_;
    std::shared_ptr<QVTextField> verifyTextField_;
    std::shared_ptr<QVTextField> secretTextField_;
    std::shared_ptr<ui::Button> sendBtn_;
    std::shared_ptr<ui::Button> comfirmBtn_;
    std::shared_ptr<foundation::Timer> timer_;
    int currentTime_ = 0;
};
