// The keys of a desktop keyboard under the platform's and the widgets' modal views: whatever
// kind of alert, sheet or popup shows over the field being edited takes the keys from it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/KeysUnderModal.h"
#include "tests/widgets/WidgetsFixture.h"
#include "ui/ActionSheet.h"
#include "ui/ActionSheetDelegate.h"
#include "ui/AlertView.h"
#include "ui/AlertViewDelegate.h"
#include "ui/Pasteboard.h"
#include "ui/TextField.h"
#include "widgets/BlockAlertView.h"
#include "widgets/ModalPopup.h"
#include "widgets/StyledActionSheet.h"
#include "widgets/StyledActionSheetDelegate.h"

namespace {

using widgetstest::WidgetsTest;

class TextKeysTest : public WidgetsTest {};

// Each entry pairs a modal view with one lambda that shows it and one that dismisses it, so a new
// kind of modal needs only another entry. The field is in the host view before any of them shows.
TEST_F(TextKeysTest, NoKeyReachesAFieldUnderAnyAlertSheetOrPopup) {
    auto host = addHostView();
    auto field = ui::make<ui::TextField>(ui::Rect{20, 100, 280, 40});
    host->addSubview(field);
    settle();
    // Gives a paste something to insert: with an empty pasteboard, a paste that reached the field
    // could leave no trace in its text.
    ui::Pasteboard::general().setString("x");

    auto alert = ui::make<ui::AlertView>(ui::Rect{}, "提示", "是否要退出?", std::weak_ptr<ui::AlertViewDelegate>(),
                                         "取消", std::vector<std::string>{"确定"});
    auto sheet = ui::make<ui::ActionSheet>(ui::Rect{}, "", std::weak_ptr<ui::ActionSheetDelegate>(), "取消",
                                           std::nullopt, std::vector<std::string>{"拍照"});
    auto styled =
        ui::make<widgets::StyledActionSheet>(ui::Rect{}, "", std::weak_ptr<widgets::StyledActionSheetDelegate>(),
                                             std::string("取消"), std::nullopt, std::vector<std::string>{"拍照"});
    // Declared outside the lambdas because the alert is made only when shown, and the dismissing
    // lambda needs that same one. It is null until then, so showing must come first.
    std::shared_ptr<widgets::BlockAlertView> blockAlert;
    auto popup = widgets::ModalPopup::sharedInstance();
    // The lambdas capture the locals by reference, so they must run before this test returns.
    tolvane::test::expectModalsTakeTheKeys(
        *field,
        {
            {"the platform's alert", [&] { alert->show(); }, [&] { alert->dismissWithClickedButtonIndex(0, true); }},
            {"the platform's action sheet", [&] { sheet->showInView(host); },
             [&] { sheet->dismissWithClickedButtonIndex(0, true); }},
            {"an alert answered by blocks",
             [&] {
                 blockAlert = widgets::BlockAlertView::show("提示", "确定?", std::string("取消"), {}, nullptr, nullptr);
             },
             [&] { blockAlert->dismissWithClickedButtonIndex(0, true); }},
            {"the styled sheet, shown in a view and not the window", [&] { styled->showInView(host); },
             [&] { styled->dismissWithClickedButtonIndex(0, true); }},
            {"the modal popup",
             [&] {
                 // Made inside the lambda, so each showing gets a content view of its own.
                 popup->showWithContentView(ui::make<ui::View>(ui::Rect{0, 0, 200, 100}));
             },
             [&] { popup->hide(true); }},
        });
}

}  // namespace
