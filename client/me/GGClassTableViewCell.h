#pragma once
// The child of the signed-in parent on the profile editor: the account's head photo, the
// child's name, school and class with the class's verification badge, and buttons over
// the school and class lines. The school button asks, then pushes the school chooser for
// the row; the class button and the photo are reported to the editor. A class under
// verification can be neither moved nor changed. No request renames a child, so the name
// line has no button that works: it stays hidden. Made from the interface
// "GGClassTableViewCell".

#include <memory>
#include <vector>

#include "common/GGChooseSchoolViewControllerDelegate.h"
#include "core/GGSchoolItem.h"
#include "core/GGStudentItem.h"
#include "me/GGClassTableViewCellDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/View.h"
#include "ui/ViewController.h"

class GGClassTableViewCell : public ui::TableViewCell, public GGChooseSchoolViewControllerDelegate {
  public:
    static constexpr const char* kNibName = "GGClassTableViewCell";
    static constexpr const char* kReuseIdentifier = "GGClassTableViewCell";
    static constexpr double kRowHeight = 150;

    using ui::TableViewCell::TableViewCell;
    ~GGClassTableViewCell() override;

    static std::shared_ptr<GGClassTableViewCell> cellFromNib();
    void awakeFromNib();
    // Fills the row from its child; a row without one is left as it is.
    void layoutCellSubViews();

    void tapHeadImageView();
    void schoolButtonAction(ui::Control* sender);
    void classButtonAction(ui::Control* sender);
    void uploadCallBack();
    // The school chooser's answer; passed on only while the row has a school.
    void didSelectSchool(const std::shared_ptr<GGSchoolItem>& school) override;
    using GGChooseSchoolViewControllerDelegate::didSelectSchool;

    std::shared_ptr<ui::TextField> nameTextField() const { return nameTextField_.lock(); }
    std::shared_ptr<ui::TextField> schoolTextField() const { return schoolTextField_.lock(); }
    std::shared_ptr<ui::TextField> classTextField() const { return classTextField_.lock(); }
    std::shared_ptr<ui::View> containtView() const { return containtView_.lock(); }
    const std::vector<std::shared_ptr<ui::View>>& separatoViews() const { return separatoViews_; }
    std::shared_ptr<ui::ImageView> headerImageView() const { return headerImageView_.lock(); }
    std::shared_ptr<ui::Label> valideStateLabel() const { return valideStateLabel_.lock(); }
    std::shared_ptr<ui::ViewController> superController() const { return superController_.lock(); }
    void setSuperController(std::weak_ptr<ui::ViewController> c) { superController_ = std::move(c); }
    std::shared_ptr<ui::Button> classButton() const { return classButton_.lock(); }
    std::shared_ptr<ui::Button> schoolButton() const { return schoolButton_.lock(); }
    std::shared_ptr<ui::Button> nameButton() const { return nameButton_.lock(); }
    const std::shared_ptr<GGStudentItem>& student() const { return student_; }
    void setStudent(std::shared_ptr<GGStudentItem> student) { student_ = std::move(student); }
    std::shared_ptr<GGClassTableViewCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGClassTableViewCellDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<GGSchoolItem>& school() const { return school_; }

    struct Outlets {
        std::weak_ptr<ui::TextField> name, school, klass;
        std::weak_ptr<ui::View> box;
        std::vector<std::shared_ptr<ui::View>> separators;
        std::weak_ptr<ui::ImageView> photo;
        std::weak_ptr<ui::Label> badge;
        std::weak_ptr<ui::Button> schoolButton, classButton, nameButton;
    };
    void connect(Outlets outlets);

  private:
    std::shared_ptr<GGClassTableViewCell> selfCell();

    std::weak_ptr<ui::TextField> nameTextField_;
    std::weak_ptr<ui::TextField> schoolTextField_;
    std::weak_ptr<ui::TextField> classTextField_;
    std::weak_ptr<ui::View> containtView_;
    std::vector<std::shared_ptr<ui::View>> separatoViews_;
    std::weak_ptr<ui::ImageView> headerImageView_;
    std::weak_ptr<ui::Label> valideStateLabel_;
    std::weak_ptr<ui::ViewController> superController_;
    std::weak_ptr<ui::Button> classButton_;
    std::weak_ptr<ui::Button> schoolButton_;
    std::weak_ptr<ui::Button> nameButton_;
    std::shared_ptr<GGStudentItem> student_;
    std::weak_ptr<GGClassTableViewCellDelegate> delegate_;
    std::shared_ptr<GGSchoolItem> school_;
};
