// The assessment booking: the booking state asked for each time the screen shows, the
// mobile check before anything is sent, and what a refused or accepted booking leaves.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "campus/GGYuYueViewController.h"
#include "net/NetworkActivity.h"
#include "tests/campus/FeedFixture.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

using namespace campus_test;

constexpr const char* kState = "/school/assessment.do";
constexpr const char* kBook = "/school/assessment/prebook.do";

class GGYuYueViewControllerTest : public FeedTest {
  protected:
    // Each call builds a new root and a new booking screen, so the state is asked for again and
    // nothing carries over from an earlier round.
    void open() {
        root = ui::make<ui::ViewController>();
        nav = showInNavigation(root);
        booking = ui::make<GGYuYueViewController>();
        nav->pushViewController(booking, false);
        settle();
    }
    // n is the total for the path over the whole test. The idle network shows that the reply has
    // arrived, and settle() lets the screen act on it.
    void waitFor(const char* path, std::size_t n) {
        ASSERT_TRUE(pumpWithBackground([&] { return server.requestsTo(path).size() >= n; }));
        ASSERT_TRUE(pumpWithBackground([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
    }
    static std::string lastPrompt() {
        auto* record = widgets::ProgressPrompt::lastAppPrompt();
        return record ? record->text : std::string();
    }
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<GGYuYueViewController> booking;
};

TEST_F(GGYuYueViewControllerTest, TheStateShowsTheCountAndWhetherTheUserMayBook) {
    signIn(kParent);
    for (bool booked : {false, true}) {
        SCOPED_TRACE(booked);
        server.on("GET", kState,
                  StubReply::json(Value{{"code", "00000"}, {"count", booked ? 13 : 12}, {"booked", booked ? 1 : 0}}));
        // The second round starts with a request already recorded, so the wait is for one more
        // than the count before opening.
        const std::size_t before = server.requestsTo(kState).size();
        open();
        waitFor(kState, before + 1);
        // The outlets are weak references, locked anew for each read. A user who has booked sees
        // the label in place of the phone field and button, so exactly one of the two sets is
        // visible.
        const auto& o = booking->outlets();
        EXPECT_EQ(booking->navigationItem()->title(), "学习评测预约");
        EXPECT_EQ(o.prebookCountLabel.lock()->text(), booked ? "13" : "12");
        EXPECT_EQ(o.bookButton.lock()->isHidden(), booked);
        EXPECT_EQ(o.phoneTextField.lock()->isHidden(), booked);
        EXPECT_EQ(o.hadPreBookLabel.lock()->isHidden(), !booked);
        if (!booked) snapshot("GGYuYueViewController_booking");
    }
    server.on("GET", kState, StubReply::json(parseJson(R"({"code":"10009","desc":"活动已结束"})")));
    open();
    // The third request: two came from the loop and one from this opening.
    waitFor(kState, 3);
    EXPECT_EQ(lastPrompt(), "活动已结束");
}

TEST_F(GGYuYueViewControllerTest, OnlyAMobileNumberIsSentAndARefusalKeepsIt) {
    signIn(kParent);
    server.on("GET", kState, StubReply::json(Value{{"code", "00000"}, {"count", 2}, {"booked", 0}}));
    open();
    waitFor(kState, 1);
    auto phone = booking->outlets().phoneTextField.lock();
    auto book = booking->outlets().bookButton.lock();
    // The cases are no number, ten digits, eleven digits starting with 140, and eleven characters
    // ending in a letter. Length alone is therefore not enough to pass the check.
    for (const char* wrong : {"", "1381234567", "14012345678", "1381234567a"}) {
        SCOPED_TRACE(wrong);
        phone->setText(wrong);
        ui::test::tap(book);
        EXPECT_EQ(lastPrompt(), "请输入正确的手机号码");
    }
    EXPECT_TRUE(server.requestsTo(kBook).empty());

    server.on("GET", kBook, StubReply::json(parseJson(R"({"code":"10003","desc":"您已预约过了"})")));
    // The last wrong value is still in the field, so it is cleared before the number is typed in
    // through the keyboard path.
    phone->setText("");
    ASSERT_TRUE(ui::test::typeText(*phone, "13812345678"));
    ui::test::tap(book);
    waitFor(kBook, 1);
    EXPECT_EQ(server.requestsTo(kBook)[0].queryValue("phone"), "13812345678");
    EXPECT_EQ(lastPrompt(), "您已预约过了");
    EXPECT_EQ(nav->topViewController(), booking);
    EXPECT_EQ(phone->text(), "13812345678");
    EXPECT_EQ(server.requestsTo(kState).size(), 1u) << "the state is asked for again only when the screen shows";

    // This body carries no desc to show, so the prompt falls back to the app's own wording for a
    // failed booking.
    server.on("GET", kBook, StubReply::text("down", 500));
    ui::test::tap(book);
    waitFor(kBook, 2);
    EXPECT_EQ(lastPrompt(), "预约失败");

    setNetworkReachable(false);
    ui::test::tap(book);
    // No request is expected while offline, so there is nothing to wait for; the count staying at
    // 2 shows that the tap sent none.
    settle();
    EXPECT_EQ(server.requestsTo(kBook).size(), 2u);
    EXPECT_EQ(lastPrompt(), "网络不给力") << "offline, no failed booking is claimed";
    // The network has to be back before the next tap, or the accepted booking would never leave
    // the device.
    setNetworkReachable(true);

    server.on("GET", kBook, StubReply::json(parseJson(R"({"code":"00000"})")));
    // The number typed earlier has survived the refusal, the server error and the offline attempt,
    // so it is sent again without retyping.
    ui::test::tap(book);
    waitFor(kBook, 3);
    // Only an accepted booking leaves the screen, and its message is recorded app-wide, so it can
    // still be read after the screen is gone.
    EXPECT_EQ(nav->topViewController(), root);
    EXPECT_EQ(lastPrompt(), "预约成功！我们的教学专员会尽快跟您联系！");
}

}  // namespace
