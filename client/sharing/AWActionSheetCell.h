#pragma once
// One item of the share sheets: a 60 x 43 cell with a rounded 43-point icon centred in
// its width and a 13-point title just below it. The title lies outside the cell's own
// height; the cell does not clip, so it still shows (a touch there reaches what lies
// behind, not the cell).

#include <memory>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

class AWActionSheetCell : public ui::View {
  public:
    static constexpr double kWidth = 60;
    static constexpr double kHeight = 43;

    // A cell of 60 x 43 with an empty icon and title; the user fills them and the index.
    static std::shared_ptr<AWActionSheetCell> init();

    void setUp() override;

    const std::shared_ptr<ui::ImageView>& iconView() const { return iconView_; }
    void setIconView(std::shared_ptr<ui::ImageView> view) { iconView_ = std::move(view); }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(std::shared_ptr<ui::Label> label) { titleLabel_ = std::move(label); }
    // The item's position, reported by the sheet when the cell is tapped.
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }

  private:
    std::shared_ptr<ui::ImageView> iconView_;
    std::shared_ptr<ui::Label> titleLabel_;
    int index_ = 0;
};
