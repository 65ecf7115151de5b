/*
 * Shows a rounded button above a centred line of text and passes taps on to the owner. initParams
 * creates both subviews with empty frames, and layoutSubviews places them from the current bounds.
 * Layout and setAskedCount use the subviews unchecked, so initParams must have run before either.
 */
#include "circles/GGGroupHelpView.h"

#include "circles/GGGroupAttachsView.h"
#include "kit/UIView+QVView.h"
#include "services/AnalyticsReporter.h"
#include "ui/Font.h"
#include "ui/Layer.h"

namespace {

constexpr unsigned kKeepsItsPlace = ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin |
                                    ui::Autoresizing::FlexibleBottomMargin | ui::Autoresizing::FlexibleWidth;

}  // namespace

std::shared_ptr<GGGroupHelpView> GGGroupHelpView::helpView() {
    auto view = QVBaseView::viewWithFrame<GGGroupHelpView>(ui::Rect{0, 0, 320, 50});
    view->prepared();
    return view;
}

GGGroupHelpView::~GGGroupHelpView() = default;

void GGGroupHelpView::initParams() {
    QVBaseView::initParams();
    initClickBtn();
    initBottomLabel();
    QVView::setLongPressActionWithBlock(*this, [] {});
}

void GGGroupHelpView::initClickBtn() {
    clickBtn_ = ui::make<ui::Button>(ui::Rect{}, ui::ButtonType::Custom);
    clickBtn_->setContentEdgeInsets(ui::EdgeInsets{3.5, 0, 0, 0});
    clickBtn_->setBackgroundColor(ui::Color::rgb255(113, 190, 240));
    clickBtn_->setTitle(kButtonTitle, ui::ControlState::Normal);
    clickBtn_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    if (auto label = clickBtn_->titleLabel()) label->setFont(ui::Font::withName("MicrosoftYaHei", 15));
    clickBtn_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
    clickBtn_->setClipsToBounds(true);
    clickBtn_->setAutoresizingMask(kKeepsItsPlace);
    // The view owns the button and the button keeps this handler, so a strong capture would form a
    // cycle and neither would be freed.
    std::weak_ptr<GGGroupHelpView> weak = std::static_pointer_cast<GGGroupHelpView>(self());
    clickBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto view = weak.lock()) view->didClickButtonAction();
    });
    addSubview(clickBtn_);
}

void GGGroupHelpView::initBottomLabel() {
    bottomLabel_ = ui::make<ui::Label>(ui::Rect{});
    bottomLabel_->setTextAlignment(ui::TextAlignment::Center);
    bottomLabel_->setFont(ui::Font::withName("MicrosoftYaHei", 12));
    bottomLabel_->setBackgroundColor(ui::Color::clear());
    bottomLabel_->setAutoresizingMask(kKeepsItsPlace);
    addSubview(bottomLabel_);
}

void GGGroupHelpView::prepared() {
    QVBaseView::prepared();
    setBackgroundColor(ui::Color::white());
}

void GGGroupHelpView::layoutSubviews() {
    QVBaseView::layoutSubviews();
    const double width = bounds().width();
    const double height = bounds().height();
    // The two heights share the banner as 0.65 and 0.35. At 320 by 50 the button is 180 by 32.5 at
    // x 70, and the label below it is 280 by 17.5.
    clickBtn_->setFrame(ui::Rect{width / 2 - 90, 0, 180, 0.65 * height});
    // Half the height gives fully round ends, here 16.25 for a height of 32.5. It is read back
    // from the frame, so the frame must be set first.
    clickBtn_->layer().setCornerRadius(clickBtn_->frame().height() / 2);
    bottomLabel_->setFrame(ui::Rect{20, clickBtn_->frame().maxY(), width - 40, 0.35 * height});
}

void GGGroupHelpView::didClickButtonAction() {
    services::AnalyticsReporter::shared().event(kEvent);
    // The tap is reported even when the owner's action is gone or empty. Locking keeps the action
    // alive while it runs, even if the owner drops it meanwhile.
    if (auto action = didClickHelpAction_.lock(); action && *action) (*action)();
}

void GGGroupHelpView::setAskedCount(long count) {
    bottomLabel_->setAttributedText(
        GGGroupAttachsView::createAttributedStringByPrefix("已有", std::to_string(count), "个问题得到专业解答"));
}
