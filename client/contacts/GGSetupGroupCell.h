#pragma once
// A row of the discussion-group settings: a member (teacher or pupil) with a remove
// button for the creator, or, without a member, the row that adds members. Made from the
// interface "GGSetupGroupCell".

#include <memory>

#include "contacts/GGSetupGroupCellDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGSetupGroupCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGSetupGroupCell";
    static constexpr const char* kReuseIdentifier = "GGSetupGroupCell";
    static constexpr double kRowHeight = 60;
    static constexpr double kMaxNameWidth = 155;

    using ui::TableViewCell::TableViewCell;
    ~GGSetupGroupCell() override;

    static std::shared_ptr<GGSetupGroupCell> cellFromNib();

    void layoutSubviews() override;
    void removeButtonAction();

    std::shared_ptr<foundation::Object> member;  // none for the add row
    ui::IndexPath indexPath;
    std::weak_ptr<GGSetupGroupCellDelegate> delegate;
    // Set by the owner: only the group's creator may remove members.
    bool canRemove = true;

    std::weak_ptr<ui::View> separatorView;
    std::weak_ptr<ui::ImageView> backgroundImageView;
    std::weak_ptr<ui::ImageView> headerImageView;
    std::weak_ptr<ui::Label> nameLabel;
    std::weak_ptr<ui::Label> jobLabel;
    std::weak_ptr<ui::Button> removeButton;
    std::weak_ptr<ui::Label> addMemberLabel;
};
