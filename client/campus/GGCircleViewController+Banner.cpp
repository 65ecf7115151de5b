// The campus feed's parent-meeting banner: a past-meetings page, one page per current
// meeting and a future-meetings page, turning every five seconds; the unread-meeting
// reminder for staff; and a meeting row refreshed in place when its detail reports.
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "campus/GGCircleViewController.h"
#include "campus/GGPostMenuView.h"
#include "campus/ParameterText.h"
#include "common/FeatureRoutes.h"
#include "core/GGUserItem.h"
#include "core/OutsideText.h"
#include "core/ReplyEnvelope.h"
#include "core/SessionStore.h"
#include "core/UserRole.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "services/AnalyticsReporter.h"
#include "ui/Font.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

// Loads the chosen class's parent meetings and shows them as turning pages in the banner over the
// campus feed. loadMeetingsReset sends the request and drops stale answers; handleMeetingData
// turns an accepted reply into entries of parentMeetings_, then renews the dots, the pages and the
// timer. The swipe view's callbacks read that same list for the page count, the contents and the
// tap target, so a change to it needs a reload after it. The unread reminder shares tipsView_ and
// the table header with the feed's other prompts. loadTopicDetail works on the feed's rows instead
// and replaces one by id.
enum PageTag { kSummaryTitle = 1, kTitleTag, kPublisher, kScope, kClock, kStatus };

// Gives the page's labels one look: white text on a clear ground. The tag matters most, because
// viewForItemAtIndex finds the labels of a reused page by it alone.
std::shared_ptr<ui::Label> pageLabel(const ui::Rect& frame, const ui::Font& font, ui::TextAlignment alignment,
                                     int tag) {
    auto label = ui::make<ui::Label>(frame);
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(ui::Color::white());
    label->setFont(font);
    label->setTextAlignment(alignment);
    label->setTag(tag);
    return label;
}

// The count of past meetings as the reply said it: a number, or a text of digits alone (" 3 ").
// Anything else (none, "", a list, a record, "x") says no count at all, which is not 0.
std::optional<int> saidCount(const Value& value) {
    // A number is taken as it stands, so a sent 0 is a real count and the page says "0个". Only
    // nullopt makes the page leave the number out.
    if (value.isInteger() || value.isDouble()) return value.intValue();
    if (!value.isString()) return std::nullopt;
    // The digit test runs on the trimmed text: " 3 " passes as "3", while "-3" and "3.5" each hold
    // a character that is no digit. The empty check is needed besides, because all_of is true for
    // an empty range.
    const std::string_view digits = outside_text::trimmedId(value.view());
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return value.intValue();
}

}  // namespace

