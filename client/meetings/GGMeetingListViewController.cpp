/*
 * Shows the parent meetings of a class under three tabs, with one table section per day. Once the
 * view is connected, viewDidLoad places the underline, attaches the table and sends a single
 * request whose reply fills the day groups of all three tabs. Switching tabs therefore sends
 * nothing: it changes meetingType_, from which shownGroups picks the groups that the section, row
 * and header lookups read, and reloads the table. The outcome of the load is kept in failure_ and
 * loaded_, and showWhetherEmpty decides from them what to show over the list. Rows open the detail
 * screen, except on the future tab.
 */
#include "meetings/GGMeetingListViewController.h"

#include <mutex>

#include "core/GGTopicItem.h"
#include "core/OutsideText.h"
#include "core/ReplyTime.h"
#include "foundation/Calendar.h"
#include "foundation/Strings.h"
#include "foundation/Value.h"
#include "kit/FailedListLoad.h"
#include "kit/GGLoadingView.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "meetings/GGMeetingTableViewCell.h"
#include "services/AnalyticsReporter.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"

using foundation::Value;

namespace {

constexpr ui::Color kMeetingListBlue = ui::Color::rgb255(3, 162, 221);

// The three tabs (past, current, future) with their underline, the list under them.
void buildGGMeetingListViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGMeetingListViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto bar = ui::make<ui::View>(ui::Rect(0, 0, 320, 44));
    bar->setBackgroundColor(ui::Color::white());
    root->addSubview(bar);
    std::vector<std::shared_ptr<ui::Button>> buttons;
    const std::pair<const char*, int> tabs[] = {{"往期回顾", GGMeetingListViewController::kPastTag},
                                                {"本期家长会", GGMeetingListViewController::kCurrentTag},
                                                {"下期预告", GGMeetingListViewController::kFutureTag}};
    // Each tab starts 106.5 after the last and is 107 wide, so neighbours overlap by half a point
    // and the third ends at 213 + 107 = 320, the full width. The buttons are stored in this order,
    // and setup() relies on it when it picks one by index.
    for (int i = 0; i < 3; ++i) {
        auto b = ui::make<ui::Button>(ui::Rect(i * 106.5, 0, 107, 44));
        b->setTitle(tabs[i].first, ui::ControlState::Normal);
        b->setTitleColor(ui::Color::rgb255(90, 90, 90), ui::ControlState::Normal);
        b->titleLabel()->setFont(ui::Font::systemFont(15));
        b->setTag(tabs[i].second);
        bar->addSubview(b);
        buttons.push_back(b);
    }
    // At x 10 and 86 wide the underline is centred at 53, under the first tab. Its bottom edge is
    // 41 + 3 = 44, flush with the bar; later only its horizontal centre moves.
    auto line = ui::make<ui::View>(ui::Rect(10, 41, 86, 3));
    line->setBackgroundColor(kMeetingListBlue);
    bar->addSubview(line);
    auto table = ui::make<ui::TableView>(ui::Rect(0, 44, 320, screen.height() - 44), ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->addSubview(table);
    // Without an owner of this class the views are still built and handed to the nib, but nothing
    // is connected and the buttons do nothing.
    if (owner) {
        for (auto& b : buttons)
            b->addTarget<GGMeetingListViewController>(
                owner, ui::ControlEvent::TouchUpInside,
                [](GGMeetingListViewController& s, ui::Control& c) { s.meetingButtonAction(&c); });
        owner->connect(table, line, buttons);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

// The position in UTF-16 units of the first `needle` in `text`, if any.
std::optional<std::size_t> utf16Find(const std::string& text, const std::string& needle) {
    const auto at = text.find(needle);
    if (at == std::string::npos) return std::nullopt;
    return foundation::utf16Length(std::string_view(text).substr(0, at));
}

}  // namespace

GGMeetingListViewController::~GGMeetingListViewController() = default;

// Relies on shared_from_this, so the screen must already be owned by a shared_ptr: this cannot be
// called from the constructor.
std::shared_ptr<GGMeetingListViewController> GGMeetingListViewController::selfScreen() {
    return std::static_pointer_cast<GGMeetingListViewController>(shared_from_this());
}

// The table and the underline are held weakly, since the view tree owns them, so each use has to
// check that they still exist. The buttons are held strongly.
void GGMeetingListViewController::connect(std::weak_ptr<ui::TableView> table, std::weak_ptr<ui::View> line,
                                          std::vector<std::shared_ptr<ui::Button>> buttons) {
    tableView_ = std::move(table);
    lineView_ = std::move(line);
    meetingButtons_ = std::move(buttons);
}

void GGMeetingListViewController::loadView() {
    static std::once_flag registered;
    // The builder is registered once for the whole process, however many of these screens are
    // opened, and before the first load that needs it.
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGMeetingListViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    // Falls back to the base class when loading the nib has not given the screen a view.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGMeetingListViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setup();
    setupTableView();
    loadMeetingsReset(false);
}

void GGMeetingListViewController::setup() {
    configTitleViewWithText("家长会");
    // The switch below indexes up to 2, so all three buttons must be connected. The indexes follow
    // the order on the bar (past, current, future), not the values of meetingType_.
    if (meetingButtons_.size() <= 2) return;
    switch (meetingType_) {
        case kCurrent: moveLineViewWithTarget(*meetingButtons_[1]); break;
        case kPast: moveLineViewWithTarget(*meetingButtons_[0]); break;
        case kFuture: moveLineViewWithTarget(*meetingButtons_[2]); break;
        default: break;
    }
}

void GGMeetingListViewController::setupTableView() {
    auto table = tableView();
    if (!table) return;
    table->setDelegate(selfScreen());
    table->setDataSource(selfScreen());
    table->setBackgroundColor(ui::Color::rgb255(243, 243, 243));
}

void GGMeetingListViewController::meetingButtonAction(ui::Control* sender) {
    if (!sender) return;
    // Every tab is made tappable again before the chosen one is disabled at the end, so a second
    // tap on the tab already shown does not reload the table or count another analytics event.
    for (auto& b : meetingButtons_) b->setUserInteractionEnabled(true);
    auto& analytics = services::AnalyticsReporter::shared();
    switch (sender->tag()) {
        case kPastTag:
            meetingType_ = kPast;
            analytics.event("circle_meetinglist_past");
            break;
        case kCurrentTag:
            meetingType_ = kCurrent;
            analytics.event("circle_meetinglist_now");
            break;
        case kFutureTag:
            meetingType_ = kFuture;
            analytics.event("circle_meetinglist_foreshow");
            break;
        default: break;
    }
    // The groups of the new tab are already in memory, so a reload is enough. It must come after
    // meetingType_ changes, because the data source reads that; the same holds for the empty
    // notice.
    if (auto table = tableView()) table->reloadData();
    showWhetherEmpty();
    moveLineViewWithTarget(*sender);
    sender->setUserInteractionEnabled(false);
}

void GGMeetingListViewController::moveLineViewWithTarget(const ui::View& target) {
    const double x = target.center().x;
    // The animation holds the underline weakly, so it neither keeps the view alive nor touches it
    // once it is gone.
    std::weak_ptr<ui::View> weak = lineView_;
    ui::animate(0.3, [weak, x] {
        if (auto l = weak.lock()) QVView::setCenterX(*l, x);
    });
}

// Counts from 1 for Sunday to 7 for Saturday, which is how sectionTitle indexes its weekday names.
int GGMeetingListViewController::getWeekNumberWithDate(foundation::Date date) {
    return foundation::Calendar::components(date).weekday;
}

// The form with the year serves as the grouping key, so the same day of two different years stays
// apart; the form without it is for display. A value that gives no date yields an empty string.
std::string GGMeetingListViewController::stringFromeDate(const Value& milliseconds, bool showYear) {
    // A meeting without a time of its own is grouped under no day, never under 1970's.
    const std::optional<foundation::Date> date = reply_time::date(milliseconds);
    return date ? foundation::Calendar::format(*date, showYear ? "yyyy年MM月dd日" : "MM月dd日") : std::string();
}

ui::AttributedString GGMeetingListViewController::sectionTitle(const Value& milliseconds) {
    static constexpr const char* kWeekdays[] = {"星期天", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};
    const std::optional<foundation::Date> date = reply_time::date(milliseconds);
    // 0 stands for no date. It fails the 1 to 7 test below, so the weekday is left out and the
    // name table is never indexed with -1.
    const int weekday = date ? getWeekNumberWithDate(*date) : 0;
    const std::string text =
        stringFromeDate(milliseconds, false) + " " + (weekday >= 1 && weekday <= 7 ? kWeekdays[weekday - 1] : "");
    ui::TextAttributes bold;
    bold.font = ui::Font::boldSystemFont(18);
    ui::AttributedString title(text, bold);
    ui::TextAttributes small;
    small.font = ui::Font::systemFont(13);
    // The digits stay large and bold while the marks between them shrink. For "03月05日 星期二" the
    // marks are at 2 and 5; 年 is not found, as the title is made without the year, and is skipped.
    for (const char* mark : {"年", "月", "日"}) {
        if (auto at = utf16Find(text, mark)) title.addAttributes(small, ui::Range(*at, 1));
    }
    const std::size_t length = title.length();
    // The weekday name is the last three units: in the ten-unit "03月05日 星期二" that is the range
    // from 7. Without a date the text is a single space, and the check keeps length - 3 from
    // wrapping around, as the length is unsigned.
    if (length >= 3) title.addAttributes(small, ui::Range(length - 3, 3));
    return title;
}

// The flag is ignored. Without a class the request still goes out, with an empty class id. Both
// callbacks hold the screen weakly, so a reply that arrives after it was closed is dropped.
void GGMeetingListViewController::loadMeetingsReset(bool) {
    foundation::Dictionary parameters;
    parameters["classObjId"] = Value(classItem_ ? outside_text::text(classItem_->classId) : std::string());
    std::weak_ptr<GGMeetingListViewController> weak = selfScreen();
    // A reply with none of the three lists brought no meetings: every tab says so, and its
    // button asks again.
    ScreenRequest::get(kListPath, Value(std::move(parameters)))
        .spinner()
        .wants([](const ReplyEnvelope& reply) {
            // One array among the three is enough, even an empty one, since a class may have no
            // meetings of some kind.
            return reply.payload("willPMStatus").isArray() || reply.payload("PMStatus").isArray() ||
                   reply.payload("hisPMStatus").isArray();
        })
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            // A failure that has nothing to say is not stored, so the screen stays as it is.
            if (!self || failure.saysNothing()) return;
            self->failure_ = failure;
            self->showWhetherEmpty();
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            // Cleared before the data is handled, because handleMeetingData ends in
            // showWhetherEmpty, which reads failure_.
            self->failure_.reset();
            self->handleMeetingData(reply.reply());
        });
}

