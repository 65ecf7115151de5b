#pragma once
// A discussion group in the group list: its name and a badge with its new messages. Made
// from the interface "GGGroupListCell".

#include <memory>

#include "common/GGGroupChatItem.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGGroupListCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGGroupListCell";
    static constexpr const char* kReuseIdentifier = "GGGroupListCell";
    static constexpr double kRowHeight = 50;
    static constexpr double kMaxNameWidth = 284;
    static constexpr double kBadgeRightLimit = 310;

    using ui::TableViewCell::TableViewCell;
    ~GGGroupListCell() override;

    static std::shared_ptr<GGGroupListCell> cellFromNib();

    // Fills the row from its group; nothing without one.
    void layoutCellSubViews();
    void setHighlighted(bool highlighted, bool animated = false) override;

    std::shared_ptr<GGGroupChatItem> group;
    std::weak_ptr<ui::Label> groupNameLabel;
    std::weak_ptr<ui::ImageView> bageImageView;
    std::weak_ptr<ui::Label> groupMessageLabel;
};
