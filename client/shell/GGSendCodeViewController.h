/*
 * Declares the controller that takes a mobile number and requests a code for it. It is also the
 * delegate of its own text field, so the edit filter and the send action sit in one object. The
 * opener sets the number before the view loads; the nib builder then supplies the controls through
 * setOutlets, and until then their accessors return null.
 */
#pragma once
// "找回密码" of the alternate account screens: the mobile number (filled from the login
// screen's), a code sent to it ("user/sendValidCode.do"), then the set-password screen in
// reset mode.

#include <memory>
#include <optional>
#include <string>

#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "ui/Button.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"

class GGSendCodeViewController : public SubBaseViewController, public ui::TextFieldDelegate {
  public:
    static constexpr const char* kNibName = "GGSendCodeViewController";
    static constexpr const char* kTitle = "找回密码";
    static constexpr const char* kPath = "user/sendValidCode.do";
    static constexpr const char* kBadPhone = "请输入正确的手机号码";

    GGSendCodeViewController() : SubBaseViewController(kNibName) { setDress(ScreenDresses::kWithBar); }
    ~GGSendCodeViewController() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLoad() override;
    void setupSubViews();
    void sendButtonAction();
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& text) override;

    const std::string& phoneNumberString() const { return phoneNumberString_; }
    void setPhoneNumberString(std::string phone) { phoneNumberString_ = std::move(phone); }
    std::shared_ptr<ui::TextField> phoneTextField() const { return phoneTextField_.lock(); }
    std::shared_ptr<ui::Button> sendButton() const { return sendButton_.lock(); }
    void setOutlets(std::weak_ptr<ui::TextField> phone, std::weak_ptr<ui::Button> send) {
        phoneTextField_ = std::move(phone);
        sendButton_ = std::move(send);
    }

  private:
    // Holds the initial text only: setupSubViews copies it into the field, and typing does not
    // write it back. sendButtonAction reads the field instead.
    std::string phoneNumberString_;
    // Weak because the view tree owns the controls; check the locked pointer before use.
    std::weak_ptr<ui::TextField> phoneTextField_;
    std::weak_ptr<ui::Button> sendButton_;
};
