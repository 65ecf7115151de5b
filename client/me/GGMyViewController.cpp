/*
 * Shows a profile page with a header, a few fixed rows and a failure notice, for the signed-in
 * person or for somebody else. setupUserType boils the ids and the session down to userType_,
 * which then steers the requests, rows, titles and bar buttons, so it has to run before the other
 * set-up methods. Each appearance and each pull go through loadUserInformation; the replies become
 * teacher_ or student_, are put into one of two headers, and the rows read their counts from the
 * same objects. The topic list is a request of its own whose total is added to the record held. A
 * change of login runs the whole chain again on the same page.
 */
#include "me/GGMyViewController.h"

#include <algorithm>
#include <array>

#include "common/FeatureRoutes.h"
#include "common/LaunchServices.h"
#include "core/GGUserItem.h"
#include "core/NotificationNames.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "kit/FailedListLoad.h"
#include "kit/GGLoadingView.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "me/GGMessageViewController.h"
#include "me/GGModifyProfileViewController.h"
#include "me/GGMyProfileCell.h"
#include "me/GGMyShareViewController.h"
#include "me/GGSetupViewController.h"
#include "me/MeUserReply.h"
#include "services/AnalyticsReporter.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "widgets/BlockAlertView.h"
#include "widgets/ProgressPrompt.h"

namespace {

constexpr ui::Color kMyGround = ui::Color::rgb255(242, 242, 242);
// Indexed by userType_, and tied to rowFor: type 2 has four rows (address book, meetings, shares,
// invitation), type 1 only the first two. A row added in one place needs the other changed as
// well.
constexpr std::array<int, 4> kRowCounts{3, 2, 4, 3};

enum class Row { AddressBook, Meetings, Shares, Invite, None };

// Drawing and tapping both go through this mapping, so a row cannot show one thing and open
// another. Row 2 depends on the type: it is Invite for type 0 and Shares for types 2 and 3, which
// moves Invite to row 3 for type 2.
Row rowFor(int userType, int row) {
    if (row == 0) return Row::AddressBook;
    if (row == 1) return Row::Meetings;
    if (row == 2) return userType == 0 ? Row::Invite : (userType == 2 || userType == 3 ? Row::Shares : Row::None);
    if (row == 3 && userType == 2) return Row::Invite;
    return Row::None;
}

void myEvent(const char* id) { services::AnalyticsReporter::shared().event(id); }

}  // namespace

GGMyViewController::~GGMyViewController() = default;

std::shared_ptr<GGMyViewController> GGMyViewController::selfScreen() {
    return std::static_pointer_cast<GGMyViewController>(shared_from_this());
}

// --- Lifecycle ---

void GGMyViewController::viewDidLoad() {
    FirstBaseViewController::viewDidLoad();
    // The notification center outlives the page; a strong pointer in its callbacks would keep the
    // page alive for as long as they are registered.
    std::weak_ptr<GGMyViewController> weak = selfScreen();
    auto& center = foundation::NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(NOII_RELOAD_USER_INFO, [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->didChangeLoginUser();
    }));
    observers_.push_back(center.addObserver(NOTI_RECIVE_NEW_MESSAGE, [weak](const foundation::Notification& note) {
        // A notification whose object is not a number sets the count back to 0.
        if (auto self = weak.lock()) self->newMessageCount_ = note.object.isNumber() ? note.object.integerValue() : 0;
    }));
    // Comes first because setupTableView and setupNavigationbar both decide by userType_.
    setupUserType();
    setupTableView();
    // The first load comes with the first appearance, which follows at once: loading here
    // too would send every request twice.
    setupNavigationbar();
}

void GGMyViewController::viewWillAppear(bool animated) {
    // The rows ask LaunchServices for their marks while they are being built, so a reload at each
    // appearance picks up what changed while another screen was on top.
    if (tableView_) tableView_->reloadData();
    FirstBaseViewController::viewWillAppear(animated);
    // The bar's own back button is hidden here; pages that need a way back get a left item from
    // setupNavigationbar.
    if (auto nav = navigationController())
        if (auto item = nav->navigationItem()) item->setHidesBackButton(true);
    loadUserInformation();
}

const char* GGMyViewController::pageName() const { return userType_ == 0 || userType_ == 2 ? "me_page" : "user_page"; }

void GGMyViewController::viewDidAppear(bool animated) {
    FirstBaseViewController::viewDidAppear(animated);
    services::AnalyticsReporter::shared().beginLogPageView(pageName());
}

void GGMyViewController::viewDidDisappear(bool animated) {
    FirstBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(pageName());
}

// --- Set-up ---

