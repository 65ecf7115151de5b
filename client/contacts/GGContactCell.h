#pragma once
// One teacher or pupil of a class: avatar, name and a second line (a teacher's school, or
// which of a pupil's parents have joined), with a tick box in the chooser modes and an
// invite button in the address book for a pupil whose parents have not joined. Made from
// the interface "GGContactCell".

#include <memory>
#include <string>

#include "contacts/GGContactCellDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGStudentItem;

class GGContactCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGContactCell";
    static constexpr const char* kReuseIdentifier = "GGContactCell";
    static constexpr double kRowHeight = 57;

    using ui::TableViewCell::TableViewCell;
    ~GGContactCell() override;

    static std::shared_ptr<GGContactCell> cellFromNib();
    // The second line of a pupil: which parents have joined.
    static std::string parentsLine(const GGStudentItem& student);

    void changeCheckButtonWithChecked(bool checked);
    void checkButtonAction();
    void inviteAction();

    void setHighlighted(bool highlighted, bool animated = false) override;
    void layoutSubviews() override;
    void awakeFromNib();

    int contactType = 0;
    std::shared_ptr<foundation::Object> memberItem;
    std::weak_ptr<GGContactCellDelegate> delegate;
    ui::IndexPath indexPath;
    bool isChecked = false;

    std::weak_ptr<ui::ImageView> headerImageView;
    std::weak_ptr<ui::Label> contactNameLabel;
    std::weak_ptr<ui::Label> subLabel;
    std::weak_ptr<ui::Button> checkButton;
    std::weak_ptr<ui::Button> inviteButton;
    std::weak_ptr<ui::View> spearatorView;
};
