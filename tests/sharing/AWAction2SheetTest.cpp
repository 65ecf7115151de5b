// The share sheet as a user meets it through the shared opener: what it shows for each
// combination of buttons, where it slides to, and what every tap reports.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GGTopicItem.h"
#include "sharing/AWAction2Sheet.h"
#include "sharing/AWActionSheetCell.h"
#include "sharing/MoreMenuHelper.h"
#include "tests/sharing/ShareFixture.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/Pasteboard.h"
#include "ui/ScrollView.h"
#include "ui/TextView.h"
#include "ui/test/Driver.h"
#include "ui/test/KeyDriver.h"

namespace {

// One report from the sheet. `what` names the callback; `type` means something for "share" alone
// and stays 0 for the two buttons. The topic is kept as a shared pointer, so tests compare the
// object itself and not its id.
struct Call {
    std::string what;
    int type = 0;
    std::shared_ptr<GGTopicItem> topic;
};

// Plays the screen that opened the sheet. Every callback appends to one list, so a test can check
// the number of reports and their order across kinds.
class AWAction2SheetRecordingScreen : public MoreMenuHelperDelegate {
  public:
    void didClickShareType(ShareType type, const std::shared_ptr<GGTopicItem>& topic) override {
        calls.push_back({"share", type, topic});
    }
    void didClickDeletebuttonWithTopic(const std::shared_ptr<GGTopicItem>& topic) override {
        calls.push_back({"delete", 0, topic});
    }
    void didclickUnSiginListButtonWithTopic(const std::shared_ptr<GGTopicItem>& topic) override {
        calls.push_back({"unSigin", 0, topic});
    }
    std::vector<Call> calls;
};

// Makes a new object on each call; two topics with the same id still compare unequal as pointers.
std::shared_ptr<GGTopicItem> topicWithId(int id) {
    auto topic = std::make_shared<GGTopicItem>();
    topic->topicId = id;
    return topic;
}

class AWAction2SheetTest : public sharingtest::ShareTest {
  protected:
    // Opens the sheet for `topic` through the shared opener and lets it slide in.
    std::shared_ptr<AWAction2Sheet> open(const std::shared_ptr<GGTopicItem>& topic, bool showDelete,
                                         bool showUnSiginList) {
        MoreMenuHelper::shareInstance()->showMoreMenuViewWith(topic, showDelete, showUnSiginList, screen);
        // The sheet is looked up before settle() runs the animations, so the caller gets the one
        // just added. The result is null when nothing was shown.
        auto sheet = shownSheet();
        settle();
        return sheet;
    }
    // Searches from the last subview backwards, so that a newer sheet is found ahead of an older
    // one still in the window. Returns null when the window holds no sheet.
    std::shared_ptr<AWAction2Sheet> shownSheet() const {
        const auto& subs = window->subviews();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
            if (auto sheet = std::dynamic_pointer_cast<AWAction2Sheet>(*it)) return sheet;
        }
        return nullptr;
    }
    // Gives null for a position past the end as well as for an item of another type. The range
    // check comes first because indexing a vector out of range is undefined.
    std::shared_ptr<AWActionSheetCell> cellAt(const AWAction2Sheet& sheet, std::size_t position) {
        if (position >= sheet.items().size()) return nullptr;
        return std::dynamic_pointer_cast<AWActionSheetCell>(sheet.items()[position]);
    }

    // Owned by the fixture, so a test can drop it with reset() while a sheet is open.
    std::shared_ptr<AWAction2SheetRecordingScreen> screen = std::make_shared<AWAction2SheetRecordingScreen>();
};

TEST_F(AWAction2SheetTest, ThePanelGrowsByFortyPointsForEachButtonAskedFor) {
    struct Case {
        bool showDelete;
        bool showUnSiginList;
        double panelHeight;
        double deleteTop;  // -1: not in the panel
        double unSignTop;
    };
    // The bare panel is 120 points high and each button adds 40. Delete takes the first place, at
    // 120, so the unsign button sits at 120 when alone and at 120 + 40 = 160 below it, which makes
    // the panel 200.
    const Case cases[] = {
        {false, false, 120, -1, -1},
        {true, false, 160, 120, -1},
        {false, true, 160, -1, 120},
        {true, true, 200, 120, 160},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "delete " << c.showDelete << ", unsign " << c.showUnSiginList);
        auto sheet = open(topicWithId(1), c.showDelete, c.showUnSiginList);
        ASSERT_NE(sheet, nullptr);
        const ui::Rect panel = sheet->contentView()->frame();
        EXPECT_EQ(panel.height(), c.panelHeight);
        EXPECT_EQ(panel.width(), 300);
        EXPECT_EQ(sheet->titleLabel()->text(), "分享到");
        // Both buttons exist and carry their titles whatever was asked for; what differs is
        // whether they were added to the panel. A negative `top` therefore checks for a missing
        // superview and skips the frame.
        auto check = [&](const std::shared_ptr<ui::Button>& button, double top, const char* title) {
            EXPECT_EQ(button->titleForState(ui::ControlState::Normal).value_or(""), title);
            if (top < 0) {
                EXPECT_EQ(button->superview(), nullptr);
                return;
            }
            EXPECT_EQ(button->superview(), sheet->contentView());
            // One point wider than the panel on each side: only top and bottom borders show.
            EXPECT_EQ(button->frame(), ui::Rect(-1, top, 302, 40));
        };
        check(sheet->deleteBtn(), c.deleteTop, "删除");
        check(sheet->unSignBtn(), c.unSignTop, "查看未签到");
        // Closing the sheet in every round leaves the window without one before the next
        // combination opens.
        ui::test::tap(sheet->cancelBtn());
        settle();
        EXPECT_EQ(sheet->superview(), nullptr);
    }
    // Checked after all four rounds, so a report from any of the cancel taps would show here.
    EXPECT_TRUE(screen->calls.empty());
}