void GGMyViewController::setupUserType() {
    // The ids are tried in a fixed order. A uid_ gives type 3 whatever else is set. Otherwise a
    // sid_ or parentId_ gives type 0 if parentId_ is the signed-in user's id, and type 1 if not:
    // parentId_ 42 gives 0 when 42 is signed in and 1 when 7 is, and a sid_ alone gives 1. With no
    // id at all the session decides: a true role gives 2, anything else, including no user, gives
    // 0.
    auto user = SessionStore::currentUser();
    if (!uid_.isNil()) {
        userType_ = 3;
    } else if (!sid_.isNil() || !parentId_.isNil()) {
        const bool own =
            !parentId_.isNilOrNull() && user && parentId_.description() == outside_text::text(user->userId);
        userType_ = own ? 0 : 1;
    } else {
        userType_ = user && user->role.boolValue() ? 2 : 0;
    }
}

void GGMyViewController::setupTableView() {
    auto me = selfScreen();
    auto root = view();
    if (!root) return;
    // The present table is handed in because this method runs again after a change of login; the
    // superview test below keeps the table from being added a second time.
    tableView_ =
        PullingRefreshTableView::initTableView(tableView_, ui::TableViewStyle::Plain, root->bounds(), kMyGround, true,
                                               ui::TableViewCellSeparatorStyle::None, ui::Color::clear(), me);
    setAutomaticallyAdjustsScrollViewInsets(true);
    if (tableView_->superview() != root) root->addSubview(tableView_);

    const long long unread = LaunchServices::getMessageCount();
    // Both headers are made afresh on each call, so nothing of an earlier person stays in them.
    // This one serves children and teachers alike and goes into the table at once;
    // noStudentsProfile_ is used by setupUserInformation alone and waits for its record.
    hasStudentsProfile_ = GGProfileView::viewFromNib(me);
    if (hasStudentsProfile_) {
        hasStudentsProfile_->changeMessStringToCount(unread);
        tableView_->setTableHeaderView(hasStudentsProfile_);
    }
    noStudentsProfile_ = GGProfileView::viewFromNib(me);
    if (noStudentsProfile_) {
        noStudentsProfile_->changeMessStringToCount(unread);
        QVView::setHeight(*noStudentsProfile_, kNoStudentsHeaderHeight);
    }
    // The messages button and its count are the signed-in person's: on another person's
    // page they stood on the bar until a record came, and for good when none came.
    if (userType_ != 0 && userType_ != 2) {
        for (const auto& profile : {hasStudentsProfile_, noStudentsProfile_})
            if (auto message = profile ? profile->messageButton() : nullptr) message->setHidden(true);
    }
}

void GGMyViewController::setupNavigationbar() {
    std::weak_ptr<GGMyViewController> weak = selfScreen();
    // The two outer lambdas may use this directly, as they run before the method returns. The
    // inner ones are handed over as button actions and run later, so they reach the page through
    // the weak pointer only.
    const auto back = [this, weak] {
        configLeftItemWithImgNornalName("btn_back_normal", "btn_back_selected", [weak] {
            if (auto self = weak.lock())
                if (auto nav = self->navigationController()) nav->popViewController(true);
        });
    };
    const auto setup = [this, weak] {
        configRightItemWithImgNornalName("btn_setup_normal", "btn_setup_selected", [weak] {
            if (auto self = weak.lock()) self->pushSetupController();
        });
    };
    switch (userType_) {
        case 0:
            configTitleViewWithText(kTitle);
            // Type 0 covers two ways in: with a parentId_ the page gets a back button, without one
            // it gets the settings button.
            if (!parentId_.isNil()) back();
            else setup();
            break;
        case 2:
            configTitleViewWithText(kTitle);
            setup();
            break;
        default: back(); break;
    }
}

// --- Loading ---

void GGMyViewController::loadUserInformation() {
    // Signed out (the tabs going away after a logout), there is no one to ask about.
    if (!SessionStore::isSignedIn()) return;
    LaunchServices::initMyBadgeBehavior();
    auto user = SessionStore::currentUser();
    const foundation::Value ownId = user ? user->userId : foundation::Value();
    switch (userType_) {
        case 0:
            // A session user with children is asked for through loadChild, where the nil sid makes
            // the request go by uId. Without children the user's own record is loaded for the
            // smaller header.
            if (user && user->studentItems && !user->studentItems->empty()) loadChild(ownId, foundation::Value());
            else loadUser(ownId, Install::ParentWithoutChildren);
            loadUserTopicList(true);
            break;
        // No topic request here: the page may know only the parent so far, and the topics are
        // asked for by the child's id. handleChildReply sends that request once it has the id.
        case 1: loadChild(parentId_, sid_); break;
        case 2:
            loadUser(ownId, Install::Staff);
            loadUserTopicList(true);
            break;
        default:
            loadUser(uid_, Install::Staff);
            loadUserTopicList(true);
            break;
    }
}

