/*
 * Shows the users of one meeting in a single table, switched by meetingUserType_ between a
 * signed-in list copied from the topic and a not-signed-in list fetched from the server. loadView
 * builds the views and connects the outlets; viewDidLoad then sets up the starting tab, attaches
 * the table and sends the request, so the opener sets the topic and the type before the view
 * loads. A tab tap changes the type and redraws the table, placeholder, marker and count from it.
 * A reminder travels from a cell's button to didClickTipButtonWith, and its reply marks the user
 * and reloads that row.
 */
#include "meetings/GGSiginListViewController.h"

#include <fmt/format.h>

#include <mutex>
#include <string>

#include "common/FeatureRoutes.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/OutsideText.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "kit/FailedListLoad.h"
#include "kit/GGLoadingView.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "meetings/GGSiginUserListCell.h"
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

constexpr ui::Color kSiginListBlue = ui::Color::rgb255(3, 162, 221);

// The tag matters more than the title: siginButtonAction reads it to tell which list was asked
// for.
std::shared_ptr<ui::Button> tab(ui::View& parent, const ui::Rect& frame, const char* title, int tag) {
    auto b = ui::make<ui::Button>(frame);
    b->setTitle(title, ui::ControlState::Normal);
    b->setTitleColor(ui::Color::rgb255(100, 100, 100), ui::ControlState::Normal);
    b->titleLabel()->setFont(ui::Font::systemFont(15));
    b->setTag(tag);
    parent.addSubview(b);
    return b;
}

