/*
 * Declares a form screen that works on a set of controls handed over through setOutlets, with its
 * message texts kept as constants beside them. The button actions, the text-field callback and the
 * keyboard handlers are members of the one screen, so they share those outlets and the flags.
 * Openers change the flags through plain setters, while the role can be read from outside but has
 * no public setter. Keyboard listening ends with the destructor at the latest.
 */
#pragma once
// "注册" of the alternate account screens: the identity (parent or staff) chosen on the
// screen, the mobile number and a password, and the terms accepted; the request then goes
// by mode as on the set-password screen, with the fixed registration code. A new account
// goes on to the profile completion.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"

class GGSiginViewController : public SubBaseViewController, public ui::TextFieldDelegate {
  public:
    static constexpr const char* kNibName = "GGSiginViewController";
    static constexpr const char* kTitle = "注册";
    static constexpr int kParentTag = 1000;
    // Differs from the staff text in a single word, 老师 (teacher) against 同事 (colleague), so a
    // change of wording here usually belongs in the other text too.
    static constexpr const char* kParentDescription = "号码用于登录和找回密码，方便老师跟您联系。";
    static constexpr const char* kStaffDescription = "号码用于登录和找回密码，方便同事跟您联系。";
    static constexpr const char* kNoIdentity = "请选择您的身份";
    static constexpr const char* kNoPhone = "手机号码不能为空";
    static constexpr const char* kBadPhone = "请输入正确的手机号码";
    // The range of 6 to 30 is written out as plain text, so it has to be edited together with the
    // check that enforces it.
    static constexpr const char* kBadPassword = "密码的长度范围为6-30位";
    static constexpr const char* kTermsTitle = "提示";
    static constexpr const char* kTermsNeeded = "需要同意用户使用协议才能注册帐号";
    static constexpr const char* kPasswordSet = "设置密码成功";
    static constexpr const char* kRegistered = "注册成功";
    static constexpr double kKeyboardShift = 64;

    // The nib name goes to the base class, and the dress is set during construction so that it is
    // in place before loadView or viewDidLoad can run.
    GGSiginViewController() : SubBaseViewController(kNibName) { setDress(ScreenDresses::kWithBar); }
    // Stops listening to the keyboard.
    ~GGSiginViewController() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLoad() override;
    void setupSubViews();
    // Dismisses the modal stack when the screen is its only screen, else pops.
    void backBtnAction(ui::Control* sender) override;

    void getAuthCodeButtonAction();
    void checkButtonAction();
    void identifierButtonAction(ui::Button& sender);
    void seeButtonAction();
    void okButtonAction();
    void areementButtonAction();
    void haveAccountButtonAction();
    void loginToServerWithPhone(const std::string& phone, const std::string& password);
    void pushToSccussfullControllerWithPhone(const std::string& phone, const std::string& password);
    bool validInputInforMation();
    // The result can be empty as well as true or false, so a caller has to test for a value before
    // using the answer.
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& text) override;
    void setUpForDismissKeyboard();
    void handleKeyboardWillShow();
    void handleKeyboardWillHide();
    void tapAnyWhereToDismissKeyboard();
    void removeObserverOfKeyEvent();

    // --- Set by openers ---
    bool fisrtLaunch() const { return fisrtLaunch_; }
    // Only stores the flag, as the other setters here do; the call by itself redraws nothing.
    void setFisrtLaunch(bool on) { fisrtLaunch_ = on; }
    bool shouldHideLoginButton() const { return shouldHideLoginButton_; }
    void setShouldHideLoginButton(bool on) { shouldHideLoginButton_ = on; }
    bool isReset() const { return isReset_; }
    void setIsReset(bool on) { isReset_ = on; }
    bool isInvite() const { return isInvite_; }
    void setIsInvite(bool on) { isInvite_ = on; }
    const std::string& role() const { return role_; }

    // Holds the controls weakly, except tipsView and the identifierButton list, which share
    // ownership and keep theirs alive. A weak entry expires once the last owner of its control
    // lets go.
    struct Outlets {
        std::weak_ptr<ui::ImageView> inputBackgroundImageView;
        std::weak_ptr<ui::ImageView> passWordBackgroundImageView;
        std::weak_ptr<ui::Button> getAuthCodeButton;
        std::weak_ptr<ui::TextField> phoneTextField;
        std::weak_ptr<ui::TextField> passWordTextFied;
        std::shared_ptr<ui::View> tipsView;
        std::weak_ptr<ui::View> separatorView;
        std::vector<std::shared_ptr<ui::Button>> identifierButton;
        std::weak_ptr<ui::Button> checkButton;
        std::weak_ptr<ui::ImageView> backImageView;
        std::weak_ptr<ui::Label> desciptionLabel;
        std::weak_ptr<ui::Button> haveAccountButton;
        std::weak_ptr<ui::View> lineLabel;
        std::weak_ptr<ui::Button> agreementButton;
        std::weak_ptr<ui::Button> seeButton;
    };
    // Replaces the whole set: a member left unset in the argument ends up empty here and does not
    // keep its former control.
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    const Outlets& outlets() const { return outlets_; }
    // Locks the weak entry, so the result is null before the outlets are set and after the control
    // is gone. The same goes for the control accessors below; test the pointer and hold it while
    // using the control.
    std::shared_ptr<ui::TextField> phoneTextField() const { return outlets_.phoneTextField.lock(); }
    std::shared_ptr<ui::TextField> passWordTextFied() const { return outlets_.passWordTextFied.lock(); }
    std::shared_ptr<ui::Button> getAuthCodeButton() const { return outlets_.getAuthCodeButton.lock(); }
    std::shared_ptr<ui::Button> checkButton() const { return outlets_.checkButton.lock(); }
    std::shared_ptr<ui::Label> desciptionLabel() const { return outlets_.desciptionLabel.lock(); }
    std::shared_ptr<ui::Button> haveAccountButton() const { return outlets_.haveAccountButton.lock(); }

  private:
    std::shared_ptr<GGSiginViewController> self();
    void confirmed(const foundation::Value& reply, const std::string& phone, const std::string& password);

    Outlets outlets_;
    bool fisrtLaunch_ = false;
    bool shouldHideLoginButton_ = false;
    bool isReset_ = false;
    bool isInvite_ = false;
    std::string role_;
    std::vector<foundation::ObserverToken> keyboardObservers_;
};
