// The meeting composer as staff use it: the themes and the rules that follow them, the two
// times, the invitees, closing, and publishing with the photos of custom themes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "common/FeatureRoutes.h"
#include "contacts/GGContactViewController.h"
#include "core/GGStudentItem.h"
#include "core/GGTopicItem.h"
#include "core/GGUserItem.h"
#include "core/NSString+MD5.h"
#include "core/NotificationNames.h"
#include "core/ServerAddress.h"
#include "core/SessionStore.h"
#include "foundation/Calendar.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "foundation/test/RunLoopAccess.h"
#include "meetings/GGPostMeetingViewController.h"
#include "meetings/GGSelectMeetingViewController.h"
#include "services/AnalyticsReporter.h"
#include "services/OutsidePlatform.h"
#include "services/PhotoLibrary.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/StubServer.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Keyboard.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "ui/test/KeyDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// Drives the meeting composer through its outlets and delegate callbacks, and checks the labels,
// alerts and prompts it shows and the multipart request it sends. The fixture signs a user in and
// points the app at a local stub server; open() then presents a composer over nav inside holder.
// After that, fill() and pick() enter the form and publish() sends it, handing back the recorded
// request for part() to read. The helpers work on the shared composer member without checking it,
// so a test has to call open(), or set composer and holder itself, before using them.
std::shared_ptr<GGPrePostMeetingItem> theme(const std::string& title, const std::string& articleId = "",
                                            std::vector<std::string> photos = {}) {
    auto t = std::make_shared<GGPrePostMeetingItem>();
    t->title = Value(title);
    if (!articleId.empty()) t->articleId = Value(articleId);
    t->photos = std::move(photos);
    return t;
}

// A null father or mother leaves that parent item unset. Tests use this to tell parents from
// pupils: pupil("s3", nullptr, nullptr) is a chosen pupil who adds no parent to the count, and
// pupil("s2", nullptr, "m2") adds one.
std::shared_ptr<GGStudentItem> pupil(const std::string& id, const char* father, const char* mother) {
    auto s = std::make_shared<GGStudentItem>();
    s->studnetId = Value(id);
    if (father) {
        s->fatherItem = std::make_shared<GGParentsItem>();
        s->fatherItem->parentId = Value(father);
    }
    if (mother) {
        s->motherItem = std::make_shared<GGParentsItem>();
        s->motherItem->parentId = Value(mother);
    }
    return s;
}

std::shared_ptr<GGUserItem> teacher(const std::string& id) {
    auto u = std::make_shared<GGUserItem>();
    u->userId = Value(id);
    return u;
}

class GGPostMeetingViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    GGPostMeetingViewControllerTest() {
        // The address is changed before any screen exists, so what a composer sends reaches the
        // stub and shows up in its request count.
        tolvane::test::useServerBase(server.baseUrl());
        // The photo library is one shared object, so photos added by an earlier test in the same
        // process would otherwise still be in it.
        services::PhotoLibrary::shared().clear();
        root = ui::make<ui::ViewController>();
        nav = showInNavigation(root);
        // Two tests read this session back: "tok" must arrive as the accessToken header of a
        // publish request, and "u9" must still be the current user after a composer was opened for
        // another platform's user id.
        foundation::Dictionary user{{"uId", Value("u9")}, {"role", Value(5)}, {"name", Value("王老师")}};
        foundation::UserDefaults::standard().setObject(SessionStore::kCurrentUserKey, Value(user));
        SessionStore::setAccessToken("tok");
    }

    // The composer as the root of a presented navigation controller, as the wake-up road
    // and the chooser open it.
    std::shared_ptr<GGPostMeetingViewController> open(std::shared_ptr<GGPrePostMeetingItem> first) {
        composer = ui::make<GGPostMeetingViewController>();
        // The theme is set before the composer is presented, so the title and header already
        // follow it when settle() returns. A null theme is allowed and gives a composer with
        // nothing entered.
        composer->setPrePostMeetingItem(std::move(first));
        holder = ui::make<QVNavigationController>(composer);
        nav->presentViewController(holder, false);
        settle();
        return composer;
    }
    // The outlets have to be locked at each use, and the result is dereferenced unchecked here, so
    // these readers need a composer whose view is still alive.
    std::string titleText() { return composer->outlets().titleTextField.lock()->text(); }
    std::string addTitle() {
        return composer->outlets().addButton.lock()->titleForState(ui::ControlState::Normal).value_or("");
    }
    std::string headerText() { return composer->outlets().headerLabel.lock()->text(); }
    // The title is replaced, but the content is typed without clearing what is there, and an empty
    // content leaves the old one in place: fill("标题", "") changes the title alone. A failed ASSERT
    // here ends only this helper; the test is marked failed but carries on.
    void fill(const std::string& title, const std::string& content) {
        auto field = composer->outlets().titleTextField.lock();
        field->setText("");
        if (!title.empty()) {
            ASSERT_TRUE(ui::test::typeText(*field, title));
        }
        if (!content.empty()) {
            ASSERT_TRUE(ui::test::typeText(*composer->outlets().contentTextView.lock(), content));
        }
    }
    // Picks `date` on the start (0) or end (1) picker and taps OK.
    void pick(int which, double secondsSince1970) {
        if (which == 0) {
            ui::test::tap(composer->outlets().startTimeButton.lock());
        } else {
            ui::test::tap(composer->outlets().endTimeButton.lock());
        }
        settle();
        ASSERT_TRUE(ui::test::window()->viewWithTag(GGPostMeetingViewController::kOverlayTag));
        // The date is set directly instead of by turning wheels, so a test can ask for an offset
        // as fine as the 0.001 s used at the edge of the week.
        composer->outlets().timePicker.lock()->setDate(foundation::Date{secondsSince1970});
        // The button is searched for inside the picker's own view because 确定 is also the text of a
        // button in the question asked on closing.
        ui::test::tap(ui::test::findByText("确定", composer->outlets().datePickerView.lock()));
        settle();
    }
    static std::string lastPrompt() {
        // With no prompt recorded the pointer is null and the answer is an empty string, so a
        // comparison with an expected text fails instead of crashing.
        const auto* record = widgets::ProgressPrompt::lastAppPrompt();
        return record ? record->text : std::string();
    }
    // An empty string stands for "no alert on screen", which is how the tables of cases below say
    // that a pick is taken without a word.
    std::string alertMessage() {
        auto alert = ui::test::topAlert();
        return alert ? alert->message() : std::string();
    }
    void closeAlert() {
        // Does nothing when no alert is up, so a loop can call it after every case, warned or not.
        if (ui::test::topAlert()) ui::test::pressAlertButton(0);
        settle();
    }
    std::optional<tolvane::test::RecordedRequest> publish() {
        // The count is taken before the tap because the server keeps its earlier requests. Only a
        // rise above it shows that this tap sent something; if none comes in time the caller gets
        // nullopt, which tests catch with ASSERT_TRUE(sent).
        const auto before = server.requestCount();
        composer->onClickRight();
        settle();
        if (!pump([&] { return server.requestCount() > before; }, 3)) return std::nullopt;
        // The composer takes touches again once the reply was handled, whatever it said.
        EXPECT_TRUE(pump([&] { return composer->view()->isUserInteractionEnabled(); }));
        settle();
        return server.requests().back();
    }
    // Gives the first part with that name, or null when there is none. The pointer leads into the
    // request passed in, so the request has to outlive it; tests keep it in a local named sent.
    // Photos all share the name "images", so a test that wants every one of them walks the parts
    // itself.
    static const tolvane::test::RecordedPart* part(const tolvane::test::RecordedRequest& r, const std::string& name) {
        for (const auto& p : r.parts)
            if (p.name == name) return &p;
        return nullptr;
    }
    double now() { return foundation::Calendar::now().secondsSince1970; }
    static bool overlayShown() {
        return static_cast<bool>(ui::test::window()->viewWithTag(GGPostMeetingViewController::kOverlayTag));
    }
    // A refused end leaves the picker up, so a test has to take it away with this before it taps a
    // time button for the next pick.
    void cancelPicker() {
        ui::test::tap(ui::test::findByText("取消", composer->outlets().datePickerView.lock()));
        settle();
    }

    // Members are destroyed in reverse order, so the fixture lets go of its screens before the
    // server they talk to goes away.
    tolvane::test::StubServer server;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<QVNavigationController> holder;
    std::shared_ptr<GGPostMeetingViewController> composer;
};

// One clock in a meeting's times: 24 hours, with no 上午/下午 before them.
TEST_F(GGPostMeetingViewControllerTest, MeetingTimesReadOnATwentyFourHourClock) {
    struct Case {
        int hour;
        int minute;
        const char* shown;
    };
    // The rows sit where a 12-hour clock would read differently: five past midnight must be 00:05
    // and not 12:05, and 20:56 must not become 08:56. 00:05 and 09:30 also show that hours and
    // minutes keep two digits.
    const Case cases[] = {
        {0, 5, "03月18日周三 00:05"},
        {9, 30, "03月18日周三 09:30"},
        {12, 0, "03月18日周三 12:00"},
        {20, 56, "03月18日周三 20:56"},
    };
    for (const auto& c : cases) {
        foundation::DateComponents parts;
        parts.year = 2015;
        parts.month = 3;
        parts.day = 18;
        parts.hour = c.hour;
        parts.minute = c.minute;
        const auto date = foundation::Calendar::dateFromComponents(parts);
        ASSERT_TRUE(date);
        EXPECT_EQ(GGPostMeetingViewController::timeText(*date), c.shown);
    }
}

