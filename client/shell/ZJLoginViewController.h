#pragma once
// The sign-in screen of a registered user: a mobile number and a password go to
// "user/login.do"; on success the session is stored and either the root screen takes over
// with the tabs (NOTI_LOGIN_SUCCESS) or, for a user whose profile is not complete, the
// profile completion follows. The root screen presents it in a kit navigation controller
// of its own; the back button dismisses that.
//
// Both fields check their text before anything is sent (the kit's glow and shake, no
// text): the number against the mobile-number pattern, the password against the one
// password rule (PasswordRule). The scroll view that holds the controls shrinks above the
// keyboard while it is up.

#include <memory>
#include <string>

#include "foundation/ValueDecl.h"
#include "kit/QVAFViewController.h"
#include "kit/QVTextField.h"
#include "kit/QVTextFieldDelegate.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

class ZJLoginViewController : public QVAFViewController, public QVTextFieldDelegate {
  public:
    static constexpr const char* kLoginPath = "user/login.do";
    static constexpr const char* kTitle = "登录";
    static constexpr const char* kWaitingTitle = "正在登入,请稍候..";
    // Seconds between the return key in the password field and the login it starts.
    static constexpr double kReturnLoginDelay = 0.15;
    static constexpr int kAccountTag = 0;
    static constexpr int kSecretTag = 1;

    ~ZJLoginViewController() override;

    // The grey ground, then the scroll view and its controls.
    void initLoadedView() override;

    // --- Header bar ---
    std::vector<std::shared_ptr<ui::View>> getQVHeaderLeftViewsGroup() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override;
    void deployQVHeaderView(QVHeaderView& header) override;
    // Dismisses the navigation controller the screen was presented in.
    void didBackAction() override;

    void initScrollView();
    void initAccountTextField();
    void initSecretTextField();
    void initLoginButton();
    void initForgottenLabel();

    // Checks both fields (the number first; a refused field stops it), then ends editing
    // and sends the login.
    void didClickLoginBtnAction();
    void postLoginAction(const std::string& phone, const std::string& password);
    // After the session is stored: the tabs for a registered user, else the profile
    // completion.
    void loginActionSuccess();
    void didClickForgottenPasswordAction();

    // --- As both fields' delegate ---
    std::optional<bool> textFieldShouldReturn(ui::TextField& textField) override;

    // --- Keyboard ---
    void keyboardWillShowWithSize(ui::Size size, double duration) override;
    void keyboardWillHideWithSize(ui::Size size, double duration) override;

    // --- Accessors ---
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<QVTextField>& accountTextField() const { return accountTextField_; }
    const std::shared_ptr<QVTextField>& secretTextField() const { return secretTextField_; }
    const std::shared_ptr<ui::Button>& loginBtn() const { return loginBtn_; }
    const std::shared_ptr<ui::Label>& forgottenLabel() const { return forgottenLabel_; }

  private:
    void loginReply(const foundation::Value& reply);
    std::shared_ptr<QVTextField> makeField(double top);

    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<QVTextField> accountTextField_;
    std::shared_ptr<QVTextField> secretTextField_;
    std::shared_ptr<ui::Button> loginBtn_;
    std::shared_ptr<ui::Label> forgottenLabel_;
};
