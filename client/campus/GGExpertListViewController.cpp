/*
 * Shows the question and answer lists of the expert section under a title that opens a menu of
 * groups. viewDidLoad() builds the table and title and loads the default group; a menu choice, a
 * pull, a notification or a load-more all end in loadQuestionAndAnswerList(). Its reply goes
 * through handleReply() into asks_ or replys_, and the table callbacks pick between these two
 * lists by currentGroupType_. Rows, page cursors and that group have to change together, and a
 * count of first-page loads keeps late replies out. isTeacher_ must be set before the view loads,
 * since button, title and first group depend on it.
 */
#include "campus/GGExpertListViewController.h"

#include <string>

#include "campus/GGExpertsListCell.h"
#include "campus/GGExpertsViewController.h"
#include "campus/GGQuestionListCell.h"
#include "campus/GGTiWenViewController.h"
#include "common/FeatureRoutes.h"
#include "core/GGUserItem.h"
#include "core/NotificationNames.h"
#include "kit/FailedListLoad.h"
#include "kit/FreshRowTimes.h"
#include "kit/GGLoadingView.h"
#include "kit/Paging.h"
#include "kit/ScreenRequest.h"
#include "services/AnalyticsReporter.h"
#include "ui/Font.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"

namespace {

using foundation::Value;

// Shared by the begin and end calls, which have to name the same page to form a pair.
constexpr const char* kExpertListPage = "school_expert_page";

struct Group {
    int type;
    const char* title;
    const char* event;
};

// The title doubles as the lookup key: didSelectMenuItem() compares the chosen text with it, so
// each title here has to be spelled exactly as in menuTitles().
constexpr Group kGroups[] = {
    {GGExpertListViewController::kLatestAnswers, "最新答疑", "school_expert_drop_newanswer"},
    {GGExpertListViewController::kLatestQuestions, "最新提问", "school_expert_drop_newquestion"},
    {GGExpertListViewController::kMyQuestions, "我的提问", "school_expert_drop_myquestion"},
    {GGExpertListViewController::kMyAnswers, "我的答疑", "school_expert_drop_myanswer"},
};

bool present(const Value& v) { return !v.isNil() && !v.isNull() && !v.description().empty(); }

// Gives null for a row outside the list: with three entries, rows 0 to 2 are found, -1 and 3 are
// not. The result points into the vector itself, so it must not be kept past a change to the list.
template <class T>
const std::shared_ptr<T>* at(const std::vector<std::shared_ptr<T>>& list, int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= list.size()) return nullptr;
    return &list[static_cast<std::size_t>(row)];
}

}  // namespace

GGExpertListViewController::~GGExpertListViewController() = default;

// Needs a shared_ptr to own the screen already, so it cannot be used in the constructor or
// destructor.
std::shared_ptr<GGExpertListViewController> GGExpertListViewController::selfScreen() {
    return std::static_pointer_cast<GGExpertListViewController>(shared_from_this());
}

// The table and title have to exist before setUpDefaultPage(), because loading works on the table
// straight away.
void GGExpertListViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setupSubViews();
    setupNavigationBar();
    setUpDefaultPage();
    addNotificationCenter();
}

void GGExpertListViewController::viewWillAppear(bool animated) {
    SubBaseViewController::viewWillAppear(animated);
    services::AnalyticsReporter::shared().beginLogPageView(kExpertListPage);
}

void GGExpertListViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    renewVisibleRowTimes(tableView_.get());
    services::AnalyticsReporter::shared().beginLogPageView(kExpertListPage);
}

void GGExpertListViewController::viewWillDisappear(bool animated) {
    SubBaseViewController::viewWillDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kExpertListPage);
}

void GGExpertListViewController::viewDidDisappear(bool animated) {
    SubBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kExpertListPage);
    // The drop-down lies on the window; it goes with the screen.
    bool inStack = false;
    // This also runs when another screen is pushed on top; this one is then still in the stack and
    // keeps its menu. Once it is popped, or has no navigation controller, the menu is taken off
    // the window.
    if (auto nav = navigationController())
        for (const auto& screen : nav->viewControllers()) inStack = inStack || screen.get() == this;
    if (!inStack && menuView_) menuView_->removeFromSuperview();
}

void GGExpertListViewController::setupSubViews() {
    tableView_ = PullingRefreshTableView::initTableView(
        nullptr, ui::TableViewStyle::Plain, view()->bounds(), ui::Color::rgb255(242, 242, 242), false,
        ui::TableViewCellSeparatorStyle::None, ui::Color::clear(), selfScreen());
    view()->addSubview(tableView_);
}