// Walks the theme list from one to two, back to one and down to none. One theme lends its title to
// the field, two or none leave the field empty, and the header and button text change along with
// the count.
TEST_F(GGPostMeetingViewControllerTest, TheTitleHeaderAndAddButtonFollowTheThemes) {
    open(theme("A", "a1"));
    EXPECT_EQ(titleText(), "A");
    EXPECT_EQ(headerText(), "您添加了1个主题");
    EXPECT_EQ(addTitle(), "+  添加更多主题");  // the interface's own until the list changes
    EXPECT_EQ(composer->outlets().startTimelabel.lock()->text(),
              GGPostMeetingViewController::timeText(composer->startDate()));
    // startTime() and endTime() are in milliseconds, so 7200000 is the two hours a new composer
    // puts between them. Dates take seconds, which is why other tests divide by 1000 first.
    EXPECT_DOUBLE_EQ(composer->endTime() - composer->startTime(), 7200000);
    snapshot("meeting_composer");

    // A title typed by hand does not survive a change of the list. Adding B makes two themes and
    // empties the field; deleting A leaves B alone, and its title replaces what was typed in
    // between.
    fill("我的标题", "");
    composer->didSelectMeeting(theme("B", "b1"));
    EXPECT_EQ(titleText(), "");
    EXPECT_EQ(headerText(), "您添加了2个主题");
    EXPECT_EQ(addTitle(), "+  继续添加");

    fill("又一个标题", "");
    composer->didClickDeleteButton(ui::IndexPath{0, 0});
    EXPECT_EQ(titleText(), "B");
    composer->didClickDeleteButton(ui::IndexPath{0, 5});  // gone meanwhile: nothing removed
    ASSERT_EQ(composer->topics().size(), 1u);
    composer->didClickDeleteButton(ui::IndexPath{0, 0});
    EXPECT_EQ(titleText(), "");
    EXPECT_EQ(headerText(), "");
    EXPECT_EQ(addTitle(), "+  添加家长会主题");
    // A null item must be ignored and not stored, since the list is empty at this point and has to
    // stay so.
    composer->addMeetingItem(nullptr);
    EXPECT_TRUE(composer->topics().empty());
}

TEST_F(GGPostMeetingViewControllerTest, AddingOpensTheChooserWithTheHeldSubjectsUpToTenThemes) {
    open(theme("A", "a1"));
    // Themes come in through three callbacks here and all of them count. This one has no article
    // id, so it takes a place among the ten but gives the chooser nothing: with A, 自定义 and C held,
    // the chooser gets only a1 and c1.
    composer->didClikNextWithMeetingItem(theme("自定义"));
    composer->didClickAddButtonWith(theme("C", "c1"));
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), "publish_continueadding");
    ui::test::tap(composer->outlets().addButton.lock());
    settle();
    // The chooser is presented inside a navigation controller of its own, so it is reached in two
    // casts. Each gives null on another type, and the ASSERT after it stops the test before the
    // null is used.
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(holder->presentedViewController());
    ASSERT_TRUE(presented);
    auto chooser = std::dynamic_pointer_cast<GGSelectMeetingViewController>(presented->topViewController());
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->shouldDismiss());
    EXPECT_EQ(chooser->selectedTopicId(), (std::vector<std::string>{"a1", "c1"}));
    EXPECT_EQ(chooser->postMeetingController(), composer);
    // The chooser has to be gone before the limit is tried, or the last check, that nothing is
    // presented, could not tell a refused tap from this first chooser.
    presented->dismissViewController(false);
    settle();

    // Three themes are held already, so 3 to 9 adds seven and makes ten, the most the composer
    // takes. The next press of the button must only prompt.
    for (int i = 3; i < 10; ++i) composer->didSelectMeeting(theme("T" + std::to_string(i)));
    ASSERT_EQ(composer->topics().size(), 10u);
    composer->addButtonAction(composer->outlets().addButton.lock().get());  // below the fold now
    settle();
    EXPECT_EQ(lastPrompt(), "添加太多了");
    EXPECT_FALSE(holder->presentedViewController());
}

// The order and the 7-day span: an end that breaks them is refused and its picker stays open;
// a start that breaks them is taken after its alert, and its picker closes.
TEST_F(GGPostMeetingViewControllerTest, AnEndOutOfOrderOrOverAWeekIsRefusedAStartOnlyWarned) {
    open(theme("A"));
    const double start = composer->startTime() / 1000;
    const double week = 7 * 24 * 3600;
    struct Case {
        int picker;
        double offset;  // seconds after the start as the composer opened
        const char* alert;
        bool taken;
    };
    // The rows build on each other, because each pick starts from the times the last one left. The
    // composer opens at 0 h and 2 h. A start at 3 h passes the end but is taken; the end then goes
    // to 4 h and to 3 h plus a week. One millisecond more is refused, so that end stays, and the
    // next two starts stretch the span past a week and are taken with a warning. With the start at
    // 1 h, an end at 0.5 h is refused and one at 1 h is taken.
    const Case cases[] = {
        {0, 3 * 3600, GGPostMeetingViewController::kOrderStartText, true},  // after the end (now + 2 h)
        {1, 4 * 3600, "", true},
        {1, 3 * 3600 + week, "", true},  // exactly 7 days
        {1, 3 * 3600 + week + 0.001, GGPostMeetingViewController::kSpanText, false},
        {0, 3 * 3600 - 0.001, GGPostMeetingViewController::kSpanText, true},  // a week and 1 ms before
        {0, 3600, GGPostMeetingViewController::kSpanText, true},
        {1, 1800, GGPostMeetingViewController::kOrderEndText, false},
        {1, 3600, "", true},  // start equal to end
    };
    double expectStart = start, expectEnd = start + 7200;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.picker << " " << c.offset);
        pick(c.picker, start + c.offset);
        EXPECT_EQ(alertMessage(), c.alert);
        closeAlert();
        // Only a taken pick moves an expected time. Both times are compared after every pick, so a
        // pick that also shifted the other one would be caught.
        if (c.taken) (c.picker == 0 ? expectStart : expectEnd) = start + c.offset;
        EXPECT_DOUBLE_EQ(composer->startTime(), expectStart * 1000);
        EXPECT_DOUBLE_EQ(composer->endTime(), expectEnd * 1000);
        EXPECT_EQ(overlayShown(), !c.taken);
        if (!c.taken) cancelPicker();
    }
    EXPECT_EQ(composer->outlets().startTimelabel.lock()->text(),
              GGPostMeetingViewController::timeText(foundation::Date{expectStart}));
    EXPECT_EQ(composer->outlets().endTimeLabel.lock()->text(),
              GGPostMeetingViewController::timeText(foundation::Date{expectEnd}));
}

