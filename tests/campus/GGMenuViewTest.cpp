// The drop-down list and the post pop-up as overlays of the window: their heights, how
// they open and close, which row stays marked, the class badges, and the post pop-up's
// choices.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campus/GGPostMenuView.h"
#include "common/GGMenuView.h"
#include "common/GGStatusType.h"
#include "common/MenuCell.h"
#include "core/GGClassItem.h"
#include "foundation/Json.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/TextField.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"
#include "ui/test/KeyDriver.h"

namespace {

using foundation::Value;

// Writes each callback as one line in order of arrival, so a single comparison checks which
// callback came, with what, and whether the choice was told before the hiding.
struct MenuRecorder : GGMenuViewDelegate {
    std::vector<std::string> events;
    bool didSelectMenuItem(const Value& item) override {
        events.push_back("item " + item.description());
        return true;
    }
    bool didSelectTopicType(const std::shared_ptr<GGStatusType>& entry) override {
        events.push_back("type " + entry->typeName.description());
        return true;
    }
    bool didHideMenuView() override {
        events.emplace_back("hide");
        return true;
    }
};

// Closing the pop-up has no callback here, so a close without a choice shows as an unchanged list.
struct PostRecorder : GGPostMenuViewDelegate {
    std::vector<std::string> events;
    void didClickMeetingButton() override { events.emplace_back("meeting"); }
    void didClickShareButton() override { events.emplace_back("share"); }
};

// Plain strings rather than GGStatusType entries; titles(2) gives 第0项 and 第1项. Rows of this kind
// are reported through didSelectMenuItem.
std::vector<Value> titles(int n) {
    std::vector<Value> rows;
    for (int i = 0; i < n; ++i) rows.emplace_back("第" + std::to_string(i) + "项");
    return rows;
}

std::shared_ptr<GGClassItem> classWithId(const char* id) {
    return GGClassItem::createByParamters(Value{{"id", id}, {"name", id}});
}

class GGMenuViewTest : public tolvane::test::AppScreenTest {
  protected:
    // Leaves the menu hidden, so a test calls show() when it needs it open. The fixture holds the
    // recorder itself, which keeps the delegate alive for the whole test whatever the menu does
    // with its pointer.
    std::shared_ptr<GGMenuView> makeMenu(std::vector<Value> rows) {
        auto menu = ui::make<GGMenuView>(window->bounds());
        menu->setMenuArray(rows);
        menu->setDelegate(recorder);
        return menu;
    }
    // Fetches the cell anew at each call, so marks and badges are read as they stand now. The
    // index must be a row of the menu, as callers use the result without a null check.
    std::shared_ptr<MenuCell> row(GGMenuView& menu, int i) {
        return std::dynamic_pointer_cast<MenuCell>(menu.menuTableView()->cellForRowAtIndexPath({0, i}));
    }
    std::shared_ptr<MenuRecorder> recorder = std::make_shared<MenuRecorder>();
};

TEST_F(GGMenuViewTest, HeightByRowCount) {
    struct Case {
        int rows;
        double list;
        bool scrolls;
    };
    // Each row adds 40 to the height up to 200. Five rows fill that exactly and need no scrolling;
    // the sixth is the first to turn it on.
    for (const Case& k : {Case{2, 80, false}, Case{5, 200, false}, Case{6, 200, true}, Case{9, 200, true}}) {
        SCOPED_TRACE(k.rows);
        auto menu = makeMenu(titles(k.rows));
        menu->show();
        EXPECT_DOUBLE_EQ(menu->menuTableView()->frame().height(), k.list);
        // The background stands 16 taller than the list at any height, so 80 gives 96 and the
        // capped 200 gives 216.
        EXPECT_DOUBLE_EQ(menu->bgImageView()->frame().height(), k.list + 16);
        EXPECT_EQ(menu->menuTableView()->isScrollEnabled(), k.scrolls);
    }
}

TEST_F(GGMenuViewTest, LivesOnTheWindowAndFadesInAndOut) {
    auto menu = makeMenu(titles(3));
    EXPECT_EQ(menu->superview(), window);
    EXPECT_TRUE(menu->isHidden());
    EXPECT_DOUBLE_EQ(menu->alpha(), 0);
    menu->show();
    settle();
    EXPECT_FALSE(menu->isHidden());
    EXPECT_DOUBLE_EQ(menu->alpha(), 1);

    // A tap beside the list closes it and keeps the marked row.
    ui::test::tapAt({20, 400});
    // Lets the fade-out run its time, since the hidden state and the hide event are read after it.
    advance(0.3);
    EXPECT_TRUE(menu->isHidden());
    EXPECT_EQ(recorder->events, std::vector<std::string>{"hide"});
    EXPECT_EQ(menu->currentRow(), 0);
    EXPECT_EQ(menu->superview(), window) << "hidden, never removed";
}

TEST_F(GGMenuViewTest, ChoosingMovesTheMarkExceptForTheSearchEntry) {
    // The first argument decides how a row behaves: the entry made with 4 is chosen without taking
    // the mark, while the one made with 3 takes it.
    auto classEntry = GGStatusType::make(0, Value("初一(1)班"), classWithId("c1"));
    auto school = GGStatusType::make(3, Value("同校"));
    auto search = GGStatusType::make(4, Value("查找"));
    auto menu = makeMenu({Value(classEntry), Value(school), Value(search), Value("纯标题")});
    menu->show();
    settle();
    ASSERT_TRUE(ui::test::selectRow(*menu->menuTableView(), {0, 1}));
    advance(0.3);
    EXPECT_EQ(menu->currentRow(), 1);
    // Each choice closes the menu, so it has to be shown again before the next row can be
    // selected.
    menu->show();
    settle();
    ASSERT_TRUE(ui::test::selectRow(*menu->menuTableView(), {0, 2}));
    advance(0.3);
    EXPECT_EQ(menu->currentRow(), 1) << "the search opens another screen";
    EXPECT_TRUE(row(*menu, 1)->mSelected());
    EXPECT_FALSE(row(*menu, 2)->mSelected());
    menu->show();
    settle();
    // The last row is a bare title, which is reported as an item instead of a type but moves the
    // mark all the same.
    ASSERT_TRUE(ui::test::selectRow(*menu->menuTableView(), {0, 3}));
    advance(0.3);
    EXPECT_EQ(menu->currentRow(), 3);
    // Each choice is told before its hide, and the search entry is reported like the others
    // although the mark did not move.
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"type 同校", "hide", "type 查找", "hide", "item 纯标题", "hide"}));
    menu->reset();
    EXPECT_EQ(menu->currentRow(), 0);
}

