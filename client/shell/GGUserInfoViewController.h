/*
 * Gathers a profile form behind one controller that is its own table data source, table delegate
 * and receiver of what rows, pickers and action sheets report. Button actions and delegate
 * callbacks bring the choices in, the private fields hold them between callbacks, and
 * getParameter() either yields a request body or stops the save. Views are reached through one
 * Outlets set that is handed in whole and mostly held weakly, so the accessors give null until it
 * is set. The two opener flags start false and are plain stores, which is why an opener sets them
 * before it shows the controller.
 */
#pragma once
// "完善资料" / "孩子信息": the profile form of a member of staff (name, gender, avatar,
// school, subject and the classes taught, one row each) or of a parent (the child in one
// row, mother or father, a nickname). The mode follows the current user's role: any role
// but the parent's gets the staff form. The save uploads a picked avatar first, then sends
// "user/teacher/setInfo.do" or "user/parent/setInfo.do", stores the session from the reply
// and finishes the sign-in (or, opened from the me tab, pops back).
//
// With isZEZ the form starts from what the outside platform knows of the user; while the
// platform's school and classes stay as they came, no head-teacher phone is asked or sent.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGChooseSchoolViewControllerDelegate.h"
#include "common/GGPickSubjectViewDelegate.h"
#include "common/GGPickerClassViewDelegate.h"
#include "core/GGClassItem.h"
#include "core/GGSchoolItem.h"
#include "core/GGStudentItem.h"
#include "foundation/ValueDecl.h"
#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "services/ImagePickerController.h"
#include "services/ImagePickerControllerDelegate.h"
#include "shell/GGTeacherInfoCellDelegate.h"
#include "shell/GGUserInfoCellDelegate.h"
#include "ui/ActionSheetDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"

// A forward declaration is enough because the cell is named here just inside a shared_ptr return
// type. Code that calls into the result of childRow() needs the full cell header.
class GGUserInfoCell;