void GGExpertListViewController::setupNavigationBar() {
    if (!isTeacher_) {
        std::weak_ptr<GGExpertListViewController> weak = selfScreen();
        configRightItemWithTitle("提问", [weak] {
            auto self = weak.lock();
            if (!self) return;
            services::AnalyticsReporter::shared().event("school_expert_ask");
            if (auto nav = self->navigationController())
                nav->pushViewController(ui::make<GGTiWenViewController>(), true);
        });
    }
    auto titleView = ui::make<ui::View>(ui::Rect(85, 0, 150, 44));
    titleView->setBackgroundColor(ui::Color::clear());
    titleButton_ = ui::make<ui::Button>(ui::Rect(25, 0, 100, 44));
    std::weak_ptr<GGExpertListViewController> weak = selfScreen();
    titleButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->menuButtonClick();
    });
    titleLabel_ = ui::make<ui::Label>(ui::Rect(25, 0, 100, 44));
    // Has to name the same group that setUpDefaultPage() picks, since nothing sets the title again
    // until a menu choice.
    titleLabel_->setText(isTeacher_ ? "最新提问" : "最新答疑");
    titleLabel_->setFont(ui::Font::boldSystemFont(17));
    titleLabel_->setTextColor(ui::Color::white());
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setAdjustsFontSizeToFitWidth(true);
    titleLabel_->setBackgroundColor(ui::Color::clear());
    // The label lies over the button with the same frame, so its touches are off to let taps
    // through to the button.
    titleLabel_->setUserInteractionEnabled(false);
    const ui::Image arrow = ui::Image::named("icon_arrows_down");
    const ui::Size size = arrow.size();
    // The arrow starts at 125 - 10 = 115, overlapping the label's right end, and is centred in the
    // 44 point bar: an image 8 high sits at y 18.
    arrowImageView_ = ui::make<ui::ImageView>(
        ui::Rect(titleLabel_->frame().maxX() - 10, (44 - size.height) / 2, size.width, size.height));
    arrowImageView_->setImage(arrow);
    titleView->addSubview(titleButton_);
    titleView->addSubview(titleLabel_);
    titleView->addSubview(arrowImageView_);
    navigationItem()->setTitleView(titleView);
}

void GGExpertListViewController::setUpDefaultPage() {
    currentGroupType_ = isTeacher_ ? kLatestQuestions : kLatestAnswers;
    loadQuestionAndAnswerList(currentGroupType_, true);
}

void GGExpertListViewController::addNotificationCenter() {
    std::weak_ptr<GGExpertListViewController> weak = selfScreen();
    // The group is read when the notification comes, so the list reloaded is the one chosen by
    // then and not the one at registration.
    refreshAskToken_ =
        foundation::NotificationCenter::defaultCenter().addObserver(NOTI_REFRESH_ASK, [weak](const auto&) {
            if (auto self = weak.lock()) self->loadQuestionAndAnswerList(self->currentGroupType_, true);
        });
}

// --- The group menu ---------------------------------------------------------------------

std::vector<foundation::Value> GGExpertListViewController::menuTitles() const {
    if (isTeacher_) return {Value("最新提问"), Value("最新答疑"), Value("我的答疑")};
    return {Value("最新答疑"), Value("最新提问"), Value("我的提问")};
}

void GGExpertListViewController::menuButtonClick() {
    arrowImageView_->setImage(ui::Image::named("icon_arrows_up"));
    setupMenuView();
}

void GGExpertListViewController::setupMenuView() {
    // The menu is made once and reused; titles and delegate are set anew at each opening.
    if (!menuView_) menuView_ = ui::make<GGMenuView>(ui::Screen::main().bounds());
    menuView_->setMenuArray(menuTitles());
    menuView_->setDelegate(std::static_pointer_cast<GGMenuViewDelegate>(selfScreen()));
    menuView_->show();
}

bool GGExpertListViewController::didHideMenuView() {
    if (arrowImageView_) arrowImageView_->setImage(ui::Image::named("icon_arrows_down"));
    return true;
}

// Choosing the group already on show keeps its rows and just loads the first page again. A title
// without an entry in kGroups leaves the group unchanged, and that group is reloaded.
bool GGExpertListViewController::didSelectMenuItem(const foundation::Value& item) {
    const std::string title = item.description();
    titleLabel_->setText(title);
    for (const auto& g : kGroups) {
        if (title != g.title) continue;
        if (g.type != currentGroupType_) {
            // Another group's rows never show under this one's title, not even while it loads.
            asks_.clear();
            replys_.clear();
            // The four groups share two row lists, both emptied here, so no cursor may go on
            // counting pages whose rows are gone.
            for (auto& pages : pages_) pages.reset();
            // currentGroupType_ still names the old group at this point, which does no harm to the
            // row count: both lists are empty, so it is 0 either way.
            if (tableView_) tableView_->reloadData();
        }
        currentGroupType_ = g.type;
        services::AnalyticsReporter::shared().event(g.event);
        break;
    }
    loadQuestionAndAnswerList(currentGroupType_, true);
    return true;
}

