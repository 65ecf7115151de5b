/*
 * Shows one question with its askers line in the table's header and its answers as rows, and gives
 * viewers with a nonzero role a bar that opens the answer composer. The nib builder makes the
 * views and hands them over through connect; viewDidLoad then adds the table, fits it to the
 * viewer's role and fills the header from question_. Answers come from loadAnswerList, whose reply
 * refills the lists behind the table callbacks and the askers page, while the header keeps reading
 * question_. Request and notification callbacks hold the screen weakly, so one that runs after the
 * screen has gone does nothing.
 */
#include "meetings/GGQuestionDetailViewController.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "common/FeatureRoutes.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "foundation/Strings.h"
#include "foundation/Value.h"
#include "kit/FreshRowTimes.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "meetings/GGAnswerListCell.h"
#include "meetings/GGAnswerViewController.h"
#include "meetings/GGSameQuestionNameListViewController.h"
#include "meetings/MeetingAlsoAsk.h"
#include "services/AnalyticsReporter.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"

using foundation::Value;

namespace {

constexpr ui::Color kQuestionDetailGround = ui::Color::rgb255(238, 238, 238);

// The header (question, askers line with the also-ask button) and the staff's bar.
void buildGGQuestionDetailViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGQuestionDetailViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->setBackgroundColor(kQuestionDetailGround);
    GGQuestionDetailViewController::Outlets o;
    // The head view is 8 points taller than the white card inside it (128 against 120), so a strip
    // of the grey ground separates the question from the first answer. It is not added to root,
    // because initTableView installs it as the table's header.
    o.headView = ui::make<ui::View>(ui::Rect(0, 0, 320, 128));
    o.headView->setBackgroundColor(kQuestionDetailGround);
    auto card = ui::make<ui::View>(ui::Rect(0, 0, 320, 120));
    card->setBackgroundColor(ui::Color::white());
    o.headView->addSubview(card);
    o.questionContent = ui::make<ui::Label>(ui::Rect(12, 10, 296, 50));
    o.questionContent->setFont(ui::Font::boldSystemFont(16));
    o.questionContent->setTextColor(ui::Color::rgb255(48, 48, 48));
    o.questionContent->setNumberOfLines(2);
    card->addSubview(o.questionContent);
    o.nameView = ui::make<ui::View>(ui::Rect(0, 64, 320, 56));
    card->addSubview(o.nameView);
    // Added before the name label, so it lies underneath and the label gets touches first. It ends
    // at x 236, short of the also-ask button that starts at 244, so the two buttons never overlap.
    o.askersButton = ui::make<ui::Button>(ui::Rect(0, 0, 236, 56));
    o.nameView->addSubview(o.askersButton);
    o.nameList = ui::make<widgets::LinkLabel>(ui::Rect(12, 4, 224, 48));
    o.nameList->setFont(ui::Font::systemFont(13));
    o.nameList->setNumberOfLines(2);
    o.nameView->addSubview(o.nameList);
    o.sameNumButton = ui::make<ui::Button>(ui::Rect(244, 13, 66, 30));
    o.sameNumButton->titleLabel()->setFont(ui::Font::systemFont(13));
    o.sameNumButton->setTitleColor(ui::Color::rgb255(3, 162, 221), ui::ControlState::Normal);
    o.sameNumButton->layer().setBorderWidth(0.5);
    o.sameNumButton->layer().setBorderColor(ui::Color::rgb255(200, 200, 200));
    o.sameNumButton->layer().setCornerRadius(3);
    o.nameView->addSubview(o.sameNumButton);

