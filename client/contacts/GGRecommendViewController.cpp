/*
 * Shows one list of teachers or users in one of three modes chosen by listCellType_: the people
 * followed, the fans, or recommended teachers. The first two use a pull table and grow page by
 * page through loadUsersList; the recommended mode uses a plain table above a two-button bar and
 * swaps whole batches through loadRecomendUsersList. Both loaders send through spinnerRequest and
 * pass their reply to handleUsersWithUserArray, which fills users_ and reloads the table of the
 * current mode. The mode has to be set before viewDidLoad, since that is where the table is chosen
 * and the first load starts.
 */
#include "contacts/GGRecommendViewController.h"

#include "common/FeatureRoutes.h"
#include "contacts/GGRecommendCell.h"
#include "contacts/TeacherRows.h"
#include "core/GGUserItem.h"
#include "core/OutsideText.h"
#include "kit/FailedListLoad.h"
#include "kit/GGLoadingView.h"
#include "kit/Paging.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "services/AnalyticsReporter.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/GestureRecognizer.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "widgets/ProgressPrompt.h"

namespace {

constexpr ui::Color kRecommendGround = ui::Color::rgb255(242, 242, 242);

void recommendEvent(const char* name) { services::AnalyticsReporter::shared().event(name); }

}  // namespace

GGRecommendViewController::~GGRecommendViewController() = default;

// Needs the screen to be owned by a shared_ptr already, so it can't be called from a constructor.
// Callbacks below keep the result as a weak_ptr.
std::shared_ptr<GGRecommendViewController> GGRecommendViewController::selfScreen() {
    return std::static_pointer_cast<GGRecommendViewController>(shared_from_this());
}

// viewDidAppear and viewDidDisappear both take the name from here, so the begin and end of a page
// view carry the same one as long as the mode stays put.
const char* GGRecommendViewController::pageName() const {
    switch (listCellType_) {
        case kFollows: return "user_me_parentfollow";
        case kFans: return "user_teacher_followerlist";
        default: return "bestteahcer_page";
    }
}

const char* GGRecommendViewController::emptyText() const {
    switch (listCellType_) {
        case kFollows: return "暂无关注列表，您可以去学校 > 推荐关注看看!";
        case kFans: return "暂无粉丝列表，您可以去学校 > 推荐关注看看!";
        default: return "没有推荐名师";
    }
}

// viewDidLoad creates just one of the two tables, so the other pointer stays null. Before the view
// has loaded the result can be null too, and callers check for that.
std::shared_ptr<ui::TableView> GGRecommendViewController::modeTable() const {
    if (listCellType_ == kRecommended) return tableView1_;
    return tableView_;
}

// --- Loading the view -------------------------------------------------------------------

void GGRecommendViewController::buildBottomView() {
    // The bar is built in all three modes, before any table: the recommended table takes its
    // height from the bar's top edge, and the other modes strip the bar afterwards.
    auto root = view();
    const ui::Rect bounds = root->bounds();
    auto bar = ui::make<ui::View>(ui::Rect(0, bounds.height() - kBottomHeight, bounds.width(), kBottomHeight));
    bar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    bar->setBackgroundColor(ui::Color::white());
    auto makeButton = [&](const ui::Rect& frame, const char* title, ui::Color ground, ui::Color text) {
        auto button = ui::make<ui::Button>(frame);
        button->setTitle(std::string(title), ui::ControlState::Normal);
        button->setTitleColor(text, ui::ControlState::Normal);
        button->setBackgroundColor(ground);
        if (auto label = button->titleLabel()) label->setFont(ui::Font::systemFont(15));
        bar->addSubview(button);
        return button;
    };
    // The 45 is three gaps of 15: left, middle and right. On a width of 320 each button is 137.5
    // wide; the first spans 15 to 152.5 and the second starts at 30 + 137.5 = 167.5 and ends at
    // 305.
    const double half = (bounds.width() - 45) / 2;
    auto next = makeButton(ui::Rect(15, 7, half, 36), "换一批", ui::Color::white(), ui::Color::rgb255(87, 163, 221));
    next->layer().setBorderWidth(0.5);
    next->layer().setBorderColor(ui::Color::rgb255(87, 163, 221));
    auto all =
        makeButton(ui::Rect(30 + half, 7, half, 36), "全部关注", ui::Color::rgb255(87, 163, 221), ui::Color::white());
    // The buttons sit in this screen's own view and hold their handlers, so a strong pointer here
    // would make the screen keep itself alive.
    std::weak_ptr<GGRecommendViewController> weak = selfScreen();
    next->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->nextPageButtonAction();
    });
    all->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->followAllButtonAction();
    });
    root->addSubview(bar);
    bottomView_ = bar;
    nextPageButton_ = next;
    followAllButton_ = all;
}

