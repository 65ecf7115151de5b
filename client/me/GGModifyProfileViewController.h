/*
 * Declares one screen object that is also the data source and delegate of its own table and the
 * receiver of answers from the pickers and sheets it opens. Control enters through the lifecycle
 * overrides, through button actions that take a control, and through delegate callbacks that bring
 * back a school, a subject, a photo or a nickname. These paths share the private fields for the
 * user, the classes and the students, while the views sit apart in the Outlets struct. Until views
 * are placed in outlets_, tableView() returns null.
 */
#pragma once
// "资料编辑": the signed-in user edits the own profile, each change sent to the server at
// once (no save step). Staff see the head photo, name, school, circle nickname and subject
// over one row per class and an add-class button; a parent sees the first child's row (or
// a row that adds a child) over the head photo, the place in the family and the nickname.
// The form is filled again from the signed-in user each time it is shown, so what another
// screen stored shows at once.
//
// Replies that carry a user are stored as the signed-in user, unless the session has ended
// since the request went out.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGChooseSchoolViewControllerDelegate.h"
#include "common/GGPickSubjectViewDelegate.h"
#include "core/GGClassItem.h"
#include "core/GGSchoolItem.h"
#include "core/GGStudentItem.h"
#include "foundation/NotificationCenter.h"
#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "me/GGClassTableViewCellDelegate.h"
#include "me/GGModifyClassViewControllerDelegate.h"
#include "me/ZJNickNameView.h"
#include "me/ZJNickNameViewDelegate.h"
#include "services/ImagePickerController.h"
#include "services/ImagePickerControllerDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextField.h"

// A forward declaration is enough because this header only holds and returns shared pointers to
// the type; a source file that reads the user's fields must include the full definition.
class GGUserItem;

