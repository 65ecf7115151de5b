/*
 * Shows a person's meetings as one list, or, for kMyParent, as two tabs over two lists. Loading
 * the view creates the table, starts the first request and then arranges the tab bar for the user
 * type. Replies fill joinMetting_ and unjoinMeeting_, and the table callbacks read whichever of
 * them shownList picks. Pulling down replaces the lists, while pulling up adds a further page for
 * the two teacher types only. The user type and id have to be set before the view loads, since the
 * table and first request depend on them.
 */
#include "meetings/GGMyMeetingViewController.h"

#include <fmt/format.h>

#include <mutex>

#include "foundation/Value.h"
#include "kit/FailedListLoad.h"
#include "kit/FreshRowTimes.h"
#include "kit/GGLoadingView.h"
#include "kit/Paging.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "meetings/GGMyMeetingCell.h"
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

constexpr ui::Color kMyMeetingBlue = ui::Color::rgb255(3, 162, 221);
constexpr double kMyMeetingBarHeight = 50;

std::shared_ptr<ui::Label> countLabel(ui::View& parent, double x) {
    auto l = ui::make<ui::Label>(ui::Rect(x, 26, 160, 16));
    l->setFont(ui::Font::systemFont(12));
    l->setTextColor(ui::Color::rgb255(150, 150, 150));
    l->setTextAlignment(ui::TextAlignment::Center);
    l->setBackgroundColor(ui::Color::clear());
    // The count lies over its tab button; without this a tap on the number would not reach the
    // button.
    l->setUserInteractionEnabled(false);
    parent.addSubview(l);
    return l;
}

