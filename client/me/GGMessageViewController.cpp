/*
 * Loads the notices page by page, shows them in a pulling table and opens the screen a tapped
 * notice is about. loadMessageList sends the request and handleReply merges the answer into
 * messages_, moves the page cursor and redraws the table. The table methods read messages_ by row,
 * so the list and the table must change together. A tap goes through routeForType to one of the
 * jump methods, which get their screen from FeatureRoutes and push it.
 */
#include "me/GGMessageViewController.h"

#include "common/FeatureRoutes.h"
#include "core/GGAPIUtil.h"
#include "core/GGUserItem.h"
#include "core/NotificationNames.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "kit/FailedListLoad.h"
#include "kit/FreshRowTimes.h"
#include "kit/GGLoadingView.h"
#include "kit/ShownText.h"
#include "me/GGMessageCell.h"
#include "me/GGModifyProfileViewController.h"
#include "me/GGMyViewController.h"
#include "me/MeUserReply.h"
#include "services/AnalyticsReporter.h"
#include "ui/NavigationController.h"

namespace {

constexpr ui::Color kSeparator = ui::Color::rgb255(213, 213, 213);

}  // namespace

GGMessageViewController::~GGMessageViewController() = default;

// shared_from_this needs a shared_ptr that already owns the screen, so this cannot be called from
// the constructor.
std::shared_ptr<GGMessageViewController> GGMessageViewController::selfScreen() {
    return std::static_pointer_cast<GGMessageViewController>(shared_from_this());
}

// Several codes share one destination, and a code without a case gives Route::None, so a tap on an
// unknown type only deselects the row. Type 6 is such a code: handleReply reacts to it, yet it
// opens nothing.
GGMessageViewController::Route GGMessageViewController::routeForType(long long type) {
    switch (type) {
        case 1: return Route::Chat;
        case 2:
        case 3:
        case 5:
        case 13:
        case 14:
        case 20: return Route::TopicDetail;
        case 4: return Route::ExpertQuestion;
        case 7:
        case 12: return Route::ProfileEditor;
        case 11: return Route::Follower;
        case 16:
        case 17:
        case 18:
        case 21: return Route::MeetingDetail;
        case 23:
        case 24:
        case 26:
        case 27: return Route::CirclePost;
        default: return Route::None;
    }
}

// The text depends on the type: 13 shows a loading text, 5 the notice's own text, and the other
// types the quoted text. So a type 2 notice shows messageExContent, not messageContent.
std::shared_ptr<GGTopicItem> GGMessageViewController::placeholderTopic(const GGMessageNew& message) {
    auto topic = std::make_shared<GGTopicItem>();
    topic->topicId = message.messageContentId;
    const long long type = message.messageType.integerValue();
    if (type == 13) topic->topicContent = foundation::Value("加载中...");
    else if (type == 5) topic->topicContent = message.messageContent;
    else topic->topicContent = message.messageExContent;
    topic->canInteracts = foundation::Value("1");
    // The signed-in user fills the author's place, whoever sent the notice.
    topic->topicUser = SessionStore::currentUser();
    return topic;
}

// --- Lifecycle ---

void GGMessageViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    configTitleViewWithText(kTitle);
    auto root = view();
    if (root) {
        // Without a root view no table is made and tableView_ stays null, which is why the later
        // methods test it before use. The screen itself is passed in to receive the table's
        // callbacks.
        tableView_ = PullingRefreshTableView::initTableView(
            nullptr, ui::TableViewStyle::Plain, root->bounds(), ui::Color::white(), false,
            ui::TableViewCellSeparatorStyle::SingleLine, kSeparator, selfScreen());
        tableView_->setSeparatorInset(ui::EdgeInsets{});
        root->addSubview(tableView_);
    }
    loadMessageList(true);
}

void GGMessageViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    renewVisibleRowTimes(tableView_.get());
    // Paired with endLogPageView in viewDidDisappear. Both must use the same page name, or the
    // page view would be begun and never ended.
    services::AnalyticsReporter::shared().beginLogPageView(kPageName);
}

void GGMessageViewController::viewDidDisappear(bool animated) {
    SubBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
}

// The flag from setShouldDismiss chooses between closing the whole navigation stack and going back
// one screen. Outside a navigation controller the button does nothing.
void GGMessageViewController::backBtnAction(ui::Control*) {
    auto nav = navigationController();
    if (!nav) return;
    if (shouldDismiss_) nav->dismissViewController(true);
    else nav->popViewController(true);
}

// --- Loading ---