TEST_F(AWAction2SheetTest, TheRowShowsTheFiveTargetsSideBySideInSheetOrder) {
    auto sheet = open(topicWithId(1), false, false);
    ASSERT_NE(sheet, nullptr);
    // Stops the test on a wrong count, since the loop below expects exactly the positions 0 to 4.
    ASSERT_EQ(sheet->items().size(), 5u);
    const char* titles[] = {"微信好友", "微信朋友圈", "QQ好友", "新浪微博", "短信"};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto cell = cellAt(*sheet, i);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->index(), static_cast<int>(i));
        EXPECT_EQ(cell->superview(), sheet->scrollView());
        // The left edges run 0, 60, 120, 180, 240, so the last cell ends at 300, the panel's
        // width.
        EXPECT_EQ(cell->frame(), ui::Rect(60.0 * static_cast<double>(i), 0, 60, 43));
        EXPECT_EQ(cell->titleLabel()->text(), titles[i]);
        EXPECT_TRUE(cell->iconView()->image()) << "icon missing";
        // The icon is centred: 8.5 + 43 + 8.5 = 60, the cell's width.
        EXPECT_EQ(cell->iconView()->frame(), ui::Rect(8.5, 0, 43, 43));
        // The caption begins at 50, below the cell's own 43-point frame, and ends at 63, still
        // inside the row's height of 70.
        EXPECT_EQ(cell->titleLabel()->frame(), ui::Rect(0, 50, 60, 13));
    }
    // Exactly the panel's width on a 320-point screen: the row does not scroll.
    EXPECT_EQ(sheet->scrollView()->contentSize(), ui::Size(300, 70));
    EXPECT_EQ(sheet->scrollView()->frame(), ui::Rect(0, 40, 300, 70));
}

TEST_F(AWAction2SheetTest, ShowingFadesInThenSlidesThePanelAboveTheCancelButton) {
    // Not opened through open(), which settles at once: the starting positions below would already
    // be gone.
    MoreMenuHelper::shareInstance()->showMoreMenuViewWith(topicWithId(1), true, true, screen);
    auto sheet = shownSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->frame(), window->frame());
    // Before the animations end: transparent, both parts just below the screen.
    EXPECT_EQ(sheet->contentView()->frame().minY(), 568);
    EXPECT_EQ(sheet->cancelBtn()->frame().minY(), 568);
    settle();
    EXPECT_EQ(sheet->alpha(), 1);
    // Cancel 10 points above the bottom edge, the panel 10 points above the cancel button.
    EXPECT_EQ(sheet->cancelBtn()->frame(), ui::Rect(10, 518, 300, 40));
    // Counted up from the bottom edge at 568: the cancel button's top is 568 - 10 - 40 = 518, and
    // the panel, 200 high with both buttons, starts at 518 - 10 - 200 = 308.
    EXPECT_EQ(sheet->contentView()->frame(), ui::Rect(10, 308, 300, 200));
}