// The bar of the two tabs (signed in, not yet) with their counts and underline; the list
// itself is made in code under it.
void buildGGMyMeetingViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGMyMeetingViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, screen.height() - 64));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    GGMyMeetingViewController::Outlets o;
    auto bar = ui::make<ui::View>(ui::Rect(0, 0, 320, kMyMeetingBarHeight));
    bar->setBackgroundColor(ui::Color::white());
    root->addSubview(bar);
    o.myMeetingButtonView = bar;
    std::vector<std::shared_ptr<ui::Button>> buttons;
    // The order matters: the first entry becomes the left tab and myMeetingButton_[0], which setup
    // treats as the selected one, and the count labels below are placed to match.
    const std::pair<const char*, int> tabs[] = {{"已参加", GGMyMeetingViewController::kSignedTag},
                                                {"待参加", GGMyMeetingViewController::kUnsignedTag}};
    for (int i = 0; i < 2; ++i) {
        auto b = ui::make<ui::Button>(ui::Rect(i * 160, 0, 160, kMyMeetingBarHeight));
        b->setTitle(tabs[i].first, ui::ControlState::Normal);
        b->setTitleColor(ui::Color::rgb255(70, 70, 70), ui::ControlState::Normal);
        b->titleLabel()->setFont(ui::Font::systemFont(15));
        // Lifts the title to leave room for the count, which starts at 26 in the bar of 50.
        b->setTitleEdgeInsets(ui::EdgeInsets{-14, 0, 0, 0});
        b->setTag(tabs[i].second);
        bar->addSubview(b);
        buttons.push_back(b);
    }
    o.joinMeetingCountLable = countLabel(*bar, 0);
    o.unJoinMeetingCountLable = countLabel(*bar, 160);
    // Its centre is 30 + 50 = 80, the middle of the first tab (0 to 160). Choosing the second tab
    // moves it to 240.
    auto line = ui::make<ui::View>(ui::Rect(30, kMyMeetingBarHeight - 3, 100, 3));
    line->setBackgroundColor(kMyMeetingBlue);
    bar->addSubview(line);
    o.lineVIew = line;
    // Without an owner of this type the views are still built, but nothing reacts to the tabs.
    if (owner) {
        for (auto& b : buttons)
            b->addTarget<GGMyMeetingViewController>(
                owner, ui::ControlEvent::TouchUpInside,
                [](GGMyMeetingViewController& s, ui::Control& c) { s.meetingButtonAction(&c); });
        owner->connect(std::move(o), buttons);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGMyMeetingViewController::~GGMyMeetingViewController() = default;

// shared_from_this needs a screen that a shared_ptr already owns, so this cannot be used from a
// constructor.
std::shared_ptr<GGMyMeetingViewController> GGMyMeetingViewController::selfScreen() {
    return std::static_pointer_cast<GGMyMeetingViewController>(shared_from_this());
}

void GGMyMeetingViewController::connect(Outlets outlets, std::vector<std::shared_ptr<ui::Button>> buttons) {
    outlets_ = std::move(outlets);
    myMeetingButton_ = std::move(buttons);
}

void GGMyMeetingViewController::loadView() {
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGMyMeetingViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    // Falls back to the base class's view when loading the nib has not set one, as happens when
    // the builder finds no owner.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGMyMeetingViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    // Has to come before setup, which returns without placing anything when there is no table yet.
    setuptableview();
    loadMeetingsReset(true);
    setup();
}

// Makes the list on first use. shownList and the reply handler call this just for that effect, so
// that they can use joinMetting_ directly afterwards.
MutableList<GGTopicItem> GGMyMeetingViewController::joinMetting() {
    if (!joinMetting_) joinMetting_ = makeMutableList<GGTopicItem>();
    return joinMetting_;
}

MutableList<GGTopicItem> GGMyMeetingViewController::unjoinMeeting() {
    if (!unjoinMeeting_) unjoinMeeting_ = makeMutableList<GGTopicItem>();
    return unjoinMeeting_;
}

void GGMyMeetingViewController::setuptableview() {
    auto v = view();
    // These two types get no further pages, so their table only offers the pull at the top. This
    // is fixed when the table is made; a later change of user type does not alter it.
    const bool headerOnly = userType_ == kMyParent || userType_ == kOtherChild;
    tableView_ = PullingRefreshTableView::initTableView(
        nullptr, ui::TableViewStyle::Plain, v->bounds(), ui::Color::rgb255(242, 242, 242), headerOnly,
        ui::TableViewCellSeparatorStyle::None, ui::Color::clear(), selfScreen());
    v->addSubview(tableView_);
}

void GGMyMeetingViewController::setup() {
    auto v = view();
    auto bar = outlets_.myMeetingButtonView.lock();
    const bool tabs = userType_ == kMyParent;
    if (bar) bar->setHidden(!tabs);
    switch (userType_) {
        case kMyParent: configTitleViewWithText("我的家长会"); break;
        case kOtherChild: configTitleViewWithText("参加的家长会"); break;
        case kMyTeacher: configTitleViewWithText("我的家长会"); break;
        case kOtherTeacher: configTitleViewWithText("发布的家长会"); break;
        default: break;
    }
    if (!v || !tableView_) return;
    if (tabs && bar) {
        // Puts the table under the bar and shortens it by the same amount: with a view 500 high
        // and a bar of 50, it runs from 50 to 500.
        QVView::setTop(*tableView_, bar->frame().maxY());
        QVView::setHeight(*tableView_, v->bounds().height() - bar->frame().height());
        // The first tab starts out selected, and a selected tab takes no taps.
        if (!myMeetingButton_.empty()) myMeetingButton_[0]->setUserInteractionEnabled(false);
        // The table was added to the view after the bar and would otherwise lie above it.
        v->bringSubviewToFront(bar.get());
    } else {
        tableView_->setFrame(v->bounds());
    }
}

void GGMyMeetingViewController::meetingButtonAction(ui::Control* sender) {
    if (!sender) return;
    // All tabs are freed first and the chosen one is blocked again below, so exactly one stays
    // inert and a second tap on it does nothing. A sender with neither tag leaves the shown list
    // as it was.
    for (auto& b : myMeetingButton_) b->setUserInteractionEnabled(true);
    if (sender->tag() == kUnsignedTag) {
        myJoinMeetingType_ = 1;
        services::AnalyticsReporter::shared().event("待参加的家长会");
    } else if (sender->tag() == kSignedTag) {
        myJoinMeetingType_ = 0;
    }
    // No request is needed, since one reply carries the lists of both tabs.
    if (tableView_) tableView_->reloadData();
    sender->setUserInteractionEnabled(false);
    moveLineViewWithTarget(*sender);
}

void GGMyMeetingViewController::moveLineViewWithTarget(const ui::View& target) {
    const double x = target.center().x;
    // Held weakly, so a running animation does not keep the line alive once its screen has gone.
    std::weak_ptr<ui::View> weak = outlets_.lineVIew;
    ui::animate(0.3, [weak, x] {
        if (auto l = weak.lock()) QVView::setCenterX(*l, x);
    });
}

// Gives a pointer to the member itself, so it is good only while the screen lives. It is null for
// a kMyParent screen whose tab value is neither 0 nor 1; callers that may meet that must check.
// Other user types have a single list, kept in joinMetting_ whatever the tab value.
const MutableList<GGTopicItem>* GGMyMeetingViewController::shownList() {
    joinMetting();
    unjoinMeeting();
    if (userType_ != kMyParent) return &joinMetting_;
    if (myJoinMeetingType_ == 1) return &unjoinMeeting_;
    if (myJoinMeetingType_ == 0) return &joinMetting_;
    return nullptr;
}

// Returns how many items the server sent, not how much the list grew, because the caller compares
// it with the page size. Anything but an array returns 0 and leaves the list alone, even on reset.
std::size_t GGMyMeetingViewController::take(const Value& items, MutableList<GGTopicItem>& list, bool reset) {
    const auto* array = items.asArray();
    if (!array) return 0;
    // A fresh start stands for the whole list: an empty one leaves nothing behind.
    if (reset) list->clear();
    std::vector<std::shared_ptr<GGTopicItem>> page;
    for (const Value& item : *array) page.push_back(GGTopicItem::createByParameter(item));
    appendUnshown(*list, std::move(page), &GGTopicItem::topicId);
    return array->size();
}

void GGMyMeetingViewController::finishLoading() {
    if (tableView_) tableView_->tableViewDidFinishedLoading();
    if (auto v = view()) widgets::ProgressPrompt::hidePromptForView(*v, true);
}

void GGMyMeetingViewController::loadMeetingsReset(bool reset) {
    // Stays empty on a reset or when nothing is listed yet; otherwise it is the topicTime of the
    // last listed meeting, from which the next page is asked for.
    std::string cursor;
    if (!reset) {
        const auto* list = shownList();
        if (list && *list && !(*list)->empty()) cursor = outside_text::text((*list)->back()->topicTime);
    }
    foundation::Dictionary parameters;
    const char* path = kParentPath;
    // The same userId_ travels under a different key by type: uId for kMyParent, sId for
    // kOtherChild, and uId with a type on the teacher path for the rest.
    if (userType_ == kMyParent) {
        parameters["uId"] = Value(userId_);
    } else if (userType_ == kOtherChild) {
        parameters["sId"] = Value(userId_);
    } else {
        path = kTeacherPath;
        parameters["uId"] = Value(userId_);
        parameters["type"] = Value(1);
    }
    parameters["timestamp"] = Value(cursor);
    parameters["size"] = Value(kPageSize);
    // The callbacks may run after the screen has been closed; each locks this pointer and does
    // nothing if the screen is gone.
    std::weak_ptr<GGMyMeetingViewController> weak = selfScreen();
    // Copied so that the check of the reply needs no access to the screen.
    const int type = userType_;
    ScreenRequest::get(path, Value(std::move(parameters)))
        .wants([type](const ReplyEnvelope& reply) {
            // One of the two lists is enough to accept the reply. The handler below therefore
            // tests each again, and a list that did not come keeps its meetings and its count.
            if (type == kMyParent) return reply.payload("signInPM").isArray() || reply.payload("unSignInPM").isArray();
            return reply.payload(type == kOtherChild ? "signInPM" : "status").isArray();
        })
        .spinner()
        .onEnd([weak] {
            if (auto self = weak.lock()) self->finishLoading();
        })
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            if (auto self = weak.lock()) showFailedListLoad(failure, self->tableView_, self->hasMeetings());
        })
        .send(*this, [weak, reset](ReplyEnvelope& envelope) {
            auto self = weak.lock();
            if (!self) return;
            if (self->tableView_) GGLoadingView::hideAllLoadingViews(self->tableView_);
            const Value& reply = envelope.reply();
            // take dereferences the lists, so both must exist before it is called.
            self->joinMetting();
            self->unjoinMeeting();
            if (self->userType_ == kMyParent) {
                if (reply["signInPM"].isArray()) {
                    take(reply["signInPM"], self->joinMetting_, reset);
                    if (auto l = self->outlets_.joinMeetingCountLable.lock())
                        l->setText(fmt::format("{}", self->joinMetting_->size()));
                }
                if (reply["unSignInPM"].isArray()) {
                    take(reply["unSignInPM"], self->unjoinMeeting_, reset);
                    if (auto l = self->outlets_.unJoinMeetingCountLable.lock())
                        l->setText(fmt::format("{}", self->unjoinMeeting_->size()));
                }
            } else {
                const char* key = self->userType_ == kOtherChild ? "signInPM" : "status";
                if (reply[key].isArray()) {
                    // A full page leaves pulling up open even if nothing follows; an empty array
                    // then counts as 0 and closes it. kOtherChild is left out of this, as it never
                    // asks for a second page.
                    const std::size_t came = take(reply[key], self->joinMetting_, reset);
                    // A short page is the last one: pulling up asks no further.
                    if (self->tableView_ && self->userType_ != kOtherChild)
                        self->tableView_->setReachedTheEnd(came < static_cast<std::size_t>(kPageSize));
                }
            }
            if (self->tableView_) self->tableView_->reloadData();
        });
}

