/*
 * Stacks the topic preview above a publish button. initParams builds both and must run before
 * setTitle, which passes the content straight to the inner detail view. A tap on the button
 * travels through pushAction to the delegate, so the view itself sends no request.
 */
#include "campus/GGShareTopicsDetailView.h"

#include "ui/Layer.h"

void GGShareTopicsDetailView::initParams() {
    const ui::Rect b = bounds();
    setBackgroundColor(ui::Color::white());
    // Measured up from the bottom edge: in a view 460 high, a button of 40 with an inset of 10
    // would start at 410.
    const double buttonTop = b.height() - kButtonHeight - kEdgeInsets.bottom;
    pushBtn_ = ui::make<ui::Button>(
        ui::Rect(kEdgeInsets.left, buttonTop, b.width() - kEdgeInsets.left - kEdgeInsets.right, kButtonHeight));
    pushBtn_->setTitle(std::string("发送这个话题"), ui::ControlState::Normal);
    pushBtn_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    pushBtn_->setTitleColor(ui::Color::rgb255(100, 100, 100), ui::ControlState::Highlighted);
    pushBtn_->setBackgroundColor(ui::Color::rgb255(24, 195, 225));
    pushBtn_->layer().setCornerRadius(7);
    // The flexible top margin keeps the button at the bottom when the view grows or shrinks.
    pushBtn_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    pushBtn_->addTarget<GGShareTopicsDetailView>(
        std::static_pointer_cast<GGShareTopicsDetailView>(shared_from_this()), ui::ControlEvent::TouchUpInside,
        [](GGShareTopicsDetailView& self, ui::Control&) { self.pushAction(); });
    addSubview(pushBtn_);
    // Ends exactly where the button's top lies, so the two do not overlap; its flexible height
    // takes up later size changes.
    detailView_ = ui::make<GGDetailView>(ui::Rect(0, 0, b.width(), buttonTop));
    detailView_->setBackgroundColor(ui::Color::white());
    detailView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(detailView_);
}

void GGShareTopicsDetailView::setTitle(const std::string& title, const std::string& content,
                                       const std::vector<std::shared_ptr<GGImageItem>>& imagesGroup) {
    detailView_->setTitle(title, content, imagesGroup);
}

void GGShareTopicsDetailView::pushAction() {
    // The delegate is held weakly, and a tap after it has gone does nothing.
    if (auto d = delegate_.lock()) d->shareTopicsDetailAskPushAction();
}