// Each list goes to its own tab's groups, keyed by section number. A list that is missing, not an
// array or empty leaves its groups untouched.
void GGMeetingListViewController::handleMeetingData(const Value& reply) {
    struct Source {
        const char* key;
        DayGroups* groups;
        const char* timeKey;
    };
    const Source sources[] = {{"willPMStatus", &nextMeetings_, "startTime"},
                              {"PMStatus", &nowMeeting_, "time"},
                              {"hisPMStatus", &lastMeeting_, "time"}};
    for (const auto& source : sources) {
        const auto* raw = reply[source.key].asArray();
        if (!raw || raw->empty()) continue;
        // Collects the distinct days in order of first appearance, so the sections keep the order
        // of the reply and are not sorted. Days A, B, A give {A, B}, hence sections 0 and 1.
        // Elements without a usable time share the empty string as their day.
        std::vector<std::string> days;
        for (const Value& element : *raw) {
            const std::string day = stringFromeDate(element[source.timeKey], true);
            if (std::find(days.begin(), days.end(), day) == days.end()) days.push_back(day);
        }
        std::vector<std::shared_ptr<GGMeetingItem>> items;
        for (const Value& element : *raw) items.push_back(GGMeetingItem::createByParameter(element));
        for (std::size_t k = 0; k < days.size(); ++k) {
            std::vector<std::shared_ptr<GGMeetingItem>> day;
            for (const auto& item : items) {
                const Value& time = source.groups == &nextMeetings_ ? item->startTime : item->meetingTime;
                if (stringFromeDate(time, true) == days[k]) day.push_back(item);
            }
            (*source.groups)[static_cast<int>(k)] = std::move(day);
        }
    }
    // Set even when all three lists were empty: from here on an empty tab means there are no
    // meetings, not that they are still awaited.
    loaded_ = true;
    if (auto table = tableView()) table->reloadData();
    showWhetherEmpty();
}