void GGRecommendViewController::viewDidLoad() {
    FirstBaseViewController::viewDidLoad();
    buildBottomView();
    auto root = view();
    if (listCellType_ == kRecommended) {
        // The table ends where the bar begins, so the last row isn't hidden behind the buttons.
        // Without a bar it takes the full height.
        auto bar = bottomView();
        const double bottom = bar ? bar->frame().y() : root->bounds().height();
        tableView1_ =
            ui::make<ui::TableView>(ui::Rect(0, 0, root->bounds().width(), bottom), ui::TableViewStyle::Plain);
        tableView1_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        tableView1_->setBackgroundColor(kRecommendGround);
        tableView1_->setSeparatorInset({0, 0, 0, 0});
        tableView1_->setDataSource(selfScreen());
        tableView1_->setDelegate(selfScreen());
        root->addSubview(tableView1_);
    } else {
        if (auto next = nextPageButton()) next->removeFromSuperview();
        if (auto all = followAllButton()) all->removeFromSuperview();
        // Without its buttons the bar is an empty strip; it would show over the list's
        // placeholder.
        if (auto bar = bottomView()) bar->setHidden(true);
        tableView_ = PullingRefreshTableView::initTableView(
            nullptr, ui::TableViewStyle::Plain, root->bounds(), kRecommendGround, false,
            ui::TableViewCellSeparatorStyle::None, ui::Color::rgb255(213, 213, 213), selfScreen());
        tableView_->setSeparatorInset({0, 0, 0, 0});
        root->addSubview(tableView_);
    }
    setupNavigationBar();
    if (listCellType_ == kRecommended) {
        // Loading comes last, once the table exists. The counter starts at 0 because
        // loadRecomendUsersList adds one before it asks; with nothing listed yet, the first
        // request is for page 1.
        recommendPage_ = 0;
        loadRecomendUsersList(true);
    } else {
        loadUsersList(true);
    }
}

void GGRecommendViewController::setupNavigationBar() {
    std::weak_ptr<GGRecommendViewController> weak = selfScreen();
    switch (listCellType_) {
        case kFollows: configTitleViewWithText("关注"); break;
        case kFans: configTitleViewWithText("粉丝"); break;
        default: configTitleViewWithText("关注名师"); break;
    }
    // The recommended mode is left through the right-hand item, which dismisses the whole
    // navigation controller. The other modes were pushed onto a stack and pop just this screen.
    if (listCellType_ == kRecommended) {
        navigationItem()->setHidesBackButton(true);
        configRightItemWithTitle("完成", [weak] {
            auto self = weak.lock();
            if (!self) return;
            recommendEvent("bestteahcer_next");
            if (auto nav = self->navigationController()) nav->dismissViewController(true);
        });
        return;
    }
    configLeftItemWithImgNornalName("btn_back_normal", "btn_back_selected", [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (auto nav = self->navigationController()) nav->popViewController(true);
    });
}

void GGRecommendViewController::viewDidAppear(bool animated) {
    services::AnalyticsReporter::shared().beginLogPageView(pageName());
    FirstBaseViewController::viewDidAppear(animated);
    // The recommended mode hides its back button, so it leaves the swipe-back gesture alone too.
    // The other modes switch it on and become its delegate each time they appear.
    if (listCellType_ == kRecommended) return;
    if (auto nav = navigationController()) {
        if (auto pop = nav->interactivePopGestureRecognizer()) {
            pop->setEnabled(true);
            pop->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(selfScreen()));
        }
    }
}

