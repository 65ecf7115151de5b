#pragma once
// Creates an account for a teacher or a parent with a mobile number and a password in one
// request ("user/password/set.do", with the registration code agreed with the server in
// place of a typed SMS code), stores the session and goes on to the profile completion.
// The root screen presents it in a kit navigation controller of its own from the landing
// view's two registration buttons; back dismisses that.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ValueDecl.h"
#include "kit/QVAFViewController.h"
#include "kit/QVTextField.h"
#include "kit/QVTextFieldDelegate.h"
#include "shell/PasswordRule.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

class ZJRegisteringViewController : public QVAFViewController, public QVTextFieldDelegate {
  public:
    static constexpr const char* kRegisterPath = "user/password/set.do";
    static constexpr const char* kWaitingTitle = "注册中";
    static constexpr const char* kSuccessTitle = "注册成功";
    // The setting that holds the registration code, and its value when nothing sets it.
    static constexpr const char* kValidCodeSetting = "registrationCode";
    static constexpr const char* kDefaultValidCode = "1234";
    static constexpr const char* kTermsPage = "terms.html";
    static constexpr double kReturnRegisterDelay = 0.15;
    static constexpr double kRefusalPromtDelay = 2;
    static constexpr double kCompletionDelay = 1;
    static constexpr int kPhoneTag = 0;
    static constexpr int kSecretTag = 1;
    static constexpr int kMinPasswordLength = 6;
    static constexpr int kMaxPasswordLength = PasswordRule::kMaxLength;

    ~ZJRegisteringViewController() override;

    // The registration code the server accepts from the app (a setting).
    static std::string fixedValidCode();

    void initLoadedView() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderLeftViewsGroup() override;
    // Dismisses the navigation controller the screen was presented in.
    void didBackAction() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override;
    void deployQVHeaderView(QVHeaderView& header) override;
    // The title and the number's purpose for the role.
    void willAppear() override;

    void initScrollView();
    void initPhoneTextField();
    void initSecretTextField();
    void initRegisterButton();
    void initProvisionLabel();

    void didClickRegistingAction();
    void didRegisteringActionSuccessWith(const foundation::Value& reply);
    void gotoCompleteUserInformation();
    // The terms of use in the kit's web screen.
    void didClickUserProvisionAction();
    // The address of the terms page: on the server's host, over plain HTTP.
    static std::string termsAddress();

    std::optional<bool> textFieldShouldReturn(ui::TextField& textField) override;
    void keyboardWillShowWithSize(ui::Size size, double duration) override;
    void keyboardWillHideWithSize(ui::Size size, double duration) override;

    // --- Accessors ---
    long role() const { return role_; }
    void setRole(long role) { role_ = role; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<QVTextField>& phoneTextField() const { return phoneTextField_; }
    const std::shared_ptr<ui::Label>& messLabel() const { return messLabel_; }
    const std::shared_ptr<QVTextField>& secretTextField() const { return secretTextField_; }
    const std::shared_ptr<ui::Button>& registerButton() const { return registerButton_; }
    const std::shared_ptr<ui::Label>& provisionLabel() const { return provisionLabel_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

  private:
    std::shared_ptr<ZJRegisteringViewController> self();
    std::shared_ptr<QVTextField> makeField(double top);

    long role_ = 0;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<QVTextField> phoneTextField_;
    std::shared_ptr<ui::Label> messLabel_;
    std::shared_ptr<QVTextField> secretTextField_;
    std::shared_ptr<ui::Button> registerButton_;
    std::shared_ptr<ui::Label> provisionLabel_;
    std::shared_ptr<ui::Label> titleLabel_;
};
