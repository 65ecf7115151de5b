#pragma once
// "设置登录密码": finishes an account whose mobile number is known and to which an SMS code
// has just been sent. The user types the code and a password; by mode the screen then
// sends:
//   reset  "user/password/reset.do", then signs in at once with the new password;
//   invite "user/invite/password/set.do", then shows the new account on the invitation
//          result (the invitation screen of the contacts opens it so);
//   set    "user/password/set.do", stores the session and goes on to the outside
//          platform's identity check or the profile completion.
// Reset wins when both flags are set. The resend button counts down 60 seconds from the
// moment the view loads, because the opener has just sent a code.

#include <memory>
#include <string>

#include "foundation/RunLoop.h"
#include "foundation/ValueDecl.h"
#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/TextField.h"

class GGSetupPasswordViewController : public SubBaseViewController {
  public:
    static constexpr const char* kNibName = "GGSetupPasswordViewController";
    static constexpr const char* kTitle = "设置登录密码";
    static constexpr const char* kResendPath = "user/regist/sendValidCode.do";
    // fmt pattern with the seconds left.
    static constexpr const char* kCountdownFormat = "重发验证码({}秒)";
    static constexpr const char* kResendTitle = "重发验证码";
    static constexpr const char* kCodeSent = "验证码短信发出成功";
    static constexpr const char* kBadCode = "请输入正确的验证码";
    static constexpr const char* kBadPassword = "密码的长度范围为6-30位";
    static constexpr const char* kPasswordSet = "设置密码成功";
    static constexpr int kCountdownTicks = 60;
    // An SMS code (reset, invitation) has six digits; the registration's verification code four.
    static constexpr std::size_t kCodeLength = 6;
    static constexpr std::size_t kRegistrationCodeLength = 4;
    static constexpr std::size_t kMinPassword = 6;
    static constexpr std::size_t kMaxPassword = 30;

    GGSetupPasswordViewController() : SubBaseViewController(kNibName) { setDress(ScreenDresses::kWithBar); }
    // Stops a running countdown.
    ~GGSetupPasswordViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void setupSubViews();

    // --- The countdown ---
    void startTimer();
    void makeResendButtonTitle();
    void setResendButtonTitileWith(const std::string& title, bool enable);
    void resendButtonAction();

    // --- Confirming ---
    void doneButtonAction();
    bool validInputInforMation();
    void pushToSccussfullControllerWithPhone(const std::string& phone, const std::string& password);
    void loginToServerWithPhone(const std::string& phone, const std::string& password);

    // --- Set by the opener ---
    const std::string& phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(std::string phone) { phoneNumber_ = std::move(phone); }
    const std::string& role() const { return role_; }
    void setRole(std::string role) { role_ = std::move(role); }
    bool isReset() const { return isReset_; }
    void setIsReset(bool on) { isReset_ = on; }
    bool isInvite() const { return isInvite_; }
    void setIsInvite(bool on) { isInvite_ = on; }

    // --- Outlets and state ---
    void setOutlets(std::weak_ptr<ui::ImageView> background, std::weak_ptr<ui::View> separator,
                    std::weak_ptr<ui::TextField> code, std::weak_ptr<ui::TextField> password,
                    std::weak_ptr<ui::Button> resend, std::weak_ptr<ui::Button> done);
    std::shared_ptr<ui::TextField> authCodeTextField() const { return authCodeTextField_.lock(); }
    std::shared_ptr<ui::TextField> passwordTextField() const { return passwordTextField_.lock(); }
    std::shared_ptr<ui::Button> resendButton() const { return resendButton_.lock(); }
    std::shared_ptr<ui::Button> doneButton() const { return doneButton_.lock(); }
    std::shared_ptr<ui::View> spearatorView() const { return spearatorView_.lock(); }
    const std::shared_ptr<foundation::Timer>& timer() const { return timer_; }
    int times() const { return times_; }

  private:
    std::shared_ptr<GGSetupPasswordViewController> self();
    void stopTimer();
    void confirmed(const foundation::Value& reply, const std::string& password);

    std::string phoneNumber_;
    std::string role_;
    bool isReset_ = false;
    bool isInvite_ = false;
    std::weak_ptr<ui::ImageView> inputBackground_;
    std::weak_ptr<ui::View> spearatorView_;
    std::weak_ptr<ui::TextField> authCodeTextField_;
    std::weak_ptr<ui::TextField> passwordTextField_;
    std::weak_ptr<ui::Button> resendButton_;
    std::weak_ptr<ui::Button> doneButton_;
    std::shared_ptr<foundation::Timer> timer_;
    int times_ = 0;
};