// With reset the reply replaces the pages; without it they are added to those already there. The
// reminder comes by value because the failure handler has to keep it alive until the answer
// arrives, when the table may no longer hold it.
void GGCircleViewController::loadMeetingsReset(bool reset, const std::shared_ptr<GGClassItem>& classItem,
                                               std::shared_ptr<ui::View> keptReminder) {
    // Raised before the request goes out, so each call outdates the earlier ones. If calls 4 and 5
    // are both under way, the answer to 4 finds the counter at 5 and is dropped, in whatever order
    // the two arrive.
    const auto generation = ++meetingGeneration_;
    const std::string classId = classItem ? classItem->classId.description() : std::string();
    // The reminder a pull took down comes back only for the class it was shown for.
    if (classId != meetingsClassId_) keptReminder = nullptr;
    // Another class's pages go at once, from the banner too: left there, they would show that
    // class's meetings over this one's feed until an answer came, and with the server out of
    // reach for good. The same class keeps its pages until the new ones came, so a request
    // that fails leaves the banner as it was.
    if (reset && classId != meetingsClassId_ && !parentMeetings_.empty()) {
        parentMeetings_.clear();
        setupDDPageControl();
        if (auto pages = bannerView()) pages->reloadData();
        // The band stands for the new class's pages on their way, as on a first load.
        setBannerLoadFailed(false);
    }
    // Stored only after the comparisons above, which need the class of the previous request. Set
    // any earlier, the ids would be equal and the other class's pages and reminder would stay.
    meetingsClassId_ = classId;
    // The handlers hold the screen weakly, so a slow request does not keep a closed screen alive.
    std::weak_ptr<GGCircleViewController> weak = selfScreen();
    // A newer request, or another class chosen meanwhile, makes the answer stale: it shows nothing.
    auto current = [weak, generation, classId]() -> std::shared_ptr<GGCircleViewController> {
        auto self = weak.lock();
        if (!self || generation != self->meetingGeneration_) return nullptr;
        // The choice can move without a new meeting request, so the counter alone is not enough.
        // Ids are compared rather than pointers, because followChosenClass may put a newer object
        // in place of the same class.
        const auto& chosen = self->statusType_ ? self->statusType_->classObj : nullptr;
        if (!chosen || chosen->classId.description() != classId) return nullptr;
        return self;
    };
    // A load that brought nothing says nothing of the unread meetings either: the reminder
    // taken down for it goes back up, unless another prompt took its place meanwhile.
    auto failed = [current, keptReminder] {
        auto self = current();
        if (!self) return;
        self->setBannerLoadFailed(true);
        if (keptReminder && !self->tipsView_) {
            self->tipsView_ = keptReminder;
            self->meetingReminder_ = keptReminder;
            if (self->tableView_) self->tableView_->setTableHeaderView(keptReminder);
        }
    };
    // A reply without the current meetings' list is no answer: its past count alone would
    // put a made-up "0个" over the pages shown.
    ScreenRequest::get(kMeetingListPath, Value{{"classObjId", parameterText(classItem ? classItem->classId : Value())}})
        .quietRefusal()
        .unwaited()
        .wantsList("PMStatus")
        .onRefusal([current, failed](const ReplyEnvelope& reply) {
            // The warning is held back for a stale answer too, so a refusal for a class the user
            // has left shows nothing.
            if (!current()) return;
            widgets::ProgressPrompt::showWarning(reply.refusalText());
            failed();
        })
        .onFailure([failed](const ScreenRequest::Failure& failure) {
            if (failure.saysNothing()) return;
            failed();
        })
        .send(*this, [current, reset](ReplyEnvelope& reply) {
            auto self = current();
            if (!self) return;
            self->setBannerLoadFailed(false);
            // The old pages go only now, with the new answer in hand, and before
            // handleMeetingData, which only appends: 4 old pages and a reply worth 4 would
            // otherwise make 8.
            if (reset) self->parentMeetings_.clear();
            self->handleMeetingData(reply.reply());
        });
}

// Appends pages in the order they turn. Two current and three future meetings give 1 + 2 + 1 = 4
// pages, since the future ones share a page. An empty willPMStatus list still gets its page, with
// "0个"; a missing one gets none.
void GGCircleViewController::handleMeetingData(const Value& reply) {
    auto user = SessionStore::currentUser();
    // Without a user the role is -1, which differs from the parent's. The test below therefore
    // asks for the user as well, or nobody signed in would count as staff.
    const long long role = user ? user->role.integerValue() : -1;
    if (user && role != UserRoleParent) {
        if (reply["existsUnread"].integerValue() < 1) {
            GGPostMenuView::setBadeImageViewHidden(true);
        } else {
            // These two roles are reminded only when they hold a class; other staff need none.
            // Without a class the badge is left as it was, neither shown nor hidden.
            const bool classTeacher = role == UserRoleTeacher || role == UserRoleClassTeacher;
            if (!classTeacher || (user->classItems && !user->classItems->empty())) {
                GGPostMenuView::setBadeImageViewHidden(false);
                showHaveUnReadMeetingTipsView();
            }
        }
    }

    auto past = std::make_shared<GGMeetingItem>();
    past->amountHisPM = reply["amountHisPM"];
    past->meetingType = GGMeetingItem::kHistoryEntry;
    past->typeString = Value("往期回顾");
    // Without a count the page still leads to the past meetings; it only says no number.
    const auto pastCount = saidCount(reply["amountHisPM"]);
    past->meetingTitle = Value(pastCount ? fmt::format("{}个 点此回顾>", *pastCount) : std::string("点此回顾>"));
    parentMeetings_.push_back(past);

    if (const auto* current = reply["PMStatus"].asArray()) {
        for (const auto& entry : *current) {
            auto item = GGMeetingItem::createByParameter(entry);
            item->meetingType = GGMeetingItem::kCurrentMeeting;
            // The page's label follows the publisher's role: class for teachers, grade for a grade
            // head or counsellor, whole school for a principal. A meeting without a user gives -1
            // and, like the remaining roles, an empty label.
            const long long publisher = item->user ? item->user->role.integerValue() : -1;
            switch (publisher) {
                case UserRoleTeacher:
                case UserRoleClassTeacher: item->typeString = Value("班级家长会"); break;
                case UserRoleGradeHead:
                case UserRoleCounsellor: item->typeString = Value("年级家长会"); break;
                case UserRolePrincipal: item->typeString = Value("全校家长会"); break;
                default: item->typeString = Value(""); break;
            }
            parentMeetings_.push_back(item);
        }
    }
    if (const auto* future = reply["willPMStatus"].asArray()) {
        auto next = std::make_shared<GGMeetingItem>();
        next->meetingType = GGMeetingItem::kNextMeetingsEntry;
        next->typeString = Value("下期预告？");
        next->meetingTitle = Value(fmt::format("{}个 点此了解>", future->size()));
        parentMeetings_.push_back(next);
    }
    // Dots and pages are both drawn from parentMeetings_, so they wait until the last entry is in.
    // Restarting the timer at the end gives the page now showing a full interval.
    setupDDPageControl();
    if (auto pages = bannerView()) pages->reloadData();
    startTimer();
}