void GGMyViewController::hideSpinner() {
    if (auto v = view()) widgets::ProgressPrompt::hidePromptForView(*v, true);
}

// The install value travels with the request and tells handleUserReply or showKeptUser which
// header the record is meant for.
void GGMyViewController::loadUser(const foundation::Value& userId, Install install) {
    foundation::Dictionary parameters{{"uId", foundation::Value(outside_text::text(userId))}};
    std::weak_ptr<GGMyViewController> weak = selfScreen();
    ScreenRequest::get(kUserPath, foundation::Value(std::move(parameters)))
        .spinner()
        .wantsRecord("user", "uId", outside_text::text(userId))
        .onFailure([weak, userId, install](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (!self || failure.saysNothing()) return;
            failure.tellUntold();
            // Has to come before the notice: if a stored user is installed as teacher_,
            // showUserFailure finds it and picks the text for a kept user instead of the one for
            // no user.
            self->showKeptUser(userId, install);
            self->showUserFailure(&failure);
        })
        .send(*this, [weak, install](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            self->showUserFailure(nullptr);
            self->handleUserReply(reply.reply(), install);
        });
}

void GGMyViewController::handleUserReply(const foundation::Value& reply, Install install) {
    auto record = GGUserItem::createByParamters(reply["user"]);
    if (!record) return;
    // These four values stand beside the user's record in the reply, not inside it, so they are
    // copied onto the record by hand before it is installed.
    record->isFollowed = reply["isFollow"];
    record->isCanCall = reply["canCalled"];
    record->meetingNum = reply["PMCount"];
    record->shareCount = reply["shareCount"];
    auto user = SessionStore::currentUser();
    // Only the signed-in person's own record is kept and announced. The notification posted is
    // NOTI_REFRESH_USER_INFO, not the NOII_RELOAD_USER_INFO this page listens for.
    if (user && !record->userId.isNil() && outside_text::text(record->userId) == outside_text::text(user->userId)) {
        keepCounts(*record);
        foundation::NotificationCenter::defaultCenter().post(NOTI_REFRESH_USER_INFO);
    }
    // userType_ is read when the reply arrives, and a change of login may have altered it since
    // the request. The small header is therefore used only if the page is still of type 0.
    if (install == Install::ParentWithoutChildren && userType_ == 0) setupUserInformation(record);
    else setupTeacherInformation(record);
}

void GGMyViewController::showKeptUser(const foundation::Value& userId, Install install) {
    // A header shown already stays as it was; another person's page has nothing kept.
    if (teacher_) return;
    // Made afresh from what is stored: what the page adds to its user (the topic count) is
    // not the session's.
    auto shown = GGUserItem::createByParamters(SessionStore::storedUser());
    // The stored user stands in only for the id that was asked for: if 42 is stored and the page
    // asked for 7, nothing is installed.
    if (!shown || shown->userId.isNil() || outside_text::text(shown->userId) != outside_text::text(userId)) return;
    // The counts go on before the install, because the install reloads the table and the rows show
    // them.
    keptCounts(*shown);
    if (install == Install::ParentWithoutChildren && userType_ == 0) setupUserInformation(shown);
    else setupTeacherInformation(shown);
}

void GGMyViewController::showUserFailure(const ScreenRequest::Failure* failure) {
    std::string text;
    // A null failure leaves the text empty, which takes the notice away. Otherwise the wording
    // depends on whether a record is held at this moment.
    if (failure) text = teacher_ || student_ ? kKeptUserText : kNoUserText;
    // Stopping at an unchanged text spares the table a reload when one failure follows another, or
    // one success another.
    if (text == userFailureText_) return;
    userFailureText_ = std::move(text);
    if (tableView_) tableView_->reloadData();
}

// The counts of one's own page come with the page's reply, not with the stored user: the last
// ones heard are kept beside it, so a page that cannot be had shows them rather than nothing.
void GGMyViewController::keepCounts(const GGUserItem& record) {
    // There is one slot for all accounts, so the owner's id is stored with the counts; keptCounts
    // uses it to turn down counts left by somebody else.
    foundation::UserDefaults::standard().setObject(
        kKeptCountsKey, foundation::Value{{"uId", outside_text::text(record.userId)},
                                          {"PMCount", outside_text::text(record.meetingNum)},
                                          {"shareCount", outside_text::text(record.shareCount)}});
}