// --- Loading ----------------------------------------------------------------------------

void GGExpertListViewController::loadQuestionAndAnswerList(int groupType, bool reset) {
    // A first page replaces the rows when it comes: until then they stay, and stay when it
    // cannot be had.
    if (reset) ++resetsOf(groupType);
    // A first page is number 1 and a further page comes from the group's cursor. The range test
    // relies on the group constants being consecutive; a type outside them is sent with page 0.
    int page = 0;
    if (groupType >= kLatestAnswers && groupType <= kMyAnswers) page = reset ? 1 : pagesOf(groupType).next();
    GGLoadingView::hideAllLoadingViews(view());
    GGLoadingView::hideAllLoadingViews(tableView_);
    // Taken after the increment above, so a first-page load carries its own new count, while a
    // load-more carries the count of the list it extends. If a load-more leaves at count 4 and a
    // refresh then makes it 5, the late page finds 4 against 5 and is dropped instead of being
    // added to the fresh list.
    const std::uint64_t resets = resetsOf(groupType);
    std::weak_ptr<GGExpertListViewController> weak = selfScreen();
    // Answers the screen while its request is still the latest of its list; the table's
    // refresh or load-more state ends whatever the outcome.
    auto current = [weak, groupType, resets]() -> std::shared_ptr<GGExpertListViewController> {
        auto self = weak.lock();
        if (!self || self->resetsOf(groupType) != resets) return nullptr;
        self->tableView_->tableViewDidFinishedLoading();
        return self;
    };
    // A refusal is a page that could not be had, as a failure is: it is said, and the list keeps
    // what it had; over no rows of the group on show the table offers to ask again.
    auto failed = [current, groupType](const ScreenRequest::Failure& failure) {
        // current() comes first so that the table leaves its loading state even when the failure
        // has nothing to say.
        auto self = current();
        if (!self || failure.saysNothing()) return;
        failure.tellUntold();
        // A failure of a group no longer on show is still told, but must not put its retry view
        // over another group's table.
        if (groupType != self->currentGroupType_) return;
        const bool hasRows = isAskGroup(groupType) ? !self->asks_.empty() : !self->replys_.empty();
        showFailedListLoad(failure, self->tableView_, hasRows, std::static_pointer_cast<GGLoadingViewDelegate>(self));
    };
    ScreenRequest::post(kPagingPath, Value{{"size", kPageSize}, {"groupType", groupType}, {"page", page}})
        .quietRefusal()
        .wantsList("questions")
        .onFailure(failed)
        .send(*this, [current, groupType, reset](ReplyEnvelope& reply) {
            // The old rows are cleared only here, once a valid reply is in hand, so a failed
            // refresh leaves them on screen.
            auto self = current();
            if (!self) return;
            if (reset && isAskGroup(groupType)) self->asks_.clear();
            else if (reset) self->replys_.clear();
            const foundation::Value& questions = reply.payload("questions");
            PageCursor& pages = self->pagesOf(groupType);
            // The reset has to come before arrived(), or the page just received would be wiped
            // from the cursor again. The cursor is given the raw row count, including rows that
            // handleReply() skips.
            if (reset) pages.reset();
            if (const auto* rows = questions.asArray()) pages.arrived(rows->size());
            self->handleReply(questions, groupType);
        });
}

// Turns one page of raw rows into model objects and adds them to the list of the group's kind. The
// kind is fixed for the whole reply, so one of the two local pages is always empty and its append
// adds nothing.
void GGExpertListViewController::handleReply(const foundation::Value& questions, int groupType) {
    const bool asks = isAskGroup(groupType);
    if (const auto* rows = questions.asArray()) {
        std::vector<std::shared_ptr<GGAsk>> askPage;
        std::vector<std::shared_ptr<GGReply>> answerPage;
        for (const auto& row : *rows) {
            if (!row.isDictionary()) continue;
            if (asks) {
                askPage.push_back(GGAsk::createByParameter(row));
            } else if (auto answer = GGReply::createByParameter(row)) {
                answerPage.push_back(answer);
            }
        }
        appendUnshown(asks_, std::move(askPage), &GGAsk::askId);
        appendUnshown(replys_, std::move(answerPage), &GGReply::replyId);
        // A page shorter than kPageSize is taken as the last. The raw count is used, so skipped
        // rows in a full page do not end the list early. If the last page happens to be full, one
        // more request is made, and its empty page ends the list.
        tableView_->setReachedTheEnd(rows->size() < static_cast<std::size_t>(kPageSize));
        tableView_->reloadData();
    }
    // The placeholder speaks of the group on show only.
    const bool empty = asks ? asks_.empty() : replys_.empty();
    // Judged on the whole list after the append, so an empty later page brings up no placeholder
    // while earlier rows are there.
    if (empty && groupType == currentGroupType_)
        GGLoadingView::showLoadingEmptyData2To(view(), asks ? "暂无提问" : "暂无回答");
}

