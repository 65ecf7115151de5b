/*
 * Fills a bar with two picture buttons and turns a tap on either into one delegate call that
 * carries the button's tag. Both come from the same helper, so a tap takes a single path: the
 * button's target, didClickButtonAction, then whoever is the delegate at that moment. Frames are
 * set only in layoutSubviews, from the current bounds.
 */
#include "circles/ZJCircleListSectionFooter.h"

#include "ui/Font.h"

ZJCircleListSectionFooter::~ZJCircleListSectionFooter() = default;

void ZJCircleListSectionFooter::initParams() {
    QVBaseView::initParams();
    initPostBtn();
    initSeekHelpBtn();
}

std::shared_ptr<ui::Button> ZJCircleListSectionFooter::makeButton(int tag, const char* resting, const char* pressed) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setTag(tag);
    // The picture named "...highlight" is the resting one.
    button->setImage(ui::Image::named(resting), ui::ControlState::Normal);
    button->setImage(ui::Image::named(pressed), ui::ControlState::Highlighted);
    // The footer holds the button and the button holds this callback, so a strong pointer here
    // would keep the footer alive for good.
    std::weak_ptr<ZJCircleListSectionFooter> weak = std::static_pointer_cast<ZJCircleListSectionFooter>(self());
    button->addTarget(ui::ControlEvent::TouchUpInside, [weak, tag](ui::Control&) {
        if (auto footer = weak.lock()) footer->didClickButtonAction(tag);
    });
    addSubview(button);
    return button;
}

void ZJCircleListSectionFooter::initPostBtn() {
    postBtn_ = makeButton(0, "btn_circle_post_highlight", "btn_circle_post_normal");
}

void ZJCircleListSectionFooter::initSeekHelpBtn() {
    seekHelpBtn_ = makeButton(1, "btn_circle_help_highlight", "btn_circle_help_normal");
}

void ZJCircleListSectionFooter::layoutSubviews() {
    QVBaseView::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    if (postBtn_) postBtn_->setFrame(ui::Rect{0, 0, w / 2, h});
    // The second width is what the first leaves over, so the two meet without a gap: 320 gives 160
    // and 160.
    if (seekHelpBtn_) seekHelpBtn_->setFrame(ui::Rect{w / 2, 0, w - w / 2, h});
}

void ZJCircleListSectionFooter::didClickButtonAction(int tag) {
    // With no delegate left the tap does nothing.
    if (auto d = delegate()) d->zjCircleListSectionFooterDidSelectedType(tag);
}