void GGMyViewController::keptCounts(GGUserItem& shown) {
    const foundation::Value kept = foundation::UserDefaults::standard().objectForKey(kKeptCountsKey);
    // With nothing stored, or with another user's counts, the record keeps the values it came
    // with.
    if (!kept.isDictionary() || outside_text::text(kept["uId"]) != outside_text::text(shown.userId)) return;
    shown.meetingNum = kept["PMCount"];
    shown.shareCount = kept["shareCount"];
}

void GGMyViewController::loadChild(const foundation::Value& parentId, const foundation::Value& sid) {
    // A non-empty sid wins over the parent and changes both parameter and path: sid 15 with parent
    // 42 asks kStudentPath for sId 15 and does not send 42. With a nil, null or empty sid the
    // parent's id goes to kUserPath.
    const bool bySid = !sid.isNilOrNull() && !sid.description().empty();
    foundation::Dictionary parameters;
    if (bySid) parameters["sId"] = foundation::Value(sid.description());
    else parameters["uId"] = foundation::Value(outside_text::text(parentId));
    const bool withParentId = !parentId.isNil();
    std::weak_ptr<GGMyViewController> weak = selfScreen();
    ScreenRequest::get(bySid ? kStudentPath : kUserPath, foundation::Value(std::move(parameters)))
        .spinner()
        // The child comes in the user's record or beside it.
        .wants([](const ReplyEnvelope& reply) {
            const foundation::Value& user = reply.payload("user");
            const foundation::Value& students = user.isNil() ? reply.payload("student") : user["student"];
            // An empty array passes this test too; handleChildReply then finds no child in it and
            // leaves the header alone.
            return students.isArray() || students.isDictionary();
        })
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (self && !failure.saysNothing()) self->showUserFailure(&failure);
        })
        .send(*this, [weak, withParentId](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            self->showUserFailure(nullptr);
            self->handleChildReply(reply.reply(), withParentId);
        });
}

void GGMyViewController::handleChildReply(const foundation::Value& reply, bool withParentId) {
    // holder only points into the reply, which lives until the method ends. It moves to the user's
    // record when there is one, so the child is looked up in the same place the check in loadChild
    // accepted.
    const foundation::Value* holder = &reply;
    if (!reply["user"].isNil()) {
        if (withParentId) foundation::NotificationCenter::defaultCenter().post(NOTI_REFRESH_USER_INFO);
        holder = &reply["user"];
    }
    const foundation::Value& students = (*holder)["student"];
    foundation::Value childDictionary;
    // Of several children only the first is shown. loadUserTopicList likewise takes the first
    // child of the session for type 0.
    if (students.isArray() && students.count() > 0) childDictionary = students[std::size_t{0}];
    else if (students.isDictionary()) childDictionary = students;
    else return;
    auto child = GGStudentItem::createByParamters(childDictionary);
    if (!child) return;
    // A missing canCalled must not wipe out what the child's own record says, so it is copied only
    // when present; the meeting count is taken from the reply in any case.
    if (!reply["canCalled"].isNil()) child->isCanCall = reply["canCalled"];
    child->meetingNum = reply["PMCount"];
    if (userType_ != 0) {
        // sid_ has to be set before the topic request, which builds its sId from it for type 1. It
        // also gives the meetings row its id when the page was opened with a parent only.
        sid_ = child->studnetId;
        loadUserTopicList(true);
        setupOtherStudentInformation(child);
    } else {
        setupStudentInformation(child);
    }
}

void GGMyViewController::loadUserTopicList(bool) {
    foundation::Dictionary parameters{
        {"timestamp", foundation::Value("")}, {"statusId", foundation::Value("")}, {"size", foundation::Value(10)}};
    auto user = SessionStore::currentUser();
    switch (userType_) {
        case 0: {
            // Stays nil when the session lists no child or its first entry is null; sId is then
            // sent as the text of a nil value.
            foundation::Value first;
            if (user && user->studentItems && !user->studentItems->empty() && user->studentItems->front())
                first = user->studentItems->front()->studnetId;
            parameters["sId"] = foundation::Value(outside_text::text(first));
            break;
        }
        case 1: parameters["sId"] = foundation::Value(outside_text::text(sid_)); break;
        case 2: parameters["uId"] = foundation::Value(user ? outside_text::text(user->userId) : std::string()); break;
        default: parameters["uId"] = foundation::Value(outside_text::text(uid_)); break;
    }
    std::weak_ptr<GGMyViewController> weak = selfScreen();
    // The list says nothing of a refusal; a load that brings no list takes the page's spinner
    // away and says so where the pull that asks again reaches it, the topics shown staying.
    ScreenRequest::get(kStatusPath, foundation::Value(std::move(parameters)))
        .quietRefusal()
        .wantsList("status")
        .onEnd([weak] {
            if (auto self = weak.lock(); self && self->tableView_) self->tableView_->tableViewDidFinishedLoading();
        })
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (!self) return;
            self->hideSpinner();
            self->showTopicsFailure(failure);
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            if (auto self = weak.lock()) self->handleStatusReply(reply.reply());
        });
}

