/*
 * Keeps a cell's background views in step with its selected and highlighted flags. The setters for
 * backgrounds and flags store their value and then run updateBackgrounds(), which attaches or
 * detaches views and asks for layout; layoutSubviews() later stretches the views over the bounds.
 * The content view exists only after setUp().
 */
#include "ui/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell() = default;
CollectionViewCell::~CollectionViewCell() = default;

void CollectionViewCell::setUp() {
    CollectionReusableView::setUp();
    contentView_ = std::make_shared<View>();
    contentView_->setBackgroundColor(std::nullopt);
    contentView_->setFrame(bounds());
    addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> view) {
    // Detaches the old view only while it is still this cell's child; one that has since moved to
    // another parent stays there.
    if (backgroundView_ && backgroundView_->superview().get() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    updateBackgrounds();
}

void CollectionViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
    if (selectedBackgroundView_ && selectedBackgroundView_->superview().get() == this) {
        selectedBackgroundView_->removeFromSuperview();
    }
    selectedBackgroundView_ = std::move(view);
    updateBackgrounds();
}

void CollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    updateBackgrounds();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    updateBackgrounds();
}

void CollectionViewCell::updateBackgrounds() {
    if (backgroundView_ && backgroundView_->superview().get() != this) insertSubview(backgroundView_, 0);
    if (selectedBackgroundView_) {
        bool shown = selected_ || highlighted_;
        if (shown && selectedBackgroundView_->superview().get() != this) {
            // Index 1 puts it just above the plain background, index 0 at the bottom; either way
            // it stays beneath the content view.
            insertSubview(selectedBackgroundView_, backgroundView_ ? 1 : 0);
        } else if (!shown && selectedBackgroundView_->superview().get() == this) {
            selectedBackgroundView_->removeFromSuperview();
        }
    }
    setNeedsLayout();
}

void CollectionViewCell::prepareForReuse() {
    // Goes through the virtual setters, so a subclass that redraws itself in them is reset too.
    setSelected(false);
    setHighlighted(false);
}

void CollectionViewCell::layoutSubviews() {
    CollectionReusableView::layoutSubviews();
    Rect b = bounds();
    if (contentView_) contentView_->setFrame(b);
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
}

}  // namespace ui