// The tabs on top with their marker, the table under them, the count line as the
// table's footer.
void buildGGSiginListViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGSiginListViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // Outlets hold weak pointers, so the view hierarchy under root keeps these views alive. The
    // two tab buttons are also held strongly, through the vector given to connect.
    GGSiginListViewController::Outlets o;
    auto holder = ui::make<ui::View>(ui::Rect(0, 0, 320, 44));
    holder->setBackgroundColor(ui::Color::white());
    root->addSubview(holder);
    o.buttonView = holder;
    auto signedTab = tab(*holder, ui::Rect(0, 0, 160, 44), "已签到", GGSiginListViewController::kSignedTag);
    auto unsignedTab = tab(*holder, ui::Rect(160, 0, 160, 44), "未签到", GGSiginListViewController::kUnsignedTag);
    o.siginButton = signedTab;
    o.unSiginButton = unsignedTab;
    auto division = ui::make<ui::View>(ui::Rect(160, 10, 1, 24));
    division->setBackgroundColor(ui::Color::rgb255(210, 210, 210));
    holder->addSubview(division);
    o.divisionView = division;
    // Starts centred under the left tab: 40 + 80 / 2 = 80, the same as 0 + 160 / 2. Under the
    // right tab the centre becomes 160 + 160 / 2 = 240.
    auto marker = ui::make<ui::View>(ui::Rect(40, 41, 80, 3));
    marker->setBackgroundColor(kSiginListBlue);
    holder->addSubview(marker);
    o.lineView = marker;
    auto table = ui::make<ui::TableView>(ui::Rect(0, 44, 320, screen.height() - 44), ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->addSubview(table);
    o.tableView = table;
    auto footer = ui::make<ui::View>(ui::Rect(0, 0, 320, 40));
    auto count = ui::make<ui::Label>(ui::Rect(0, 0, 320, 40));
    count->setTextAlignment(ui::TextAlignment::Center);
    count->setFont(ui::Font::systemFont(13));
    count->setTextColor(ui::Color::rgb255(153, 153, 153));
    count->setBackgroundColor(ui::Color::clear());
    footer->addSubview(count);
    table->setTableFooterView(footer);
    o.footerView = footer;
    o.footerLabel = count;
    if (owner) {
        for (auto& b : {signedTab, unsignedTab})
            b->addTarget<GGSiginListViewController>(
                owner, ui::ControlEvent::TouchUpInside,
                [](GGSiginListViewController& s, ui::Control& c) { s.siginButtonAction(&c); });
        // The order of the buttons counts: setup takes index 0 for the signed-in tab and index 1
        // for the other.
        owner->connect(std::move(o), {signedTab, unsignedTab});
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGSiginListViewController::~GGSiginListViewController() = default;

// shared_from_this needs the screen to be owned by a shared_ptr already, so this can't be called
// from the constructor or the destructor.
std::shared_ptr<GGSiginListViewController> GGSiginListViewController::selfScreen() {
    return std::static_pointer_cast<GGSiginListViewController>(shared_from_this());
}

void GGSiginListViewController::connect(Outlets outlets, std::vector<std::shared_ptr<ui::Button>> buttons) {
    outlets_ = std::move(outlets);
    siginButtons_ = std::move(buttons);
}

// The builder is registered once per process, while the load runs for each screen and hands itself
// over as the owner that receives the outlets and the view. The base class supplies a view if the
// load left none.
void GGSiginListViewController::loadView() {
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGSiginListViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

// The request goes last, so that its reply or failure meets a table that already has its data
// source and a footer already set up.
void GGSiginListViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setup();
    setupTableView();
    loadUserListReset(true);
}

void GGSiginListViewController::viewWillAppear(bool animated) {
    SubBaseViewController::viewWillAppear(animated);
    services::AnalyticsReporter::shared().beginLogPageView(kPageName);
}

void GGSiginListViewController::viewDidDisappear(bool animated) {
    SubBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
}

// Copies the topic's signers on the first call and keeps that copy. A topic set after that call,
// or a signer added to the topic's own list later, does not show up here. Without a topic the list
// is empty, not null.
MutableList<GGUserItem> GGSiginListViewController::siginUsers() {
    if (!siginUsers_) {
        siginUsers_ = makeMutableList<GGUserItem>();
        if (topic_) {
            auto signers = topic_->signInUsers();
            siginUsers_->assign(signers->begin(), signers->end());
        }
    }
    return siginUsers_;
}

// Created empty on first use, so the table and the footer can ask for its size before the reply
// has come.
MutableList<GGUserItem> GGSiginListViewController::unSinginUsers() {
    if (!unSinginUsers_) unSinginUsers_ = makeMutableList<GGUserItem>();
    return unSinginUsers_;
}

// Returns a reference to the member, so the accessor is called first just to make sure the list
// exists. Any type other than 0 means the not-signed-in list.
const MutableList<GGUserItem>& GGSiginListViewController::shownList() {
    if (meetingUserType_ != 0) {
        unSinginUsers();
        return unSinginUsers_;
    }
    siginUsers();
    return siginUsers_;
}

// A missing topic or publisher counts as role 0 and keeps the tabs. For publisher roles 2, 3 and 4
// the tabs are hidden and the table takes the whole view, or a 44-point gap would stay on top; the
// list shown is then the one the opener chose by type.
void GGSiginListViewController::setup() {
    const int publisherRole = topic_ && topic_->topicUser ? topic_->topicUser->role.intValue() : 0;
    auto holder = outlets_.buttonView.lock();
    auto table = outlets_.tableView.lock();
    if ((publisherRole == 2 || publisherRole == 3 || publisherRole == 4) && holder && table) {
        holder->setHidden(true);
        if (auto v = view()) table->setFrame(v->bounds());
    }
    if (auto division = outlets_.divisionView.lock()) QVView::setWidth(*division, 0.5);
    if (siginButtons_.size() > 1) {
        // The tab that is already showing takes no taps; siginButtonAction keeps the same rule on
        // each switch.
        const bool unsignedFirst = meetingUserType_ == 1;
        configTitleViewWithText(unsignedFirst ? "未签到" : "已签到");
        moveLineViewWithTarget(*siginButtons_[unsignedFirst ? 1 : 0]);
        siginButtons_[unsignedFirst ? 1 : 0]->setUserInteractionEnabled(false);
    }
    setupFooterLabel();
}

void GGSiginListViewController::setupTableView() {
    auto table = outlets_.tableView.lock();
    if (!table) return;
    table->setDelegate(selfScreen());
    table->setDataSource(selfScreen());
    table->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
}

// Both tabs are enabled first and the tapped one is disabled at the end, which leaves exactly the
// other one tappable. Any tag but kUnsignedTag selects the signed-in list. The type has to change
// before the reload, the placeholder and the footer, since all three read it.
void GGSiginListViewController::siginButtonAction(ui::Control* sender) {
    if (!sender) return;
    for (auto& b : siginButtons_) b->setUserInteractionEnabled(true);
    if (sender->tag() == kUnsignedTag) {
        meetingUserType_ = 1;
        configTitleViewWithText("未签到");
        services::AnalyticsReporter::shared().event("meeting_unchecklist");
    } else {
        hideTips();
        meetingUserType_ = 0;
        configTitleViewWithText("已签到");
        services::AnalyticsReporter::shared().event("meeting_checklist");
    }
    if (auto table = outlets_.tableView.lock()) table->reloadData();
    showUnsignedFailure();
    // The hint needs a row to point at, so an empty list shows none. If the users arrive while
    // this tab is open, the reply handler in loadUserListReset makes the same check.
    if (meetingUserType_ == 1 && !unSinginUsers()->empty() &&
        !foundation::UserDefaults::standard().boolForKey(kTipShownKey))
        showTips();
    moveLineViewWithTarget(*sender);
    setupFooterLabel();
    sender->setUserInteractionEnabled(false);
}

// Counts the list of the current tab, so it must run again after each change of tab or list. With
// 3 users fetched it reads "共3人未签到"; before the reply it counts 0.
void GGSiginListViewController::setupFooterLabel() {
    auto footer = outlets_.footerLabel.lock();
    if (!footer) return;
    if (meetingUserType_ != 0) {
        // A list that could not be had counts nobody: its placeholder says so, not a zero.
        const bool unknown = unsignedFailure_ && unSinginUsers()->empty();
        footer->setText(unknown ? std::string() : fmt::format("共{}人未签到", unSinginUsers()->size()));
    } else {
        footer->setText(fmt::format("共{}人已签到", siginUsers()->size()));
    }
}

// The target's centre is read before the animation starts, so the block needs no hold on the
// button, and the weak pointer lets the marker go with its screen.
void GGSiginListViewController::moveLineViewWithTarget(const ui::View& target) {
    auto line = outlets_.lineView.lock();
    if (!line) return;
    const double x = target.center().x;
    std::weak_ptr<ui::View> weak = line;
    ui::animate(0.3, [weak, x] {
        if (auto l = weak.lock()) QVView::setCenterX(*l, x);
    });
}

void GGSiginListViewController::showTips() {
    // Stored before the bubble appears, so the hint is shown once across screens and launches,
    // whether or not it is tapped.
    foundation::UserDefaults::standard().setBool(kTipShownKey, true);
    // Placed in the screen's view, not in the table. With the tabs showing, the table starts at 44
    // and the first row's button ends at 9 + 27 = 36 inside its cell, so the bubble's top at 80
    // meets the button's lower edge. Across, 195 to 305 overlaps the button's 240 to 308.
    auto bubble = ui::make<ui::ImageView>(ui::Rect(195, 80, 110, 40));
    bubble->setImage(ui::Image::named("bg_sigin_list_tips").resizable(ui::EdgeInsets{15, 100, 4, 20}));
    bubble->setUserInteractionEnabled(true);
    std::weak_ptr<GGSiginListViewController> weak = selfScreen();
    QVView::setTapActionWithBlock(*bubble, [weak] {
        if (auto self = weak.lock()) self->hideTips();
    });
    auto text = ui::make<ui::Label>(ui::Rect(5, 4, 100, 40));  // under the arrow, inside the bubble
    text->setNumberOfLines(3);
    text->setTextColor(ui::Color::white());
    text->setBackgroundColor(ui::Color::clear());
    text->setFont(ui::Font::systemFont(9));
    text->setText(kTipText);
    bubble->addSubview(text);
    if (auto v = view()) v->addSubview(bubble);
    tipsImageView_ = bubble;
}

void GGSiginListViewController::hideTips() {
    auto bubble = tipsImageView_;
    if (!bubble) return;
    // Cleared before the fade, so further calls during those 0.3 seconds, such as one per scroll
    // step, return at once. The completion block holds the bubble until it is removed.
    tipsImageView_.reset();
    std::weak_ptr<ui::ImageView> weak = bubble;
    ui::animate(
        0.3,
        [weak] {
            if (auto b = weak.lock()) b->setAlpha(0);
        },
        [bubble](bool) { bubble->removeFromSuperview(); });
}

// Callbacks hold the screen weakly and do nothing once it is gone. Users are appended to the list,
// not swapped in, so a repeat after a successful load would double the rows; the retry is offered
// after a failure.
void GGSiginListViewController::loadUserListReset(bool) {
    foundation::Dictionary parameters;
    parameters["pmId"] = Value(topic_ ? outside_text::text(topic_->topicId) : "");
    std::weak_ptr<GGSiginListViewController> weak = selfScreen();
    ScreenRequest::get(kUnsignedPath, Value(std::move(parameters)))
        .wantsList("user")
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            // A failure with nothing to say leaves the placeholder and the footer as they were.
            if (!self || failure.saysNothing()) return;
            self->unsignedFailure_ = failure;
            self->showUnsignedFailure();
            self->setupFooterLabel();
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            const Value& users = reply.payload("user");
            if (!users.isArray()) return;
            // Reset before showUnsignedFailure, which then just takes the old placeholder away.
            self->unsignedFailure_.reset();
            self->showUnsignedFailure();
            // An entry without an id is no one to remind: it is neither a row nor counted.
            for (auto& u : GGUserItem::usersIn(users)) self->unSinginUsers()->push_back(std::move(u));
            if (auto table = self->outlets_.tableView.lock()) table->reloadData();
            self->setupFooterLabel();
            // unSinginUsers_ is used directly here: on this tab setupFooterLabel has already gone
            // through the accessor that creates it. The bubble check keeps a second one from being
            // laid over the first.
            if (self->meetingUserType_ != 0 && !self->unSinginUsers_->empty() && !self->tipsImageView_ &&
                !foundation::UserDefaults::standard().boolForKey(kTipShownKey))
                self->showTips();
        });
}