void GGMyViewController::handleStatusReply(const foundation::Value& reply) {
    // The total goes onto the record already held, and the header is filled again from that same
    // object. A parent without children has neither record, as setupUserInformation sets none, so
    // that header is not touched.
    if (student_) {
        student_->topicNum = reply["statusNum"];
        setupTableHeaderWithTeacher(nullptr, student_);
    } else if (teacher_) {
        teacher_->topicNum = reply["statusNum"];
        setupTableHeaderWithTeacher(teacher_, nullptr);
    }
    if (const auto* list = reply["status"].asArray()) {
        hideTopicsFailure();
        // A list with entries replaces the topics instead of adding to them, since each request
        // asks for the start of the list; an empty one leaves the earlier topics in place.
        if (!list->empty()) topics_.clear();
        for (const auto& element : *list)
            if (auto topic = GGTopicItem::createByParameter(element)) topics_.push_back(topic);
        if (tableView_) tableView_->reloadData();
    }
}

// The kit lays its failure picture over the table from the header down; here the rows below
// the header are the page's own ways on, so the picture goes after them as the table's footer,
// filling what is left of the view: the rows stay shown and keep their taps, and a pull still
// reaches the words.
void GGMyViewController::showTopicsFailure(const ScreenRequest::Failure& failure) {
    if (!tableView_) return;
    showFailedListLoad(failure, tableView_, !topics_.empty());
    // The kit's call may leave no placeholder on the table, and then there is nothing to move into
    // the footer.
    const auto placeholders = GGLoadingView::allLoadingViewForView(tableView_);
    if (placeholders.empty()) return;
    const auto& placeholder = placeholders.back();
    const ui::EdgeInsets inset = tableView_->contentInset();
    // The height between the insets is what can be seen. With bounds of 568 and insets of 64 and
    // 49 that is 455; rows ending at 300 leave 155 for the picture. Rows ending at 600 would give
    // -145, and std::max then falls back on kTopicsFailureHeight, which is also the lower limit
    // for small gaps.
    const double shown = tableView_->bounds().height() - inset.top - inset.bottom;
    const double rowsBottom = tableView_->rectForSection(0).maxY();
    // The table gives its footer its width and place; the height stays the one set here.
    placeholder->setAutoresizingMask(ui::Autoresizing::None);
    placeholder->setFrame(
        ui::Rect(0, rowsBottom, tableView_->bounds().width(), std::max(kTopicsFailureHeight, shown - rowsBottom)));
    tableView_->setTableFooterView(placeholder);
}

void GGMyViewController::hideTopicsFailure() {
    if (!tableView_) return;
    GGLoadingView::hideAllLoadingViews(tableView_);
    // The type test makes sure that only a failure picture is taken out, not some other footer.
    if (std::dynamic_pointer_cast<GGLoadingView>(tableView_->tableFooterView()))
        tableView_->setTableFooterView(nullptr);
}

// --- Installing records ---

void GGMyViewController::setHeader(const std::shared_ptr<GGProfileView>& header) {
    if (!tableView_ || !header) return;
    // Setting the header again makes the table read its height after the header laid
    // itself out for the new record.
    tableView_->setTableHeaderView(nullptr);
    tableView_->setTableHeaderView(header);
}

// The set-up methods call this right after reloadData, so the header is set again on a later turn
// of the main loop, once the current call has finished. The page may be gone by then, hence the
// weak pointer.
void GGMyViewController::setHeaderOnNextTurn(std::shared_ptr<GGProfileView> header) {
    std::weak_ptr<GGMyViewController> weak = selfScreen();
    foundation::dispatchAsyncMain([weak, header] {
        if (auto self = weak.lock()) self->setHeader(header);
    });
}

// Unlike its siblings this one stores neither teacher_ nor student_. The rows thus find no record
// to take counts from, and a topic reply does not put the other header in place of this one.
void GGMyViewController::setupUserInformation(const std::shared_ptr<GGUserItem>& user) {
    if (!noStudentsProfile_) return;
    noStudentsProfile_->setUserType(0);
    noStudentsProfile_->setTeacher(user);
    noStudentsProfile_->setDelegate(selfScreen());
    configTitleViewWithText(kTitle);
    if (tableView_) tableView_->reloadData();
    setHeaderOnNextTurn(noStudentsProfile_);
}

