#pragma once
// "修改班级": a teacher adds or changes one of the teacher's classes, or leaves it; a parent
// sets the class of a child. The choice goes to the server with the head teacher's mobile
// number, and the server answers with a validation state: activating (0) and validated (1)
// close the screen, failed (2) keeps it open for a corrected entry and makes every later
// submission name the class the server returned. After each answer the signed-in user is
// reloaded in the background, so the rest of the app sees the new classes.
//
// The opener sets, before the push: a teacher adding a class `role` and `school`; changing
// one also `classItem` (the leave button shows only then); a parent `school`, `student`
// (or `classId`) and `delegate`.

#include <memory>
#include <optional>
#include <string>

#include "common/GGPickerClassViewDelegate.h"
#include "common/GGSelectPhoneContactViewControllerDelegate.h"
#include "core/GGClassItem.h"
#include "core/GGSchoolItem.h"
#include "core/GGStudentItem.h"
#include "foundation/ValueDecl.h"
#include "kit/SubBaseViewController.h"
#include "me/GGModifyClassViewControllerDelegate.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"
#include "ui/View.h"

class GGModifyClassViewController : public SubBaseViewController,
                                    public GGPickerClassViewDelegate,
                                    public GGSelectPhoneContactViewControllerDelegate,
                                    public ui::TextFieldDelegate {
  public:
    static constexpr const char* kNibName = "GGModifyClassViewController";
    static constexpr const char* kTitle = "修改班级";
    static constexpr const char* kValidPath = "user/class/valid.do";
    static constexpr const char* kExitPath = "user/class/exit.do";
    static constexpr const char* kMyInfoPath = "user/myInfo.do";
    static constexpr const char* kNote = "我们会向班主任确定您的真实身份";
    static constexpr const char* kNoSchoolPlaceholder = "未填写学校";
    static constexpr const char* kNoSchoolText = "请先在资料编辑中填写所在学校，再选择班级";

    GGModifyClassViewController() : SubBaseViewController(kNibName) {}
    ~GGModifyClassViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void setupSubView();
    void initUserProfile();

    void classButtonAction(ui::Control* sender);
    // A tap on the school row: a teacher without a school is told where to give one.
    void schoolButtonAction(ui::Control* sender);
    void deleteClassButtonAction(ui::Control* sender);
    void exitClassWithClassid(const foundation::Value& classId);
    void didSelectedClassName(const std::string& className, const std::string& gradeCode, const std::string& classIndex,
                              const std::optional<ui::IndexPath>& indexPath) override;
    // The right bar item "提交".
    void updateClassProfile();
    void hadleSubmitResultWithFlag(long long flag, const foundation::Value& record);
    // Pushes the phone address-book picker; the number picked fills the head teacher's phone.
    void contactButtonAction(ui::Control* sender);
    void selectContactPhone(const std::string& phone) override;
    // Reloads the signed-in user in the background; pops the screen at once when `pop`.
    void updateUserInformationShouldPop(bool pop);

    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& replacement) override;

    // --- Inputs ---
    const std::shared_ptr<GGStudentItem>& student() const { return student_; }
    void setStudent(std::shared_ptr<GGStudentItem> s) { student_ = std::move(s); }
    const std::shared_ptr<GGSchoolItem>& school() const { return school_; }
    void setSchool(std::shared_ptr<GGSchoolItem> s) { school_ = std::move(s); }
    const std::shared_ptr<GGClassItem>& classItem() const { return classItem_; }
    void setClassItem(std::shared_ptr<GGClassItem> c) { classItem_ = std::move(c); }
    const foundation::Value& classId() const { return classId_; }
    void setClassId(foundation::Value id) { classId_ = std::move(id); }
    bool role() const { return role_; }
    void setRole(bool teacher) { role_ = teacher; }
    std::shared_ptr<GGModifyClassViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGModifyClassViewControllerDelegate> d) { delegate_ = std::move(d); }

    // --- Views ---
    std::shared_ptr<ui::View> inputView() const { return inputView_.lock(); }
    std::shared_ptr<ui::View> phoneView() const { return phoneView_.lock(); }
    std::shared_ptr<ui::View> separatorView() const { return separatorView_.lock(); }
    std::shared_ptr<ui::TextField> schoolTextField() const { return schoolTextField_.lock(); }
    std::shared_ptr<ui::TextField> classTextFiled() const { return classTextFiled_.lock(); }
    std::shared_ptr<ui::TextField> headerTeacherTextField() const { return headerTeacherTextField_.lock(); }
    std::shared_ptr<ui::Button> classButton() const { return classButton_.lock(); }
    std::shared_ptr<ui::Button> contactButton() const { return contactButton_.lock(); }
    std::shared_ptr<ui::Button> deleteClassButton() const { return deleteClassButton_.lock(); }
    std::shared_ptr<ui::Label> noteLabel() const { return noteLabel_.lock(); }

    // --- Working state ---
    const foundation::Value& gradeIndex() const { return gradeIndex_; }
    const foundation::Value& classIndex() const { return classIndex_; }
    const foundation::Value& failureClassId() const { return failureClassId_; }

    struct Outlets {
        std::weak_ptr<ui::View> inputView, phoneView, separatorView;
        std::weak_ptr<ui::TextField> school, klass, phone;
        std::weak_ptr<ui::Button> classButton, contactButton, deleteButton;
        std::weak_ptr<ui::Label> note;
    };
    void connect(const Outlets& outlets);

  private:
    std::shared_ptr<GGModifyClassViewController> selfScreen();
    bool lacksSchool() const;

    std::shared_ptr<GGStudentItem> student_;
    std::shared_ptr<GGSchoolItem> school_;
    std::shared_ptr<GGClassItem> classItem_;
    foundation::Value classId_;
    bool role_ = false;
    std::weak_ptr<GGModifyClassViewControllerDelegate> delegate_;

    std::weak_ptr<ui::View> inputView_, phoneView_, separatorView_;
    std::weak_ptr<ui::TextField> schoolTextField_, classTextFiled_, headerTeacherTextField_;
    std::weak_ptr<ui::Button> classButton_, contactButton_, deleteClassButton_;
    std::weak_ptr<ui::Label> noteLabel_;

    foundation::Value gradeIndex_;
    foundation::Value classIndex_;
    foundation::Value failureClassId_;
};
