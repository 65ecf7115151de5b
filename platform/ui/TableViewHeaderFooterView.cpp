/*
 * Lays out a section header or footer as a content view filling the bounds, with labels inside it
 * and an optional background behind. setUp() builds the content view, and the label getters add to
 * it on demand and ask for a layout. layoutSubviews() then places everything from the current
 * bounds, so frames set elsewhere on these views last only until the next pass.
 */
#include "ui/TableViewHeaderFooterView.h"

#include <algorithm>

#include "ui/Label.h"

namespace ui {

namespace {
constexpr double kTableViewHeaderFooterViewMargin = 15;
}

TableViewHeaderFooterView::TableViewHeaderFooterView(std::string reuseIdentifier)
    : reuseIdentifier_(std::move(reuseIdentifier)) {}

TableViewHeaderFooterView::~TableViewHeaderFooterView() = default;

void TableViewHeaderFooterView::setUp() {
    View::setUp();
    contentView_ = std::make_shared<View>();
    contentView_->setBackgroundColor(std::nullopt);
    contentView_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    contentView_->setFrame(bounds());
    addSubview(contentView_);
}

std::shared_ptr<Label> TableViewHeaderFooterView::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        textLabel_->setBackgroundColor(std::nullopt);
        textLabel_->setFont(Font::boldSystemFont(14));
        if (contentView_) contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewHeaderFooterView::detailTextLabel() {
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setBackgroundColor(std::nullopt);
        detailTextLabel_->setFont(Font::systemFont(12));
        if (contentView_) contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

void TableViewHeaderFooterView::setBackgroundView(std::shared_ptr<View> view) {
    // The superview check leaves the old view alone if it has since been moved to another parent.
    if (backgroundView_ && backgroundView_->superview().get() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 puts the background behind the content view, so it cannot cover the labels.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void TableViewHeaderFooterView::layoutSubviews() {
    View::layoutSubviews();
    Rect b = bounds();
    if (backgroundView_) backgroundView_->setFrame(b);
    if (contentView_) contentView_->setFrame(b);
    // Clamped because bounds narrower than both margins, 30 in total, would give a negative width.
    double w = std::max(0.0, b.width() - 2 * kTableViewHeaderFooterViewMargin);
    // A detail label with empty text takes no space. At 320 by 40, both labels are 290 wide and 20
    // high when there is detail text; otherwise the title gets all 40.
    if (detailTextLabel_ && !detailTextLabel_->text().empty()) {
        if (textLabel_) textLabel_->setFrame(Rect{kTableViewHeaderFooterViewMargin, 0, w, b.height() / 2});
        detailTextLabel_->setFrame(Rect{kTableViewHeaderFooterViewMargin, b.height() / 2, w, b.height() / 2});
    } else if (textLabel_) {
        textLabel_->setFrame(Rect{kTableViewHeaderFooterViewMargin, 0, w, b.height()});
    }
}

}  // namespace ui