// Clears the table's placeholder first, so calling it again never stacks two and switching to the
// signed-in tab removes it. The failure itself is kept, so coming back to the other tab shows it
// again.
void GGSiginListViewController::showUnsignedFailure() {
    auto table = outlets_.tableView.lock();
    if (!table) return;
    GGLoadingView::hideAllLoadingViews(table);
    if (!unsignedFailure_ || meetingUserType_ == 0) return;
    std::weak_ptr<GGSiginListViewController> weak = selfScreen();
    showFailedListLoad(*unsignedFailure_, table, !unSinginUsers()->empty(), [weak] {
        if (auto self = weak.lock()) self->loadUserListReset(true);
    });
}

// Second check after the cell's own: the cell looks at the current user's classes, this one at the
// topic's permission flag. Past it topic_ is known to be set, which the request relies on.
void GGSiginListViewController::didClickTipButtonWith(const std::shared_ptr<GGUserItem>& user,
                                                      const ui::IndexPath& indexPath) {
    if (!topic_ || !topic_->canInteracts.boolValue()) {
        GGUtil::showAlert("您不是本班成员，暂时不能互动", "提示");
        return;
    }
    const std::string userId = user ? outside_text::text(user->userId) : std::string();
    // A reminder without an id would go to no one.
    if (!outside_text::hasVisible(userId)) return;
    foundation::Dictionary parameters;
    parameters["statusId"] = Value(outside_text::text(topic_->topicId));
    parameters["uId"] = Value(userId);
    std::weak_ptr<GGSiginListViewController> weak = selfScreen();
    // A refusal says why the reminder did not go out.
    ScreenRequest::get(kRemindPath, Value(std::move(parameters)))
        .spinner()
        .send(*this, [weak, user, indexPath](ReplyEnvelope&) {
            if (auto self = weak.lock()) self->reloadCellWithIndexPath(indexPath, user);
        });
}

