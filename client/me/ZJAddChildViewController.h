#pragma once
// "孩子信息": a parent registers a child with the child's name, school, grade and class and
// the class's head teacher's mobile number. One request creates the child; the server's
// user is stored as the signed-in user and the screen closes. A class can be chosen only
// after a school, and choosing a school again clears the class.

#include <memory>
#include <optional>
#include <string>

#include "common/GGChooseSchoolViewControllerDelegate.h"
#include "common/GGPickerClassViewDelegate.h"
#include "common/GGSelectPhoneContactViewControllerDelegate.h"
#include "core/GGSchoolItem.h"
#include "foundation/ValueDecl.h"
#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "ui/Button.h"
#include "ui/ScrollView.h"
#include "ui/ScrollViewDelegate.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"

class ZJAddChildViewController : public SubBaseViewController,
                                 public GGChooseSchoolViewControllerDelegate,
                                 public GGPickerClassViewDelegate,
                                 public GGSelectPhoneContactViewControllerDelegate,
                                 public ui::TextFieldDelegate,
                                 public ui::ScrollViewDelegate {
  public:
    static constexpr const char* kNibName = "ZJAddChildViewController";
    static constexpr const char* kTitle = "孩子信息";
    static constexpr const char* kPath = "user/addChild.do";

    ZJAddChildViewController() : SubBaseViewController(kNibName) { setDress(ScreenDresses::kWithBar); }
    ~ZJAddChildViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    void schoolDidClick(ui::Control* sender);
    void classDidClick(ui::Control* sender);
    // Pushes the phone address-book picker; the number picked fills the head teacher's phone.
    void contactButtonAction(ui::Control* sender);
    void submitDidClick(ui::Control* sender);
    // The name, phone, school or class text is blank.
    bool hasBlankInfo() const;

    void didSelectSchool(const std::shared_ptr<GGSchoolItem>& school) override;
    using GGChooseSchoolViewControllerDelegate::didSelectSchool;
    void didSelectedClassName(const std::string& className, const std::string& gradeCode, const std::string& classIndex,
                              const std::optional<ui::IndexPath>& indexPath) override;
    void selectContactPhone(const std::string& phone) override;
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& replacement) override;
    // The keyboard goes down whenever the form scrolls.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    const std::shared_ptr<GGSchoolItem>& schoolItem() const { return schoolItem_; }
    const foundation::Value& gradeIndex() const { return gradeIndex_; }
    const foundation::Value& classIndex() const { return classIndex_; }
    const std::string& nameString() const { return nameString_; }
    const std::string& phoneNumber() const { return phoneNumber_; }
    std::shared_ptr<ui::TextField> nameTextFiled() const { return nameTextFiled_.lock(); }
    std::shared_ptr<ui::TextField> schoolTextFiled() const { return schoolTextFiled_.lock(); }
    std::shared_ptr<ui::TextField> classTextFiled() const { return classTextFiled_.lock(); }
    std::shared_ptr<ui::TextField> phoneText() const { return phoneText_.lock(); }
    std::shared_ptr<ui::ScrollView> scrollView();
    std::shared_ptr<ui::Button> schoolButton() const { return schoolButton_.lock(); }
    std::shared_ptr<ui::Button> classButton() const { return classButton_.lock(); }
    std::shared_ptr<ui::Button> submitButton() const { return submitButton_.lock(); }

    struct Outlets {
        std::weak_ptr<ui::TextField> name, school, klass, phone;
        std::weak_ptr<ui::Button> schoolButton, classButton, submitButton;
    };
    void connect(const Outlets& outlets);

  private:
    std::shared_ptr<ZJAddChildViewController> selfScreen();
    void resignFields();

    std::shared_ptr<GGSchoolItem> schoolItem_;
    foundation::Value gradeIndex_;
    foundation::Value classIndex_;
    std::string nameString_;
    std::string phoneNumber_;
    std::weak_ptr<ui::TextField> nameTextFiled_, schoolTextFiled_, classTextFiled_, phoneText_;
    std::weak_ptr<ui::Button> schoolButton_, classButton_, submitButton_;
};