// Several bases are callback interfaces with similar method names, so the override keyword on each
// callback matters: if a base signature changes, the build fails instead of leaving a method that
// is no longer called.
class GGUserInfoViewController : public SubBaseViewController,
                                 public GGUserInfoCellDelegate,
                                 public GGTeacherInfoCellDelegate,
                                 public GGPickSubjectViewDelegate,
                                 public GGChooseSchoolViewControllerDelegate,
                                 public GGPickerClassViewDelegate,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public ui::ActionSheetDelegate,
                                 public services::ImagePickerControllerDelegate,
                                 public ui::TextFieldDelegate {
  public:
    // As static constexpr members these are implicitly inline, so they can be passed by reference
    // without a definition elsewhere.
    static constexpr const char* kNibName = "GGUserInfoViewController";
    static constexpr const char* kStaffTitle = "完善资料";
    static constexpr const char* kParentTitle = "孩子信息";
    static constexpr const char* kConfirm = "确认";
    static constexpr const char* kTeacherPath = "user/teacher/setInfo.do";
    static constexpr const char* kParentPath = "user/parent/setInfo.do";
    static constexpr const char* kUploadPath = "image/upload.do";
    static constexpr const char* kPlaceholderImage = "placeholder_header_teacher";
    // An upload the server accepted without saying where the picture went.
    static constexpr const char* kUploadFailed = "头像上传失败，请重试";
    static constexpr const char* kFather = "爸爸";
    static constexpr const char* kMother = "妈妈";
    // Three rows at this height come to 180, against 270 for the one child row below. The values
    // are doubles because heightForRowAtIndexPath answers in optional<double>.
    static constexpr double kClassRowHeight = 60;
    static constexpr double kChildRowHeight = 270;
    static constexpr long kNameLength = 8;

    // --- Check messages ---
    static constexpr const char* kNoName = "请填写姓名";
    static constexpr const char* kNoSubject = "请选择科目";
    static constexpr const char* kNoSchool = "请选择学校";
    static constexpr const char* kNoClass = "请选择所在班级";
    static constexpr const char* kNoPhone = "请填写班主任手机号码";
    static constexpr const char* kBadPhone = "填写的手机号码不正确";
    // From here on the messages are worded for a parent, about the child and then the parent's own
    // identity and nickname. They are separate texts from the ones above, so a change of wording
    // has to be made in both groups.
    static constexpr const char* kNoChildName = "请填写孩子姓名";
    static constexpr const char* kNoChildSchool = "请选择孩子所在学校";
    static constexpr const char* kNoChildClass = "请选择孩子所在班级";
    static constexpr const char* kNoChildPhone = "请输入班主任的手机号码";
    static constexpr const char* kBadChildPhone = "班主任的手机号码格式不对";
    static constexpr const char* kNoIdentity = "请选择您的身份";
    static constexpr const char* kNoNickname = "请输入您的昵称";

    // The nib name and the dress are fixed for both forms. The mode is not a constructor argument;
    // an opener that needs a flag calls its setter after construction.
    GGUserInfoViewController() : SubBaseViewController(kNibName) { setDress(ScreenDresses::kWithBar); }
    ~GGUserInfoViewController() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLoad() override;

    void setupSubViews();
    void setupNavigationBar();
    void setupBackgrounds();
    void setupBorders();
    void setupSeparators();
    void setupHeadImageView();
    void setupTableView();
    void initDataFromZEZ();

    // --- Choices ---
    void parentButtonAction(ui::Button& sender);
    // Takes the sender because the gender buttons come as a vector: a shared handler has to learn
    // which one was tapped. The subject, school and class buttons are single outlets, so their
    // actions need no argument.
    void genderButtonAction(ui::Button& sender);
    void subjectButtonAction();
    void chooseSchoolButtonAction();
    void addClassButtonAction();
    void didtapHeadImageView();
    void selectPhoto();

    // --- Saving ---
    void handleTeacherInformation();
    void handlChildInformation();
    void uploadImage(const foundation::Value& parameters, const ui::Image& image);
    void saveUserInformation();
    // The request body of the form in use, or nullopt after showing the first failed
    // check's message.
    std::optional<foundation::Value> getParameter();

    // --- The table ---
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    // Left empty on purpose of the interface: a tap on a row changes nothing, and choices made
    // inside a row come in through the cell delegates below.
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {}

    // --- Pickers and rows ---
    void didSelectedSubjectName(const std::string& subjectName, const std::string& subjectCode) override;
    // Declaring this override hides the delegate's other overloads of the same name; the
    // using-declaration that follows brings them back into scope.
    void didSelectSchool(const std::shared_ptr<GGSchoolItem>& school) override;
    using GGChooseSchoolViewControllerDelegate::didSelectSchool;
    // This overload carries no index path, so it cannot tell which row asked. The one further down
    // does, and the two must not be mixed up when there are several class rows.
    bool didclickChooseClassbutton() override;
    bool didChooseChildGender(int gender) override;
    bool didInputChildName(const std::string& name) override;
    // The order here is class index, grade index, class name, while didSelectedClassName takes
    // class name, grade code, class index. All are strings, so forwarding one to the other in
    // place compiles and mixes the values up.
    bool didChooseClassWithClassIndex(const std::string& classIndex, const std::string& gradeIndex,
                                      const std::string& className) override;
    bool didChooseSchoolWithSchool(const std::shared_ptr<GGSchoolItem>& school) override;
    // An index path names a position, not a class. With rows 0, 1 and 2, deleting row 1 makes the
    // old row 2 the new row 1, so a path kept from before a deletion may point at another class or
    // past the end.
    bool didclickDeleteButton(const ui::IndexPath& indexPath) override;
    bool didclickChooseClassbutton(const ui::IndexPath& indexPath) override;
    bool didPickClassItem(const std::shared_ptr<GGClassItem>& item, const ui::IndexPath& indexPath) override;
    // The index path is optional and has to be tested before use; a pick can arrive without a row.
    void didSelectedClassName(const std::string& className, const std::string& gradeCode,
                              const std::string& classsIndex, const std::optional<ui::IndexPath>& indexPath) override;
    // Cancelling leaves the controller's state as it was and answers false.
    bool didClickCancelButton() override { return false; }
    void clickedButtonAtIndex(ui::ActionSheet& sheet, long buttonIndex) override;
    void didFinishPickingMediaWithInfo(services::ImagePickerController& picker,
                                       const services::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(services::ImagePickerController& picker) override;
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& text) override;

    // --- Set by openers ---
    bool isEditProfile() const { return isEditProfile_; }
    // Stores the flag and refreshes nothing, so a form that is already set up does not change by
    // this call. The same holds for setIsZEZ.
    void setIsEditProfile(bool on) { isEditProfile_ = on; }
    bool isZEZ() const { return isZEZ_; }
    void setIsZEZ(bool on) { isZEZ_ = on; }

    // --- Outlets ---
    struct Outlets {
        // A weak outlet does not keep its view alive; the view tree does. Once the view is gone,
        // lock() gives null.
        std::weak_ptr<ui::TableView> tableView;
        // This view and the next two are held strongly, so they stay alive while they are in no
        // view tree.
        std::shared_ptr<ui::View> headerView;
        std::shared_ptr<ui::View> teacherFooterView;
        std::shared_ptr<ui::View> parentHeaderView;
        std::weak_ptr<ui::ImageView> teacherHeadImageView;
        std::weak_ptr<ui::TextField> teacherNameTextField;
        // Each entry is weak by itself, so one button can expire while the others remain.
        std::vector<std::weak_ptr<ui::Button>> genderButttons;
        std::weak_ptr<ui::TextField> schoolTextField;
        std::weak_ptr<ui::TextField> subjectTextField;
        std::weak_ptr<ui::Button> schoolButton;
        std::weak_ptr<ui::Button> subjectButton;
        std::weak_ptr<ui::Button> addClassButton;
        std::vector<std::weak_ptr<ui::Button>> parentButtons;
        std::weak_ptr<ui::TextField> nickNameTextField;
        std::vector<std::weak_ptr<ui::ImageView>> inputBgImageViews;
        std::vector<std::weak_ptr<ui::View>> separatorViews;
    };
    // Replaces the whole set: an outlet left unset in the argument becomes empty here, even if the
    // earlier set had it.
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    const Outlets& outlets() const { return outlets_; }
    // Gives null before setOutlets() and after the view has gone. Keep the result in a local and
    // test it, since a second call may answer differently. The other single-view accessors work
    // the same way.
    std::shared_ptr<ui::TableView> tableView() const { return outlets_.tableView.lock(); }
    std::shared_ptr<ui::ImageView> teacherHeadImageView() const { return outlets_.teacherHeadImageView.lock(); }
    std::shared_ptr<ui::TextField> teacherNameTextField() const { return outlets_.teacherNameTextField.lock(); }
    // Returns a fresh vector of owning pointers, so the buttons in it live at least as long as the
    // caller keeps it.
    std::vector<std::shared_ptr<ui::Button>> genderButttons() const;
    std::shared_ptr<ui::TextField> schoolTextField() const { return outlets_.schoolTextField.lock(); }
    std::shared_ptr<ui::TextField> subjectTextField() const { return outlets_.subjectTextField.lock(); }
    std::vector<std::shared_ptr<ui::Button>> parentButtons() const;
    std::shared_ptr<ui::TextField> nickNameTextField() const { return outlets_.nickNameTextField.lock(); }
    // The child row (row 0 of the parent form), when the table shows it.
    std::shared_ptr<GGUserInfoCell> childRow() const;

    // --- State ---
    bool shouldHideTeacherPoneTextField() const { return shouldHideTeacherPoneTextField_; }
    // A reference to the live list, not a snapshot: copy it before doing anything that may add or
    // remove classes during a loop.
    const std::vector<std::shared_ptr<GGClassItem>>& teacherClasses() const { return teacherClasses_; }
    const std::vector<std::string>& zezClassNames() const { return zezClassNames_; }
    const std::shared_ptr<GGStudentItem>& student() const { return student_; }
    const std::string& childName() const { return childName_; }
    const std::string& schoolId() const { return schoolId_; }
    const std::string& subjectCode() const { return subjectCode_; }
    const std::string& imageUrl() const { return imageUrl_; }
    const std::shared_ptr<services::ImagePickerController>& imagePickerController() const {
        return imagePickerController_;
    }

  private:
    std::shared_ptr<GGUserInfoViewController> self();
    bool isStaffForm() const;
    std::optional<foundation::Value> teacherParameter();
    std::optional<foundation::Value> parentParameter();
    // Whether row `row` holds a platform class left as it came.
    bool isUnchangedPlatformClass(std::size_t row) const;
    bool sameAsPlatformClass(std::size_t row) const;
    void saveReply(const foundation::Value& reply);
    void updateNickname();
    void reloadTable();

    Outlets outlets_;
    bool isEditProfile_ = false;
    bool isZEZ_ = false;
    // Can be read from outside but has no setter, so the decision stays within this class.
    bool shouldHideTeacherPoneTextField_ = false;
    // The items are shared, so a change made through one pointer is seen by every holder of that
    // item.
    std::vector<std::shared_ptr<GGClassItem>> teacherClasses_;
    std::vector<std::string> zezClassNames_;
    std::string zezSchoolId_;
    std::string zezClassName_;
    std::shared_ptr<GGStudentItem> student_;
    std::string childName_;
    std::shared_ptr<GGSchoolItem> selectedSchool_;
    std::string schoolId_;
    std::string subjectCode_;
    std::string imageUrl_;
    bool headImagePicked_ = false;
    // A strong reference. The picker must not hold this controller strongly in return, or neither
    // would be released.
    std::shared_ptr<services::ImagePickerController> imagePickerController_;
};