// A meeting 10 days ahead: its end cannot come first (over a week from the start), so the
// start is entered first, warned of as after the end, and then the end is taken.
TEST_F(GGPostMeetingViewControllerTest, AMeetingTenDaysAheadIsEnteredStartFirst) {
    open(theme("A"));
    const double start = composer->startTime() / 1000;
    const double day = 24 * 3600;
    // The start is still today, so this end lies 10 days and 2 hours after it, over the week
    // allowed, and is refused.
    pick(1, start + 10 * day + 7200);
    EXPECT_EQ(alertMessage(), GGPostMeetingViewController::kSpanText);
    closeAlert();
    cancelPicker();

    // The end is still two hours after the first start, so a start ten days on comes after it. It
    // is taken with a warning, and from then on the wanted end is only two hours away from it.
    pick(0, start + 10 * day);
    EXPECT_EQ(alertMessage(), GGPostMeetingViewController::kOrderStartText);
    closeAlert();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(composer->outlets().startTimelabel.lock()->text(),
              GGPostMeetingViewController::timeText(foundation::Date{start + 10 * day}));
    pick(1, start + 10 * day + 7200);
    EXPECT_EQ(alertMessage(), "");
    EXPECT_FALSE(overlayShown());
    EXPECT_DOUBLE_EQ(composer->startTime(), (start + 10 * day) * 1000);
    EXPECT_DOUBLE_EQ(composer->endTime(), (start + 10 * day + 7200) * 1000);
    EXPECT_EQ(composer->outlets().endTimeLabel.lock()->text(),
              GGPostMeetingViewController::timeText(foundation::Date{start + 10 * day + 7200}));

    fill("期末家长会", "请准时参加");
    server.on("POST", "/pm/publish.do", StubReply::json(parseJson(R"({"code":"00000","pm":{"id":"pm8"}})")));
    const auto sent = publish();
    ASSERT_TRUE(sent);
    // The published times are compared in milliseconds, as the composer holds them, to show that
    // the pick made after the warning is what gets sent.
    const Value pm = parseJson(part(*sent, "pm")->bytes);
    EXPECT_DOUBLE_EQ(pm["startTime"].doubleValue(), (start + 10 * day) * 1000);
    EXPECT_DOUBLE_EQ(pm["endTime"].doubleValue(), (start + 10 * day + 7200) * 1000);
}

// A start taken after its end is not sent: publishing says so and the form stays.
TEST_F(GGPostMeetingViewControllerTest, PublishingRefusesAStartAfterTheEnd) {
    open(theme("A"));
    fill("标题", "内容");
    const double start = composer->startTime() / 1000;
    // The end stands at two hours, so three hours puts the start after it. The alert here only
    // warns, and the composer keeps the start it warned of.
    pick(0, start + 3 * 3600);
    closeAlert();
    ASSERT_DOUBLE_EQ(composer->startTime(), (start + 3 * 3600) * 1000);
    // Pressed directly and not through publish(), which would wait for a request that must not
    // come.
    composer->onClickRight();
    settle();
    EXPECT_EQ(alertMessage(), GGPostMeetingViewController::kOrderStartText);
    closeAlert();
    // The condition is never true, so this just keeps the run loop turning for a moment; a request
    // sent late would then still be counted by the next check.
    pump([] { return false; }, 0.3);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(composer->view()->isUserInteractionEnabled());
    EXPECT_EQ(titleText(), "标题");
}