// One control serves every set of pages. It is taken out and added again at the end, which puts it
// in front of the banner's other subviews.
void GGCircleViewController::setupDDPageControl() {
    auto pages = bannerView();
    if (!pages) return;
    if (pageControl_) pageControl_->removeFromSuperview();
    if (!pageControl_) pageControl_ = ui::make<widgets::ExtendedPageControl>(ui::Rect{});
    const ui::Rect area = pages->bounds();
    // The width leaves room for the labels at the right: on a banner 320 wide the dots run from 8
    // to 118, just where viewForItemAtIndex starts the publisher label. Changing one of the two
    // means changing the other.
    pageControl_->setFrame(ui::Rect(8, area.height() - 22, area.width() - 210, 20));
    pageControl_->setNumberOfPages(static_cast<long>(parentMeetings_.size()));
    pageControl_->setCurrentPage(pages->currentItemIndex());
    // With the redraw deferred, whoever sets the current page has to call updateCurrentPageDisplay
    // after it, as swipeViewCurrentItemIndexDidChange does.
    pageControl_->setDefersCurrentPageDisplay(true);
    pageControl_->setPageIndicatorTintColor(ui::Color::rgb255(186, 180, 184));
    pageControl_->setCurrentPageIndicatorTintColor(ui::Color::rgb255(254, 199, 38));
    pageControl_->setAlignment(widgets::ExtendedPageControl::Alignment::Left);
    pageControl_->setIndicatorDiameter(4);
    pageControl_->setIndicatorMargin(4);
    pages->addSubview(pageControl_);
}

// The old timer is stopped first, or two would turn the pages side by side. Off screen no new one
// is made, and bannerTimerPaused_ records that the banner is waiting.
void GGCircleViewController::startTimer() {
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
    bannerTimerPaused_ = !onScreen_;
    if (bannerTimerPaused_) return;
    timer_ = foundation::Timer::scheduled(kBannerInterval, true, selfScreen(),
                                          [](GGCircleViewController& self, foundation::Timer&) { self.nextFeature(); });
}

// Goes one page on and wraps round: with 4 pages, 3 + 1 = 4 is not below 4, so page 0 follows. An
// empty banner is not scrolled at all.
void GGCircleViewController::nextFeature() {
    auto pages = bannerView();
    if (!pages || pages->numberOfItems() == 0) return;
    const long next = pages->currentItemIndex() + 1;
    pages->scrollToItemAtIndex(next < pages->numberOfItems() ? next : 0, 0.3);
}

long GGCircleViewController::numberOfItemsInSwipeView(widgets::SwipeView&) {
    return static_cast<long>(parentMeetings_.size());
}

std::optional<ui::Size> GGCircleViewController::swipeViewItemSize(widgets::SwipeView& swipeView) {
    return swipeView.bounds().size;
}

