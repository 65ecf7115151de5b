#pragma once
// The row that leads to the discussion groups, with their number and an unread badge; its
// owner fills the texts. Made from the interface "GGContactFirstSectionCell".

#include <memory>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGContactFirstSectionCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGContactFirstSectionCell";
    static constexpr const char* kReuseIdentifier = "GGContactFirstSectionCell";
    static constexpr double kRowHeight = 42;

    using ui::TableViewCell::TableViewCell;
    ~GGContactFirstSectionCell() override;

    static std::shared_ptr<GGContactFirstSectionCell> cellFromNib();

    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted, bool animated = false) override;

    std::weak_ptr<ui::ImageView> badgeImageView;
    std::weak_ptr<ui::Label> groupMessageLabel;
    std::weak_ptr<ui::Label> forumLabel;
    std::weak_ptr<ui::ImageView> backImageView;

  private:
    void applyBackground();
};