// An end turned before the start on the wheels: the alert says so, the end stays as it was,
// and the picker stays open with the wheels as turned, so that one wheel turned on puts it
// right.
TEST_F(GGPostMeetingViewControllerTest, ARefusedEndLeavesThePickerOpenWithItsWheelsAsTurned) {
    open(theme("A"));
    // The composer opens at 10:00 to 12:00 on the fixture's clock, so 5400 seconds moves the start
    // to 11:30. That leaves the end just half an hour ahead, and one hour turned back on its wheel
    // puts it before the start.
    pick(0, composer->startTime() / 1000 + 5400);
    ASSERT_EQ(composer->outlets().startTimelabel.lock()->text(), "03月18日周三 11:30");
    const double end = composer->endTime();
    const std::string shownEnd = composer->outlets().endTimeLabel.lock()->text();
    ASSERT_EQ(shownEnd, "03月18日周三 12:00");
    ui::test::tap(composer->outlets().endTimeButton.lock());
    settle();
    auto picker = composer->outlets().timePicker.lock();
    ASSERT_EQ(picker->displayedText(), "2015-03-18 12:00");
    // The hour wheel turned back a row by a tap above its middle row.
    const double middle = 108, row = 32;
    // 108 - 32 is 76, a point in the row above the middle one, so the tap brings the previous hour
    // to the middle: 12:00 becomes 11:00, which is before 11:30.
    ui::test::tapWheel(*picker, {200, middle - row});
    ASSERT_EQ(picker->displayedText(), "2015-03-18 11:00");
    ui::test::tap(ui::test::findByText("确定", composer->outlets().datePickerView.lock()));
    settle();
    EXPECT_EQ(alertMessage(), GGPostMeetingViewController::kOrderEndText);
    snapshot("meeting_composer_end_refused");
    closeAlert();
    EXPECT_DOUBLE_EQ(composer->endTime(), end);
    EXPECT_EQ(composer->outlets().endTimeLabel.lock()->text(), shownEnd);
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(picker->displayedText(), "2015-03-18 11:00") << "the wheels as turned";

    // The hour turned on by two rows from there is taken.
    ui::test::tapWheel(*picker, {200, middle + 2 * row});
    // Two rows down from 11:00 gives 13:00, after the start, so the same picker that was refused
    // is now taken and closes. That is one hour past the old end, hence the 3600 * 1000 below.
    ui::test::tap(ui::test::findByText("确定", composer->outlets().datePickerView.lock()));
    settle();
    EXPECT_EQ(alertMessage(), "");
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(composer->outlets().endTimeLabel.lock()->text(), "03月18日周三 13:00");
    EXPECT_DOUBLE_EQ(composer->endTime(), end + 3600 * 1000.0);
}

// With no zone set, the composer keeps the desktop's clock: on a desktop in New York the
// meeting starts this evening there, not tomorrow morning in another zone.
TEST_F(GGPostMeetingViewControllerTest, TimesReadOnTheDesktopsClock) {
    const char* saved = std::getenv("TZ");
    // The value is copied into a string of its own because the pointer from getenv may no longer
    // be good once the environment is changed.
    const std::optional<std::string> original = saved ? std::optional<std::string>(saved) : std::nullopt;
    // TZ must be out of the way, or it could decide the zone in place of the linked zone file.
    unsetenv("TZ");
    const auto zoneFile = tempDir() / "localtime";
    std::filesystem::create_symlink("/usr/share/zoneinfo/America/New_York", zoneFile);
    foundation::test::RunLoopAccess::setDesktopZoneFile(zoneFile);
    foundation::RunLoop::main().setTimeZone("");
    open(theme("A"));
    // The moment that reads 10:00 on 18 March in the other tests is 22:00 the evening before in
    // New York, twelve hours behind. The end, two hours later, falls on midnight and so already
    // shows the next day.
    EXPECT_EQ(composer->outlets().startTimelabel.lock()->text(), "03月17日周二 22:00");
    EXPECT_EQ(composer->outlets().endTimeLabel.lock()->text(), "03月18日周三 00:00");
    // The environment belongs to the whole process, so TZ is put back for later tests. The checks
    // above are EXPECT, which carry on after a failure, so this line is still reached.
    if (original) setenv("TZ", original->c_str(), 1);
}

TEST_F(GGPostMeetingViewControllerTest, ThePickerOverlayClosesOnItsBackgroundAndCancel) {
    open(theme("A"));
    ui::test::tap(composer->outlets().startTimeButton.lock());
    settle();
    // timeType() tells which time the one shared picker is setting: 0 after the start button, 1
    // after the end button.
    EXPECT_EQ(composer->timeType(), 0);
    snapshot("meeting_composer_picker");
    auto dim = ui::test::window()->viewWithTag(GGPostMeetingViewController::kOverlayTag);
    ASSERT_TRUE(dim);
    ui::test::tapAt(ui::Point(160, 40));
    settle();
    EXPECT_FALSE(ui::test::window()->viewWithTag(GGPostMeetingViewController::kOverlayTag));
    ui::test::tap(composer->outlets().endTimeButton.lock());
    settle();
    EXPECT_EQ(composer->timeType(), 1);
    ui::test::tap(ui::test::findByText("取消", composer->outlets().datePickerView.lock()));
    settle();
    EXPECT_FALSE(ui::test::window()->viewWithTag(GGPostMeetingViewController::kOverlayTag));
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), "publish_delmeeting");

    // Escape does what 取消 does while the picker shows, and the composer stays; then it
    // does what the close cross does: asks first, the composer holding a theme.
    ui::test::tap(composer->outlets().startTimeButton.lock());
    settle();
    // 取消 has already left publish_delmeeting as the last event. This marker goes after it, so
    // finding that event last again shows that Escape reported it anew.
    services::AnalyticsReporter::shared().event("before_escape");
    EXPECT_TRUE(ui::test::pressEscape());
    settle();
    EXPECT_FALSE(ui::test::window()->viewWithTag(GGPostMeetingViewController::kOverlayTag));
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), "publish_delmeeting");
    EXPECT_TRUE(composer->view()->window()) << "the composer itself stays";
    EXPECT_TRUE(ui::test::pressEscape());
    settle();
    ASSERT_NE(ui::test::topAlert(), nullptr);
    EXPECT_EQ(ui::test::topAlert()->message(), "当前有内容在编辑中,是否要退出?");
    EXPECT_TRUE(ui::test::pressEscape()) << "the question's 取消";
    settle();
    EXPECT_EQ(ui::test::topAlert(), nullptr);
    EXPECT_TRUE(composer->view()->window());
}

