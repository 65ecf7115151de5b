#pragma once
// Whether a modal view (an alert, a sheet, a popup) takes the keys from the field it shows
// over, and Escape and Alt+Left from the screen under it: for the tests of every layer's
// modal views, each case a way to show one and to dismiss it or to tell it shows.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/RunLoop.h"
#include "ui/NavigationController.h"
#include "ui/Responder.h"
#include "ui/TextField.h"
#include "ui/TextKeys.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"
#include "ui/test/KeyDriver.h"

namespace tolvane::test {

struct ModalCase {
    const char* what;
    std::function<void()> show;
    std::function<void()> dismiss;
};

// For each case: "plans" typed into `field`, the modal shown, no key reaching the field
// (nor any input) even while it is the first responder, then dismissed, the field taking
// keys again once tapped.
inline void expectModalsTakeTheKeys(ui::TextField& field, const std::vector<ModalCase>& cases) {
    auto keysReachAnInput = [] {
        std::shared_ptr<ui::Responder> holder;
        return ui::textInputTakingKeys(holder) != nullptr;
    };
    auto settle = [] {
        ui::test::finishAnimations();
        foundation::RunLoop::main().runUntilIdle();
    };
    for (const ModalCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ui::test::typeText(field, "plans"));
        ASSERT_TRUE(keysReachAnInput());
        c.show();
        settle();
        // A sheet puts the keyboard down as it opens: brought back from code, the field under
        // it still takes no key.
        if (!field.isFirstResponder()) {
            ASSERT_TRUE(field.becomeFirstResponder());
        }
        EXPECT_FALSE(keysReachAnInput());
        for (ui::TextKey key : {ui::TextKey::Backspace, ui::TextKey::Paste, ui::TextKey::Undo, ui::TextKey::SelectAll})
            EXPECT_FALSE(ui::test::pressKey(key));
        EXPECT_EQ(field.text(), "plans");
        c.dismiss();
        settle();
        // A sheet puts the keyboard down as it opens; the person taps the field again.
        ASSERT_TRUE(ui::test::beginEditing(field));
        EXPECT_TRUE(ui::test::pressKey(ui::TextKey::Backspace)) << "gone, it gives the keys back";
        EXPECT_EQ(field.text(), "plan");
        field.setText("");
    }
}

struct EscapeCase {
    const char* what;
    std::function<void()> show;
    std::function<bool()> shows;
};

// For each case over the top screen of `nav` (a pushed one, with a way back): Alt+Left leaves
// the modal view and the screen as they are; Escape closes the modal view alone, the screen
// staying on top.
inline void expectEscapeClosesOnlyTheModal(ui::NavigationController& nav, const std::vector<EscapeCase>& cases) {
    const auto screen = nav.topViewController();
    auto settle = [] {
        ui::test::finishAnimations();
        foundation::RunLoop::main().runUntilIdle();
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.show();
        settle();
        ASSERT_TRUE(c.shows());
        EXPECT_FALSE(ui::test::pressBackKey());
        settle();
        EXPECT_TRUE(c.shows()) << "Alt+Left leaves the modal view up";
        EXPECT_EQ(nav.topViewController(), screen);
        EXPECT_TRUE(ui::test::pressEscape());
        if (c.shows()) {
            // Still going (fading or sliding out): a second Escape and Alt+Left stay with it.
            ui::test::pressEscape();
            EXPECT_FALSE(ui::test::pressBackKey());
        }
        settle();
        EXPECT_FALSE(c.shows()) << "Escape closes it";
        EXPECT_EQ(nav.topViewController(), screen) << "and only it";
    }
}

}  // namespace tolvane::test