void GGExpertListViewController::refreshData() { loadQuestionAndAnswerList(currentGroupType_, true); }

void GGExpertListViewController::pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) {
    if (&table == tableView_.get()) loadQuestionAndAnswerList(currentGroupType_, true);
}

void GGExpertListViewController::pullingTableViewDidStartLoading(PullingRefreshTableView& table) {
    if (&table == tableView_.get()) loadQuestionAndAnswerList(currentGroupType_, false);
}

void GGExpertListViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (&scrollView == tableView_.get()) tableView_->tableViewDidScroll(scrollView);
}

void GGExpertListViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (&scrollView == tableView_.get()) tableView_->tableViewDidEndDragging(scrollView);
}

// --- Rows -------------------------------------------------------------------------------

int GGExpertListViewController::numberOfRowsInSection(ui::TableView&, int) {
    // Count, cell, height and selection all choose their list by the same test on
    // currentGroupType_; if one of them differed, the table would ask for rows the other list does
    // not have.
    return static_cast<int>(isAskGroup(currentGroupType_) ? asks_.size() : replys_.size());
}

std::shared_ptr<ui::TableViewCell> GGExpertListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                     const ui::IndexPath& path) {
    if (isAskGroup(currentGroupType_)) {
        auto cell = std::dynamic_pointer_cast<GGQuestionListCell>(
            table.dequeueReusableCellWithIdentifier(GGQuestionListCell::kReuseIdentifier));
        // The cast gives null both when there is no cell to reuse and when the cell is of another
        // class; a new one is made in either case.
        if (!cell) {
            cell = GGQuestionListCell::cellFromNib();
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        }
        // A row missing from the list still gets a cell, because the table needs one, but nothing
        // is set on it; heightForRowAtIndexPath() gives such a row height 0.
        if (auto ask = at(asks_, path.row)) cell->setAsk(*ask);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<GGExpertsListCell>(
        table.dequeueReusableCellWithIdentifier(GGExpertsListCell::kReuseIdentifier));
    if (!cell) {
        cell = GGExpertsListCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    if (auto reply = at(replys_, path.row)) {
        cell->setReply(*reply);
        // Set on reused cells too, so that a tap on the answerer's picture reaches
        // didTapHeaderImageViewWithReply() on this screen.
        cell->setDelegate(std::static_pointer_cast<GGExpertsListCellDelegate>(selfScreen()));
    }
    return cell;
}

std::optional<double> GGExpertListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    if (isAskGroup(currentGroupType_)) {
        auto ask = at(asks_, path.row);
        return ask ? GGQuestionListCell::cellAskHeightWith(*ask) : 0.0;
    }
    auto reply = at(replys_, path.row);
    return reply ? GGExpertsListCell::cellReplyHeightWith(*reply) : 0.0;
}

// Both kinds of row open the same detail screen, so id and text are first collected into common
// values.
void GGExpertListViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    Value id;
    Value text;
    if (isAskGroup(currentGroupType_)) {
        auto ask = at(asks_, path.row);
        if (!ask) return;
        id = (*ask)->askId;
        text = (*ask)->content;
    } else {
        auto reply = at(replys_, path.row);
        if (!reply) return;
        id = (*reply)->replyId;
        text = (*reply)->content;
    }
    // The detail screen is given both values, so a row with either one nil, null or empty does not
    // open.
    if (!present(id) || !present(text)) return;
    auto detail = ui::make<GGExpertsViewController>();
    detail->setQuestionContent(text.description());
    detail->setQuestionID(id.description());
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void GGExpertListViewController::didTapHeaderImageViewWithReply(const std::shared_ptr<GGReply>& reply) {
    if (reply) pushToUserControllerWithUser(reply->replyer);
}

// The user's id and role together decide which page is opened; an answer without a replyer ends
// here and does nothing.
void GGExpertListViewController::pushToUserControllerWithUser(const std::shared_ptr<GGUserItem>& user) {
    if (!user) return;
    auto page =
        FeatureRoutes::userPage(FeatureRoutes::UserPageIds::ofRole(user->userId, user->role.integerValue(), false));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