// A time tapped while the title is being typed: the keyboard goes down, so the wheels show
// and the keys no longer type into the form under the dimmed picker.
TEST_F(GGPostMeetingViewControllerTest, ThePickerPutsTheKeyboardDownOverItsWheels) {
    open(theme("A"));
    auto title = composer->outlets().titleTextField.lock();
    ASSERT_TRUE(title);
    ASSERT_TRUE(ui::test::typeText(*title, "周五家长会"));
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    // The field already held the theme's title before the typing, so its whole text is read back
    // here instead of being compared with the typed words.
    const std::string typed = title->text();
    ui::test::tap(composer->outlets().startTimeButton.lock());
    settle();
    ASSERT_TRUE(ui::test::window()->viewWithTag(GGPostMeetingViewController::kOverlayTag));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_FALSE(ui::test::firstResponder());
    auto wheels = composer->outlets().timePicker.lock();
    ASSERT_TRUE(wheels);
    // Converting to a null view gives window coordinates, so the wheels can be compared with the
    // window's bounds and their centre used for the hit test.
    const ui::Rect shown = wheels->convertRectToView(wheels->bounds(), nullptr);
    EXPECT_LE(shown.maxY(), ui::test::window()->bounds().height());
    auto hit = ui::test::window()->hitTest(shown.center());
    EXPECT_TRUE(hit && hit->isDescendantOf(wheels.get())) << "the wheels take the finger where drawn";
    EXPECT_FALSE(ui::test::pressKey(ui::TextKey::Backspace)) << "no key reaches the form under the picker";
    EXPECT_EQ(title->text(), typed);
    // Brought back from code while the picker shows, the title under it still takes no key.
    ASSERT_TRUE(title->becomeFirstResponder());
    EXPECT_FALSE(ui::test::pressKey(ui::TextKey::Backspace));
    EXPECT_EQ(title->text(), typed);
    EXPECT_TRUE(ui::test::pressEscape());
    settle();
    EXPECT_FALSE(ui::test::window()->viewWithTag(GGPostMeetingViewController::kOverlayTag));
}

TEST_F(GGPostMeetingViewControllerTest, TheInviteesSummaryCountsTeachersAndParents) {
    open(theme("A"));
    struct Case {
        GGContactViewControllerDelegate::Teachers teachers;
        GGContactViewControllerDelegate::Students students;
        std::string text;
    };
    // Parents are counted, not pupils: two pupils with both parents make 4. A pupil with no
    // parents adds nothing, so the third row names only teachers. The rows share one composer, so
    // the empty last row also shows that the text is cleared.
    const Case cases[] = {
        {{}, {pupil("s1", "f1", "m1"), pupil("s2", "f2", "m2")}, "已选择4位家长"},
        {{teacher("t1")}, {pupil("s1", "f1", "m1")}, "已选择1位老师和2位家长"},
        {{teacher("t1"), teacher("t2")}, {pupil("s3", nullptr, nullptr)}, "已选择2位老师"},
        {{}, {}, ""},
    };
    for (const auto& c : cases) {
        composer->didSelectedWithSelectedMember({}, c.students, c.teachers);
        EXPECT_EQ(composer->outlets().usersLabel.lock()->text(), c.text);
    }
    composer->didSelectedWithSelectedMember({}, {pupil("s1", "f1", nullptr)}, {teacher("t1")});
    ui::test::tap(composer->outlets().tipsUserButton.lock());
    settle();
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(holder->presentedViewController());
    ASSERT_TRUE(presented);
    auto chooser = std::dynamic_pointer_cast<GGContactViewController>(presented->topViewController());
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->contactType(), GGContactViewController::kChooseInvitees);
    // Teachers come first, then pupils under their own ids, so the chooser gets s1 and not the
    // parent f1.
    EXPECT_EQ(chooser->selectedMembers(), (std::vector<std::string>{"t1", "s1"}));
}

TEST_F(GGPostMeetingViewControllerTest, ClosingAsksWhileAnythingIsEnteredAndReturnsToThePlatform) {
    open(nullptr);
    composer->onClickLeft();
    settle();
    EXPECT_FALSE(ui::test::topAlert());
    EXPECT_FALSE(nav->presentedViewController());

    // A second composer can be presented from the same nav because the first, with nothing
    // entered, closed without a question.
    open(theme("A"));
    composer->setIsFromZEZ(true);
    ui::Application::shared().setCanOpenURLPredicate([](const std::string&) { return true; });
    // The count is kept so that the last check shows an address opened by this closing and not one
    // left from before.
    const auto opened = ui::Application::shared().openedURLs().size();
    composer->onClickLeft();
    settle();
    ASSERT_EQ(alertMessage(), "当前有内容在编辑中,是否要退出?");
    ui::test::pressAlertButton("取消");
    settle();
    EXPECT_TRUE(nav->presentedViewController());
    composer->onClickLeft();
    settle();
    ui::test::pressAlertButton("确定");
    settle();
    EXPECT_FALSE(nav->presentedViewController());
    ASSERT_GT(ui::Application::shared().openedURLs().size(), opened);
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), services::OutsidePlatform::baseUrl());
}