TEST_F(GGMenuViewTest, BadgesOnlyOnClassRowsWhoseIdIsListed) {
    // Each of the three rows differs in one respect: the first has a listed id and type 0, the
    // second an id that is not listed, and the third the listed id c1 but type 2. Only the first
    // may show a badge.
    auto c1 = GGStatusType::make(0, Value("一班"), classWithId("c1"));
    auto c2 = GGStatusType::make(0, Value("二班"), classWithId("c2"));
    auto grade = GGStatusType::make(2, Value("同年级"), classWithId("c1"));
    auto menu = makeMenu({Value(c1), Value(c2), Value(grade)});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(row(*menu, i)->badgeImageView()->isHidden()) << "no ids set yet";
    menu->setClassIds({"c1"});
    EXPECT_FALSE(row(*menu, 0)->badgeImageView()->isHidden());
    EXPECT_TRUE(row(*menu, 1)->badgeImageView()->isHidden());
    EXPECT_TRUE(row(*menu, 2)->badgeImageView()->isHidden()) << "not a class row";
    EXPECT_EQ(row(*menu, 0)->menuLabel()->text(), "一班");
}

TEST_F(GGMenuViewTest, AnEqualArrayKeepsTheStoredOne) {
    auto entry = GGStatusType::make(1, Value("我关注的人"));
    auto menu = makeMenu({Value(entry)});
    const auto* stored = &menu->menuArray();
    const Value before = menu->menuArray()[0];
    // A new vector around the same entry, so it is equal to the stored array without being the
    // same one.
    menu->setMenuArray({Value(entry)});
    EXPECT_EQ(stored, &menu->menuArray());
    EXPECT_EQ(menu->menuArray()[0].asObject(), before.asObject());
    // An array that differs does replace the stored one: two titles in place of one entry.
    menu->setMenuArray(titles(2));
    EXPECT_EQ(menu->menuArray().size(), 2u);
}

