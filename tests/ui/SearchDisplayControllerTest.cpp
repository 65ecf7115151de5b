// The search bar and the search display controller: typing into the bar reaches the bar's
// delegate, asks whether to reload the results and lays the results table over the
// screen; cancelling ends the search.

#include <gtest/gtest.h>

#include "tests/support/ScreenFixture.h"
#include "ui/BarPosition.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/SearchBar.h"
#include "ui/SearchBarDelegate.h"
#include "ui/SearchDisplayController.h"
#include "ui/SearchDisplayDelegate.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TableViewDataSource.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "ui/test/InputDriver.h"

namespace {

using SearchDisplayCalls = std::vector<std::string>;

// Plays a search through from the first typed character to cancelling, with one object standing in
// for the screen, both delegates and the source of the results. Typing into the bar starts the
// search, tells the bar's delegate the new text and then asks whether to reload. The answer fills
// the results that the table reads right after. The calls from both delegates go into one list, so
// the order between them can be checked too.
class Screen : public ui::ViewController,
               public ui::SearchDisplayDelegate,
               public ui::SearchBarDelegate,
               public ui::TableViewDataSource {
  public:
    // SearchDisplayDelegate
    void searchDisplayControllerWillBeginSearch(ui::SearchDisplayController&) override { calls.push_back("willBegin"); }
    void searchDisplayControllerDidBeginSearch(ui::SearchDisplayController&) override { calls.push_back("didBegin"); }
    void searchDisplayControllerWillEndSearch(ui::SearchDisplayController&) override { calls.push_back("willEnd"); }
    void searchDisplayControllerDidEndSearch(ui::SearchDisplayController&) override { calls.push_back("didEnd"); }
    // The results are filtered before the answer is given, since saying true makes the table count
    // its rows from them. The match is a plain substring search: 京 finds three of the four names.
    std::optional<bool> shouldReloadTableForSearchString(ui::SearchDisplayController&, const std::string& s) override {
        calls.push_back("reload? " + s);
        results.clear();
        for (const std::string& name : names) {
            if (name.find(s) != std::string::npos) results.push_back(name);
        }
        return true;
    }
    // SearchBarDelegate
    void textDidChange(ui::SearchBar&, const std::string& s) override { calls.push_back("text " + s); }
    void searchBarSearchButtonClicked(ui::SearchBar&) override { calls.push_back("search"); }
    // TableViewDataSource (the results)
    int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(results.size()); }
    // Makes a new cell for each row and takes none from a reuse queue. at() throws if the table
    // asks for a row beyond the current results.
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        auto cell = ui::TableViewCell::withStyle(ui::TableViewCellStyle::Default, "");
        cell->textLabel()->setText(results.at(static_cast<std::size_t>(ip.row)));
        return cell;
    }

    std::vector<std::string> names{"北京", "南京", "东京", "上海"};
    std::vector<std::string> results;
    SearchDisplayCalls calls;
};

class SearchDisplayControllerTest : public tolvane::test::ScreenTest {
  protected:
    SearchDisplayControllerTest() : ScreenTest({.frame = ui::Rect{0, 0, 320, 480}, .keyAndVisible = false}) {
        // The screen is shown before the bar is added and the delegates are set, so the search
        // runs on a view that is already in place.
        show(screen);
        screen->view()->addSubview(bar);
        bar->setDelegate(screen);
        search->setDelegate(screen);
        search->setSearchResultsDataSource(screen);
    }
    std::shared_ptr<Screen> screen = ui::make<Screen>();
    std::shared_ptr<ui::SearchBar> bar = ui::make<ui::SearchBar>(ui::Rect{0, 64, 320, 44});
    // Made from the bar and the screen, so it has to be declared after both: members are
    // initialised in the order of their declaration.
    std::shared_ptr<ui::SearchDisplayController> search = ui::SearchDisplayController::create(bar, screen);
};

TEST_F(SearchDisplayControllerTest, TypingSearchesAndShowsResultsOverTheScreen) {
    ASSERT_TRUE(ui::test::typeText(*bar, "京"));
    EXPECT_TRUE(search->isActive());
    // The search has begun by the time the text is reported, and the bar's delegate hears the text
    // before the display delegate is asked to reload.
    EXPECT_EQ(screen->calls, (SearchDisplayCalls{"willBegin", "didBegin", "text 京", "reload? 京"}));
    auto results = search->searchResultsTableView();
    ASSERT_TRUE(search->isShowingResults());
    EXPECT_EQ(results->superview(), screen->view());
    // The bar starts at 64 and is 44 high, so the table begins at 108 and takes the remaining 372
    // points.
    EXPECT_EQ(results->frame(), (ui::Rect{0, 108, 320, 480 - 108})) << "under the bar";
    EXPECT_EQ(results->numberOfRowsInSection(0), 3);
    EXPECT_NE(bar->cancelButton(), nullptr);

    EXPECT_TRUE(ui::test::pressReturn(*bar));
    EXPECT_EQ(screen->calls.back(), "search");

    // Deleting the text hides the results; the search stays active.
    screen->calls.clear();
    // Removes the only character. The delegate hears the empty text, but no reload is asked for,
    // as there is nothing to search for.
    ASSERT_TRUE(ui::test::deleteBackward(*bar));
    EXPECT_FALSE(search->isShowingResults());
    EXPECT_TRUE(search->isActive());
    EXPECT_EQ(screen->calls, (SearchDisplayCalls{"text "}));
}

TEST_F(SearchDisplayControllerTest, CancelEndsTheSearchAndEmptiesTheBar) {
    ASSERT_TRUE(ui::test::typeText(*bar, "南"));
    // Drops the calls made by typing, so the list holds only those of the cancel.
    screen->calls.clear();
    bar->cancelButtonTapped();
    EXPECT_FALSE(search->isActive());
    EXPECT_EQ(bar->text(), "");
    EXPECT_FALSE(search->isShowingResults());
    EXPECT_FALSE(bar->textField()->isFirstResponder());
    // The bar is emptied between the two end calls, so a delegate hears one more text change while
    // the search is ending. That change asks for no reload.
    EXPECT_EQ(screen->calls, (SearchDisplayCalls{"willEnd", "text ", "didEnd"}));
}

TEST_F(SearchDisplayControllerTest, BackgroundImagesFallBackToAnyPosition) {
    ui::Image grey = ui::Image::filled({320, 64}, ui::Color::withWhite(0.92));
    bar->setBackgroundImage(grey, ui::BarPosition::Any, ui::BarMetrics::Default);
    // Only the image for any position was set. The position falls back to it, while the metrics do
    // not: landscape has no image of its own and gets a null one.
    EXPECT_EQ(bar->backgroundImage(ui::BarPosition::Top, ui::BarMetrics::Default), grey);
    EXPECT_TRUE(bar->backgroundImage(ui::BarPosition::Top, ui::BarMetrics::LandscapePhone).isNull());
    bar->setPlaceholder("请输入您想查找的城市");
    EXPECT_EQ(bar->textField()->placeholder(), "请输入您想查找的城市");
}

}  // namespace