void GGMyViewController::setupStudentInformation(const std::shared_ptr<GGStudentItem>& child) {
    if (!hasStudentsProfile_) return;
    hasStudentsProfile_->setUserType(userType_);
    // The topic total comes with the list reply, not with the child's record. It is taken over
    // from the old object before student_ is replaced and before the header reads the new one;
    // otherwise each reload would lose the number until the next list reply.
    if (student_) child->topicNum = student_->topicNum;
    hasStudentsProfile_->setStudent(child);
    student_ = child;
    hasStudentsProfile_->setDelegate(selfScreen());
    if (tableView_) tableView_->reloadData();
    setHeaderOnNextTurn(hasStudentsProfile_);
}

// Differs from setupStudentInformation in three ways: the type is fixed at 1, the title is the
// child's name, and the header is set at once as well as on the next turn.
void GGMyViewController::setupOtherStudentInformation(const std::shared_ptr<GGStudentItem>& child) {
    if (!hasStudentsProfile_) return;
    hasStudentsProfile_->setUserType(1);
    if (student_) child->topicNum = student_->topicNum;
    hasStudentsProfile_->setStudent(child);
    student_ = child;
    hasStudentsProfile_->setDelegate(selfScreen());
    configTitleViewWithText(shownText(child->studentName));
    if (tableView_) tableView_->reloadData();
    setHeader(hasStudentsProfile_);
    setHeaderOnNextTurn(hasStudentsProfile_);
}

void GGMyViewController::setupTeacherInformation(const std::shared_ptr<GGUserItem>& user) {
    if (!hasStudentsProfile_) return;
    hasStudentsProfile_->setUserType(userType_);
    // Same carrying over as for a child: the total sits on the old object, so it has to be copied
    // before teacher_ points to the new one.
    if (teacher_) user->topicNum = teacher_->topicNum;
    hasStudentsProfile_->setTeacher(user);
    teacher_ = user;
    hasStudentsProfile_->setDelegate(selfScreen());
    auto signedIn = SessionStore::currentUser();
    // Decided by id and not by userType_: a page opened with uid_ 42 while 42 is signed in is of
    // type 3 and still gets the title of one's own page.
    const bool own =
        signedIn && !user->userId.isNil() && outside_text::text(user->userId) == outside_text::text(signedIn->userId);
    configTitleViewWithText(own ? std::string(kTitle) : outside_text::shown(user->userName()));
    if (tableView_) tableView_->reloadData();
    setHeaderOnNextTurn(hasStudentsProfile_);
}

void GGMyViewController::setupTableHeaderWithTeacher(const std::shared_ptr<GGUserItem>& teacher,
                                                     const std::shared_ptr<GGStudentItem>& student) {
    if (userType_ == 0 || userType_ == 2) LaunchServices::initMyBadgeBehavior();
    if (!hasStudentsProfile_) return;
    hasStudentsProfile_->setUserType(userType_);
    // If both were given the student would win; handleStatusReply passes exactly one of them.
    if (student) hasStudentsProfile_->setStudent(student);
    else if (teacher) hasStudentsProfile_->setTeacher(teacher);
    hasStudentsProfile_->setDelegate(selfScreen());
    // A parent without children keeps the header made for that page.
    if (userType_ == 0 && !student) return;
    setHeader(hasStudentsProfile_);
}

void GGMyViewController::didChangeLoginUser() {
    // The order matters. setupUserType looks at uid_ and sid_ first, so old ids would bring back
    // the old page's type. The records go as well, because the install methods would otherwise
    // carry the former person's topic total over to the new one, and showKeptUser would take the
    // old teacher_ for a header worth keeping. The load comes after setupTableView so that replies
    // meet the new headers.
    sid_ = foundation::Value();
    uid_ = foundation::Value();
    student_.reset();
    teacher_.reset();
    userFailureText_.clear();
    setupUserType();
    setupTableView();
    topics_.clear();
    loadUserInformation();
    setupNavigationbar();
}

// --- Table ---

int GGMyViewController::numberOfRowsInSection(ui::TableView&, int) {
    // The range test guards the array access; a type outside 0 to 3 simply gets no rows.
    return userType_ >= 0 && userType_ < 4 ? kRowCounts[static_cast<std::size_t>(userType_)] : 0;
}