void GGRecommendViewController::viewDidDisappear(bool animated) {
    FirstBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(pageName());
}

// --- Follows and fans ------------------------------------------------------------------

ScreenRequest GGRecommendViewController::spinnerRequest(ScreenRequest request,
                                                        std::function<void(GGRecommendViewController&)> ended) {
    // Counts the request as pending before it is sent, so the caller must go on to send what it
    // gets back. The count drops when the spinner ends, and does so before `ended` runs, so that
    // callback no longer sees this request in it. `ended` may be empty.
    ++pending_;
    std::weak_ptr<GGRecommendViewController> weak = selfScreen();
    request.spinner().onEnd([weak, ended = std::move(ended)] {
        auto self = weak.lock();
        if (!self) return;
        --self->pending_;
        if (ended) ended(*self);
    });
    return request;
}

void GGRecommendViewController::loadUsersList(bool first) {
    const int page = first ? 1 : pages_.next();
    foundation::Value parameters{{"uId", uid_}, {"page", page}, {"size", kPageSize}};
    // A placeholder may be on either view: the empty-list text is put on the root view, while a
    // failed load shows its own on the table. Both are cleared before asking again.
    GGLoadingView::hideAllLoadingViews(view());
    if (tableView_) GGLoadingView::hideAllLoadingViews(tableView_);
    std::weak_ptr<GGRecommendViewController> weak = selfScreen();
    auto showEmpty = [weak] {
        auto self = weak.lock();
        if (self && self->users_.empty()) GGLoadingView::showLoadingEmptyData2To(self->view(), self->emptyText());
    };
    spinnerRequest(ScreenRequest::get(listCellType_ == kFollows ? kFollowsPath : kFansPath, parameters),
                   [](GGRecommendViewController& self) {
                       // Tied to the spinner's end and not to the reply handler, so the pull
                       // table's loading state is closed in one place for this request.
                       if (self.tableView_) self.tableView_->tableViewDidFinishedLoading();
                   })
        .wantsList("user")
        // A list that could not be had (a refusal too) is said, and the rows shown stay; over
        // none, the table offers to ask again where a pull reaches it as well.
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (!self || failure.saysNothing()) return;
            failure.tellUntold();
            showFailedListLoad(failure, self->tableView_, !self->users_.empty(),
                               std::static_pointer_cast<GGLoadingViewDelegate>(self));
        })
        .send(*this, [weak, first, page, showEmpty](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            const foundation::Value& rows = reply.payload("user");
            const foundation::Array* list = rows.asArray();
            // Old rows go only when a first page brings entries; an empty first page leaves them
            // standing. The clearing has to come before the new rows are added, or it would wipe
            // them as well.
            if (first && list && !list->empty()) {
                self->users_.clear();
                self->pages_.reset();
            }
            // The cursor gets the number of entries listed, not of users kept. If a page lists 10
            // and two of them name no one, it still counts as 10, so the next pull up asks for the
            // following page.
            self->pages_.arrived(page, list ? list->size() : 0);
            self->handleUsersWithUserArray(rows);
            // Runs after handleUsersWithUserArray, which shows a general text over an empty list,
            // so that the text for this mode is the last one put up.
            showEmpty();
        });
}

// Adds to users_ and never clears it; a caller that wants to replace the list empties it first.
// userId is the key by which the new users are compared with those already there.
void GGRecommendViewController::handleUsersWithUserArray(const foundation::Value& array) {
    // Counts raw entries, including those that name no one, because loadRecomendUsersList judges
    // from this whether the last batch was full.
    if (const foundation::Array* list = array.asArray()) listedRows_ += list->size();
    appendUnshown(users_, teacher_rows::namedUsersIn(array), &GGUserItem::userId);
    auto root = view();
    if (!users_.empty()) {
        GGLoadingView::hideAllLoadingViews(root);
    } else {
        GGLoadingView::showLoadingEmptyData2To(root, "没有推荐名师");
        // The placeholder was just added on top of the root view and would cover the bar, so the
        // bar is raised again to keep its buttons in reach.
        if (auto bar = bottomView(); bar && root) root->bringSubviewToFront(bar.get());
    }
    if (auto table = modeTable()) table->reloadData();
}