TEST_F(GGPostMeetingViewControllerTest, PublishingChecksTheFormInOrder) {
    open(nullptr);
    struct Case {
        std::string title, content;
        bool theme;
        const char* warning;
    };
    // Each row leaves out one thing only, so the warning has to name exactly that one.
    const Case cases[] = {
        {"", "内容", true, "请输入家长会名称"},
        {"标题", "", true, "请输入家长会内容"},
        {"标题", "内容", false, "请添加家长会主题"},
    };
    for (const auto& c : cases) {
        // The list is changed directly, past the callbacks that would rewrite the title field, and
        // fill() then sets the title the row asks for.
        composer->topics().clear();
        if (c.theme) composer->topics().push_back(theme("A"));
        fill(c.title, "");
        // fill() skips an empty content, so in the second row the 内容 of the first would stay and
        // the missing content would go unnoticed. setText replaces it in every case.
        composer->outlets().contentTextView.lock()->setText(c.content);
        composer->onClickRight();
        settle();
        EXPECT_EQ(lastPrompt(), c.warning);
    }
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(composer->view()->isUserInteractionEnabled());
}

TEST_F(GGPostMeetingViewControllerTest, PublishesTheMeetingWithItsPhotosAndSharesItBack) {
    auto& library = services::PhotoLibrary::shared();
    std::vector<std::string> photos;
    for (int i = 0; i < 3; ++i) {
        const auto id = library.addPhoto(ui::Image::filled({40, 30}, ui::Color::rgb255(40 * i, 90, 160), 1.0));
        photos.push_back(services::PhotoLibrary::urlForAsset(id));
    }
    open(theme("家庭作业", "a1"));
    composer->didClikNextWithMeetingItem(theme("自定义主题", "", photos));
    composer->topics().back()->content = Value("自定义内容");
    composer->setIsFromZEZ(true);
    ui::Application::shared().setCanOpenURLPredicate([](const std::string&) { return true; });
    composer->didSelectedWithSelectedMember({}, {pupil("s1", "f1", "m1"), pupil("s2", nullptr, "m2")}, {teacher("t1")});
    fill("期中家长会", "请准时参加");
    // The first theme comes back with a big image only and the second with both sizes, so the
    // shared address below shows which theme each of its two pictures is taken from.
    server.on("POST", "/pm/publish.do", StubReply::json(parseJson(R"({"code":"00000","pm":{"id":"pm7",
        "title":"期中家长会","themes":[{"id":"t1","image":[{"url":"img/big1.jpg"}]},
        {"id":"t2","smallImage":[{"url":"img/small2.jpg"}],"image":[{"url":"img/big2.jpg"}]}]}})")));
    std::shared_ptr<GGTopicItem> announced;
    // The observer has to be in place before publish(), which is when the notice goes out. The
    // handler writes to announced by reference, so that variable must live as long as the observer
    // does.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_SUCCEES_POST_TOPIC,
        [&](const foundation::Notification& n) { announced = n.userInfo["TOPIC"].as<GGTopicItem>(); });
    const auto sent = publish();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->path, "/pm/publish.do");
    EXPECT_EQ(sent->header("accessToken"), "tok");
    ASSERT_TRUE(part(*sent, "fromZez"));
    EXPECT_EQ(part(*sent, "fromZez")->bytes, "true");
    EXPECT_EQ(part(*sent, "zezId")->bytes, "");  // opened from the platform without its id
    ASSERT_TRUE(part(*sent, "pm"));
    const Value pm = parseJson(part(*sent, "pm")->bytes);
    EXPECT_EQ(pm["title"].description(), "期中家长会");
    EXPECT_EQ(pm["content"].description(), "请准时参加");
    EXPECT_DOUBLE_EQ(pm["startTime"].doubleValue(), composer->startTime());
    // One flat list holds the teacher first and then the parents pupil by pupil: f1 and m1 for s1,
    // and m2 alone for s2. The pupils' own ids are not sent.
    EXPECT_EQ(foundation::toJson(pm["uids"]), R"(["t1","f1","m1","m2"])");
    ASSERT_EQ(pm["themes"].count(), 2u);
    // A theme without content or photos still sends both keys, with empty strings.
    EXPECT_EQ(foundation::toJson(pm["themes"][0]), R"({"articleId":"a1","content":"","images":"","title":"家庭作业"})");
    std::string names;
    std::vector<std::string> files;
    for (const auto& p : sent->parts) {
        if (p.name != "images") continue;
        files.push_back(p.fileName.value_or(""));
        EXPECT_EQ(p.contentType, "image/jpeg");
    }
    ASSERT_EQ(files.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // Each photo's file name is the MD5 of its library address plus ".jpg". The same names,
        // joined with commas in the same order, make up the theme's images field, and that ties
        // the uploaded files to their theme.
        EXPECT_EQ(files[i], MD5Hash(photos[i]) + ".jpg");
        names += (i ? "," : "") + files[i];
    }
    EXPECT_EQ(pm["themes"][1]["images"].description(), names);
    EXPECT_EQ(pm["themes"][1]["content"].description(), "自定义内容");

    ASSERT_TRUE(pump([&] { return !nav->presentedViewController(); }));
    settle();
    EXPECT_EQ(lastPrompt(), "发布成功");
    ASSERT_TRUE(announced);
    EXPECT_EQ(announced->topicId.description(), "pm7");
    EXPECT_EQ(announced->topicType.description(), "1");
    const std::string base = ServerAddress::base();
    // The relative picture paths in the reply are completed with the server base. The original is
    // the first theme's image, while the thumb comes from the second theme, the only one with a
    // smallImage, and pm7 from the reply ends the link.
    const services::OutsidePlatform::Pairs pairs{{"original", base + "img/big1.jpg"},
                                                 {"thumb", base + "img/small2.jpg"},
                                                 {"title", "期中家长会"},
                                                 {"url", base + "mini/zez/getPM.do?PM_ID=pm7"}};
    ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), services::OutsidePlatform::shareUrl(pairs));
}

