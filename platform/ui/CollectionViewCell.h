/*
 * Declares a cell whose state setters are virtual while the background handling behind them is
 * private. An override of setSelected() or setHighlighted() therefore has to call the base, or the
 * flag and the backgrounds stay as they were.
 */
#pragma once
// A collection item's view: a content view, optional background and selected-background
// views, and the selected / highlighted states (virtual: subclasses redraw themselves).

#include <memory>

#include "ui/CollectionReusableView.h"

namespace ui {

class CollectionViewCell : public CollectionReusableView {
  public:
    CollectionViewCell();
    ~CollectionViewCell() override;
    void setUp() override;

    const std::shared_ptr<View>& contentView() const { return contentView_; }
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    // Returns the stored view even while the cell is neither selected nor highlighted and the view
    // is detached; the cell's shared pointer keeps it alive.
    const std::shared_ptr<View>& selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<View> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);

    void prepareForReuse() override;
    void layoutSubviews() override;

  private:
    void updateBackgrounds();
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace ui