// The eight interfaces are inherited publicly, so a shared pointer to this screen converts
// implicitly to a pointer to whichever delegate type another object expects.
class GGModifyProfileViewController : public SubBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public GGClassTableViewCellDelegate,
                                      public services::ImagePickerControllerDelegate,
                                      public GGChooseSchoolViewControllerDelegate,
                                      public GGPickSubjectViewDelegate,
                                      public GGModifyClassViewControllerDelegate,
                                      public ZJNickNameViewDelegate {
  public:
    static constexpr const char* kNibName = "GGModifyProfileViewController";
    static constexpr const char* kTitle = "资料编辑";
    static constexpr const char* kPageName = "user_edit_page";
    // This path and the four after it are relative, with neither host nor leading slash, so the
    // code that sends a request has to supply the base address and its separator.
    static constexpr const char* kNickNamePath = "circle/modifyNickName.do";
    static constexpr const char* kSchoolPath = "user/school/change.do";
    static constexpr const char* kBaseInfoPath = "user/baseInfo/update.do";
    static constexpr const char* kHeadPath = "image/head/modify.do";
    static constexpr const char* kMyInfoPath = "user/myInfo.do";
    static constexpr const char* kNoStudentIdentifier = "NOSTUDENTCELL";
    static constexpr long kNicknameTag = 2048;
    // Tells the user that the class still awaits the school's confirmation and can be changed only
    // after that.
    static constexpr const char* kWaitingClassText = "该班级正在等待学校确认，确认后才能修改";

    // The dress is chosen in the constructor body, so it is already set when the lifecycle
    // overrides below run on the finished object.
    GGModifyProfileViewController() : SubBaseViewController(kNibName) { setDress(ScreenDresses::kWithBar); }
    ~GGModifyProfileViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void setupSubViews();
    void setupTableView();
    void setupNavigationBar();
    // Fills the form from the signed-in user.
    void initUserProfile();
    // Asks before leaving a teacher who has a school but no class.
    void backBtnAction(ui::Control* sender) override;

    void teacherNameButtonAction(ui::Control* sender);
    void teacherSchoolButtonAction(ui::Control* sender);
    void teacherNickNameButtonAction(ui::Control* sender);
    void parentNickNameButtonAction(ui::Control* sender);
    void changeNickNameAction();
    // Returns nothing, so a caller cannot learn here whether the name was accepted and must not
    // treat the return as success.
    void apiSetNickname(const std::string& nickname);
    void teacherSubjectButtonAction(ui::Control* sender);
    void addClassButtonAction(ui::Control* sender);
    void pHeaderClick(ui::Control* sender);
    void didTapTeacherHeaderImageView();
    void teacherChangeSchool(const std::shared_ptr<GGSchoolItem>& school);
    void teacherSchollChangeSuccess(const std::shared_ptr<GGSchoolItem>& school);
    void updateUserInformation();
    void setShouldClearClass(bool clear);
    bool shouldClearClass() const { return shouldClearClass_; }

    // --- The photo ---
    void selectPhoto();
    void openImagePicker(services::ImagePickerSourceType source);
    void uploadPhoto(const ui::Image& image);
    // Both arguments are borrowed references; work that outlives this call must keep its own copy
    // of what it needs from them.
    void didFinishPickingMediaWithInfo(services::ImagePickerController& picker,
                                       const services::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(services::ImagePickerController& picker) override;

    // --- Answers of the screens and sheets this one opens ---
    bool zjNickNameViewDidConfirmWithNickname(long tag, const std::string& nickname) override;
    bool zjNickNameViewDidCancelWithNickname(long tag, const std::string& placeholder) override;
    // Declaring this name hides the inherited didSelectSchool functions from lookup on this class;
    // the using line that follows makes those with other parameter lists callable again.
    void didSelectSchool(const std::shared_ptr<GGSchoolItem>& school) override;
    using GGChooseSchoolViewControllerDelegate::didSelectSchool;
    // Name comes first, code second. Both are plain strings, so swapped arguments would compile
    // without a warning.
    void didSelectedSubjectName(const std::string& subjectName, const std::string& subjectCode) override;
    bool didClickUserHeaderImageView() override;
    // The class id stays a foundation::Value, the same type pushModifyClass takes, so it can be
    // passed on without choosing a number or string form.
    bool didClickClassButtonWithStudent(const std::shared_ptr<GGStudentItem>& student,
                                        const foundation::Value& classId) override;
    // Not an overload of didSelectSchool above: the name differs by two letters and this one
    // returns bool. The override keyword ties each to its own base function, so a mix-up fails to
    // compile.
    bool didSelectedSchool(const std::shared_ptr<GGSchoolItem>& school) override;
    bool didSuccessfullModifyClass() override;

    // --- Table ---
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    // An empty optional and 0 are different answers here: the first gives no height at all, the
    // second a height of zero.
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    // --- State ---
    bool role() const { return role_; }
    // Reads a stored flag and does not look at students_, so code that changes the list must
    // update the flag too or the two disagree.
    bool hasStudent() const { return hasStudent_; }
    // This getter and those below return references to the fields themselves. Copy the vector or
    // shared pointer before keeping it across a refill, since a reference shows the new content
    // and iterators into a changed vector may dangle.
    const std::vector<std::shared_ptr<GGClassItem>>& classes() const { return classes_; }
    const std::vector<std::shared_ptr<GGStudentItem>>& students() const { return students_; }
    const std::shared_ptr<GGUserItem>& teacher() const { return teacher_; }
    const std::shared_ptr<GGSchoolItem>& teacherSelectedSchool() const { return teacherSelectedSchool_; }
    const std::shared_ptr<GGStudentItem>& student() const { return student_; }
    const std::shared_ptr<GGSchoolItem>& studentSchool() const { return studentSchool_; }
    const std::shared_ptr<ZJNickNameView>& nicknameView() const { return nicknameView_; }
    const std::shared_ptr<services::ImagePickerController>& imagePickerController() const {
        return imagePickerController_;
    }

    // --- Views ---
    struct Outlets {
        // Weak outlets do not keep their views alive: lock each one and test for null before use.
        std::weak_ptr<ui::TableView> tableView;
        std::weak_ptr<ui::View> containtView, separatorView, headerImageHost, teacherProfileView;
        std::vector<std::shared_ptr<ui::View>> separatorViews;
        // Held strongly, so these three views survive while no parent view or table owns them; the
        // weak outlets expire with their last owner.
        std::shared_ptr<ui::View> teacherTableHeaderView, teacherTableFooterView, footerView;
        std::weak_ptr<ui::ImageView> headerImageView, pHeaderImageView;
        std::weak_ptr<ui::TextField> teacherNameText, teacherSchoolText, teacherNicknameField, teacherSubjectText;
        std::weak_ptr<ui::TextField> genderText, nickNameText;
        std::weak_ptr<ui::Button> addClassButton, teacherNameButton, teacherSchoolButton, teacherNickNameButton,
            teacherSubjectButton, parentNickNameButton, pHeaderButton;
    };
    void connect(Outlets outlets);
    const Outlets& outlets() const { return outlets_; }
    std::shared_ptr<ui::TableView> tableView() const { return outlets_.tableView.lock(); }

  private:
    // A callback that stores the returned pointer keeps the whole screen alive for as long as the
    // callback exists; store a weak pointer where that is not wanted.
    std::shared_ptr<GGModifyProfileViewController> selfScreen();
    void pushModifyClass(const std::shared_ptr<GGSchoolItem>& school, const std::shared_ptr<GGClassItem>& item,
                         const std::shared_ptr<GGStudentItem>& student, const foundation::Value& classId, bool teacher);
    void pushChooseSchool();
    std::shared_ptr<GGSchoolItem> currentTeacherSchool() const;

    // The flags start false, the vectors empty and the pointers null, so before the first fill
    // students().size() is 0 and teacher() must be tested before it is dereferenced.
    bool role_ = false;
    bool hasStudent_ = false;
    bool shouldClearClass_ = false;
    std::vector<std::shared_ptr<GGClassItem>> classes_;
    std::vector<std::shared_ptr<GGStudentItem>> students_;
    std::shared_ptr<GGUserItem> teacher_;
    std::shared_ptr<GGSchoolItem> teacherSelectedSchool_;
    std::shared_ptr<GGStudentItem> student_;
    std::shared_ptr<GGSchoolItem> studentSchool_;
    std::shared_ptr<services::ImagePickerController> imagePickerController_;
    std::shared_ptr<ZJNickNameView> nicknameView_;
    Outlets outlets_;
    // Members are destroyed in reverse order of declaration, so as the last one this token goes
    // before the views and the model fields. Moving it up would let fields declared after it die
    // while it still exists.
    foundation::ObserverToken userReloaded_;
};