    // The bar leaves here with exactly two subviews, the answer button and the send button.
    // setupCommentView relies on that count to tell whether it has already dressed the bar, so
    // adding a third view here would stop it from doing so.
    auto bar = ui::make<ui::View>(ui::Rect(0, screen.height() - 50, 320, 50));
    bar->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    root->addSubview(bar);
    o.containerView = bar;
    auto answer = ui::make<ui::Button>(ui::Rect(10, 5, 240, 40));
    bar->addSubview(answer);
    o.answerButton = answer;
    auto send = ui::make<ui::Button>(ui::Rect(263, 7, 50, 36));
    send->setTitle("解答", ui::ControlState::Normal);
    send->titleLabel()->setFont(ui::Font::systemFont(15));
    bar->addSubview(send);
    o.sendAnswerButton = send;
    if (owner) {
        using Screen = GGQuestionDetailViewController;
        o.sameNumButton->addTarget<Screen>(owner, ui::ControlEvent::TouchUpInside,
                                           [](Screen& s, ui::Control& c) { s.sameNumButtonAction(&c); });
        o.askersButton->addTarget<Screen>(owner, ui::ControlEvent::TouchUpInside,
                                          [](Screen& s, ui::Control& c) { s.sameQuestionButtonAction(&c); });
        answer->addTarget<Screen>(owner, ui::ControlEvent::TouchUpInside,
                                  [](Screen& s, ui::Control& c) { s.answerButtonAction(&c); });
        owner->connect(std::move(o));
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

// Compares ids as text, so an id that arrives as a number can still match one held as a string.
// Nil and null entries are skipped before description() is called, and a viewer who is not logged
// in has asked nothing.
bool hasAsked(GGQuestionItem& question, const std::shared_ptr<GGUserItem>& user) {
    if (!user) return false;
    const std::string me = outside_text::text(user->userId);
    const auto& ids = *question.arkerUIds();
    return std::any_of(ids.begin(), ids.end(),
                       [&](const Value& id) { return !id.isNil() && !id.isNull() && id.description() == me; });
}

}  // namespace

GGQuestionDetailViewController::~GGQuestionDetailViewController() = default;

// shared_from_this needs the screen to be owned by a shared_ptr already, so this must not be
// called from the constructor or destructor. That is why observers and delegates are wired up from
// loadView and viewDidLoad.
std::shared_ptr<GGQuestionDetailViewController> GGQuestionDetailViewController::selfScreen() {
    return std::static_pointer_cast<GGQuestionDetailViewController>(shared_from_this());
}

// Creates the list on first use, so the row callbacks can run before any reply has arrived and
// simply see zero rows. The returned handle shares the stored list, so clearing or filling it
// changes what the table shows.
MutableList<GGReplyMsgItem> GGQuestionDetailViewController::answers() {
    if (!answers_) answers_ = makeMutableList<GGReplyMsgItem>();
    return answers_;
}

MutableList<GGUserItem> GGQuestionDetailViewController::sameQuestionNamelist() {
    if (!sameQuestionNamelist_) sameQuestionNamelist_ = makeMutableList<GGUserItem>();
    return sameQuestionNamelist_;
}

// Without a logged-in user the result is 0, the same as for a parent, so the staff bar stays
// hidden.
int GGQuestionDetailViewController::viewerRole() const {
    auto user = SessionStore::currentUser();
    return user ? user->role.intValue() : 0;
}

void GGQuestionDetailViewController::loadView() {
    // The builder is registered once per process, while the load below runs for each screen and
    // reaches connect and setView through the owner. If that leaves no view, the base class
    // supplies one.
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGQuestionDetailViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGQuestionDetailViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    // The order matters from here on: initTableView must come before setup, which sizes the table
    // and returns early without one, and the askers line is filled after setup has given the label
    // its colours and delegate.
    addNotifiCation();
    initTableView();
    setup();
    initDetailWithQuestionDetial(question_);
    loadAnswerList(question_ ? question_->questionId : Value(), false);
}

void GGQuestionDetailViewController::viewWillAppear(bool animated) {
    SubBaseViewController::viewWillAppear(animated);
    services::AnalyticsReporter::shared().beginLogPageView(kPageName);
    // Runs on each appearance, so coming back from the answer composer fetches the answers again
    // instead of showing the list as it was before.
    loadAnswerList(question_ ? question_->questionId : Value(), false);
    if (tableView_) tableView_->launchRefreshing();
}

void GGQuestionDetailViewController::viewDidDisappear(bool animated) {
    SubBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
}

void GGQuestionDetailViewController::addNotifiCation() {
    std::weak_ptr<GGQuestionDetailViewController> weak = selfScreen();
    pushToken_ = foundation::NotificationCenter::defaultCenter().addObserver(
        GGAnswerListCell::kPushUserNotification, [weak](const foundation::Notification& note) {
            if (auto self = weak.lock()) self->PushView(note);
        });
}

// The notification's object is taken as the user id of the page to open. No role is set here,
// unlike for the links in the askers line.
void GGQuestionDetailViewController::PushView(const foundation::Notification& note) {
    FeatureRoutes::UserPageIds ids;
    ids.uid = note.object;
    ids.hidesBottomBarWhenPushed = false;
    auto page = FeatureRoutes::userPage(ids);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void GGQuestionDetailViewController::initTableView() {
    auto v = view();
    tableView_ = PullingRefreshTableView::initTableView(
        nullptr, ui::TableViewStyle::Plain, v->bounds(), kQuestionDetailGround, false,
        ui::TableViewCellSeparatorStyle::None, ui::Color::clear(), selfScreen());
    tableView_->setTableHeaderView(outlets_.headView);
    // The table is added after the nib's bar and therefore covers it; setupCommentView later
    // brings the bar back to the front.
    v->addSubview(tableView_);
}

void GGQuestionDetailViewController::setup() {
    if (question_ && outlets_.questionContent) outlets_.questionContent->setText(shownText(question_->questionContent));
    if (auto names = outlets_.nameList) {
        names->setLineSpacing(5);
        names->setDelegate(selfScreen());
        names->setTextColor(ui::Color::rgb255(156, 156, 156));
        ui::TextAttributes links;
        links.foregroundColor = ui::Color::rgb255(3, 162, 221);
        names->setLinkAttributes(links);
    }
    auto user = SessionStore::currentUser();
    // This runs for any user with a role, parents included, and dresses the bar and shortens the
    // table. The role check at the end of the method has the last word on both: it hides the bar
    // for role 0 and gives the table the full height again.
    if (user && !user->role.isNil()) setupTableViewShouldHideCommentView(false);
    if (auto button = outlets_.sameNumButton; button && question_) {
        const int n = question_->amountAsker.intValue();
        // Staff see the count but cannot join in. For a parent a count of 0 gives "+同问0" and a
        // count of 3 gives "已问3", both tappable at this point.
        if (viewerRole() != 0) {
            button->setTitle(fmt::format("+已问{}", n), ui::ControlState::Normal);
            button->setUserInteractionEnabled(false);
        } else {
            button->setUserInteractionEnabled(true);
            button->setTitle(n != 0 ? fmt::format("已问{}", n) : fmt::format("+同问{}", n), ui::ControlState::Normal);
        }
        // Comes last so that it overrides both branches above: a viewer whose id is among the
        // askers gets a plain count and a dead button, whatever the role. Moving it up would let
        // the parent branch enable the button again.
        if (hasAsked(*question_, user)) {
            button->setTitle(fmt::format("已问{}", n), ui::ControlState::Normal);
            button->setUserInteractionEnabled(false);
        }
    }
    configTitleViewWithText("问题详情");
    auto bar = outlets_.containerView.lock();
    auto v = view();
    if (!bar || !v || !tableView_) return;
    if (viewerRole() != 0) {
        bar->setHidden(false);
        // The table ends where the bar begins, so the last answer is not hidden behind it. With a
        // 568-point view and the bar at 518, a table starting at 0 becomes 518 high.
        QVView::setHeight(*tableView_, bar->frame().minY() - tableView_->frame().minY());
    } else {
        bar->setHidden(true);
        tableView_->setFrame(v->bounds());
    }
}

// The 50 points taken off are the height the nib gives the bar, so the two numbers have to change
// together. Passing true restores the full height but does not hide the bar itself.
void GGQuestionDetailViewController::setupTableViewShouldHideCommentView(bool hide) {
    auto v = view();
    if (!v || !tableView_) return;
    auto frame = v->bounds();
    if (!hide) frame.size.height -= 50;
    tableView_->setFrame(frame);
    if (!hide) setupCommentView();
}

void GGQuestionDetailViewController::setupCommentView() {
    auto bar = outlets_.containerView.lock();
    // More than two subviews means the background, hint and line are already in place (the bar
    // then holds five), so a second call adds nothing.
    if (!bar || bar->subviews().size() > 2) return;
    if (auto send = outlets_.sendAnswerButton.lock()) {
        send->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleTopMargin);
        send->setUserInteractionEnabled(false);
        send->setBackgroundImage(ui::Image::named("bg_group_send"), ui::ControlState::Normal);
        send->setTitleColor(ui::Color::rgb255(145, 145, 145), ui::ControlState::Normal);
    }
    auto ground = ui::make<ui::ImageView>(ui::Rect(10, 5, 240, 40));
    ground->setImage(ui::Image::named("bg_group_chat_input").resizable(ui::EdgeInsets{3, 3, 3, 3}));
    ground->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto hint = ui::make<ui::Label>(ui::Rect(10, 7, 245, 35));
    hint->setText("  您对这个问题的看法是");
    hint->setFont(ui::Font::systemFont(15));
    hint->setTextColor(ui::Color::rgb255(161, 161, 161));
    hint->setBackgroundColor(ui::Color::clear());
    auto line = ui::make<ui::View>(ui::Rect(0, 0, bar->frame().width(), 0.5));
    line->setBackgroundColor(ui::Color::rgb255(187, 187, 187));
    line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    // Index 0 and 1 put the background and the hint below the nib's buttons. The answer button has
    // no title or image of its own, so the input-box look shows through it while it still takes
    // the tap.
    bar->insertSubview(ground, 0);
    bar->insertSubview(hint, 1);
    bar->addSubview(line);
    bar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    if (auto v = view()) v->bringSubviewToFront(bar.get());
}

GGQuestionDetailViewController::UserLink GGQuestionDetailViewController::linkStringWith(const GGUserItem& user) const {
    return UserLink{shownText(user.userName()), user.userId};
}

// Builds the linked names for the first maxCount users. The limit is raised to at least 0 before
// the cast, since a negative int would turn into a huge size: five users with a limit of 3 give
// three links, and a limit of -1 gives none. A null list gives an empty line.
GGQuestionDetailViewController::UserLinkString GGQuestionDetailViewController::creatUserLinkString(
    const MutableList<GGUserItem>& users, int maxCount) const {
    UserLinkString out;
    if (!users) return out;
    const std::size_t n = std::min(users->size(), static_cast<std::size_t>(std::max(maxCount, 0)));
    for (std::size_t i = 0; i < n; ++i) out.append(linkStringWith(*(*users)[i]));
    return out;
}

void GGQuestionDetailViewController::initDetailWithQuestionDetial(const std::shared_ptr<GGQuestionItem>& question) {
    if (!question || !outlets_.nameList) return;
    askers_ = creatUserLinkString(question->alsoAskers(), 3);
    // The total counts the asker ids, not the names shown. With 3 ids the line is just the names;
    // with 5 it is three names followed by a suffix carrying the number 5.
    const std::size_t total = question->arkerUIds()->size();
    std::string text = total < 4 ? askers_.text : fmt::format("{} 等{}人已签到", askers_.text, total);
    outlets_.nameList->setText(text);
    // Each link's URL is its index, "0" to "2", which didSelectLinkWithURL turns back into a place
    // in askers_.links. The suffix is appended after the names, so the ranges computed for the
    // names alone still fit the full text. The text has to be set first, as the ranges refer to
    // it.
    for (std::size_t i = 0; i < askers_.ranges.size(); ++i)
        outlets_.nameList->addLinkToURL(fmt::format("{}", i), askers_.ranges[i]);
    if (tableView_) tableView_->reloadData();
}

void GGQuestionDetailViewController::didSelectLinkWithURL(widgets::LinkLabel&, const std::string& url) {
    // The link's URL is only its place in the askers line; every asker is a parent.
    const auto index = static_cast<std::size_t>(Value(url).integerValue());
    // Also catches a negative number, which the cast has turned into a very large index.
    if (index >= askers_.links.size()) return;
    auto page = FeatureRoutes::userPage(FeatureRoutes::UserPageIds::ofRole(askers_.links[index].userId, 0, false));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// Fetches the question and replaces the whole answer list rather than adding a page to it.
// question_ is left alone, so the header's text and count do not change with the reply.
void GGQuestionDetailViewController::loadAnswerList(const Value& questionId, bool needScrollToLast) {
    foundation::Dictionary parameters;
    parameters["themeQuestionId"] = Value(outside_text::text(questionId));
    std::weak_ptr<GGQuestionDetailViewController> weak = selfScreen();
    ScreenRequest::get(kQuestionPath, Value(std::move(parameters)))
        .onEnd([weak] {
            auto self = weak.lock();
            if (self && self->tableView_) self->tableView_->tableViewDidFinishedLoading();
        })
        .send(*this, [weak, needScrollToLast](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            const Value& question = reply.payload("question");
            if (question.isDictionary()) {
                auto fresh = GGQuestionItem::createByParameters(question);
                // Calling answers() first guarantees that answers_ exists for the assign on the
                // next line. Clearing before the check means a question without replies leaves an
                // empty list, not the previous rows.
                self->answers()->clear();
                if (fresh->replys) self->answers_->assign(fresh->replys->begin(), fresh->replys->end());
                auto askers = fresh->alsoAskers();
                // The askers are stored in reverse: A, B, C in the reply becomes C, B, A on the
                // askers page.
                self->sameQuestionNamelist()->assign(askers->rbegin(), askers->rend());
                self->mreplyDefault_ = outside_text::text(question["answer"]);
            }
            if (!self->tableView_) return;
            self->tableView_->reloadData();
            if (needScrollToLast) {
                // Runs after reloadData, so the row exists by the time the table scrolls to it:
                // three answers scroll to row 2. The call to answers() also creates the list if
                // the reply held no question, which the dereference below needs; an empty list is
                // not scrolled.
                const int last = std::max(0, static_cast<int>(self->answers()->size()) - 1);
                if (!self->answers_->empty())
                    self->tableView_->scrollToRowAtIndexPath(ui::IndexPath{0, last},
                                                             ui::TableViewScrollPosition::Bottom, true);
            }
        });
}

// Role 1 needs at least one class, and role 0 needs a first student who has a class; later
// students are not looked at. Other roles pass. With no user the role counts as 0 and the check
// refuses. It shows its own alert, so callers just stop on false.
bool GGQuestionDetailViewController::isApproveToInterAction() {
    auto me = SessionStore::currentUser();
    const int role = me ? me->role.intValue() : 0;
    bool allowed = true;
    if (role == 1) {
        allowed = me && me->classItems && !me->classItems->empty();
    } else if (role == 0) {
        allowed = me && me->studentItems && !me->studentItems->empty() && me->studentItems->front()->classItem;
    }
    if (!allowed) GGUtil::showAlert("您没有通过班级验证，暂时不能互动哦！", "提示");
    return allowed;
}

void GGQuestionDetailViewController::sameNumButtonAction(ui::Control*) {
    if (!canInteracts_) {
        GGUtil::showAlert("您不是本班成员，暂时不能同问", "提示");
        return;
    }
    if (!isApproveToInterAction() || !question_) return;
    sameQuestionWithQuestionId(question_->questionId);
}

void GGQuestionDetailViewController::sameQuestionWithQuestionId(const Value& questionId) {
    std::weak_ptr<GGQuestionDetailViewController> weak = selfScreen();
    meeting_also_ask::send(*this, questionId, [weak] {
        auto self = weak.lock();
        if (!self || !self->question_) return;
        auto& q = *self->question_;
        // The item is updated before its count is read for the title. The header is then redrawn
        // from the same item, so the button and the askers line agree without another fetch.
        meeting_also_ask::markAsked(q);
        if (auto button = self->outlets_.sameNumButton) {
            button->setTitle(fmt::format("已问{}", q.amountAsker.integerValue()), ui::ControlState::Normal);
            button->setUserInteractionEnabled(false);
        }
        self->initDetailWithQuestionDetial(self->question_);
    });
}

void GGQuestionDetailViewController::sameQuestionButtonAction(ui::Control*) {
    services::AnalyticsReporter::shared().event("questiondetail_sameadd");
    openAskersList();
}

void GGQuestionDetailViewController::answerButtonAction(ui::Control*) {
    if (!canInteracts_) {
        GGUtil::showAlert("您不是本班成员，暂时不能互动", "提示");
        return;
    }
    openAnswerComposer();
}

void GGQuestionDetailViewController::pullingTableViewDidStartRefreshing(PullingRefreshTableView&) {
    loadAnswerList(question_ ? question_->questionId : Value(), false);
}

// Loading more does the same full fetch as refreshing, because a reply always replaces the list.
void GGQuestionDetailViewController::pullingTableViewDidStartLoading(PullingRefreshTableView&) {
    loadAnswerList(question_ ? question_->questionId : Value(), false);
}

void GGQuestionDetailViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Other scroll views may report here too, so only the answers table is followed. Scrolling
    // closes the keyboard, and the event is passed on so the table can track the pull.
    if (&scrollView != tableView_.get()) return;
    if (auto v = view()) v->endEditing(true);
    tableView_->tableViewDidScroll(scrollView);
}

void GGQuestionDetailViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (&scrollView == tableView_.get()) tableView_->tableViewDidEndDragging(scrollView);
}

int GGQuestionDetailViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(answers()->size());
}

std::shared_ptr<ui::TableViewCell> GGQuestionDetailViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                         const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGAnswerListCell>(
        table.dequeueReusableCellWithIdentifier(GGAnswerListCell::kReuseIdentifier));
    if (!cell) {
        cell = GGAnswerListCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    cell->setQuestion((*answers())[static_cast<std::size_t>(path.row)]);
    // Laid out only after the answer is set, since a reused cell still carries the arrangement of
    // its previous answer.
    cell->layoutCellSubviews();
    return cell;
}

std::optional<double> GGQuestionDetailViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                              const ui::IndexPath& path) {
    // Worked out from the answer alone, without needing a cell. It reads the same list as
    // cellForRowAtIndexPath, so reload the table whenever that list changes.
    return GGAnswerListCell::cellHeightWith(*(*answers())[static_cast<std::size_t>(path.row)]);
}

void GGQuestionDetailViewController::openAnswerComposer() {
    auto composer = ui::make<GGAnswerViewController>();
    composer->setQuestionId(question_ ? question_->questionId : Value());
    // The default reply comes from the last fetched question and is empty until a reply has
    // arrived.
    composer->setReplyDefault(mreplyDefault_);
    if (auto nav = navigationController()) nav->pushViewController(composer, true);
}

void GGQuestionDetailViewController::openAskersList() {
    auto list = ui::make<GGSameQuestionNameListViewController>();
    list->setSameQuestionUserList(sameQuestionNamelist());
    if (auto nav = navigationController()) nav->pushViewController(list, true);
}

void GGQuestionDetailViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    renewVisibleRowTimes(tableView_.get());
}