void GGMessageViewController::loadMessageList(bool reset) {
    // A refresh asks for the first page but keeps the notices shown until a good reply
    // replaces them: a failed refresh leaves the list as it was.
    foundation::Dictionary parameters{{"page", foundation::Value(reset ? 1 : pages_.next())},
                                      {"size", foundation::Value(pages_.pageSize())}};
    // The callbacks may run long after this call, so they hold the screen weakly and do nothing
    // once it is gone. A strong pointer would keep a closed screen alive until the reply came.
    std::weak_ptr<GGMessageViewController> weak = selfScreen();
    ScreenRequest::post(kPagingPath, foundation::Value(std::move(parameters)))
        .spinner()
        .wantsList("messages")
        .onEnd([weak] {
            if (auto self = weak.lock(); self && self->tableView_) self->tableView_->tableViewDidFinishedLoading();
        })
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            if (auto self = weak.lock()) showFailedListLoad(failure, self->tableView_, self->listCame_);
        })
        .send(*this, [weak, reset](ReplyEnvelope& reply) {
            if (auto self = weak.lock()) self->handleReply(reply.reply(), reset);
        });
}

// The order matters. The old list is dropped only once the reply is known to hold an array, and
// the cursor is reset before it is told of the new page. A refresh after three full pages thus
// takes messages_ from 30 to 0 and then to at most 10.
void GGMessageViewController::handleReply(const foundation::Value& reply, bool reset) {
    const auto* list = reply["messages"].asArray();
    if (!list) return;
    listCame_ = true;
    if (tableView_) GGLoadingView::hideAllLoadingViews(tableView_);
    if (reset) {
        messages_.clear();
        pages_.reset();
    }
    // The cursor gets the size the server sent, not the number of rows added. If two of ten
    // notices are already shown, it is still told ten, since the rows added would not tell whether
    // the page was full.
    pages_.arrived(list->size());
    bool system = false;
    std::vector<std::shared_ptr<GGMessageNew>> page;
    for (const auto& element : *list) {
        const long long type = element["type"].integerValue();
        // Only a flag is set inside the loop, so a page with three such notices refreshes the
        // user's data once and not three times.
        if (type == 6 || type == 7 || type == 12) system = true;
        if (auto message = GGMessageNew::createByParameter(element)) page.push_back(message);
    }
    // Notices that arrive between two loads push older ones onto the next page, so the server can
    // send a notice again. messageId is the key by which a repeated one is known.
    appendUnshown(messages_, std::move(page), &GGMessageNew::messageId);
    // Nothing records which system notices were already handled, so a reload that brings the same
    // one runs these three steps again.
    if (system) {
        GGAPIUtil::updateUserInformation();
        foundation::NotificationCenter::defaultCenter().post(NOTI_RELOAD_TOPIC_LIST, reply["messages"]);
        foundation::UserDefaults::standard().setBool(SessionStore::kShouldReloadContactKey, true);
    }
    if (tableView_) {
        tableView_->setReachedTheEnd(pages_.noMore());
        tableView_->reloadData();
    }
    // The whole list is tested, not the page just received: an empty second page leaves the rows
    // in place and shows no empty text.
    if (messages_.empty()) {
        GGLoadingView::showLoadingEmptyData2To(view(), kEmptyText);
    } else {
        // The empty text is put over the screen's view, so it has to be cleared there; the call
        // near the top of this method clears the table's own loading views.
        GGLoadingView::hideAllLoadingViews(view());
    }
}

// --- Table ---

int GGMessageViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(messages_.size()); }

// A reused cell is taken first and a new one is loaded from the nib only when none is free. The
// selection style is set once per new cell, but the delegate and the notice on each call, because
// a reused cell still carries its former row.
std::shared_ptr<ui::TableViewCell> GGMessageViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGMessageCell>(
        table.dequeueReusableCellWithIdentifier(GGMessageCell::kReuseIdentifier));
    if (!cell) {
        cell = GGMessageCell::cellFromNib();
        // The table must get some cell, so a plain one is returned when the nib gives none.
        if (!cell) return ui::make<ui::TableViewCell>();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    cell->setDelegate(selfScreen());
    const auto row = static_cast<std::size_t>(path.row);
    // The sign is tested on the int itself, because a row of -1 cast to size_t becomes a huge
    // number.
    if (path.row >= 0 && row < messages_.size()) {
        cell->setMessage(messages_[row]);
        cell->layoutCellSubView();
    }
    return cell;
}

// The cell class measures the same notice that cellForRowAtIndexPath hands to the cell, so the two
// must go on reading the same row of messages_. A row outside the list gets height 0.
std::optional<double> GGMessageViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    const auto row = static_cast<std::size_t>(path.row);
    if (path.row < 0 || row >= messages_.size()) return 0.0;
    return GGMessageCell::cellHeightWith(messages_[row]);
}

