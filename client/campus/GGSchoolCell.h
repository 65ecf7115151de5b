#pragma once
// One entry of the school page: an icon, a title and a line of description. Made from the
// interface "GGSchoolCell"; grey while held down.

#include <memory>
#include <optional>
#include <string>

#include "kit/GGSeparatorView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGSchoolCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGSchoolCell";
    static constexpr const char* kReuseIdentifier = "GGSchoolCell";
    static constexpr double kRowHeight = 75;

    using ui::TableViewCell::TableViewCell;
    ~GGSchoolCell() override;

    static std::shared_ptr<GGSchoolCell> cellFromNib();

    void setHighlighted(bool highlighted, bool animated = false) override;
    // Shows `desc` when it is set.
    void layoutCellSubviews();

    const std::optional<std::string>& desc() const { return desc_; }
    void setDesc(std::optional<std::string> desc) { desc_ = std::move(desc); }

    struct Outlets {
        std::weak_ptr<ui::ImageView> headIamgeView;
        std::weak_ptr<ui::Label> titleNameLabel;
        std::weak_ptr<ui::Label> descriptionLabel;
        std::weak_ptr<GGSeparatorView> separatorLine;
    };
    const Outlets& outlets() const { return outlets_; }
    void connect(Outlets outlets) { outlets_ = std::move(outlets); }

  private:
    std::optional<std::string> desc_;
    Outlets outlets_;
};