// Builds the labels once for a new page and fills them on each call. A reused page still carries
// its last entry's text, fonts and hidden flags, so both kinds of entry have to set or hide the
// labels they share.
std::shared_ptr<ui::View> GGCircleViewController::viewForItemAtIndex(widgets::SwipeView& swipeView, long index,
                                                                     std::shared_ptr<ui::View> page) {
    if (!page) {
        const ui::Rect area = swipeView.bounds();
        page = ui::make<ui::View>(area);
        page->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        const double w = area.width();
        const double bottom = area.height();
        auto summary = pageLabel(ui::Rect(0, 15, w - 10, 40), ui::Font::boldSystemFont(20), ui::TextAlignment::Center,
                                 kSummaryTitle);
        QVView::setCenterX(*summary, w / 2);
        auto title =
            pageLabel(ui::Rect(0, 35, w - 10, 60), ui::Font::boldSystemFont(26), ui::TextAlignment::Center, kTitleTag);
        title->setNumberOfLines(2);
        QVView::setCenterX(*title, w / 2);
        // The bottom row runs from left to right, each piece placed from the one before. At a
        // width of 320 the publisher spans 118 to 198, the scope 202 to 262, and the clock starts
        // at 266.
        const double dotsRight = 8 + (w - 210);
        auto publisher = pageLabel(ui::Rect(dotsRight, bottom - 28, 80, 20), ui::Font::systemFont(12),
                                   ui::TextAlignment::Right, kPublisher);
        auto scope = pageLabel(ui::Rect(publisher->frame().maxX() + 4, bottom - 28, 60, 20), ui::Font::systemFont(12),
                               ui::TextAlignment::Center, kScope);
        auto clock = ui::make<ui::ImageView>(ui::Rect{});
        clock->setImage(ui::Image::named("icon_clock1"));
        const ui::Size clockSize = clock->image().size();
        clock->setFrame(ui::Rect(scope->frame().maxX() + 4, bottom - 25, clockSize.width, clockSize.height));
        clock->setHidden(true);
        clock->setTag(kClock);
        auto status = pageLabel(ui::Rect(clock->frame().maxX() + 2, bottom - 28, 40, 20), ui::Font::systemFont(12),
                                ui::TextAlignment::Left, kStatus);
        for (const std::shared_ptr<ui::View>& v :
             std::initializer_list<std::shared_ptr<ui::View>>{summary, title, publisher, scope, clock, status})
            page->addSubview(v);
    }
    // The negative test comes before the cast, which would turn -1 into a huge number. An index
    // past the list gets the page as it is, with nothing filled in.
    if (index < 0 || static_cast<std::size_t>(index) >= parentMeetings_.size()) return page;
    const auto& item = parentMeetings_[static_cast<std::size_t>(index)];
    // The cast gives null when the page has no label under the tag, hence the checks before each
    // use.
    auto label = [&](int tag) { return std::dynamic_pointer_cast<ui::Label>(page->viewWithTag(tag)); };
    auto summary = label(kSummaryTitle);
    auto title = label(kTitleTag);
    auto publisher = label(kPublisher);
    auto scope = label(kScope);
    auto status = label(kStatus);
    const auto text = [](const Value& v) { return shownText(v); };
    const bool isSummary = item->meetingType != GGMeetingItem::kCurrentMeeting;
    for (const auto& l : {publisher, scope, status})
        if (l) l->setHidden(isSummary);
    if (summary) summary->setHidden(!isSummary);
    if (isSummary) {
        if (summary) summary->setText(text(item->typeString));
        if (title) {
            // Set in both branches, because a reused page may come from the other kind, whose
            // title is 24 points instead of 26.
            title->setFont(ui::Font::boldSystemFont(26));
            title->setText(text(item->meetingTitle));
        }
        return page;
    }
    if (title) {
        title->setFont(ui::Font::boldSystemFont(24));
        title->setText(text(item->meetingTitle));
    }
    if (publisher) publisher->setText(item->user ? text(item->user->userName()) : std::string());
    if (scope) scope->setText(text(item->typeString));
    if (status) {
        // 2 is under way and 1 not yet begun; any other number, 0 or 3 alike, reads as ended.
        const long long state = item->curStatus.integerValue();
        status->setText(state == 2 ? "进行中" : state == 1 ? "未开始" : "已结束");
    }
    return page;
}

void GGCircleViewController::swipeViewCurrentItemIndexDidChange(widgets::SwipeView& swipeView) {
    if (!pageControl_) return;
    pageControl_->setCurrentPage(swipeView.currentItemIndex());
    pageControl_->updateCurrentPageDisplay();
}

void GGCircleViewController::didSelectItemAtIndex(widgets::SwipeView&, long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= parentMeetings_.size()) return;
    const auto& item = parentMeetings_[static_cast<std::size_t>(index)];
    const long long type = item->meetingType;
    auto& analytics = services::AnalyticsReporter::shared();
    // Types 1 and 2 lead to a list of meetings and pass the type on to it, with the chosen class
    // or null. Whatever else comes is treated as a single meeting.
    if (type == 1 || type == 2) {
        analytics.event(type == 1 ? "circle_focus_past" : "circle_focus_foreshow");
        openMeetingList(statusType_ ? statusType_->classObj : nullptr, static_cast<int>(type));
        return;
    }
    analytics.event("circle_focus_now");
    // The detail is opened with a topic, so one is made from what the page knows: the meeting's
    // id, its publisher and a loading text. The -1 goes where a row index would, as a banner page
    // is no row of the feed.
    auto topic = std::make_shared<GGTopicItem>();
    topic->topicId = item->meetingId;
    topic->topicUser = item->user;
    topic->topicContent = Value(kLoadingTopicText);
    openMeetingDetail(topic, -1);
}