// Works on the not-signed-in list whichever tab is open. The row was captured at the tap and the
// reply comes later, so it is checked against the list's present size.
void GGSiginListViewController::reloadCellWithIndexPath(const ui::IndexPath& indexPath,
                                                        const std::shared_ptr<GGUserItem>& user) {
    auto list = unSinginUsers();
    if (!user || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= list->size()) return;
    // layoutCellSubviews turns this flag into the selected, disabled button when the row is
    // reloaded.
    user->hasTips = true;
    (*list)[static_cast<std::size_t>(indexPath.row)] = user;
    if (auto table = outlets_.tableView.lock()) {
        table->beginUpdates();
        table->reloadRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::None);
        table->endUpdates();
    }
}

int GGSiginListViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(shownList()->size());
}

std::shared_ptr<ui::TableViewCell> GGSiginListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGSiginUserListCell>(
        table.dequeueReusableCellWithIdentifier(GGSiginUserListCell::kReuseIdentifier));
    if (!cell) {
        cell = GGSiginUserListCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    // The user goes in before layoutCellSubviews, which reads it. A reused cell still carries its
    // last row's user, path and button state, so all of them are set again for every row.
    cell->setUser((*shownList())[static_cast<std::size_t>(path.row)]);
    cell->tipButton()->setHidden(meetingUserType_ == 0);
    cell->setDelegate(selfScreen());
    cell->setIndexPath(path);
    cell->layoutCellSubviews();
    return cell;
}

std::optional<double> GGSiginListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return GGSiginUserListCell::kRowHeight;
}

void GGSiginListViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    const auto& list = shownList();
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= list->size()) return;
    const auto& user = (*list)[static_cast<std::size_t>(path.row)];
    auto page = FeatureRoutes::userPage(FeatureRoutes::UserPageIds::ofRole(user->userId, user->role.intValue(), false));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// The bubble does not move with the rows, so it would point at the wrong place after a scroll.
void GGSiginListViewController::scrollViewDidScroll(ui::ScrollView&) { hideTips(); }
