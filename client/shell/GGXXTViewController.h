#pragma once
// "身份验证": a user who is also known to the outside school platform proves to be the
// person registered there: a teacher types the own name, a parent the child's name, as the
// platform has it ("user/zez/valid.do" with the mobile number). A match signs the user in
// and opens the profile completion in platform mode; two failures of the same kind open it
// in normal mode instead.

#include <memory>
#include <string>

#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "ui/Label.h"
#include "ui/TextField.h"

class ReplyEnvelope;

class GGXXTViewController : public SubBaseViewController {
  public:
    static constexpr const char* kNibName = "GGXXTViewController";
    static constexpr const char* kTitle = "身份验证";
    static constexpr const char* kPath = "user/zez/valid.do";
    static constexpr const char* kParentPlaceholder = "请填写孩子的姓名";
    static constexpr const char* kParentTips = "家长，您好！请输入您在校讯通登记的孩子姓名。";
    static constexpr const char* kTeacherPlaceholder = "身份确认";
    static constexpr const char* kTeacherTips = "老师，您好！请输入您在校讯通登记的姓名。";
    static constexpr const char* kEmptyName = "姓名不能为空";
    static constexpr const char* kNameMismatch = "姓名不匹配，请重新填写";
    static constexpr const char* kNameMismatchAgain = "您登记的校讯通资料可能有误，请重新填写";
    static constexpr const char* kFailed = "验证失败，请重试";
    static constexpr const char* kFailedAgain = "验证异常，请重新填写";
    static constexpr const char* kMismatchCode = "20300";

    GGXXTViewController() : SubBaseViewController(kNibName) { setDress(ScreenDresses::kWithBar); }
    ~GGXXTViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void setupSubViews();
    void sumitButtonAction();
    void pushToUserControllerisZEZ(bool isZEZ);

    const std::string& phone() const { return phone_; }
    void setPhone(std::string phone) { phone_ = std::move(phone); }
    const std::string& role() const { return role_; }
    void setRole(std::string role) { role_ = std::move(role); }
    int failureCount() const { return failureCount_; }
    int phoneErrorCount() const { return phoneErrorCount_; }

    void setOutlets(std::weak_ptr<ui::View> content, std::weak_ptr<ui::TextField> name, std::weak_ptr<ui::Label> tips);
    std::shared_ptr<ui::View> contentView() const { return contentView_.lock(); }
    std::shared_ptr<ui::TextField> childNameTextFiled() const { return childNameTextFiled_.lock(); }
    std::shared_ptr<ui::Label> tipsLabel() const { return tipsLabel_.lock(); }

  private:
    std::shared_ptr<GGXXTViewController> self();
    void checked(const foundation::Value& reply);
    void refused(const ReplyEnvelope& reply);

    std::string phone_;
    std::string role_;
    int failureCount_ = 0;
    int phoneErrorCount_ = 0;
    std::weak_ptr<ui::View> contentView_;
    std::weak_ptr<ui::TextField> childNameTextFiled_;
    std::weak_ptr<ui::Label> tipsLabel_;
};