// Starts over from page 1. The rows on screen stay until a page with entries arrives.
void GGRecommendViewController::refreshData() { loadUsersList(true); }

// --- Recommended teachers --------------------------------------------------------------

void GGRecommendViewController::loadRecomendUsersList(bool replace) {
    // Batches replace each other: after a full batch (or none yet) the next one, after a short
    // one the first again. A batch listing more than it was asked is full all the same.
    const bool shortBatch = listedRows_ > 0 && listedRows_ < static_cast<std::size_t>(kPageSize);
    // With 10 entries listed after page 3 this asks for page 4; with 7 listed it goes back to page
    // 1.
    recommendPage_ = shortBatch ? 1 : recommendPage_ + 1;
    foundation::Value parameters{{"page", recommendPage_}, {"size", kPageSize}};
    std::weak_ptr<GGRecommendViewController> weak = selfScreen();
    spinnerRequest(ScreenRequest::post(kRecommendPath, parameters))
        .wantsList("recommends")
        // A batch that could not be had keeps the one shown; with none shown, it says so.
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (!self) return;
            // The retry holds the screen weakly, since the placeholder that keeps it belongs to
            // the screen's own view.
            showFailedListLoad(failure, self->view(), !self->users_.empty(), [weak] {
                if (auto again = weak.lock()) again->loadRecomendUsersList(true);
            });
            // As with the empty text, the failure placeholder may lie over the bar, so the bar is
            // brought forward.
            if (auto bar = self->bottomView(); bar && self->view()) self->view()->bringSubviewToFront(bar.get());
        })
        .send(*this, [weak, replace](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            const foundation::Value& rows = reply.payload("recommends");
            if (replace) {
                const foundation::Array* list = rows.asArray();
                if (list && !list->empty()) {
                    self->users_.clear();
                    // handleUsersWithUserArray adds to this count, so it restarts along with the
                    // list. Otherwise a batch of 7 after one of 10 would give 17, pass for full,
                    // and the return to page 1 would never happen.
                    self->listedRows_ = 0;
                } else {
                    // An empty batch leaves the current rows and their count as they are and just
                    // says so. The call below still runs and, if no rows are shown either, puts up
                    // the empty text.
                    widgets::ProgressPrompt::showWarning("没有更多推荐了");
                }
            }
            self->handleUsersWithUserArray(rows);
        });
}

void GGRecommendViewController::nextPageButtonAction() {
    recommendEvent("bestteahcer_change");
    loadRecomendUsersList(true);
}

void GGRecommendViewController::followAllButtonAction() {
    recommendEvent("bestteahcer_followall");
    // Only the people the list names by an id; with none, nothing is sent.
    std::string ids;
    // Joins the ids with commas and no trailing one: users 7 and 12 give "7,12". Null entries and
    // ids without a visible character are passed over, so they leave no empty item in the list.
    for (const auto& user : users_) {
        const std::string id = user ? outside_text::text(user->userId) : std::string();
        if (!outside_text::hasVisible(id)) continue;
        if (!ids.empty()) ids += ",";
        ids += id;
    }
    if (ids.empty()) return;
    std::weak_ptr<GGRecommendViewController> weak = selfScreen();
    spinnerRequest(ScreenRequest::get(kFollowAllPath, foundation::Value{{"uId", ids}}))
        .quietRefusal()
        .send(*this, [weak](ReplyEnvelope&) {
            auto self = weak.lock();
            if (!self) return;
            // The flags change after the server has answered, not on the tap, and the list isn't
            // fetched again: the rows are redrawn from the users already held.
            for (const auto& user : self->users_) user->isFollowed1 = foundation::Value("1");
            if (self->tableView1_) self->tableView1_->reloadData();
        });
}

