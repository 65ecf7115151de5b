/*
 * Declares the state and entry points of the form's single child row. The form hands in a student
 * with setStudent, calls layoutCellViews, then sets itself as the delegate and as the screen.
 * Answers from the pickers come back through the delegate interfaces the class implements, and the
 * school id, grade code, class index and picture are held as members. At save time the form reads
 * these members and the text fields through the getters, and an empty school id, grade code or
 * class index stops the request.
 */
#pragma once
// The child row of the parent profile form: the child's avatar, name, gender, school, class
// and the head teacher's phone. The row owns its pickers (school chooser, grade and class
// picker, photo) and reports every change to the form; the form reads the rest from the row
// when it builds its request. Made from the interface "GGUserInfoCell".

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGChooseSchoolViewControllerDelegate.h"
#include "common/GGPickerClassViewDelegate.h"
#include "common/GGSelectPhoneContactViewControllerDelegate.h"
#include "core/GGSchoolItem.h"
#include "core/GGStudentItem.h"
#include "services/ImagePickerController.h"
#include "services/ImagePickerControllerDelegate.h"
#include "shell/GGUserInfoCellDelegate.h"
#include "ui/ActionSheetDelegate.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"
#include "ui/ViewController.h"

class GGUserInfoCell : public ui::TableViewCell,
                       public ui::ActionSheetDelegate,
                       public services::ImagePickerControllerDelegate,
                       public ui::TextFieldDelegate,
                       public GGPickerClassViewDelegate,
                       public GGChooseSchoolViewControllerDelegate,
                       public GGSelectPhoneContactViewControllerDelegate {
  public:
    static constexpr const char* kNibName = "GGUserInfoCell";
    static constexpr const char* kReuseIdentifier = "GGUserInfoCell";
    static constexpr const char* kPlaceholderImage = "placeholder_header_student";
    static constexpr long kNameLength = 8;
    static constexpr long kPhoneLength = 11;
    static constexpr double kAvatarSide = 64;

    using ui::TableViewCell::TableViewCell;
    ~GGUserInfoCell() override;

    // The form calls this when the table has no row to reuse. A row can therefore come back with
    // old contents and has to be laid out again from its student.
    static std::shared_ptr<GGUserInfoCell> cellFromNib();
    // Lays the row out from `student` (after setStudent): the avatar loaded from the
    // server, the name, gender, school and class.
    void layoutCellViews();
    void awakeFromNib();

    void genderButtonAction(ui::Button& sender);
    void chooseSchoolAction();
    void chooseClassButtonAction();
    void tapHeadImageView();
    void selectPhoto();
    void contactButtonAction();
    void selectContactPhone(const std::string& phone) override;

    // --- Pickers ---
    void didSelectedClassName(const std::string& className, const std::string& gradeCode,
                              const std::string& classsIndex, const std::optional<ui::IndexPath>& indexPath) override;
    // Cancelling leaves the grade code and class index as they were, so an earlier choice still
    // counts when the form is saved.
    bool didClickCancelButton() override { return true; }
    void didSelectSchool(const std::shared_ptr<GGSchoolItem>& school) override;
    using GGChooseSchoolViewControllerDelegate::didSelectSchool;
    void clickedButtonAtIndex(ui::ActionSheet& sheet, long buttonIndex) override;
    void didFinishPickingMediaWithInfo(services::ImagePickerController& picker,
                                       const services::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(services::ImagePickerController& picker) override;

    void textFieldDidEndEditing(ui::TextField& field) override;
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& text) override;

    // --- Outlets ---
    struct Outlets {
        // Weak, like the other outlets: the getters lock them and give null for a view that is
        // unset or gone, so a caller has to test the result first.
        std::weak_ptr<ui::ImageView> headImageView;
        std::weak_ptr<ui::TextField> childNameTextField;
        // The order counts: the form sends the child's sex as "1" when the button at index 0 is
        // selected and as "0" otherwise.
        std::vector<std::weak_ptr<ui::Button>> genderButttons;
        std::weak_ptr<ui::TextField> chooseSchoolTextFeild;
        std::weak_ptr<ui::TextField> classTextField;
        // The form sends this text as `teacherPhone`; leaving it empty is allowed and drops the
        // key from the request.
        std::weak_ptr<ui::TextField> headTeacherTextField;
        std::weak_ptr<ui::Button> contactButton;
        std::weak_ptr<ui::Button> chooseSchoolButton;
        std::weak_ptr<ui::Button> chooseClassButton;
        std::weak_ptr<ui::View> inputBackgroundImageView;
        std::weak_ptr<ui::View> spearatorView;
    };
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    std::shared_ptr<ui::ImageView> headImageView() const { return outlets_.headImageView.lock(); }
    std::shared_ptr<ui::TextField> childNameTextField() const { return outlets_.childNameTextField.lock(); }
    std::vector<std::shared_ptr<ui::Button>> genderButttons() const;
    std::shared_ptr<ui::TextField> chooseSchoolTextFeild() const { return outlets_.chooseSchoolTextFeild.lock(); }
    std::shared_ptr<ui::TextField> classTextField() const { return outlets_.classTextField.lock(); }
    std::shared_ptr<ui::TextField> headTeacherTextField() const { return outlets_.headTeacherTextField.lock(); }
    std::shared_ptr<ui::Button> contactButton() const { return outlets_.contactButton.lock(); }
    std::shared_ptr<ui::Button> chooseSchoolButton() const { return outlets_.chooseSchoolButton.lock(); }
    std::shared_ptr<ui::Button> chooseClassButton() const { return outlets_.chooseClassButton.lock(); }

    // --- State ---
    const ui::Image& headerImage() const { return headerImage_; }
    // A picture that is not null makes the form upload it before saving; with a null one the form
    // goes straight to the save.
    void setHeaderImage(ui::Image image) { headerImage_ = std::move(image); }
    const std::string& schoolId() const { return schoolId_; }
    const std::shared_ptr<GGSchoolItem>& selectedSchool() const { return selectedSchool_; }
    const std::string& gradeCode() const { return gradeCode_; }
    const std::string& classIndex() const { return classIndex_; }
    const std::shared_ptr<GGStudentItem>& student() const { return student_; }
    // Shares the student with the form, which writes later edits into the same object. Setting it
    // here redraws nothing, so layoutCellViews has to follow.
    void setStudent(std::shared_ptr<GGStudentItem> student) { student_ = std::move(student); }
    const std::shared_ptr<services::ImagePickerController>& imagePickerController() const {
        return imagePickerController_;
    }
    std::shared_ptr<GGUserInfoCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGUserInfoCellDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ui::ViewController> superViewController() const { return superViewController_.lock(); }
    void setSuperViewController(std::weak_ptr<ui::ViewController> screen) { superViewController_ = std::move(screen); }

  private:
    std::shared_ptr<GGUserInfoCell> self();
    void openContactPicker();

    Outlets outlets_;
    ui::Image headerImage_;
    std::string schoolId_;
    std::shared_ptr<GGSchoolItem> selectedSchool_;
    // Goes out as `grade`, with classIndex_ as `index`. The form asks for both, so one without the
    // other still ends in the message about the missing class.
    std::string gradeCode_;
    std::string classIndex_;
    std::shared_ptr<GGStudentItem> student_;
    std::shared_ptr<services::ImagePickerController> imagePickerController_;
    // The form holds the table and the table holds its rows, so a strong pointer back to the form
    // would keep them alive in a circle. Both back pointers are weak and may lock to null.
    std::weak_ptr<GGUserInfoCellDelegate> delegate_;
    std::weak_ptr<ui::ViewController> superViewController_;
};