TEST_F(AWAction2SheetTest, TappingATargetReportsItsShareTypeWithTheTopicThenTheSheetSlidesOut) {
    // Written as plain numbers in row order, so renumbering a share type fails here even if the
    // code stays consistent with itself. Position 0 must report 22 and position 4 must report 19.
    const ShareType expected[] = {22, 23, 24, 1, 19};
    for (int position = 0; position < 5; ++position) {
        SCOPED_TRACE(position);
        // The recorder is shared by all rounds; clearing it lets the count of one below speak for
        // this tap alone.
        screen->calls.clear();
        auto topic = topicWithId(position + 100);
        auto sheet = open(topic, false, false);
        ASSERT_NE(sheet, nullptr);
        // Besides tapping, this requires the touch to land on the cell, so a view covering it
        // would fail the test. The report is checked with no time advanced: it is made during the
        // tap.
        ASSERT_TRUE(ui::test::tapReaches(cellAt(*sheet, static_cast<std::size_t>(position))));
        ASSERT_EQ(screen->calls.size(), 1u);
        EXPECT_EQ(screen->calls[0].what, "share");
        EXPECT_EQ(screen->calls[0].type, expected[position]);
        EXPECT_EQ(screen->calls[0].topic, topic);
        // It slides out for 0.25 s, then leaves the window.
        EXPECT_EQ(sheet->superview(), window);
        // The frame already holds its final value while the slide is still running, so the
        // position cannot tell when the sheet is done; the superview does.
        EXPECT_EQ(sheet->contentView()->frame().minY(), 568);
        // The two steps bracket the slide's 0.25 s: at 0.24 the sheet must still be in the window,
        // and at 0.26 it must have left.
        advance(0.24);
        EXPECT_EQ(sheet->superview(), window);
        advance(0.02);
        EXPECT_EQ(sheet->superview(), nullptr);
    }
}

TEST_F(AWAction2SheetTest, TheTwoButtonsReportWithTheTopicThenClose) {
    auto topic = topicWithId(7);
    auto sheet = open(topic, true, true);
    ui::test::tap(sheet->deleteBtn());
    settle();
    EXPECT_EQ(sheet->superview(), nullptr);

    // A second sheet is needed because the first closed on its tap. The recorder is not cleared,
    // so both reports are checked together in order.
    sheet = open(topic, true, true);
    ui::test::tap(sheet->unSignBtn());
    settle();
    EXPECT_EQ(sheet->superview(), nullptr);

    ASSERT_EQ(screen->calls.size(), 2u);
    EXPECT_EQ(screen->calls[0].what, "delete");
    EXPECT_EQ(screen->calls[0].topic, topic);
    EXPECT_EQ(screen->calls[1].what, "unSigin");
    EXPECT_EQ(screen->calls[1].topic, topic);
}

// Opened while a reply is being typed, the sheet is not drawn under the keyboard: the
// keyboard goes down as it shows.
TEST_F(AWAction2SheetTest, TheKeyboardGoesDownAsTheSheetShows) {
    auto reply = ui::make<ui::TextView>(ui::Rect{10, 500, 300, 40});
    window->addSubview(reply);
    ASSERT_TRUE(reply->becomeFirstResponder());
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    auto sheet = open(topicWithId(1), false, false);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(reply->isFirstResponder());
    // Brought back from code while the sheet shows, the reply under it still takes no key.
    ASSERT_TRUE(reply->becomeFirstResponder());
    // Something must be on the pasteboard, or a paste that did reach the reply would leave its
    // text empty and go unnoticed.
    ui::Pasteboard::general().setString("x");
    EXPECT_FALSE(ui::test::pressKey(ui::TextKey::Paste));
    EXPECT_EQ(reply->text(), "");
    EXPECT_TRUE(ui::test::tapReaches(sheet->cancelBtn()));
}

