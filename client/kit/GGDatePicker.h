#pragma once
// A date chooser in an action sheet: a toolbar with "取消" and "完成" over a date wheel.
// "完成" hands the wheel's date to the block; "取消" hands nothing. The platform's sheet
// machinery shows it and keeps it while it is on screen.
//
//   auto picker = GGDatePicker::initWithCompletionBlock([](foundation::Date d) { ... },
//   std::nullopt); picker->showInView(view);

#include <functional>
#include <memory>
#include <optional>

#include "foundation/ValueDecl.h"
#include "ui/ActionSheet.h"
#include "ui/DatePicker.h"
#include "ui/Toolbar.h"

class GGDatePicker : public ui::ActionSheet {
  public:
    using DateBlock = std::function<void(foundation::Date)>;

    static constexpr ui::Rect kToolbarFrame{0, 0, 320, 44};
    static constexpr ui::Rect kWheelFrame{0, 44, 320, 216};
    static constexpr ui::Rect kShownBounds{0, 0, 320, 500};

    // The plain sheet (initWithFrame:): no toolbar, no wheel.
    GGDatePicker();
    // initWithCompletionBlock:defaultDate: (the parts are built in setUp). Without a
    // default date the wheel shows the current date and time.
    GGDatePicker(DateBlock block, std::optional<foundation::Date> defaultDate);
    ~GGDatePicker() override;
    void setUp() override;

    static std::shared_ptr<GGDatePicker> initWithCompletionBlock(DateBlock block,
                                                                 std::optional<foundation::Date> defaultDate);

    // "取消": dismisses with button index 0, animated.
    void cancelAction();
    // "完成": the block with the wheel's date (when there is a block), then dismisses with
    // button index 0, animated.
    void disMiss();
    // Shows the sheet as the platform does, then gives it its full bounds.
    void showInView(const std::shared_ptr<ui::View>& view);
    // Escape: what "取消" does, once, while it shows.
    bool escapeKeyPressed() override;

    const std::shared_ptr<ui::DatePicker>& dateDickerView() const { return dateDickerView_; }
    const std::shared_ptr<ui::Toolbar>& toolbar() const { return toolbar_; }
    const std::optional<foundation::Date>& curDate() const { return curDate_; }
    const DateBlock& dateBlock() const { return dateBlock_; }
    void setDateBlock(DateBlock block) { dateBlock_ = std::move(block); }

  private:
    std::shared_ptr<ui::DatePicker> dateDickerView_;
    std::shared_ptr<ui::Toolbar> toolbar_;
    // Declared by the sheet; nothing sets or reads it.
    std::optional<foundation::Date> curDate_;
    DateBlock dateBlock_;
    std::optional<foundation::Date> defaultDate_;
    bool withParts_ = false;
    // Between 取消 or 完成 and the next showing: the sheet is going.
    bool leaving_ = false;
};
