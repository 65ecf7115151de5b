#pragma once
// For list screens whose rows say how long ago something happened ("n分钟前"): a fixture
// mixin that leaves the screen on top of `nav` for another one, lets an hour pass there,
// and comes back, holding the rows' times against the clock.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "foundation/Calendar.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"
#include "ui/test/Finders.h"

namespace tolvane::test {

// A list screen shown from one canned reply: `reply` is a format text whose {} takes the row's
// time in milliseconds.
struct RowTimeCase {
    const char* screen;
    const char* method;
    const char* path;
    const char* reply;
    std::function<std::shared_ptr<ui::ViewController>()> make;
};

template <class Fixture>
class ShownAgain : public Fixture {
  protected:
    // Two minutes before the clock's now, in the milliseconds replies send.
    static long long twoMinutesAgoMillis() {
        return (static_cast<long long>(foundation::Calendar::now().secondsSince1970) - 120) * 1000;
    }

    // A row written twoMinutesAgoMillis() shows; after an hour spent on another screen
    // pushed over it, the row says "1小时前" and nothing says "2分钟前" any more.
    static void expectRowTimeRenewedOnReturn(const std::shared_ptr<ui::NavigationController>& nav) {
        ASSERT_TRUE(shows("2分钟前")) << ::testing::PrintToString(ui::test::shownTexts());
        nav->pushViewController(ui::make<ui::ViewController>(), false);
        Fixture::settle();
        Fixture::advance(3600);
        nav->popViewController(false);
        Fixture::settle();
        EXPECT_TRUE(shows("1小时前")) << ::testing::PrintToString(ui::test::shownTexts());
        EXPECT_FALSE(shows("2分钟前"));
    }

  private:
    static bool shows(const char* part) { return ui::test::findByTextContaining(part) != nullptr; }
};

}  // namespace tolvane::test