TEST_F(AWAction2SheetTest, EveryOtherTapClosesTheSheetAndReportsNothing) {
    // A way of closing the sheet: the name goes into the failure trace, and the function gets the
    // open sheet to act on.
    struct Way {
        const char* name;
        std::function<void(AWAction2Sheet&)> tap;
    };
    // With the delete button alone the panel is 160 high and starts at 518 - 10 - 160 = 348, so
    // the point (160, 100) is well above it, on the dimmed layer.
    const Way ways[] = {
        {"the panel's title", [](AWAction2Sheet& s) { ui::test::tap(s.titleLabel()); }},
        {"the dimmed layer", [](AWAction2Sheet&) { ui::test::tapAt(ui::Point(160, 100)); }},
        {"the cancel button", [](AWAction2Sheet& s) { ui::test::tap(s.cancelBtn()); }},
        {"the Escape key", [](AWAction2Sheet&) { EXPECT_TRUE(ui::test::pressEscape()); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        auto sheet = open(topicWithId(1), true, false);
        way.tap(*sheet);
        settle();
        EXPECT_EQ(sheet->superview(), nullptr);
    }
    EXPECT_TRUE(screen->calls.empty());
}

TEST_F(AWAction2SheetTest, EachCallbackCarriesTheTopicOfTheOpeningThatShowedTheSheet) {
    auto first = topicWithId(1);
    auto second = topicWithId(2);
    auto other = std::make_shared<AWAction2SheetRecordingScreen>();

    auto sheet = open(first, false, false);
    ui::test::tap(cellAt(*sheet, 0));
    settle();
    // open() passes the fixture's `screen`, so the opener is called directly to give this opening
    // another delegate.
    MoreMenuHelper::shareInstance()->showMoreMenuViewWith(second, false, false, other);
    sheet = shownSheet();
    settle();
    ui::test::tap(cellAt(*sheet, 4));
    settle();

    ASSERT_EQ(screen->calls.size(), 1u);
    EXPECT_EQ(screen->calls[0].topic, first);
    EXPECT_EQ(screen->calls[0].type, ShareTypeWeChatSession);
    ASSERT_EQ(other->calls.size(), 1u);
    EXPECT_EQ(other->calls[0].topic, second);
    EXPECT_EQ(other->calls[0].type, ShareTypeSMS);
    // The opener is shared between openings and still holds the latest topic after the sheet has
    // closed.
    EXPECT_EQ(MoreMenuHelper::shareInstance()->topic(), second);
}

TEST_F(AWAction2SheetTest, ASheetSlidingOutTakesNoSecondTap) {
    auto sheet = open(topicWithId(1), true, false);
    ui::test::tap(cellAt(*sheet, 1));
    // No settle() between the taps: the sheet is still in the window, sliding out, when the second
    // tap and the delete tap arrive.
    ui::test::tap(cellAt(*sheet, 1));
    ui::test::tap(sheet->deleteBtn());
    settle();
    ASSERT_EQ(screen->calls.size(), 1u);
    // The surviving report is that of the first tap, so the later ones were dropped rather than
    // replacing it.
    EXPECT_EQ(screen->calls[0].type, ShareTypeWeChatTimeline);
}

TEST_F(AWAction2SheetTest, WithTheScreenGoneTheSheetOnlyCloses) {
    auto sheet = open(topicWithId(1), true, false);
    // The screen goes away between opening and tapping. Its recorder goes with it, so what is left
    // to check is that the tap still closes the sheet.
    screen.reset();
    ui::test::tap(cellAt(*sheet, 2));
    settle();
    EXPECT_EQ(sheet->superview(), nullptr);
}

TEST_F(AWAction2SheetTest, ASheetWithoutADelegateHasAnEmptyRowAndStillCloses) {
    // A default weak pointer is expired from the start, so the sheet has nobody to ask for items
    // or to report to.
    std::weak_ptr<AWActionSheetDelegate> none;
    auto sheet = AWAction2Sheet::initWithIconSheetDelegate(none, false, true);
    sheet->show();
    settle();
    EXPECT_TRUE(sheet->items().empty());
    EXPECT_EQ(sheet->scrollView()->contentSize(), ui::Size(0, 0));
    // The height follows from the buttons asked for, 120 + 40, even though the row has no items.
    EXPECT_EQ(sheet->contentView()->frame().height(), 160);
    ui::test::tap(sheet->unSignBtn());
    settle();
    EXPECT_EQ(sheet->superview(), nullptr);
}

TEST_F(AWAction2SheetTest, WithoutAKeyWindowNothingShows) {
    // The window is released step by step: its root screen, the fixture's reference, then the app
    // delegate's. The assertion after them confirms that no key window is left before the sheet is
    // made.
    window->setRootViewController(nullptr);
    window.reset();
    GGAppDelegate::sharedDelegate()->setWindow(nullptr);
    ASSERT_EQ(ui::Window::keyWindow(), nullptr);
    auto sheet = AWAction2Sheet::initWithIconSheetDelegate(MoreMenuHelper::shareInstance(), false, false);
    EXPECT_TRUE(sheet->frame().isEmpty());
    sheet->show();
    settle();
    EXPECT_EQ(sheet->superview(), nullptr);
}

TEST_F(AWAction2SheetTest, TheOpenerIsOneObjectWithTheFiveEntries) {
    auto helper = MoreMenuHelper::shareInstance();
    EXPECT_EQ(MoreMenuHelper::shareInstance(), helper);
    ASSERT_EQ(helper->shareList().count(), 5u);
    // Index 3 is the fourth entry, the same place this title has in the sheet's row.
    EXPECT_EQ(helper->shareList()[3u][SHARETITLEKEY].str(), "新浪微博");
    EXPECT_EQ(helper->shareList()[3u][SHAREICONKEY].str(), "icon_weibo");
    EXPECT_EQ(helper->numberOfItemsInActionSheet(), 5);
}

TEST_F(AWAction2SheetTest, Snapshot) {
    // A plain white screen behind the sheet gives the dimmed layer a fixed background, so the
    // picture does not depend on other content.
    auto behind = ui::make<ui::ViewController>();
    behind->view()->setBackgroundColor(ui::Color::white());
    window->setRootViewController(behind);
    open(topicWithId(1), true, true);
    snapshot("share_sheet");
}

}  // namespace
