/*
 * Builds a date wheel and a two-button toolbar inside an action sheet and passes the chosen date
 * to a block. The constructor just stores its arguments; setUp creates the parts, and the plain
 * form skips them. Both buttons end in the same dismissal, so the block is what tells done from
 * cancel. The leaving_ flag is set by either button and cleared by the next showInView.
 */
#include "kit/GGDatePicker.h"

#include "ui/BarButtonItem.h"

GGDatePicker::GGDatePicker() : ui::ActionSheet("", {}, std::nullopt, std::nullopt, {}) {}

GGDatePicker::GGDatePicker(DateBlock block, std::optional<foundation::Date> defaultDate)
    : ui::ActionSheet("", {}, std::nullopt, std::nullopt, {}),
      dateBlock_(std::move(block)),
      defaultDate_(defaultDate),
      withParts_(true) {}

GGDatePicker::~GGDatePicker() = default;

std::shared_ptr<GGDatePicker> GGDatePicker::initWithCompletionBlock(DateBlock block,
                                                                    std::optional<foundation::Date> defaultDate) {
    return ui::make<GGDatePicker>(ui::Rect{}, std::move(block), defaultDate);
}

void GGDatePicker::setUp() {
    ui::ActionSheet::setUp();
    if (!withParts_) return;
    auto me = std::static_pointer_cast<GGDatePicker>(self());

    dateDickerView_ = ui::make<ui::DatePicker>(kWheelFrame);
    dateDickerView_->setDatePickerMode(ui::DatePickerMode::Date);
    if (defaultDate_) dateDickerView_->setDate(*defaultDate_);

    toolbar_ = ui::make<ui::Toolbar>(kToolbarFrame);
    toolbar_->setBarStyle(ui::BarStyle::Black);
    // The picker owns the toolbar and so its items; weak actions keep the items from owning the
    // picker in return.
    toolbar_->setItems({
        ui::BarButtonItem::withTitle("取消", ui::BarButtonItemStyle::Plain,
                                     ui::BarButtonItem::weakAction<GGDatePicker>(
                                         me, [](GGDatePicker& p, ui::BarButtonItem&) { p.cancelAction(); })),
        ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace),
        ui::BarButtonItem::withTitle(
            "完成", ui::BarButtonItemStyle::Plain,
            ui::BarButtonItem::weakAction<GGDatePicker>(me, [](GGDatePicker& p, ui::BarButtonItem&) { p.disMiss(); })),
    });

    addSubview(toolbar_);
    addSubview(dateDickerView_);
}

void GGDatePicker::cancelAction() {
    leaving_ = true;
    dismissWithClickedButtonIndex(0, true);
}

bool GGDatePicker::escapeKeyPressed() {
    if (!withParts_) return ui::ActionSheet::escapeKeyPressed();
    // A false return leaves the key unhandled: a sheet already on its way out must not be
    // dismissed a second time.
    if (!isVisible() || leaving_) return false;
    cancelAction();
    return true;
}

void GGDatePicker::disMiss() {
    // Set before the block runs, so that an Escape arriving while the block is at work does not
    // cancel as well.
    leaving_ = true;
    if (dateBlock_ && dateDickerView_) dateBlock_(dateDickerView_->date());
    dismissWithClickedButtonIndex(0, true);
}

void GGDatePicker::showInView(const std::shared_ptr<ui::View>& view) {
    leaving_ = false;
    ui::ActionSheet::showInView(view);
    // Follows the platform's showing so that these bounds are the ones that stand.
    setBounds(kShownBounds);
}