std::optional<double> GGMyViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    // The address book row is hidden by giving it no height, not by leaving it out, so the row
    // numbers in rowFor hold for each type. Type 3 counts three rows, of which the meetings and
    // the shares are seen.
    if (path.row == 0) {
        if (userType_ == 1 || userType_ == 3) return 0.0;
        if (userType_ == 2 && teacher_ && teacher_->role.integerValue() == 6) return 0.0;
    }
    return kRowHeight;
}

std::optional<double> GGMyViewController::heightForHeaderInSection(ui::TableView&, int section) {
    // Uses the same condition as viewForHeaderInSection; the two must change together, or there
    // would be a gap without a notice or a notice without height. showUserFailure reloads the
    // table to have both asked again.
    return section == 0 && !userFailureText_.empty() ? kNoticeHeight : 0.0;
}

std::shared_ptr<ui::View> GGMyViewController::viewForHeaderInSection(ui::TableView& table, int section) {
    if (section != 0 || userFailureText_.empty()) return nullptr;
    const double width = table.bounds().width();
    auto notice = ui::make<ui::View>(ui::Rect(0, 0, width, kNoticeHeight));
    notice->setBackgroundColor(ui::Color::rgb255(66, 66, 66, 0.8));
    // Inset by 10 on either side: a table 320 wide gives a label of 300.
    auto label = ui::make<ui::Label>(ui::Rect(10, 0, width - 20, kNoticeHeight));
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(ui::Color::white());
    label->setFont(ui::Font::systemFont(14));
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setNumberOfLines(2);
    label->setText(userFailureText_);
    notice->addSubview(label);
    return notice;
}

std::shared_ptr<ui::TableViewCell> GGMyViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                             const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGMyProfileCell>(
        table.dequeueReusableCellWithIdentifier(GGMyProfileCell::kReuseIdentifier));
    if (!cell) cell = GGMyProfileCell::cellFromNib();
    if (!cell) return ui::make<ui::TableViewCell>();
    // Passed for rows without a count, and for those whose record has not come yet.
    const foundation::Value none;
    switch (rowFor(userType_, path.row)) {
        case Row::AddressBook:
            // The fifth argument is the negated "has more" state. Rows with no such state of their
            // own pass a plain true.
            cell->setProfileImage(ui::Image::named("icon_my_addressbook"), "通讯录", none, true,
                                  !LaunchServices::isGroupChatHasMore(), true);
            break;
        case Row::Meetings: {
            // Types 0 and 1 read the count from the child, types 2 and 3 from the teacher. The
            // rows are first built before any reply has come, so either pointer may be null here.
            if (userType_ == 0)
                cell->setProfileImage(ui::Image::named("btn_myparentmeeting"), "我的家长会",
                                      student_ ? student_->meetingNum : none, false,
                                      !LaunchServices::isMeetingHasMore(), false);
            else if (userType_ == 1)
                cell->setProfileImage(ui::Image::named("btn_myparentmeeting"), "参加的家长会",
                                      student_ ? student_->meetingNum : none, false, true, false);
            else
                cell->setProfileImage(ui::Image::named("btn_myparentmeeting"), "发布的家长会",
                                      teacher_ ? teacher_->meetingNum : none, false, true, false);
            break;
        }
        case Row::Shares:
            cell->setProfileImage(ui::Image::named("btn_share"), "发布的分享", teacher_ ? teacher_->shareCount : none,
                                  false, true, false);
            break;
        case Row::Invite:
            cell->setProfileImage(ui::Image::named("icon_invite"), "邀请朋友使用", none, true, true, true);
            break;
        case Row::None: break;
    }
    return cell;
}

void GGMyViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    auto user = SessionStore::currentUser();
    const foundation::Value ownId = user ? user->userId : foundation::Value();
    switch (rowFor(userType_, path.row)) {
        case Row::AddressBook:
            // Marked as read before the reload, so that the row is built again from the new state.
            LaunchServices::didReadGroupChat();
            table.reloadData();
            openAddressBook();
            break;
        case Row::Meetings:
            // The type chooses both the event and whose meetings are opened: the signed-in user's
            // for 0 and 2, the child's by sid_ for 1, and the shown user's by uid_ otherwise.
            switch (userType_) {
                case 0:
                    myEvent("me_parentsmeeting");
                    openMeetings(ownId);
                    break;
                case 1:
                    myEvent("user_parentsmeeting");
                    openMeetings(sid_);
                    break;
                case 2:
                    myEvent("me_teachermeeting");
                    openMeetings(ownId);
                    break;
                default:
                    myEvent("user_teachermeeting");
                    openMeetings(uid_);
                    break;
            }
            break;
        case Row::Shares:
            // rowFor yields Shares for types 2 and 3 only, so the other branch is type 3, where
            // uid_ is set.
            if (userType_ == 2) {
                myEvent("me_topic");
                openMyShares(ownId);
            } else {
                myEvent("user_topic");
                openMyShares(uid_);
            }
            break;
        case Row::Invite:
            myEvent("me_invite");
            openInvite();
            break;
        case Row::None: break;
    }
}

void GGMyViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (tableView_ && &scrollView == tableView_.get()) tableView_->tableViewDidScroll(scrollView);
}

void GGMyViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (tableView_ && &scrollView == tableView_.get()) tableView_->tableViewDidEndDragging(scrollView);
}

void GGMyViewController::pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) {
    // A pull asks for the record and the topics again, the same way an appearance does.
    if (&table == tableView_.get()) loadUserInformation();
}

// --- The header's requests ---

void GGMyViewController::pushHidingBottomBar(const std::shared_ptr<ui::ViewController>& screen) {
    screen->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

bool GGMyViewController::didClickTopImageView() {
    openProfileEditor();
    return true;
}

bool GGMyViewController::didClickMessageButton() {
    LaunchServices::didReadMessage();
    myEvent("me_message");
    pushHidingBottomBar(ui::make<GGMessageViewController>());
    return true;
}

bool GGMyViewController::didClickFollowButtonWithUserId(const std::string& userId) {
    myEvent("me_parentfollow");
    openFollowList(userId, 0);
    return true;
}

bool GGMyViewController::didClickFansButtonWithUserId(const std::string& userId) {
    myEvent("me_fans");
    openFollowList(userId, 1);
    return true;
}

bool GGMyViewController::didClickInviteButtonWithUserGender(int gender) {
    myEvent("me_invite");
    auto user = SessionStore::currentUser();
    // The event is counted in either case, but only a user with at least one class gets to the
    // invitation; the others see the alert. A gender other than 0 means the mother, both in the
    // alert's wording and in the flag handed to openInviteMom.
    if (user && user->classItems && !user->classItems->empty()) {
        openInviteMom(gender != 0);
    } else {
        widgets::BlockAlertView::show(
            "提示", std::string("你还没通过班级验证，暂时不能为孩子") + (gender != 0 ? "妈妈" : "爸爸") + "创建帐号",
            std::string("确定"), {}, nullptr, nullptr);
    }
    return true;
}

bool GGMyViewController::didclickSendMessageButtonWithUserId(const std::string& userId, const std::string& userName) {
    openChat(userId, userName);
    return true;
}

bool GGMyViewController::didFollowUserId(const std::string& userId, bool followState) {
    // The page only passes the change on to its delegate, if it has one, and alters none of its
    // own records.
    if (auto d = delegate()) d->didChangeFollowState(followState, userId);
    return true;
}

void GGMyViewController::pushSetupController() {
    auto setup = ui::make<GGSetupViewController>();
    setup->setDelegate(selfScreen());
    pushHidingBottomBar(setup);
}

// --- Screens opened from the rows and the header ---

void GGMyViewController::openAddressBook() { pushHidingBottomBar(FeatureRoutes::addressBook()); }

void GGMyViewController::openMeetings(const foundation::Value& userId) {
    // The page's type goes along with the id, as the same screen is opened for a parent, a child
    // or a teacher.
    pushHidingBottomBar(FeatureRoutes::userMeetings(outside_text::text(userId), userType_));
}

void GGMyViewController::openInvite() {
    // Pushed directly and not through pushHidingBottomBar, so the bottom bar flag is not set here
    // as it is for the other screens.
    if (auto nav = navigationController()) nav->pushViewController(FeatureRoutes::invitation(), true);
}

void GGMyViewController::openMyShares(const foundation::Value& userId) {
    auto shares = ui::make<GGMyShareViewController>();
    // Type and id are set before the push, because the screen's viewDidLoad already needs them for
    // its title and first request.
    shares->setUserType(userType_);
    shares->setUserId(userId);
    pushHidingBottomBar(shares);
}

// listCellType tells the two lists apart: the follow button passes 0, the fans button 1.
void GGMyViewController::openFollowList(const std::string& userId, int listCellType) {
    pushHidingBottomBar(FeatureRoutes::followList(userId, listCellType));
}

void GGMyViewController::openInviteMom(bool isMother) { pushHidingBottomBar(FeatureRoutes::inviteParent(isMother)); }

void GGMyViewController::openChat(const std::string& userId, const std::string& userName) {
    pushHidingBottomBar(FeatureRoutes::chatWith(foundation::Value(userId), foundation::Value(userName)));
}

void GGMyViewController::openProfileEditor() { pushHidingBottomBar(ui::make<GGModifyProfileViewController>()); }
