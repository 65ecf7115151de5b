#pragma once
// The heading row of a class in the address book: its name, its member count, the arrow
// of its open state and, in the chooser modes, a tick box for the whole class. Made from
// the interface "GGContactGroupCell".

#include <memory>

#include "contacts/GGContactGroupCellDelegate.h"
#include "contacts/GGContactGroupItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGContactGroupCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGContactGroupCell";
    static constexpr const char* kReuseIdentifier = "GGContactGroupCell";
    static constexpr double kRowHeight = 40;
    static constexpr double kChooserCountX = 250;

    using ui::TableViewCell::TableViewCell;
    ~GGContactGroupCell() override;

    static std::shared_ptr<GGContactGroupCell> cellFromNib();

    void changeCheckButtonWithChecked(bool checked);
    void changeCellStateWithOpen(bool open);
    void checkButtonAction();

    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted, bool animated = false) override;
    void layoutSubviews() override;

    int contactType = 0;
    std::shared_ptr<GGContactGroupItem> contactGroup;
    std::weak_ptr<GGContactGroupCellDelegate> delegate;
    ui::IndexPath indexPath;
    bool isOpened = false;
    bool isChecked = false;

    std::weak_ptr<ui::Label> groupNameLabel;
    std::weak_ptr<ui::Label> countLabel;
    std::weak_ptr<ui::Button> checkButton;
    std::weak_ptr<ui::ImageView> statusImageView;
    std::weak_ptr<ui::ImageView> backImageView;

  private:
    void applyBackground();
};