void GGMeetingListViewController::showWhetherEmpty() {
    auto table = tableView();
    if (!table) return;
    // The failure is shown only while no list has ever arrived, with a retry that sends the same
    // request. The early return matters, because the branch below would hide that notice again.
    if (failure_ && !loaded_) {
        std::weak_ptr<GGMeetingListViewController> weak = selfScreen();
        showFailedListLoad(*failure_, table, false, [weak] {
            if (auto self = weak.lock()) self->loadMeetingsReset(false);
        });
        return;
    }
    // Once the list came, an empty future tab says there is nothing announced yet.
    if (loaded_ && meetingType_ == kFuture && nextMeetings_.empty()) {
        GGLoadingView::showLoadingEmptyData2To(table, kNoFutureText);
    } else {
        GGLoadingView::hideAllLoadingViews(table);
    }
}

const GGMeetingListViewController::DayGroups* GGMeetingListViewController::shownGroups() const {
    switch (meetingType_) {
        case kCurrent: return &nowMeeting_;
        case kPast: return &lastMeeting_;
        case kFuture: return &nextMeetings_;
        default: return nullptr;
    }
}

// Gives null for an unknown tab, a missing section or a row out of range; the sign is tested
// before the cast, which would turn -1 into a huge index. The result points into the groups, so it
// must not be kept past a change to them, and the record it points to may itself be null, which is
// why callers test both.
const std::shared_ptr<GGMeetingItem>* GGMeetingListViewController::meetingAt(const ui::IndexPath& path) const {
    const auto* groups = shownGroups();
    if (!groups) return nullptr;
    auto it = groups->find(path.section);
    if (it == groups->end() || path.row < 0 || static_cast<std::size_t>(path.row) >= it->second.size()) return nullptr;
    return &it->second[static_cast<std::size_t>(path.row)];
}

