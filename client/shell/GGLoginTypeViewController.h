#pragma once
// The login of the alternate account screens: the mobile number and the password go to
// "user/login.do" (with the push token always); a registered user is announced with
// NOTI_LOGIN_SUCCESS, another goes on to the platform's identity check or the profile
// completion. Leads to the alternate recovery and registration. The keyboard manager keeps
// the focused field in view while this screen is shown.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/GGLoginTypeViewControllerDelegate.h"
#include "ui/Button.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"
#include "ui/ViewController.h"

class GGLoginTypeViewController : public ui::ViewController, public ui::TextFieldDelegate {
  public:
    static constexpr const char* kNibName = "GGLoginTypeViewController";
    static constexpr const char* kBadPhone = "请输入正确的手机号码";
    static constexpr const char* kNoPassword = "请输入密码";
    static constexpr const char* kBadPassword = "密码长度范围为6-30位";
    static constexpr const char* kPage = "login_page";

    // No bar (the teal header is the screen's own) and the status bar's dark text; the
    // screens it leads to wear the light text again.
    GGLoginTypeViewController() : ui::ViewController(kNibName) { setDress({true, ui::StatusBarStyle::Default, false}); }
    ~GGLoginTypeViewController() override;

    void loadView() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLoad() override;
    void setupSubViews();

    void loginButtonAction();
    void findPasswordButtonAction();
    void sininButtonAction();
    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void pushToController(const std::shared_ptr<ui::ViewController>& screen);
    void postUserInformation();
    bool validateInputInformation(const std::string& phone, const std::string& password);
    void textFieldFinished();
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& text) override;
    std::optional<bool> textFieldShouldReturn(ui::TextField& field) override;
    // The platform's login is not offered here.
    void didClickZezLoginBtnAction() {}
    bool shouldAutorotate() const override { return false; }
    void loginViewAskPopAction();

    std::shared_ptr<GGLoginTypeViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGLoginTypeViewControllerDelegate> d) { delegate_ = std::move(d); }
    bool firstLauch() const { return firstLauch_; }
    void setFirstLauch(bool on) { firstLauch_ = on; }

    struct Outlets {
        std::weak_ptr<ui::TextField> phoneText;
        std::weak_ptr<ui::TextField> passwordText;
        std::vector<std::weak_ptr<ui::View>> separatorViews;
        std::weak_ptr<ui::Button> findPasswordButton;
        std::weak_ptr<ui::Button> siginButton;
        std::weak_ptr<ui::Button> loginButton;
        std::weak_ptr<ui::Button> closeButton;
        std::weak_ptr<ui::View> inputView;
    };
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    std::shared_ptr<ui::TextField> phoneText() const { return outlets_.phoneText.lock(); }
    std::shared_ptr<ui::TextField> passwordText() const { return outlets_.passwordText.lock(); }
    std::shared_ptr<ui::Button> findPasswordButton() const { return outlets_.findPasswordButton.lock(); }
    std::shared_ptr<ui::Button> siginButton() const { return outlets_.siginButton.lock(); }
    std::shared_ptr<ui::Button> loginButton() const { return outlets_.loginButton.lock(); }

  private:
    std::shared_ptr<GGLoginTypeViewController> self();
    void loggedIn(const foundation::Value& reply);

    Outlets outlets_;
    std::weak_ptr<GGLoginTypeViewControllerDelegate> delegate_;
    bool firstLauch_ = false;
};
