#pragma once
// "修改密码": the signed-in user gives the current password and a new one; one request,
// and the screen closes itself on success. Nothing on the device changes: the session
// stays as it was.

#include <memory>

#include "kit/SubBaseViewController.h"
#include "ui/TextField.h"
#include "ui/View.h"

class GGChangePassWordViewController : public SubBaseViewController {
  public:
    static constexpr const char* kNibName = "GGChangePassWordViewController";
    static constexpr const char* kTitle = "修改密码";
    static constexpr const char* kPath = "user/password/update.do";
    static constexpr const char* kOldTooShort = "旧密码的长度应大于6";
    static constexpr const char* kNewTooShort = "新密码的长度应大于6";
    static constexpr const char* kChanged = "修改密码成功";

    GGChangePassWordViewController() : SubBaseViewController(kNibName) {}
    ~GGChangePassWordViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void setupSubViews();
    // The right bar item "确定".
    void updatePasswordAction();
    // Dismisses the presented screen.
    void backBtnAction(ui::Control* sender) override;

    std::shared_ptr<ui::View> contentView() const { return contentView_.lock(); }
    std::shared_ptr<ui::View> separatorView() const { return separatorView_.lock(); }
    std::shared_ptr<ui::TextField> oldPassWordTextField() const { return oldPassWordTextField_.lock(); }
    std::shared_ptr<ui::TextField> nPassWordTextField() const { return nPassWordTextField_.lock(); }
    void connect(std::weak_ptr<ui::View> content, std::weak_ptr<ui::View> separator,
                 std::weak_ptr<ui::TextField> oldField, std::weak_ptr<ui::TextField> newField);

  private:
    std::shared_ptr<GGChangePassWordViewController> selfScreen();

    std::weak_ptr<ui::View> contentView_;
    std::weak_ptr<ui::View> separatorView_;
    std::weak_ptr<ui::TextField> oldPassWordTextField_;
    std::weak_ptr<ui::TextField> nPassWordTextField_;
};