TEST_F(GGMenuViewTest, PostPopUpIsOneViewThatTellsItsLatestDelegate) {
    auto first = std::make_shared<PostRecorder>();
    auto second = std::make_shared<PostRecorder>();
    // Shown twice without closing in between. The second call must take over the delegate and
    // leave the pop-up on the window once, as the last subview and so above the others.
    GGPostMenuView::showWithDelegate(first);
    GGPostMenuView::showWithDelegate(second);
    auto popUp = GGPostMenuView::shareInstance();
    EXPECT_EQ(
        std::count_if(window->subviews().begin(), window->subviews().end(), [&](const auto& v) { return v == popUp; }),
        1);
    EXPECT_EQ(window->subviews().back(), popUp);
    ui::test::tap(popUp->meetingButton());
    EXPECT_EQ(second->events, std::vector<std::string>{"meeting"});
    EXPECT_TRUE(first->events.empty());
    EXPECT_EQ(popUp->superview(), nullptr) << "a choice closes it";

    // Set while the pop-up is off the window, so the state has to be kept by the shared view until
    // it is shown again.
    GGPostMenuView::setBadeImageViewHidden(false);
    GGPostMenuView::showWithDelegate(first);
    EXPECT_FALSE(popUp->badeImageView()->isHidden()) << "the badge outlives a closing";
    ui::test::tap(popUp->shareButton());
    EXPECT_EQ(first->events, std::vector<std::string>{"share"});
    GGPostMenuView::showWithDelegate(first);
    ui::test::tap(popUp->closeButton());
    // Still the one share event from before, so the close button told the delegate nothing.
    EXPECT_EQ(first->events.size(), 1u);
    EXPECT_EQ(popUp->superview(), nullptr);
    EXPECT_FALSE(popUp->meetingTextButton()->isUserInteractionEnabled());
}

// Escape closes the post pop-up as its close button does, choosing nothing, and only while
// it is on the window.
TEST_F(GGMenuViewTest, EscapeClosesThePostPopUpAsItsCloseButtonDoes) {
    // Hides the fixture's recorder of the same name, which is for the drop-down menu and has
    // another type.
    auto recorder = std::make_shared<PostRecorder>();
    GGPostMenuView::showWithDelegate(recorder);
    auto popUp = GGPostMenuView::shareInstance();
    ASSERT_EQ(popUp->superview(), window);
    EXPECT_TRUE(ui::test::pressEscape());
    EXPECT_EQ(popUp->superview(), nullptr);
    EXPECT_TRUE(recorder->events.empty());
    // With the pop-up gone, nothing is left to take the key, and the second press reports that.
    EXPECT_FALSE(ui::test::pressEscape());
}

// The post pop-up over a field being edited takes its keys until it closes.
TEST_F(GGMenuViewTest, TheFieldUnderThePostPopUpTakesNoKeys) {
    auto field = ui::make<ui::TextField>(ui::Rect{20, 100, 280, 40});
    addHostView()->addSubview(field);
    settle();
    // Typing also leaves the field in editing, which is the state the pop-up has to hold back.
    ASSERT_TRUE(ui::test::typeText(*field, "plans"));
    GGPostMenuView::showWithDelegate(std::make_shared<PostRecorder>());
    EXPECT_FALSE(ui::test::pressKey(ui::TextKey::Backspace));
    EXPECT_EQ(field->text(), "plans");
    // Calls the button's action directly; the next Backspace then reaches the field without a new
    // tap on it, turning "plans" into "plan".
    GGPostMenuView::shareInstance()->closeButtonAction();
    EXPECT_TRUE(ui::test::pressKey(ui::TextKey::Backspace));
    EXPECT_EQ(field->text(), "plan");
}

}  // namespace