// Either list counts, whichever tab is open, so a failed load over an empty tab still reports
// meetings if the other tab has some. Being const, it cannot create the lists and has to allow for
// null ones.
bool GGMyMeetingViewController::hasMeetings() const {
    return (joinMetting_ && !joinMetting_->empty()) || (unjoinMeeting_ && !unjoinMeeting_->empty());
}

void GGMyMeetingViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // The table works its pull gestures from these scroll events, so both scroll callbacks have to
    // be passed on to it.
    if (tableView_ && &scrollView == tableView_.get()) tableView_->tableViewDidScroll(scrollView);
}

void GGMyMeetingViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (tableView_ && &scrollView == tableView_.get()) tableView_->tableViewDidEndDragging(scrollView);
}

void GGMyMeetingViewController::pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) {
    if (&table == tableView_.get()) loadMeetingsReset(true);
}

void GGMyMeetingViewController::pullingTableViewDidStartLoading(PullingRefreshTableView& table) {
    // Parent and child lists are not paged, so a pull at the bottom asks for nothing there.
    if (&table == tableView_.get() && (userType_ == kMyTeacher || userType_ == kOtherTeacher)) loadMeetingsReset(false);
}

int GGMyMeetingViewController::numberOfRowsInSection(ui::TableView&, int) {
    const auto* list = shownList();
    // A null list counts as 0 rows, which is what lets cellForRowAtIndexPath dereference shownList
    // without a check.
    return list && *list ? static_cast<int>((*list)->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> GGMyMeetingViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGMyMeetingCell>(
        table.dequeueReusableCellWithIdentifier(GGMyMeetingCell::kReuseIdentifier));
    if (!cell) {
        cell = GGMyMeetingCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    const auto& meeting = (**shownList())[static_cast<std::size_t>(path.row)];
    cell->setMeeting(meeting);
    // Set for every row, with or without pictures, because a reused cell still has the hidden
    // state of its previous meeting.
    cell->iconImageView()->setHidden(!meeting->images || meeting->images->empty());
    cell->layoutCellSubviews();
    return cell;
}

std::optional<double> GGMyMeetingViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return GGMyMeetingCell::kRowHeight;
}

void GGMyMeetingViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    const auto* list = shownList();
    // A row that is not in the current list opens nothing; the negative test must precede the
    // cast, which would turn -1 into a huge index.
    if (!list || !*list || path.row < 0 || static_cast<std::size_t>(path.row) >= (*list)->size()) return;
    auto detail = ui::make<GGMeetingDetailViewController>();
    detail->setTopic((**list)[static_cast<std::size_t>(path.row)]);
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void GGMyMeetingViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    // Row times tell how long ago a meeting was published and were fixed when the row was filled,
    // so they are renewed whenever the screen appears, such as on return from a detail.
    renewVisibleRowTimes(tableView_.get());
}