// The row is deselected before the range check, so the highlight goes away even when the tap leads
// nowhere.
void GGMessageViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    const auto row = static_cast<std::size_t>(path.row);
    if (path.row < 0 || row >= messages_.size()) return;
    const GGMessageNew& message = *messages_[row];
    switch (routeForType(message.messageType.integerValue())) {
        case Route::Chat: jumpToGroupChatView(message); break;
        case Route::TopicDetail: jumpToCircleDetailView(message, false); break;
        case Route::ExpertQuestion: jumpToExpertDetailView(message); break;
        case Route::ProfileEditor: pushToModifyProfileController(); break;
        case Route::Follower: jumpToFollwer(message); break;
        case Route::MeetingDetail: pushToMeetingDetailControllerWithMessage(message); break;
        case Route::CirclePost: jumpToCircleDetailViewControllerWith(message); break;
        case Route::None: break;
    }
}

void GGMessageViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (auto v = view()) v->endEditing(true);
    // Scroll events reach the screen as the table's delegate, and it hands them on to the pulling
    // table here and when a drag ends. Events from other scroll views are not passed on.
    if (tableView_ && &scrollView == tableView_.get()) tableView_->tableViewDidScroll(scrollView);
}

void GGMessageViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (tableView_ && &scrollView == tableView_.get()) tableView_->tableViewDidEndDragging(scrollView);
}

// Both pulls end in loadMessageList: this one with reset, which asks for page 1, and
// pullingTableViewDidStartLoading without it, which asks for the cursor's next page.
void GGMessageViewController::pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) {
    if (&table == tableView_.get()) loadMessageList(true);
}

void GGMessageViewController::pullingTableViewDidStartLoading(PullingRefreshTableView& table) {
    if (&table == tableView_.get()) loadMessageList(false);
}

// --- Routes ---

void GGMessageViewController::pushUserPage(const std::string& userId) {
    FeatureRoutes::UserPageIds ids;
    ids.uid = foundation::Value(userId);
    auto page = FeatureRoutes::userPage(ids);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

// Opens the sender's page only for a sender with an id and a role other than 0; otherwise the tap
// has no effect.
void GGMessageViewController::jumpToFollwer(const GGMessageNew& message) {
    const auto& sender = message.userSender;
    if (!sender || sender->userId.isNilOrNull() || sender->role.integerValue() == 0) return;
    pushUserPage(outside_text::text(sender->userId));
}

// Called from a cell when a name or avatar is tapped. Only a teacher with a non-empty id has a
// page to open here.
void GGMessageViewController::didClickUserNameWithUserId(const std::string& userId, bool isTeacher) {
    if (userId.empty() || !isTeacher) return;
    pushUserPage(userId);
}

// Without a navigation controller the screen is dropped and nothing is shown.
void GGMessageViewController::pushRoute(const std::shared_ptr<ui::ViewController>& screen) {
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void GGMessageViewController::jumpToGroupChatView(const GGMessageNew& message) {
    // A notice without a sender opens a chat without a user.
    const auto& sender = message.userSender;
    pushRoute(sender ? FeatureRoutes::chatWith(sender->userId, foundation::Value(sender->sentUserName()))
                     : FeatureRoutes::chatWith(foundation::Value(), foundation::Value()));
}

void GGMessageViewController::jumpToCircleDetailView(const GGMessageNew& message, bool openTheReplyKeyBoard) {
    // Every notice opens the topic as it is: the reply box stays closed.
    (void)openTheReplyKeyBoard;
    pushRoute(FeatureRoutes::topicDetailOf(placeholderTopic(message)));
}

// str() is asked for only after isString(), so a quoted text of another kind reaches the question
// screen as an empty string.
void GGMessageViewController::jumpToExpertDetailView(const GGMessageNew& message) {
    auto detail = FeatureRoutes::expertQuestion(
        outside_text::text(message.messageContentId),
        message.messageExContent.isString() ? message.messageExContent.str() : std::string());
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

// The remark is stored only when it came as a string, so the floor has to be turned into a number
// here: "12" becomes 12.
void GGMessageViewController::jumpToCircleDetailViewControllerWith(const GGMessageNew& message) {
    auto post = FeatureRoutes::circlePostAtFloor(outside_text::text(message.messageContentId),
                                                 static_cast<long>(message.messageRemark.integerValue()));
    if (auto nav = navigationController()) nav->pushViewController(post, true);
}

// --- Routes into screens of this app ---

void GGMessageViewController::pushToModifyProfileController() {
    auto editor = FeatureRoutes::modifyProfile();
    // Must be set before the push, since the navigation controller reads it while pushing.
    editor->setHidesBottomBarWhenPushed(true);
    pushRoute(editor);
}

// Fills in only the id and a loading text. Unlike placeholderTopic it sets no author and no
// canInteracts.
void GGMessageViewController::pushToMeetingDetailControllerWithMessage(const GGMessageNew& message) {
    auto topic = std::make_shared<GGTopicItem>();
    topic->topicId = message.messageContentId;
    topic->topicContent = foundation::Value("加载中...");
    pushRoute(FeatureRoutes::meetingDetailOf(topic));
}