std::optional<int> GGMeetingListViewController::numberOfSectionsInTableView(ui::TableView&) {
    const auto* groups = shownGroups();
    return groups ? static_cast<int>(groups->size()) : 0;
}

int GGMeetingListViewController::numberOfRowsInSection(ui::TableView&, int section) {
    const auto* groups = shownGroups();
    if (!groups) return 0;
    auto it = groups->find(section);
    return it == groups->end() ? 0 : static_cast<int>(it->second.size());
}

std::shared_ptr<ui::TableViewCell> GGMeetingListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGMeetingTableViewCell>(
        table.dequeueReusableCellWithIdentifier(GGMeetingTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell = GGMeetingTableViewCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    const auto* meeting = meetingAt(path);
    // Set for a missing meeting too, with null, because a reused cell may still carry the meeting
    // of another row.
    cell->setMeeting(meeting ? *meeting : nullptr);
    cell->layoutCellSubviews();
    return cell;
}

std::optional<double> GGMeetingListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return GGMeetingTableViewCell::kRowHeight;
}

std::optional<double> GGMeetingListViewController::heightForHeaderInSection(ui::TableView&, int) {
    return kHeaderHeight;
}

std::shared_ptr<ui::View> GGMeetingListViewController::viewForHeaderInSection(ui::TableView& table, int section) {
    auto header = ui::make<ui::View>(ui::Rect(0, 0, table.frame().width(), kHeaderHeight));
    header->setBackgroundColor(ui::Color::rgb255(231, 231, 231));
    auto label = ui::make<ui::Label>(ui::Rect(12, 0, table.frame().width(), kHeaderHeight));
    label->setBackgroundColor(ui::Color::clear());
    header->addSubview(label);
    // Rows share a section because their day text matched, so the first one can speak for all. A
    // section without rows gets a header with no text.
    const auto* first = meetingAt(ui::IndexPath{section, 0});
    if (first && *first)
        label->setAttributedText(sectionTitle(meetingType_ == kFuture ? (*first)->startTime : (*first)->meetingTime));
    return header;
}

void GGMeetingListViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    // Upcoming meetings are only announced here: tapping one clears the selection and opens
    // nothing.
    if (meetingType_ == kFuture) return;
    const auto* meeting = meetingAt(path);
    if (meeting && *meeting) openMeetingDetail(*meeting);
}

// Passes on a bare record with the id, the publisher and a loading text, since the detail screen
// fetches the rest by the id. The topic is set before the push so that it is there when the view
// loads. The meeting must not be null, and without a navigation controller nothing opens.
void GGMeetingListViewController::openMeetingDetail(const std::shared_ptr<GGMeetingItem>& meeting) {
    auto topic = std::make_shared<GGTopicItem>();
    topic->topicId = meeting->meetingId;
    topic->topicUser = meeting->user;
    topic->topicContent = Value(GGMeetingDetailViewController::kLoadingText);
    auto detail = ui::make<GGMeetingDetailViewController>();
    detail->setTopic(topic);
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}
