// The campus feed's class menu entries, the no-class placeholder and its prompts: who may
// interact, the post button, the tips bar, the failed-class alert, the invitation picture
// and the empty states.
#include <fmt/format.h>

#include <limits>

#include "campus/GGCircleViewController.h"
#include "campus/GGPostMenuView.h"
#include "campus/GGShareTopicsController.h"
#include "common/FeatureRoutes.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "core/UserRole.h"
#include "core/ZJUtils.h"
#include "kit/GGLoadingView.h"
#include "kit/LoadingView.h"
#include "kit/QVNavigationController.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "services/AnalyticsReporter.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "widgets/BlockAlertView.h"

namespace {

using foundation::Value;

// Decides by the user's role and the state of the classes what the campus feed offers and which
// prompt it shows. setupMenuViewReset builds menuArray_, settles statusType_, hands the rows to
// the drop-down and loads an empty feed; didSelectTopicType changes the choice and refreshes. The
// prompts read the same user lists of joined, pending and failed classes and share one table
// header through tipsView_, while the invitation picture lies over the view itself.
// setUpNoneClassView covers the tab while there are no class lists and, once they come, forgets
// the feed before the menu is built again.
long long roleOf(const std::shared_ptr<GGUserItem>& user) { return user ? user->role.integerValue() : -1; }
// A list may be missing or present but empty, and both mean no class here. setUpNoneClassView has
// to tell the two apart and tests the pointers itself.
bool listHas(const MutableList<GGClassItem>& list) { return list && !list->empty(); }
// Ids are compared in their text form, as followChosenClass does. A missing list holds nothing,
// and null entries are passed over.
bool listContainsClassId(const MutableList<GGClassItem>& list, const Value& classId) {
    if (!list) return false;
    const std::string id = classId.description();
    return std::any_of(list->begin(), list->end(),
                       [&](const std::shared_ptr<GGClassItem>& c) { return c && c->classId.description() == id; });
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Entries

void GGCircleViewController::setupMenuViewReset(bool reset) {
    // Without reset the entries are added behind those already there, so rebuilding a filled menu
    // needs true or each entry would stand twice.
    if (reset) menuArray_.clear();
    auto user = SessionStore::currentUser();
    const long long role = roleOf(user);
    auto add = [this](int type, Value name, std::shared_ptr<GGClassItem> cls = nullptr) {
        menuArray_.push_back(GGStatusType::make(type, std::move(name), std::move(cls)));
    };
    // The user's classes, joined, pending and failed, each under its name.
    auto addClasses = [&] {
        // The user is read unchecked here because only the parent and teacher cases call this;
        // without a user the role is -1 and the switch goes to its default.
        for (const auto* list : {&user->classItems, &user->classNewItems, &user->classFailureItems}) {
            if (!*list) continue;
            for (const auto& cls : **list)
                if (cls) add(GGStatusType::kClass, cls->className, cls);
        }
    };
    // A parent with one joined and one pending class gets 2 + 3 = 5 entries. Roles without a case,
    // the counsellor's among them, add nothing, and showCounsellorWords relies on that empty menu.
    switch (role) {
        case UserRoleParent:
        case UserRoleTeacher:
        case UserRoleClassTeacher:
            addClasses();
            add(GGStatusType::kGrade, Value("同年级"));
            add(GGStatusType::kSchool, Value("同校"));
            add(GGStatusType::kFollowed, Value("我关注的人"));
            break;
        case UserRoleGradeHead: {
            Value gradeName;
            // Only the first grade gives the entry its name. Without any the name stays a null
            // Value, but the entry is still added.
            if (user->grades.count() > 0)
                gradeName = Value(ZJUtils::createGradeNameWithGradeIndex(user->grades[0].integerValue()));
            add(GGStatusType::kGrade, gradeName);
            add(GGStatusType::kSchool, Value("同校"));
            add(GGStatusType::kFollowed, Value("我关注的人"));
            add(GGStatusType::kSearch, Value("查找"));
            break;
        }
        case UserRolePrincipal:
            add(GGStatusType::kSchool, user->schoolItem ? user->schoolItem->schoolName : Value());
            add(GGStatusType::kFollowed, Value("我关注的人"));
            add(GGStatusType::kSearch, Value("查找"));
            break;
        default: break;
    }
    // The first entry is taken only while nothing is chosen, so a rebuilt menu leaves the user's
    // choice alone. statusType_ may then be an entry of the old menu that is no longer in
    // menuArray_; the shared pointer keeps it alive.
    if (!statusType_ && !menuArray_.empty()) {
        statusType_ = menuArray_.front();
        shownGeneration_ = SessionStore::generation();
        applyTitle(shownText(statusType_->typeName));
    }
    // These steps need the choice settled above. followChosenClass comes before the load so that
    // an empty feed is asked for with the class object already brought up to date.
    handMenuToDropDown();
    followChosenClass();
    if (topics_.empty()) loadTopicWhenNoTopics();
}

// Loading at either end of the table counts. followChosenClass uses the answer to choose between
// starting the first page directly and launching a refresh.
bool GGCircleViewController::feedLoading() const {
    if (!tableView_) return false;
    for (const auto* part : {&tableView_->headerView(), &tableView_->footerView()})
        if (*part && (*part)->state() == LoadingView::Loading) return true;
    return false;
}

// The session's user may hold newer objects for the same classes. The shown class is found again
// by id, and its newer object is taken, with a refresh, only if isActive or isJoined changed. A
// class that is in none of the lists stays as it is.
void GGCircleViewController::followChosenClass() {
    auto user = SessionStore::currentUser();
    if (!user || !statusType_ || !statusType_->classObj) return;
    const auto& shown = statusType_->classObj;
    const std::string id = shown->classId.description();
    for (const auto* list : {&user->classItems, &user->classNewItems, &user->classFailureItems}) {
        if (!*list) continue;
        for (const auto& now : **list) {
            if (!now || now->classId.description() != id) continue;
            // The invitation picture, the tips and the banner are drawn from these two.
            if (now->isActive.boolValue() == shown->isActive.boolValue() &&
                now->isJoined.integerValue() == shown->isJoined.integerValue())
                return;
            // shown is a reference to this very pointer and names the new object from here on, so
            // the comparison with the old state has to come first.
            statusType_->classObj = now;
            shouldRefreshTable_ = true;
            if (!tableView_) return;
            // A page under way was asked for the class as it was: the first page is asked at once.
            if (feedLoading()) {
                pullingTableViewDidStartRefreshing(*tableView_);
            } else {
                tableView_->launchRefreshing();
            }
            return;
        }
    }
}

// False is returned for a null entry alone; picking the entry already shown still counts as
// handled.
bool GGCircleViewController::didSelectTopicType(const std::shared_ptr<GGStatusType>& entry) {
    if (!entry) return false;
    // Search opens a screen and is no feed of its own, so the title and the chosen entry stay as
    // they were.
    if (entry->typeValue() == GGStatusType::kSearch) {
        services::AnalyticsReporter::shared().event("circle_droplist_find");
        auto user = SessionStore::currentUser();
        // Only a grade head's search is narrowed, to the first of the grades; for everyone else
        // the grade stays unset.
        std::optional<std::string> grade;
        if (user && roleOf(user) == UserRoleGradeHead && user->grades.count() > 0)
            grade = user->grades[0].description();
        pushHidingBottomBar(FeatureRoutes::classChooser(user ? user->schoolItem : nullptr, grade, false));
        return true;
    }
    applyTitle(shownText(entry->typeName));
    // Entries are compared as objects, not by class. Picking the same one again loads nothing, but
    // after the menu was rebuilt the same class is a new entry and is loaded again.
    if (entry == statusType_) return true;
    // Grade, school and followed entries are made without a class. Taking over the shown one keeps
    // statusType_->classObj filled for its readers, such as a tap on the banner's past meetings.
    // This has to run before statusType_ is replaced.
    if (!entry->classObj && statusType_ && statusType_->classObj) entry->classObj = statusType_->classObj;
    statusType_ = entry;
    shouldRefreshTable_ = true;
    if (tableView_) tableView_->launchRefreshing();
    return true;
}

// ---------------------------------------------------------------------------------------
// Prompts

bool GGCircleViewController::isApproveToInterAction() {
    auto user = SessionStore::currentUser();
    // Approval is refused only to a teacher without a joined class and to a parent whose first
    // child has no class; further children are not looked at. A refusal also raises the alert, so
    // this belongs behind a tap and not in a silent test of the state.
    bool approved = true;
    switch (roleOf(user)) {
        case UserRoleTeacher: approved = listHas(user->classItems); break;
        case UserRoleParent: {
            const auto& children = user->studentItems;
            approved = children && !children->empty() && children->front() && children->front()->classItem;
            break;
        }
        default: break;
    }
    if (!approved) GGUtil::showAlert(kNoInteractionText, "提示");
    return approved;
}

void GGCircleViewController::setupPostButtonWithHidden(bool hidden) {
    if (hidden) {
        configRightItemWithImgNornalName("", "", nullptr);
        return;
    }
    std::weak_ptr<GGCircleViewController> weak = selfScreen();
    configRightItemWithImgNornalName("btn_post_normal", "", [weak] {
        auto self = weak.lock();
        // Approval is asked at the tap and not when the button is put up, because the user's
        // classes may change in between.
        if (self && self->isApproveToInterAction()) self->openPostMenu();
    });
}

void GGCircleViewController::refreshData() {
    if (!tableView_) return;
    // Empty-state views are taken away before the refresh, so that none is left lying over the
    // rows it brings.
    GGLoadingView::hideAllLoadingViews(view());
    tableView_->launchRefreshing();
}

// Answers the empty-state view. showEmptyState gives it load type 1, which leads to the post menu
// once approval is given; 0 leads to the invitation, and other numbers do nothing.
void GGCircleViewController::didClickMessageViewWithLoadType(long loadType) {
    if (loadType == 0) {
        openInvitation();
    } else if (loadType == 1) {
        if (isApproveToInterAction()) openPostMenu();
    }
}

void GGCircleViewController::checkFailureClass() {
    auto user = SessionStore::currentUser();
    if (!user || !listHas(user->classFailureItems)) return;
    // One alert speaks for all failed classes, because its button leads to the same profile screen
    // for each. Classes A and B are joined to "A、B" in front of the message.
    std::string names;
    for (const auto& cls : *user->classFailureItems) {
        if (!names.empty()) names += "、";
        names += cls ? outside_text::shown(cls->className) : std::string();
    }
    std::weak_ptr<GGCircleViewController> weak = selfScreen();
    widgets::BlockAlertView::show(
        "提示", fmt::format("{}验证失败，班主任手机号码不正确，请重新验证", names), std::string("取消"), {"重新验证"},
        [weak](long) {
            if (auto self = weak.lock()) self->openProfileEditing();
        },
        nullptr);
}

// An inactive class gets the invitation picture instead of a tip, whatever the user's other
// classes are. Only after that do the failed and pending lists count.
void GGCircleViewController::showTopTipsViewWithClassItem(const std::shared_ptr<GGClassItem>& classItem,
                                                          bool showHotTopic) {
    if (!classItem) return;
    if (!classItem->isActive.boolValue()) {
        showLiuchengPhotoView();
        return;
    }
    auto user = SessionStore::currentUser();
    if (!user) return;
    // One failed or pending class anywhere holds back the quiet tip. With X failed and the joined
    // class Y on show, no bar appears: this branch is skipped, and Y is in neither list below.
    if (!listHas(user->classFailureItems) && !listHas(user->classNewItems)) {
        if (showHotTopic && roleOf(user) != UserRoleParent) addTipsViewWithMessage(kQuietTipsText, 0);
        return;
    }
    // The two tests are independent: for a class in both lists the pending tip would come second
    // and take the header. The numbers are tap types: 2 opens the profile, 3 has no action.
    if (listContainsClassId(user->classFailureItems, classItem->classId))
        addTipsViewWithMessage("身份验证失败,点此重新验证", 2);
    if (listContainsClassId(user->classNewItems, classItem->classId))
        addTipsViewWithMessage("身份验证中，请等待。审核结果请留意新消息", 3);
}

// The type is caught by the tap handler and decides where a tap leads; the close button takes the
// bar down whatever the type is. showKeptPageNote passes -1 for a bar that only informs.
void GGCircleViewController::addTipsViewWithMessage(const std::string& message, int type) {
    services::AnalyticsReporter::shared().event("circle_notice");
    const double width = view()->bounds().width();
    auto bar = ui::make<ui::View>(ui::Rect(0, 0, width, 60));
    bar->setBackgroundColor(ui::Color::rgb255(66, 66, 66, 0.8));
    auto label = ui::make<ui::Label>(ui::Rect(10, 0, width - 60, 60));
    label->setBackgroundColor(ui::Color::clear());
    label->setTextColor(ui::Color::white());
    label->setFont(ui::Font::systemFont(15));
    label->setNumberOfLines(3);
    label->setText(message);
    bar->addSubview(label);
    auto close = ui::make<ui::Button>(ui::Rect(label->frame().maxX() + 2, 0, 50, 60));
    close->setImage(ui::Image::named("btn_cancel_normal"), ui::ControlState::Normal);
    close->addTarget<GGCircleViewController>(selfScreen(), ui::ControlEvent::TouchUpInside,
                                             [](GGCircleViewController& self, ui::Control&) { self.removeTipsView(); });
    bar->addSubview(close);
    std::weak_ptr<GGCircleViewController> weak = selfScreen();
    QVView::setTapActionWithBlock(*bar, [weak, type] {
        if (auto self = weak.lock()) self->tapTipsViewWithType(type);
    });
    // The table has a single header, so this bar displaces an earlier prompt or, in School mode,
    // headerView_, which removeTipsView puts back.
    tipsView_ = bar;
    if (tableView_) tableView_->setTableHeaderView(bar);
}

// Types 3 and -1 are in use as well and end in the default on purpose: a tap on those bars leads
// nowhere.
void GGCircleViewController::tapTipsViewWithType(int type) {
    switch (type) {
        case 0: openPostMenu(); break;
        case 1: openInvitation(); break;
        case 2: openProfileEditing(); break;
        default: break;
    }
}

void GGCircleViewController::removeTipsView() {
    tipsView_ = nullptr;
    // In School mode the place belongs to headerView_, so closing a bar has to restore it; in
    // other modes the header is left empty.
    if (tableView_) tableView_->setTableHeaderView(mode() == Mode::School ? headerView_ : nullptr);
}

void GGCircleViewController::showLiuchengPhotoView() {
    // The picture on show goes first, so that a second call does not lay another one over it.
    removeLiuchengImageView();
    const ui::Rect screen = ui::Screen::main().bounds();
    const double scale = ui::Screen::main().scale();
    // Measured in pixels: 320 by 568 points at scale 2 make 640 by 1136 and take the tall picture.
    // Any other size takes the plain one.
    const bool tall = screen.width() * scale == 640 && screen.height() * scale == 1136;
    ui::Image image = ui::Image::named(tall ? "bg_liucheng-568.jpg" : "bg_liucheng.jpg");
    ui::Size size = image.size();
    // An image without a width gives nothing to measure by, so the frame, and with it the button's
    // place, follows the view.
    if (size.width <= 0) size = view()->bounds().size;
    const ui::Rect frame(0, tall ? -10 : 0, size.width, size.height);
    // Reused only for the same picture: without one the frame follows the view, and the
    // button placed for the old frame would not.
    if (auto kept = std::exchange(takenDownInvitation_, {}).lock(); kept && image && kept->image() == image) {
        kept->setFrame(frame);
        liuchengImageView_ = kept;
        view()->addSubview(kept);
        return;
    }
    auto picture = ui::make<ui::ImageView>(frame);
    picture->setImage(image);
    // The button is a child of the picture, so touches reach it only while the picture itself
    // accepts them.
    picture->setUserInteractionEnabled(true);
    // Placed from the picture's bottom edge, 85 points up on the tall one and 100 on the other.
    // With a picture 320 wide the left edge is (320 - 271) / 2 = 24.5.
    auto button = ui::make<ui::Button>(ui::Rect((size.width - 271) / 2, size.height - (tall ? 85 : 100), 271, 45));
    const ui::EdgeInsets caps{10, 5, 10, 5};
    button->setBackgroundImage(ui::Image::named("bg_btn_invite_normal").resizable(caps, ui::ImageResizingMode::Stretch),
                               ui::ControlState::Normal);
    button->setBackgroundImage(
        ui::Image::named("bg_btn_invite_selected").resizable(caps, ui::ImageResizingMode::Stretch),
        ui::ControlState::Highlighted);
    button->setTitle(std::string("马上邀请"), ui::ControlState::Normal);
    if (auto title = button->titleLabel()) title->setFont(ui::Font::systemFont(16));
    button->setTitleColor(ui::Color::rgb255(225, 81, 79), ui::ControlState::Normal);
    button->addTarget<GGCircleViewController>(selfScreen(), ui::ControlEvent::TouchUpInside,
                                              [](GGCircleViewController& self, ui::Control&) {
                                                  services::AnalyticsReporter::shared().event("inactive_invite");
                                                  self.openInvitation();
                                              });
    picture->addSubview(button);
    liuchengImageView_ = picture;
    view()->addSubview(picture);
}

void GGCircleViewController::removeLiuchengImageView() {
    if (liuchengImageView_) liuchengImageView_->removeFromSuperview();
    liuchengImageView_ = nullptr;
}

void GGCircleViewController::showEmptyState(const std::shared_ptr<GGClassItem>& classItem) {
    auto user = SessionStore::currentUser();
    // Whoever is not a parent counts as staff here, even nobody signed in, whose role is -1.
    const bool staff = roleOf(user) != UserRoleParent;
    std::weak_ptr<GGLoadingViewDelegate> delegate = selfScreen();
    if (!classItem) {
        if (staff) {
            GGLoadingView::showPostViewTo(view(), kQuietPostText, 1, delegate);
        } else {
            GGLoadingView::showLoadingEmptyData2To(view(), "静悄悄！");
        }
        return;
    }
    // Asked before the joined state, so an inactive class shows the invitation picture whether or
    // not the user has joined it.
    if (!classItem->isActive.boolValue()) {
        showLiuchengPhotoView();
        return;
    }
    const long long joined = classItem->isJoined.integerValue();
    // Any state but 0 and 2, for example 1, gets the quiet view. 0 and 2 go on to the tips bar,
    // which can say that a check failed or is still pending.
    if (joined != 0 && joined != 2) {
        if (staff) {
            GGLoadingView::showPostViewTo(view(), kQuietPostText, 1, delegate);
        } else {
            GGLoadingView::showLoadingEmptyData2To(view(), "班里静悄悄！");
        }
        return;
    }
    showTopTipsViewWithClassItem(classItem, true);
}

// ---------------------------------------------------------------------------------------
// The drop-down and the post menu

void GGCircleViewController::handMenuToDropDown() {
    // The menu view is made once and gets fresh rows on each call, so this has to run after
    // menuArray_ changes or the drop-down would still list the old entries.
    if (!menuView_) menuView_ = ui::make<GGMenuView>(ui::Screen::main().bounds());
    std::vector<Value> rows;
    rows.reserve(menuArray_.size());
    for (const auto& entry : menuArray_) rows.emplace_back(entry);
    menuView_->setMenuArray(rows);
    menuView_->setDelegate(selfScreen());
}

void GGCircleViewController::resetMenuView() {
    if (menuView_) menuView_->reset();
}

// The arrow points up while the menu is open; didHideMenuView turns it down again.
void GGCircleViewController::menuButtonClick() {
    if (arrowImageView_) arrowImageView_->setImage(ui::Image::named("icon_arrows_up"));
    showMenuView();
}

void GGCircleViewController::showMenuView() {
    // Ends any text entry first, so the keyboard does not stay up beside the drop-down.
    if (auto v = view()) v->endEditing(true);
    if (menuView_) menuView_->show();
}

bool GGCircleViewController::didHideMenuView() {
    if (arrowImageView_) arrowImageView_->setImage(ui::Image::named("icon_arrows_down"));
    return true;
}

// Asks for no approval itself: the post button and the empty-state view call
// isApproveToInterAction before they come here.
void GGCircleViewController::openPostMenu() { GGPostMenuView::showWithDelegate(selfScreen()); }

void GGCircleViewController::didClickMeetingButton() {
    services::AnalyticsReporter::shared().event("publish_meeting");
    openMeetingChooser();
}

void GGCircleViewController::didClickShareButton() {
    services::AnalyticsReporter::shared().event("publish_topic");
    openReadyMadeTopics();
}

// Presented over the feed and not pushed, so it needs a navigation controller of its own to have a
// bar. The post menu and the unread reminder both lead here.
void GGCircleViewController::openMeetingChooser() {
    auto wrapper = ui::make<QVNavigationController>(FeatureRoutes::meetingChooser());
    if (auto bar = wrapper->navigationBar())
        bar->setBackgroundImage(GGUtil::imageWithColor(ui::Color::rgb255(244, 244, 244)), ui::BarMetrics::Default);
    presentViewController(wrapper, true);
}

void GGCircleViewController::openReadyMadeTopics() {
    presentViewController(ui::make<QVNavigationController>(ui::make<GGShareTopicsController>()), true);
}

void GGCircleViewController::openAddChild() { pushHidingBottomBar(FeatureRoutes::addChild()); }

void GGCircleViewController::openProfileEditing() { pushHidingBottomBar(FeatureRoutes::modifyProfile()); }

void GGCircleViewController::openInvitation() { pushHidingBottomBar(FeatureRoutes::invitation()); }

// ---------------------------------------------------------------------------------------
// The no-class placeholder

void GGCircleViewController::setUpNoneClassView() {
    auto user = SessionStore::currentUser();
    const long long role = roleOf(user);
    // Only three missing lists call for the placeholder; one that is present but empty already
    // rules it out. Grade heads and principals are exempt, as their menus are built without
    // classes.
    const bool needed = user && !user->classItems && !user->classNewItems && !user->classFailureItems &&
                        role != UserRoleGradeHead && role != UserRolePrincipal;
    if (needed) {
        // View and title label are built once and kept. The words are set on each call instead,
        // because they depend on the role of the user at that moment.
        if (!noneClassView_) {
            noneClassView_ = ZJNoneClassView::zjNoneClassView();
            noneClassView_->setFrame(view()->bounds());
            if (auto button = noneClassView_->addClassBtn()) {
                button->addTarget<GGCircleViewController>(
                    selfScreen(), ui::ControlEvent::TouchUpInside,
                    [](GGCircleViewController& self, ui::Control&) { self.didClickAddClassAction(); });
            }
            navLabel_ = ui::make<ui::Label>(ui::Rect(0, 0, 200, 44));
            navLabel_->setBackgroundColor(ui::Color::rgb255(56, 204, 158));
            navLabel_->setFont(ui::Font::boldSystemFont(17));
            navLabel_->setTextColor(ui::Color::white());
            navLabel_->setTextAlignment(ui::TextAlignment::Center);
            navLabel_->setText("校 园");
        }
        if (role == UserRoleCounsellor) {
            noneClassView_->setContentMess(kNoClassCounsellorText, "加入我的班级");
        } else if (role != UserRoleParent) {
            noneClassView_->setContentMess(kNoClassStaffText, "加入我的班级");
        } else {
            noneClassView_->setContentMess(kNoClassParentText, "加入我孩子的班级");
        }
        // Over the drop-down title, which stays beneath it.
        if (auto titleView = navigationItem()->titleView()) {
            navLabel_->setFrame(titleView->bounds());
            titleView->addSubview(navLabel_);
        } else {
            navigationItem()->setTitleView(navLabel_);
        }
        view()->addSubview(noneClassView_);
        return;
    }
    // Runs only if the placeholder was really up. Without this test each later call would throw
    // away a feed in use.
    if (noneClassView_ && noneClassView_->superview()) {
        noneClassView_->removeFromSuperview();
        if (navLabel_) navLabel_->removeFromSuperview();
        // Where there was no title view to lie on, the label became the title view itself, and the
        // navigation item has to let go of it separately.
        if (navigationItem()->titleView() == navLabel_) navigationItem()->setTitleView(nullptr);
        // The classes came: the feed starts again from the first of them, at once when the
        // tab shows (not blank until the next visit).
        shouldGetFailureClass_ = true;
        // Has to come before the menu is rebuilt: setupMenuViewReset picks the first entry only
        // while statusType_ is null and loads only while topics_ is empty.
        forgetFeed();
        // A pull under way was for the feed forgotten: the menu's load asks the new one anyway.
        if (onScreen_ && mode() == Mode::Tab) setupMenuViewReset(true);
    }
    showCounsellorWords();
}

// Reached whenever the placeholder is not needed. The test for loading views already there keeps
// repeated calls from stacking the same words.
void GGCircleViewController::showCounsellorWords() {
    // A counsellor who holds a class has no placeholder and no feed of her own: the empty
    // tab still says what she does here.
    if (mode() == Mode::Tab && roleOf(SessionStore::currentUser()) == UserRoleCounsellor && menuArray_.empty() &&
        !(noneClassView_ && noneClassView_->superview()) && GGLoadingView::allLoadingViewForView(view()).empty())
        GGLoadingView::showLoadingEmptyData2To(view(), kCounsellorCampusText);
}

// A parent comes to a class by adding a child; every other role does so through the profile.
void GGCircleViewController::didClickAddClassAction() {
    if (roleOf(SessionStore::currentUser()) != UserRoleParent) {
        openProfileEditing();
    } else {
        openAddChild();
    }
}