TEST_F(GGPostMeetingViewControllerTest, ARefusalOrAMissingPhotoLeavesTheComposerAsItWas) {
    open(theme("A", "a1"));
    fill("标题", "内容");
    // Each entry is a name for the trace, the reply, and the prompt it must lead to. The server's
    // desc is shown when there is one; without it the composer falls back to 发布失败.
    std::vector<std::tuple<std::string, StubReply, std::string>> refusals = {
        {"refused", StubReply::json(parseJson(R"({"code":"40001","desc":"时间不对"})")), "时间不对"},
        {"refused without words", StubReply::json(parseJson(R"({"code":"40001"})")), "发布失败"}};
    // Whatever else came instead of a success says so in the app's words.
    for (const auto& hostile : tolvane::test::hostileReplies())
        refusals.emplace_back(hostile.name, hostile.reply,
                              std::string(hostile.name) == "a 500" ? "请求出错，请重试!" : "发布失败");
    for (const auto& [name, reply, warning] : refusals) {
        SCOPED_TRACE(name);
        // Several entries in a row expect the same 发布失败, so without the reset a reply that
        // prompted nothing could pass on the prompt of the one before.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("POST", "/pm/publish.do", reply);
        const auto sent = publish();
        ASSERT_TRUE(sent);
        EXPECT_EQ(part(*sent, "fromZez")->bytes, "false");
        EXPECT_EQ(lastPrompt(), warning);
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
        EXPECT_TRUE(nav->presentedViewController());
        EXPECT_TRUE(composer->view()->isUserInteractionEnabled());
        // The loop does not fill the form again, so each round also depends on the title and
        // content having outlived the refusal before it.
        EXPECT_EQ(titleText(), "标题");
    }

    auto& library = services::PhotoLibrary::shared();
    const auto id = library.addPhoto(ui::Image::filled({10, 10}, ui::Color::white(), 1.0));
    composer->didClikNextWithMeetingItem(theme("自定义", "", {services::PhotoLibrary::urlForAsset(id)}));
    // Adding the second theme emptied the title, so it is entered again; otherwise publishing
    // would stop at the missing title and not get as far as the photo. The content from before is
    // left in place.
    fill("标题", "");
    // The asset goes while the theme still holds its address, so the photo cannot be found when
    // publishing gathers the files. Nothing may be sent then, and neither the lock on touches nor
    // the progress prompt may stay behind.
    library.removeAsset(id);
    const auto before = server.requestCount();
    composer->onClickRight();
    settle();
    pump([] { return false; }, 0.3);
    EXPECT_EQ(server.requestCount(), before);
    EXPECT_TRUE(composer->view()->isUserInteractionEnabled());
    EXPECT_FALSE(widgets::ProgressPrompt::promptForView(*composer->view()));
}

}  // namespace

namespace {

// The outside platform's wake-up road: a composer for the platform's theme, sending the
// platform's user id as a field and counting as a draft while it holds anything.
TEST_F(GGPostMeetingViewControllerTest, TheWakeUpRoadComposesForThePlatform) {
    auto screen =
        std::dynamic_pointer_cast<GGPostMeetingViewController>(FeatureRoutes::meetingComposer("a9", "读书习惯", "zu1"));
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isFromZEZ());
    EXPECT_EQ(screen->ZEZ_UID(), "zu1");
    // This composer comes from the route and not from open(), so the members are set here by hand
    // for fill(), publish() and titleText() to work on.
    composer = screen;
    holder = ui::make<QVNavigationController>(composer);
    nav->presentViewController(holder, false);
    settle();
    EXPECT_EQ(titleText(), "读书习惯");
    // Nothing has been typed yet; the platform's theme alone is enough to count as a draft.
    EXPECT_TRUE(composer->hasUnsentDraft());
    fill("标题", "内容");
    // This success carries no pm at all, which is enough here because only the request is
    // examined.
    server.on("POST", "/pm/publish.do", StubReply::json(parseJson(R"({"code":"00000"})")));
    const auto sent = publish();
    ASSERT_TRUE(sent);
    EXPECT_EQ(part(*sent, "zezId")->bytes, "zu1");
    const Value pm = parseJson(part(*sent, "pm")->bytes);
    EXPECT_EQ(pm["themes"][0]["articleId"].description(), "a9");
    // The session's user stays who signed in.
    EXPECT_EQ(SessionStore::currentUser()->userId.description(), "u9");
}

}  // namespace
