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

void GGDatePicker::cancelAction() { dismissWithClickedButtonIndex(0, true); }

void GGDatePicker::disMiss() {
    if (dateBlock_ && dateDickerView_) dateBlock_(dateDickerView_->date());
    dismissWithClickedButtonIndex(0, true);
}

void GGDatePicker::showInView(const std::shared_ptr<ui::View>& view) {
    ui::ActionSheet::showInView(view);
    setBounds(kShownBounds);
}