// --- Follow changes --------------------------------------------------------------------

void GGRecommendViewController::didFollowUser(const std::shared_ptr<GGUserItem>& user, const ui::IndexPath& path) {
    // Puts the user handed back by the cell into its row. The range check matters because the list
    // may have become shorter since the cell was made; a null user or a row outside the list
    // changes nothing.
    if (user && path.row >= 0 && static_cast<std::size_t>(path.row) < users_.size())
        users_[static_cast<std::size_t>(path.row)] = user;
}

void GGRecommendViewController::didUnFollowUser(const std::shared_ptr<GGUserItem>& user, const ui::IndexPath& path) {
    // The new follow state travels inside the user object, so both directions store it the same
    // way.
    didFollowUser(user, path);
}

// Brings a follow change made elsewhere into the recommended list. The other modes ignore it, and
// the answer is true in every case, found or not.
bool GGRecommendViewController::didChangeFollowState(bool followState, const std::string& userId) {
    if (listCellType_ != kRecommended || userId.empty()) return true;
    for (std::size_t i = 0; i < users_.size(); ++i) {
        // Ids are compared in their text form, as the caller passes a string. The search stops at
        // the first match and redraws that single row, leaving the rest of the table still.
        if (users_[i]->userId.description() != userId) continue;
        users_[i]->isFollowed1 = foundation::Value(followState ? "1" : "0");
        if (tableView1_) {
            tableView1_->beginUpdates();
            tableView1_->reloadRowsAtIndexPaths({{0, static_cast<int>(i)}}, ui::TableViewRowAnimation::Fade);
            tableView1_->endUpdates();
        }
        break;
    }
    return true;
}

// --- Pulling ---------------------------------------------------------------------------

void GGRecommendViewController::pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) {
    // The identity check lets in only this screen's own pull table. A pull down restarts at page
    // 1, while a pull up, below, asks for the page after the last full one.
    if (&table == tableView_.get()) loadUsersList(true);
}

void GGRecommendViewController::pullingTableViewDidStartLoading(PullingRefreshTableView& table) {
    if (&table == tableView_.get()) loadUsersList(false);
}

void GGRecommendViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // The pull table gets its scroll and drag events from this screen as its delegate. In the
    // recommended mode tableView_ is null, so the plain table's scrolling goes no further.
    if (tableView_ && &scrollView == tableView_.get()) tableView_->tableViewDidScroll(scrollView);
}

void GGRecommendViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (tableView_ && &scrollView == tableView_.get()) tableView_->tableViewDidEndDragging(scrollView);
}

// --- The table -------------------------------------------------------------------------

int GGRecommendViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(users_.size()); }

std::shared_ptr<ui::TableViewCell> GGRecommendViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& path) {
    auto cell =
        teacher_rows::cell(table, path, users_, std::static_pointer_cast<GGRecommendCellDelegate>(selfScreen()), true);
    // The mode is set before layoutCellSubviews so that the layout can depend on it. A row outside
    // the list still gets a cell, but without a mode.
    if (path.row >= 0 && static_cast<std::size_t>(path.row) < users_.size()) cell->listCellType = listCellType_;
    cell->layoutCellSubviews();
    return cell;
}

std::optional<double> GGRecommendViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    return teacher_rows::height(users_, path);
}

void GGRecommendViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    // Reported for any tap, before the row is checked, so taps that open no page are counted as
    // well.
    recommendEvent("bestteahcer_followone");
    const auto row = static_cast<std::size_t>(path.row);
    if (path.row < 0 || row >= users_.size()) return;
    const auto& user = users_[row];
    // A user whose role reads as 0 has no page to open, so the tap ends here.
    if (user->role.integerValue() == 0) return;
    FeatureRoutes::UserPageIds ids;
    ids.uid = user->userId;
    // The screen goes along as the page's delegate, so a follow change made there can come back
    // through didChangeFollowState.
    auto page = FeatureRoutes::userPage(ids, std::static_pointer_cast<GGMyViewControllerDelegate>(selfScreen()));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
