/*
 * Lays two overlapping buttons in a capsule outline and keeps one of them selected. initParams()
 * creates the buttons from the current frame, then prepared() marks the left one and draws the
 * outline. Taps and setZJSegmentViewSelectedIndex() both end in choose(), which swaps the colours
 * and tells the delegate.
 */
#include "kit/ZJSegmentView.h"

#include "ui/Layer.h"

ZJSegmentView::~ZJSegmentView() = default;

void ZJSegmentView::initParams() {
    QVBaseView::initParams();
    initLeftBtn();
    initRightBtn();
}

void ZJSegmentView::paramsPrepared() { QVBaseView::paramsPrepared(); }

void ZJSegmentView::prepared() {
    QVBaseView::prepared();
    if (leftBtn_) {
        // Set directly and not through choose(), so the delegate hears nothing of the initial
        // side. The right button is not cleared here, so choose a side only after prepared().
        leftBtn_->setSelected(true);
        leftBtn_->setBackgroundColor(ui::Color::white());
    }
    layer().setBorderColor(ui::Color::white());
    layer().setBorderWidth(1);
    // Half the height gives round ends; it is computed once and does not follow later height
    // changes.
    layer().setCornerRadius(frame().height() / 2);
    setClipsToBounds(true);
}

std::shared_ptr<ui::Button> ZJSegmentView::makeButton(const ui::Rect& frame, const char* title, unsigned autoresizing) {
    auto button = ui::make<ui::Button>(frame, ui::ButtonType::Custom);
    button->setBackgroundColor(ui::Color::clear());
    button->setTitle(title, ui::ControlState::Normal);
    button->titleLabel()->setFont(ui::Font::withName("MicrosoftYaHei", 17));
    button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    button->setTitleColor(kSelectedTitleColor, ui::ControlState::Selected);
    button->setAutoresizingMask(autoresizing);
    button->layer().setCornerRadius(frame.height() / 2);
    return button;
}

void ZJSegmentView::initLeftBtn() {
    const double w = frame().width();
    const double h = frame().height();
    // For a 200 x 30 frame the left button spans 0 to 95 and the right one 80 to 201. They overlap
    // by half the height, and clipping trims the extra point.
    leftBtn_ = makeButton(
        {0, 0, 0.4 * w + 0.5 * h, h}, "全部",
        ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleRightMargin | ui::Autoresizing::FlexibleHeight);
    // The view owns the button, so a strong capture would form a cycle. self() must already work
    // here, or the tap would find no view.
    std::weak_ptr<ZJSegmentView> weak = std::static_pointer_cast<ZJSegmentView>(self());
    leftBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto me = weak.lock()) me->didClickLeftBtn();
    });
    addSubview(leftBtn_);
}

void ZJSegmentView::initRightBtn() {
    const double w = frame().width();
    const double h = frame().height();
    rightBtn_ = makeButton(
        {0.4 * w, 0, 0.6 * w + 1, h}, "仅作者",
        ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    std::weak_ptr<ZJSegmentView> weak = std::static_pointer_cast<ZJSegmentView>(self());
    rightBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto me = weak.lock()) me->didClickRightBtn();
    });
    addSubview(rightBtn_);
}

void ZJSegmentView::choose(bool left) {
    auto& chosen = left ? leftBtn_ : rightBtn_;
    auto& other = left ? rightBtn_ : leftBtn_;
    // Returning here keeps a repeated choice silent.
    if (!chosen || chosen->isSelected()) return;
    chosen->setSelected(true);
    chosen->setBackgroundColor(ui::Color::white());
    if (other) {
        other->setSelected(false);
        other->setBackgroundColor(ui::Color::clear());
    }
    // Sent last, so the delegate sees both buttons in their new state, for changes made in code as
    // well as for taps.
    if (auto d = delegate()) d->zjSegmentViewDidSelectedIndex(left ? 0 : 1);
}

void ZJSegmentView::didClickLeftBtn() { choose(true); }

void ZJSegmentView::didClickRightBtn() { choose(false); }

void ZJSegmentView::setZJSegmentViewSelectedIndex(long index) {
    if (index == 0) didClickLeftBtn();
    else didClickRightBtn();
}