void GGCircleViewController::openMeetingList(const std::shared_ptr<GGClassItem>& classItem, int meetingType) {
    pushHidingBottomBar(FeatureRoutes::meetingList(classItem, meetingType));
}

void GGCircleViewController::showHaveUnReadMeetingTipsView() {
    const double width = view()->bounds().width();
    auto bar = ui::make<ui::View>(ui::Rect(0, 0, width, 43));
    bar->setBackgroundColor(ui::Color::rgb255(255, 249, 209));
    // Centred by hand: at a width of 320 the label starts at (320 - 150) / 2 = 85, and the bell
    // ends 2 points before it, at 83, however wide its image is.
    auto label = ui::make<ui::Label>(ui::Rect((width - 150) / 2, 0, 150, 43));
    label->setBackgroundColor(ui::Color::clear());
    label->setText("本周家长会主题提醒");
    label->setFont(ui::Font::systemFont(16));
    label->setTextColor(ui::Color::rgb255(255, 125, 125));
    label->setTextAlignment(ui::TextAlignment::Center);
    bar->addSubview(label);
    auto bell = ui::make<ui::ImageView>(ui::Rect{});
    bell->setImage(ui::Image::named("icon_ling"));
    const ui::Size bellSize = bell->image().size();
    bell->setFrame(
        ui::Rect(label->frame().x() - 2 - bellSize.width, (43 - bellSize.height) / 2, bellSize.width, bellSize.height));
    bar->addSubview(bell);
    auto arrow = ui::make<ui::ImageView>(ui::Rect{});
    arrow->setImage(ui::Image::named("icon_arrow_red"));
    const ui::Size arrowSize = arrow->image().size();
    arrow->setFrame(
        ui::Rect(width - 15 - arrowSize.width, (43 - arrowSize.height) / 2, arrowSize.width, arrowSize.height));
    bar->addSubview(arrow);
    // The screen owns the bar through tipsView_, so a strong pointer in the bar's tap handler
    // would close a ring and keep both alive.
    std::weak_ptr<GGCircleViewController> weak = selfScreen();
    QVView::setTapActionWithBlock(*bar, [weak] {
        auto self = weak.lock();
        if (!self) return;
        services::AnalyticsReporter::shared().event("circle_remind");
        GGPostMenuView::setBadeImageViewHidden(true);
        if (self->tableView_) self->tableView_->setTableHeaderView(nullptr);
        self->tipsView_ = nullptr;
        self->openMeetingChooser();
    });
    // tipsView_ holds whichever prompt is up, while meetingReminder_ is set for the reminder
    // alone: addTipsViewWithMessage replaces the first and leaves the second.
    tipsView_ = bar;
    meetingReminder_ = bar;
    if (tableView_) tableView_->setTableHeaderView(bar);
}

void GGCircleViewController::loadTopicDetail(const foundation::Notification& notification) {
    const auto topic = notification.userInfo["TOPIC"].as<GGTopicItem>();
    // The row is found by the meeting's id: the list may have changed since the detail
    // screen was given its index.
    const Value meetingId = topic ? topic->topicId : Value();
    std::weak_ptr<GGCircleViewController> weak = selfScreen();
    ScreenRequest::get(kMeetingGetPath, Value{{"pmId", parameterText(meetingId)}})
        .quietRefusal()
        .unwaited()
        .send(*this, [weak, meetingId](ReplyEnvelope& reply) {
            auto self = weak.lock();
            const Value& meeting = reply.payload("pm");
            // A record that names no meeting replaces no row.
            if (!self || !reply.hasRecord("pm", "id")) return;
            auto item = GGTopicItem::createByParameter(meeting);
            if (!item) return;
            // The row shows one number for the whole meeting, so its themes' new replies are added
            // up: 2, 0 and 3 make 5. Without themes the sum is 0.
            long long replies = 0;
            if (item->themes)
                for (const auto& theme : *item->themes)
                    if (theme) replies += theme->amountNewReply.integerValue();
            item->amountNewReply = Value(replies);
            item->topicType = Value("1");
            // Looked up when the answer is here, not when the request left, since rows may have
            // moved meanwhile. If the meeting is no longer listed, the answer is dropped.
            std::optional<std::size_t> row = self->rowOfTopicId(meetingId);
            if (!row) return;
            self->topics_[*row] = item;
            if (self->tableView_)
                self->tableView_->reloadRowsAtIndexPaths({ui::IndexPath{self->topicSection(), static_cast<int>(*row)}},
                                                         ui::TableViewRowAnimation::None);
        });
}
