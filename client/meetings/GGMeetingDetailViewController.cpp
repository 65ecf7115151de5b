/*
 * Shows one parents' meeting, or one theme of it, as a table whose header carries the text and
 * whose two sections carry the questions and the discussion; a meeting with two or more themes
 * lists them instead and pushes a second instance of this class for the one tapped. viewDidLoad
 * builds the table, draws what is already known through initDetailWithTopic and then asks the
 * server. A meeting reply passes through applyMeetingReply back to initDetailWithTopic, which for
 * a single theme requests that theme, and a theme reply ends in handleThemeDetailWithTheme, which
 * fills the lists. meetingDetailType_, topic_, theme_ and the question and reply lists are shared
 * by the table callbacks, the buttons and the replies. Network and alert callbacks hold the screen
 * weakly and give up once it is gone.
 */
#include "meetings/GGMeetingDetailViewController.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "common/FeatureRoutes.h"
#include "common/LaunchServices.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "core/ViewImageLoader.h"
#include "foundation/Strings.h"
#include "foundation/Value.h"
#include "kit/FreshRowTimes.h"
#include "kit/Paging.h"
#include "kit/QVNavigationController.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "meetings/GGMeetingCommentLeftCell.h"
#include "meetings/GGMeetingCommentRightCell.h"
#include "meetings/GGMeetingDetailQesionCell.h"
#include "meetings/GGMeetingTopicListCell.h"
#include "meetings/GGQuestionDetailViewController.h"
#include "meetings/GGRepostViewController.h"
#include "meetings/GGSiginListViewController.h"
#include "meetings/MeetingAlsoAsk.h"
#include "meetings/MeetingLine.h"
#include "meetings/MeetingPhotoColumn.h"
#include "services/AnalyticsReporter.h"
#include "sharing/MoreMenuHelper.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/GeometryValue.h"
#include "ui/Keyboard.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/BlockAlertView.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/WebViewScreen.h"

using foundation::Value;

namespace {

constexpr ui::Color kTableGround = ui::Color::rgb255(238, 238, 238);
constexpr ui::Color kStripGround = ui::Color::rgb255(238, 238, 238);
constexpr ui::Color kInk = ui::Color::rgb255(48, 48, 48);
constexpr ui::Color kGreyInk = ui::Color::rgb255(153, 153, 153);
constexpr ui::Color kBlue = ui::Color::rgb255(3, 162, 221);
// The name starts at x 56, so at this cap it ends at 264 and the role mark after it starts at 266.
constexpr double kMeetingDetailNameMaxWidth = 208;

// The parent view keeps the label alive, so callers may drop the returned pointer or store it
// weakly, as the outlets do.
std::shared_ptr<ui::Label> meetingDetailLabel(ui::View& parent, const ui::Rect& frame, double size, ui::Color colour,
                                              bool bold = false) {
    auto l = ui::make<ui::Label>(frame);
    l->setFont(bold ? ui::Font::boldSystemFont(size) : ui::Font::systemFont(size));
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    parent.addSubview(l);
    return l;
}

std::shared_ptr<widgets::LinkLabel> linkLabel(ui::View& parent, const ui::Rect& frame, double size) {
    auto l = ui::make<widgets::LinkLabel>(frame);
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(ui::Color::rgb255(80, 80, 80));
    l->setBackgroundColor(ui::Color::clear());
    // Zero lines means no limit, which lets fitHeight grow the label to the whole text.
    l->setNumberOfLines(0);
    parent.addSubview(l);
    return l;
}

std::shared_ptr<ui::View> block(ui::View& parent, const ui::Rect& frame) {
    auto v = ui::make<ui::View>(frame);
    v->setBackgroundColor(ui::Color::white());
    parent.addSubview(v);
    return v;
}

// The fixed views: the header's blocks (meeting, sign-in, content, theme, status strip)
// stacked in the table's header, and the reply bar at the bottom of the screen.
void buildGGMeetingDetailViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGMeetingDetailViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->setBackgroundColor(kTableGround);
    GGMeetingDetailViewController::Outlets o;

    // The header is not added to root. It stays alive only through the pointer handed to connect
    // below; without that, the header and the blocks inside it would be destroyed when this
    // builder returns, and the outlets would lock to null.
    auto header = ui::make<ui::View>(ui::Rect(0, 0, 320, 300));
    header->setBackgroundColor(kTableGround);

    auto meeting = block(*header, ui::Rect(0, 0, 320, 112));
    o.meetingView = meeting;
    o.titleLabel = meetingDetailLabel(*meeting, ui::Rect(12, 10, 150, 24), 18, kBlue, true);
    auto clock = ui::make<ui::ImageView>(ui::Rect(214, 14, 16, 16));
    meeting->addSubview(clock);
    o.clockImageView = clock;
    auto state = meetingDetailLabel(*meeting, ui::Rect(228, 12, 80, 20), 13, ui::Color::rgb255(255, 120, 40));
    state->setTextAlignment(ui::TextAlignment::Right);
    o.meetingDateLabel = state;
    o.meetingSubTitleLabel = meetingDetailLabel(*meeting, ui::Rect(12, 38, 296, 20), 15, kInk);
    auto avatar = ui::make<ui::ImageView>(ui::Rect(12, 66, 36, 36));
    meeting->addSubview(avatar);
    o.avatarImageView = avatar;
    o.nameLabel = meetingDetailLabel(*meeting, ui::Rect(56, 66, 120, 18), 14, kInk);
    auto mark = meetingDetailLabel(*meeting, ui::Rect(180, 67, 36, 16), 11, ui::Color::white());
    mark->setBackgroundColor(ui::Color::rgb255(255, 150, 40));
    mark->setTextAlignment(ui::TextAlignment::Center);
    mark->setText("班主任");
    o.markLabel = mark;
    o.discriptionLabel = meetingDetailLabel(*meeting, ui::Rect(56, 86, 252, 16), 12, kGreyInk);

    auto checkIn = block(*header, ui::Rect(0, 112, 320, 76));
    addMeetingLine(*checkIn, ui::Rect(12, 0, 296, 0.5));
    o.checkInView = checkIn;
    auto sign = ui::make<ui::Button>(ui::Rect(12, 8, 110, 30));
    sign->titleLabel()->setFont(ui::Font::boldSystemFont(15));
    sign->layer().setBorderWidth(1);
    sign->layer().setBorderColor(ui::Color::rgb255(230, 230, 230));
    sign->layer().setCornerRadius(4);
    checkIn->addSubview(sign);
    o.siginButton = sign;
    o.praiseLabel = linkLabel(*checkIn, ui::Rect(12, 44, 250, 24), 13);
    auto viewSigners = ui::make<ui::Button>(ui::Rect(266, 40, 48, 30));
    viewSigners->setTitle("查看 >", ui::ControlState::Normal);
    viewSigners->setTitleColor(kBlue, ui::ControlState::Normal);
    viewSigners->titleLabel()->setFont(ui::Font::systemFont(13));
    checkIn->addSubview(viewSigners);
    o.viewSiginUserButton = viewSigners;

    // The tops and heights from here down are starting values. initDetailWithTopic moves and
    // resizes these blocks once it knows the texts, the photos and whether the sign-in block
    // shows.
    auto content = block(*header, ui::Rect(0, 188, 320, 40));
    o.contentView = content;
    o.contentLabel = linkLabel(*content, ui::Rect(12, 10, 296, 20), 15);

    auto topic = block(*header, ui::Rect(0, 234, 320, 40));
    o.topicView = topic;
    o.topicTitleLabel = meetingDetailLabel(*topic, ui::Rect(12, 10, 296, 20), 16, kInk, true);
    static_cast<ui::Label&>(*o.topicTitleLabel.lock()).setNumberOfLines(0);
    o.topicContentLabel = linkLabel(*topic, ui::Rect(12, 34, 296, 20), 15);
    auto photos = ui::make<ui::View>(ui::Rect(12, 60, 296, 0));
    topic->addSubview(photos);
    o.photoView = photos;

    auto tips = block(*header, ui::Rect(0, 274, 320, GGMeetingDetailViewController::kTipsHeight));
    o.tipsView = tips;
    auto strip = ui::make<ui::View>(ui::Rect(8, 8, 304, 40));
    strip->setBackgroundColor(ui::Color::rgb255(255, 248, 214));
    strip->layer().setCornerRadius(3);
    tips->addSubview(strip);
    auto status = meetingDetailLabel(*strip, ui::Rect(10, 0, 254, 40), 13, ui::Color::rgb255(180, 120, 20));
    status->setNumberOfLines(2);
    o.statusLabel = status;
    auto close = ui::make<ui::Button>(ui::Rect(264, 0, 40, 40));
    close->setTitle("×", ui::ControlState::Normal);
    close->setTitleColor(ui::Color::rgb255(180, 120, 20), ui::ControlState::Normal);
    close->titleLabel()->setFont(ui::Font::systemFont(20));
    strip->addSubview(close);
    o.closeButton = close;

    // The bar is 50 points tall and rests on the bottom edge: on a 480-point screen its top is
    // 430. setupTableViewShouldHideCommentView takes the same 50 off the table, so the two numbers
    // have to change together.
    auto bar = ui::make<ui::View>(ui::Rect(0, screen.height() - 50, 320, 50));
    bar->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    bar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    root->addSubview(bar);
    o.containerView = bar;
    auto send = ui::make<ui::Button>(ui::Rect(263, 7, 50, 36));
    send->setTitle("发言", ui::ControlState::Normal);
    send->titleLabel()->setFont(ui::Font::systemFont(15));
    bar->addSubview(send);
    o.sendButton = send;

    if (owner) {
        using Screen = GGMeetingDetailViewController;
        sign->addTarget<Screen>(owner, ui::ControlEvent::TouchUpInside,
                                [](Screen& s, ui::Control& c) { s.checkinButtonAction(&c); });
        viewSigners->addTarget<Screen>(owner, ui::ControlEvent::TouchUpInside,
                                       [](Screen& s, ui::Control& c) { s.viewSiginUserButtonAction(&c); });
        close->addTarget<Screen>(owner, ui::ControlEvent::TouchUpInside,
                                 [](Screen& s, ui::Control& c) { s.closeButtonAction(&c); });
        send->addTarget<Screen>(owner, ui::ControlEvent::TouchUpInside,
                                [](Screen& s, ui::Control& c) { s.sendButtonAction(&c); });
        // The outlets and the header are handed over before the view is set, so by the time the
        // screen has a view its outlets can be locked. The outlets are moved, so they must not be
        // read after this call.
        owner->connect(std::move(o), header);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

std::shared_ptr<GGUserItem> currentUser() { return SessionStore::currentUser(); }

// A user record without a role reads as a parent.
int meetingDetailRoleOf(const std::shared_ptr<GGUserItem>& user) { return user ? user->role.intValue() : 0; }

// Measures against the label's present width, so the width has to be right before the call. The
// result is rounded up so that the last line is not clipped, for instance 35.2 becomes 36, and
// empty text gives 0 so that the label takes no room.
double meetingDetailFittedHeight(const ui::Label& l, const std::string& text) {
    if (text.empty()) return 0;
    return std::ceil(l.sizeThatFits(ui::Size(l.frame().width(), 100000)).height);
}

// Changes the height alone; the top stays put, which is why callers set a label's top first and
// then read its lower edge to place the next view.
void fitHeight(ui::Label& l) { QVView::setHeight(l, meetingDetailFittedHeight(l, l.text())); }

}  // namespace

GGMeetingDetailViewController::~GGMeetingDetailViewController() = default;

// Relies on shared_from_this, so the screen must already be owned by a shared_ptr, and it cannot
// be called from the constructor or the destructor.
std::shared_ptr<GGMeetingDetailViewController> GGMeetingDetailViewController::selfScreen() {
    return std::static_pointer_cast<GGMeetingDetailViewController>(shared_from_this());
}

// Takes ownership of the header, which has no parent view until initTableView gives it to the
// table.
void GGMeetingDetailViewController::connect(Outlets outlets, std::shared_ptr<ui::View> header) {
    outlets_ = std::move(outlets);
    headerView_ = std::move(header);
}

// Makes the list on first use, so callers can dereference the result without a null check. The
// same holds for the three accessors below; code that reads a field such as comments_ directly
// must have called its accessor first.
MutableList<GGThemesItem> GGMeetingDetailViewController::themes() {
    if (!themes_) themes_ = makeMutableList<GGThemesItem>();
    return themes_;
}
MutableList<GGQuestionItem> GGMeetingDetailViewController::allQuestions() {
    if (!allQuestions_) allQuestions_ = makeMutableList<GGQuestionItem>();
    return allQuestions_;
}
// These are the questions on show, a leading part of allQuestions(). Rows are matched by position:
// loadMoreQuestions continues from the index equal to this list's size, so the two lists must keep
// the same order.
MutableList<GGQuestionItem> GGMeetingDetailViewController::quesions() {
    if (!quesions_) quesions_ = makeMutableList<GGQuestionItem>();
    return quesions_;
}
MutableList<GGReplyMsgItem> GGMeetingDetailViewController::comments() {
    if (!comments_) comments_ = makeMutableList<GGReplyMsgItem>();
    return comments_;
}

// ----- Life cycle -----

void GGMeetingDetailViewController::loadView() {
    // The flag is shared by all instances, so the builder is registered once even though a theme
    // page is a second screen of the same class.
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGMeetingDetailViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    // Falls back to the base class's view when loading the nib has not set one.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

// The order matters: the table must exist before initDetailWithTopic, which gives it the header
// and reloads it, and the request comes last so that known data is on screen while it runs.
void GGMeetingDetailViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    addNotifiCation();
    setup();
    initTableView();
    initDetailWithTopic(topic_, theme_, true);
    // theme_ alone does not tell a theme page from a meeting page, because initDetailWithTopic
    // also stores theme_ for a meeting with exactly one theme. Hence the test of isTopicDetail_ as
    // well.
    if (isTopicDetail_ && theme_) {
        loadTopicDetailWithtopicId(Value(), theme_->themeId, true, true, false);
    } else if (topic_) {
        loadTopicDetailWithtopicId(topic_->topicId, Value(), false, false, false);
    }
}

void GGMeetingDetailViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    renewVisibleRowTimes(tableView_.get());
    services::AnalyticsReporter::shared().beginLogPageView(kPageName);
    // Redraws the question section each time the screen comes back, for example from a question's
    // own page. A theme list has no such section, hence the guard.
    if (tableView_ && listsTheme()) tableView_->reloadSections({0}, ui::TableViewRowAnimation::None);
    showLoadmore_ = true;
}

void GGMeetingDetailViewController::viewDidDisappear(bool animated) {
    SubBaseViewController::viewDidDisappear(animated);
    // Stops a prompt still waiting to be shown, so that showTips does not put an alert over
    // another screen. considerUnreadTip set hasShowTips_ when it scheduled the prompt, so the flag
    // stays set after this.
    if (timer_) timer_->invalidate();
    timer_.reset();
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
}

// Leaves in the way the screen was entered: a presented screen is dismissed, a pushed one is
// popped. The flag is copied before the dismissal so that the completion block needs the screen
// only for the final popToZEZ.
void GGMeetingDetailViewController::backBtnAction(ui::Control*) {
    if (shouldDismiss_) {
        std::weak_ptr<GGMeetingDetailViewController> weak = selfScreen();
        const bool fromZEZ = isFromZEZ_;
        auto nav = navigationController();
        // When the screen sits in a navigation controller, that controller is what was presented,
        // so the dismissal goes through it; otherwise through the screen itself.
        ui::ViewController& presented = nav ? static_cast<ui::ViewController&>(*nav) : *this;
        presented.dismissViewController(true, [weak, fromZEZ] {
            if (!fromZEZ) return;
            if (auto self = weak.lock()) self->popToZEZ();
        });
        return;
    }
    if (auto nav = navigationController()) nav->popViewController(true);
}

void GGMeetingDetailViewController::popToZEZ() { LaunchServices::popToZEZ(); }

void GGMeetingDetailViewController::closeScreen() { backBtnAction(nullptr); }

// ----- Set-up -----

void GGMeetingDetailViewController::addNotifiCation() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The observers hold the screen weakly, so a registration does not keep it alive.
    std::weak_ptr<GGMeetingDetailViewController> weak = selfScreen();
    keyboardTokens_.push_back(center.addObserver(ui::kKeyboardWillShowNotification, [weak](const auto& note) {
        if (auto self = weak.lock()) self->keyboardWillShow(note);
    }));
    keyboardTokens_.push_back(center.addObserver(ui::kKeyboardWillHideNotification, [weak](const auto& note) {
        if (auto self = weak.lock()) self->keyboardWillHide(note);
    }));
}

void GGMeetingDetailViewController::setup() {
    auto me = selfScreen();
    if (auto mark = outlets_.markLabel.lock()) {
        mark->layer().setCornerRadius(2);
        mark->setClipsToBounds(true);
        mark->sizeToFit();
    }
    if (auto avatar = outlets_.avatarImageView.lock()) {
        avatar->layer().setCornerRadius(4);
        avatar->setClipsToBounds(true);
        avatar->setUserInteractionEnabled(true);
        std::weak_ptr<GGMeetingDetailViewController> weak = me;
        QVView::setTapActionWithBlock(*avatar, [weak] {
            if (auto self = weak.lock()) self->tapAvatarImageView();
        });
    }
    if (auto praise = outlets_.praiseLabel.lock()) {
        praise->setLineSpacing(5);
        praise->setTextColor(ui::Color::rgb255(156, 156, 156));
        praise->setFont(ui::Font::systemFont(13));
        praise->setDelegate(me);
        ui::TextAttributes links;
        links.foregroundColor = kBlue;
        praise->setLinkAttributes(links);
    }
    // Both long texts share one look and this screen as delegate; a tapped link in either arrives
    // in didSelectLinkWithURL, which tells them from the signers line by the label's address.
    for (const auto& weakLabel : {outlets_.contentLabel, outlets_.topicContentLabel}) {
        auto l = weakLabel.lock();
        if (!l) continue;
        l->setDelegate(me);
        l->setShadowColor(ui::Color::white());
        l->setShadowOffset(ui::Size(0, 1));
        l->setDetectsLinks(true);
        l->setMinimumLineHeight(22);
    }
    // The two colours go with the two states that buildSignInBlock sets: red in the normal state
    // while signing in is possible, grey in the selected state when it is not.
    if (auto sign = outlets_.siginButton.lock()) {
        sign->setTitleColor(ui::Color::rgb255(255, 54, 54), ui::ControlState::Normal);
        sign->setTitleColor(ui::Color::rgb255(180, 180, 180), ui::ControlState::Selected);
    }
}

// Must run after the nib is loaded, because it takes headerView_ and the reply bar from there, and
// before initDetailWithTopic.
void GGMeetingDetailViewController::initTableView() {
    auto v = view();
    tableView_ =
        PullingRefreshTableView::initTableView(nullptr, ui::TableViewStyle::Plain, v->bounds(), kTableGround, false,
                                               ui::TableViewCellSeparatorStyle::None, ui::Color::clear(), selfScreen());
    tableView_->setTableHeaderView(headerView_);
    v->addSubview(tableView_);
    // The bar was added to the view first, so the table now covers it; it is raised again. It
    // stays hidden until a theme or meeting that allows interaction calls
    // setupTableViewShouldHideCommentView(false).
    if (auto bar = outlets_.containerView.lock()) {
        bar->setHidden(true);
        v->bringSubviewToFront(bar.get());
    }
}

// Keeps the table and the reply bar from overlapping: without the bar the table fills the view,
// with it the table ends 50 points higher, for example 430 of 480. Before the view or the table
// exists this does nothing.
void GGMeetingDetailViewController::setupTableViewShouldHideCommentView(bool hide) {
    auto v = view();
    if (!v || !tableView_) return;
    auto frame = v->bounds();
    auto bar = outlets_.containerView.lock();
    if (hide) {
        tableView_->setFrame(frame);
        if (bar) bar->setHidden(true);
        return;
    }
    frame.size.height -= 50;
    tableView_->setFrame(frame);
    setupCommentView();
}

// May be called again after each reload. The input box and its surroundings are built the first
// time, with textView_ as the sign of that; later calls only show the bar, move it to the bottom
// and raise it, so typed text survives.
void GGMeetingDetailViewController::setupCommentView() {
    auto bar = outlets_.containerView.lock();
    if (!bar) return;
    bar->setHidden(false);
    if (!textView_) {
        if (auto send = outlets_.sendButton.lock()) {
            // The flexible top margin keeps the button at the lower edge while the bar grows
            // upward with a longer reply.
            send->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleTopMargin);
        }
        // The box starts empty, so the button starts disabled, in line with
        // growingTextViewDidChange.
        setupSendButtonEnable(false);
        auto box = ui::make<widgets::GrowingTextView>(ui::Rect(10, 7, 245, 40));
        box->setScrollable(false);
        box->setContentInset(ui::EdgeInsets{0, 5, 0, 5});
        box->setMinNumberOfLines(1);
        box->setMaxNumberOfLines(6);
        box->setEnablesReturnKeyAutomatically(true);
        box->setFont(ui::Font::systemFont(15));
        box->setDelegate(selfScreen());
        box->setPlaceholder(kReplyPlaceholder);
        box->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
        box->setBackgroundColor(ui::Color::clear());
        auto ground = ui::make<ui::ImageView>(ui::Rect(10, 5, 240, 45));
        ground->setImage(ui::Image::named("bg_group_chat_input").resizable(ui::EdgeInsets{3, 3, 3, 3}));
        ground->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        auto line = ui::make<ui::View>(ui::Rect(0, 0, bar->frame().width(), 0.5));
        line->setBackgroundColor(ui::Color::rgb255(187, 187, 187));
        line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
        // The order of adding is the stacking order: the input box comes last so that the
        // background image does not cover it.
        bar->addSubview(line);
        bar->addSubview(ground);
        bar->addSubview(box);
        bar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
        textView_ = box;
    }
    if (auto v = view()) {
        QVView::setBottom(*bar, v->bounds().height());
        v->bringSubviewToFront(bar.get());
    }
}

// ----- The header -----

void GGMeetingDetailViewController::initDetailWithTopic(const std::shared_ptr<GGTopicItem>& topic,
                                                        const std::shared_ptr<GGThemesItem>& theme, bool showTipsView) {
    // Draws the header from whichever record applies, top to bottom, since each block's top is
    // read from the lower edge of the one before. On a theme page the theme branch wins; otherwise
    // the topic branch runs. With neither record the header stays as it is and the table is merely
    // reloaded.
    auto meetingView = outlets_.meetingView.lock();
    auto checkInView = outlets_.checkInView.lock();
    auto contentView = outlets_.contentView.lock();
    auto topicView = outlets_.topicView.lock();
    auto tipsView = outlets_.tipsView.lock();
    auto topicTitle = outlets_.topicTitleLabel.lock();
    auto topicContent = outlets_.topicContentLabel.lock();
    auto photoView = outlets_.photoView.lock();
    if (!meetingView || !checkInView || !contentView || !topicView || !tipsView || !topicTitle || !topicContent ||
        !photoView || !headerView_)
        return;
    // The menu block is kept by the navigation item of this very screen, so holding the screen
    // strongly here would form a cycle.
    std::weak_ptr<GGMeetingDetailViewController> weak = selfScreen();
    auto menu = [weak] {
        if (auto self = weak.lock()) self->openMenu();
    };

    if (isTopicDetail_ && theme) {
        configRightItemWithImgNornalName(kMoreImage, kMoreImage, menu);
        configTitleViewWithText("主题详情");
        theme_ = theme;
        meetingDetailType_ = kThemeDetail;
        // The reply bar follows the theme's own permission here. On a meeting page
        // applyMeetingReply makes the same choice from the meeting.
        setupTableViewShouldHideCommentView(!theme->canInteracts.boolValue());
        meetingView->setHidden(true);
        checkInView->setHidden(true);
        contentView->setHidden(true);
        // The three meeting blocks are hidden but keep their frames, so the theme block has to be
        // moved to the top explicitly.
        QVView::setTop(*topicView, 0);
        topicView->setHidden(false);
        topicView->setBackgroundColor(ui::Color::white());
        tipsView->setBackgroundColor(ui::Color::white());
        QVView::setTop(*topicTitle, 10);
        topicTitle->setText(shownText(theme->themeTitle));
        fitHeight(*topicTitle);
        // Each top depends on a height fitted just before. With a title 20 high at top 10 the text
        // starts at 40; a text 44 high ends at 84, and without photos the block becomes 88 high.
        QVView::setTop(*topicContent, topicTitle->frame().maxY() + 10);
        topicContent->setText(shownText(theme->themeContent));
        fitHeight(*topicContent);
        // The theme carries no status of its own here; the strip shows the status of the meeting
        // it was opened from, or nothing when that is not set.
        if (auto status = outlets_.statusLabel.lock())
            status->setText(parentTopic_ ? shownText(parentTopic_->statusStr) : "");
        if (theme->images && !theme->images->empty()) {
            QVView::setTop(*photoView, topicContent->frame().maxY() + 4);
            // The photos are stacked before the block is sized, because its height is taken from
            // the lower edge of photoView.
            addPhotoToView(*photoView, theme->images);
            QVView::setHeight(*topicView, photoView->frame().maxY() + 4);
        } else {
            // The photo area is collapsed explicitly, as an earlier drawing of this header may
            // have given it a height.
            QVView::setHeight(*photoView, 0);
            QVView::setHeight(*topicView, topicContent->frame().maxY() + 4);
        }
        QVView::setTop(*tipsView, topicView->frame().maxY());
        // layoutTips settles the strip's height, possibly to 0, so it has to run before the
        // header's height is taken from the strip's lower edge.
        layoutTips(parentTopic_ ? parentTopic_->statusStr : Value(), showTipsView);
        QVView::setHeight(*headerView_, tipsView->frame().maxY() + 12);
    } else if (topic) {
        auto me = currentUser();
        const bool publisher = me && topic->topicUser && !me->userId.isNil() &&
                               outside_text::text(topic->topicUser->userId) == outside_text::text(me->userId);
        (void)publisher;
        configRightItemWithImgNornalName(kMoreImage, kMoreImage, menu);
        configTitleViewWithText("家长会");
        meetingView->setHidden(false);
        contentView->setHidden(false);
        // From here on the buttons, the menu and the refresh work with this record, so a reply
        // replaces the one the screen was opened with.
        topic_ = topic;

        // Status 4 reads as ended, 2 as in progress and 1 as not started; other numbers leave the
        // label blank.
        const int status = topic->curStatus.intValue();
        if (auto state = outlets_.meetingDateLabel.lock())
            state->setText(status == 4 ? "已结束" : status == 2 ? "进行中" : status == 1 ? "未开始" : "");
        if (auto clock = outlets_.clockImageView.lock()) clock->setHidden(true);

        auto scope = outlets_.titleLabel.lock();
        auto mark = outlets_.markLabel.lock();
        // A meeting without a publisher gets -1, which matches no row of the table below, so the
        // scope and mark labels are left as they were.
        const int publisherRole = topic->topicUser ? topic->topicUser->role.intValue() : -1;
        struct Scope {
            int role;
            const char* scope;
            const char* mark;
        };
        // Maps the publisher's role to the reach of the meeting and the title beside the name.
        // Roles 1 and 5 both stand for a class meeting, but role 1 has no mark and hides the
        // label.
        static const Scope kScopes[] = {{1, "班级家长会", nullptr},
                                        {5, "班级家长会", "班主任"},
                                        {2, "年级家长会", "级长"},
                                        {4, "年级家长会", "辅导员"},
                                        {3, "全校家长会", "校长"}};
        for (const Scope& s : kScopes) {
            if (s.role != publisherRole || !scope || !mark) continue;
            scope->setText(s.scope);
            mark->setHidden(s.mark == nullptr);
            if (s.mark) {
                mark->setText(s.mark);
                mark->sizeToFit();
                // sizeToFit hugs the text and the label is centred, so the 6 extra points leave 3
                // on either side: a 22-point text gives a 28-point mark.
                QVView::setWidth(*mark, mark->frame().width() + 6);
            }
        }
        if (auto subtitle = outlets_.meetingSubTitleLabel.lock()) subtitle->setText(shownText(topic->topicTitle));

        buildSignInBlock(*topic);
        // A hidden sign-in block still has its frame, so the text goes directly under the meeting
        // block in that case; otherwise a gap would remain. buildSignInBlock has to run first,
        // since it decides on the hiding and sets the block's top.
        QVView::setTop(*contentView,
                       checkInView->isHidden() ? meetingView->frame().maxY() : checkInView->frame().maxY());

        const auto& user = topic->topicUser;
        ViewImageLoader::setImageForView(outlets_.avatarImageView.lock(), user ? user->imageUrl : Value(),
                                         Value("placeholder_header_teacher"));
        if (auto name = outlets_.nameLabel.lock()) {
            name->setText(user ? shownText(user->userName()) : "");
            // The name takes its natural width up to the cap and the mark follows 2 points later.
            // A 60-point name ends at 116 and puts the mark at 118; a 300-point name is cut to 208
            // and puts it at 266.
            const double width = GGUtil::calculateLabelWidth(Value(name->text()), name->font(), name->frame().height());
            QVView::setWidth(*name, std::min(width, kMeetingDetailNameMaxWidth));
            if (mark) QVView::setLeft(*mark, name->frame().maxX() + 2);
        }
        if (auto unit = outlets_.discriptionLabel.lock()) unit->setText(user ? shownText(user->compName) : "");

        if (auto text = outlets_.contentLabel.lock()) {
            text->setText(shownText(topic->topicContent));
            fitHeight(*text);
            QVView::setHeight(*contentView, text->frame().maxY() + 10);
        }
        if (auto statusLabel = outlets_.statusLabel.lock()) statusLabel->setText(shownText(topic->statusStr));

        const std::size_t count = topic->themes ? topic->themes->size() : 0;
        // The number of themes decides what the page is: one theme is shown in place with its
        // questions and discussion, two or more become a list of rows.
        if (count == 1) {
            meetingDetailType_ = kSingleTheme;
            // The page now acts for this theme as well: replies, questions and the discussion
            // count use theme_ from here on.
            theme_ = topic->themes->front();
            tipsView->setBackgroundColor(kStripGround);
            topicView->setHidden(false);
            QVView::setTop(*topicView, contentView->frame().maxY() + 6);
            // The single theme's title is not shown. With its height at 0 the title's lower edge
            // equals its top, 10 in the nib, so the text begins there.
            QVView::setHeight(*topicTitle, 0);
            QVView::setTop(*topicContent, topicTitle->frame().maxY());
            topicContent->setText(shownText(theme_->themeContent));
            fitHeight(*topicContent);
            if (theme_->images && !theme_->images->empty()) {
                QVView::setTop(*photoView, topicContent->frame().maxY() + 6);
                addPhotoToView(*photoView, theme_->images);
                QVView::setHeight(*topicView, photoView->frame().maxY() + 4);
            } else {
                QVView::setHeight(*photoView, 0);
                QVView::setHeight(*topicView, topicContent->frame().maxY() + 4);
            }
            QVView::setTop(*tipsView, topicView->frame().maxY());
            layoutTips(topic->statusStr, showTipsView);
            QVView::setHeight(*headerView_, tipsView->frame().maxY() + 12);
            // Fetches the theme's questions and replies. Closing the strip redraws with
            // showTipsView false and so sends no request, and the theme reply does not come back
            // through this method, so there is no loop.
            if (showTipsView) loadTopicDetailWithtopicId(Value(), theme_->themeId, true, true, false);
        } else if (count >= 2) {
            meetingDetailType_ = kThemeList;
            if (tableView_) tableView_->setHeaderOnly(true);
            // The theme block and the strip are collapsed to height 0 in turn, so the strip's
            // lower edge equals that of the meeting text and the header ends there.
            QVView::setTop(*topicView, contentView->frame().maxY());
            QVView::setHeight(*topicView, 0);
            topicView->setHidden(true);
            QVView::setHeight(*tipsView, 0);
            tipsView->setHidden(true);
            QVView::setTop(*tipsView, topicView->frame().maxY());
            QVView::setHeight(*headerView_, tipsView->frame().maxY());
            // The themes are copied into a list of the screen's own, so changing themes_ does not
            // change the meeting's list, though the theme objects in both are the same.
            themes_ = makeMutableList<GGThemesItem>();
            themes_->assign(topic->themes->begin(), topic->themes->end());
        } else {
            // Only the bare record is known yet: the content and nothing under it.
            topicView->setHidden(true);
            tipsView->setHidden(true);
            QVView::setHeight(*headerView_, contentView->frame().maxY());
        }
    }
    if (tableView_) {
        // The header view is set again after its height has changed so that the table places its
        // rows under the new height; reloading comes after, as the row counts may have changed
        // too.
        tableView_->setTableHeaderView(headerView_);
        tableView_->reloadData();
    }
}

// Expects the strip's top to be set already. A hidden strip also gets height 0, because callers
// take the header's height from its lower edge.
void GGMeetingDetailViewController::layoutTips(const Value& status, bool showTipsView) {
    auto tipsView = outlets_.tipsView.lock();
    if (!tipsView) return;
    // Once the strip has been closed hasShowYellowTips_ keeps it away through later reloads, which
    // pass showTipsView true.
    const bool visible = showTipsView && !hasShowYellowTips_ && !GGUtil::stringIsEmpty(status);
    tipsView->setHidden(!visible);
    QVView::setHeight(*tipsView, visible ? kTipsHeight : 0);
}

ui::Rect GGMeetingDetailViewController::addPhotoToView(ui::View& view, const MutableList<GGImageItem>& photos) {
    return meeting_photos::stack(view, photos);
}

// ----- Loading -----

void GGMeetingDetailViewController::loadTopicDetailWithtopicId(const Value& topicId, const Value& themeId,
                                                               bool refreshQuestions, bool refreshComments,
                                                               bool /*scrollToBottom*/) {
    // A theme id takes precedence over a meeting id when both are given. With neither there is
    // nothing to ask for and no request goes out.
    const bool byTheme = !GGUtil::stringIsEmpty(themeId);
    if (!byTheme && GGUtil::stringIsEmpty(topicId)) return;
    foundation::Dictionary parameters;
    if (byTheme) {
        parameters["themeId"] = themeId;
    } else {
        parameters["pmId"] = topicId;
    }
    std::weak_ptr<GGMeetingDetailViewController> weak = selfScreen();
    ScreenRequest::get(byTheme ? kThemePath : kMeetingPath, Value(std::move(parameters)))
        .wantsRecord(byTheme ? "theme" : "pm", "id", outside_text::text(byTheme ? themeId : topicId))
        .quietRefusal()
        .onEnd([weak] {
            auto self = weak.lock();
            if (self && self->tableView_) self->tableView_->tableViewDidFinishedLoading();
        })
        .onRefusal([weak](const ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            // A deleted record cannot be shown at all, so the alert's button leaves the screen.
            if (reply.hasCode(kDeletedCode)) {
                self->showDeletedAlert();
                return;
            }
            // Any other refusal keeps what the screen shows and says why.
            widgets::ProgressPrompt::showWarning(reply.refusalText());
            self->sayListsUnknown(reply.desc().empty() ? kLoadFailed : reply.desc());
        })
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            // Some failures carry nothing to tell the user; these leave the text in the lists
            // unchanged.
            if (failure.saysNothing()) return;
            if (auto self = weak.lock()) self->sayListsUnknown(kLoadFailed);
        })
        .send(*this, [weak, refreshQuestions, refreshComments](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            // The reply's content, not the request, picks the path. The two refresh flags matter
            // for a theme reply only; a meeting reply goes to applyMeetingReply without them, and
            // for a single theme the follow-up request there passes both as true.
            if (!reply.payload("theme").isNil()) {
                if (!reply.payload("theme").isDictionary()) return;
                auto theme = GGThemesItem::createByParameter(reply.payload("theme"));
                self->handleThemeDetailWithTheme(theme, refreshQuestions, refreshComments);
                foundation::Dictionary info;
                // Observers receive the meeting even when a theme was loaded: on a theme page that
                // is the parent meeting, elsewhere the page's own. INDEX is the position the
                // screen was given by whoever opened it.
                info["TOPIC"] = Value(self->isTopicDetail_ ? self->parentTopic_ : self->topic_);
                info["INDEX"] = Value(self->topicIndex_);
                foundation::NotificationCenter::defaultCenter().post(kLoadTopicDetailNotification, Value(),
                                                                     Value(std::move(info)));
                return;
            }
            self->applyMeetingReply(reply.reply());
        });
}

// A reply whose pm is not a dictionary is dropped and the screen keeps what it shows.
void GGMeetingDetailViewController::applyMeetingReply(const Value& reply) {
    if (!reply["pm"].isDictionary()) return;
    auto meeting = GGTopicItem::createByParameter(reply["pm"]);
    considerUnreadTip(*meeting);
    // With one theme the discussion sits on this page, so the reply bar is settled here. With
    // several themes the bar is left alone, as replying happens on the pages of the themes.
    if (meeting->themes && meeting->themes->size() == 1)
        setupTableViewShouldHideCommentView(!meeting->canInteracts.boolValue());
    initDetailWithTopic(meeting, nullptr, true);
}

void GGMeetingDetailViewController::sayListsUnknown(std::string text) {
    // Once a theme has loaded, a later failure must not replace real lists with an error text. The
    // second test saves a redraw when the same words come again.
    if (themeLoaded_ || text == listsUnknownText_) return;
    listsUnknownText_ = std::move(text);
    if (tableView_ && listsTheme()) tableView_->reloadData();
    // A meeting opened from its id alone (the campus banner's) has nothing of its own to show
    // but a word that it is coming: the header says instead that it could not be had, until a
    // pull brings it.
    if (!topic_ || !topic_->topicContent.isEqualToString(kLoadingText)) return;
    auto label = outlets_.contentLabel.lock();
    auto contentView = outlets_.contentView.lock();
    if (!label || !contentView || !headerView_) return;
    label->setText(listsUnknownText_);
    // A refusal's words may run to many lines: the header grows to show them whole.
    fitHeight(*label);
    // Repeats the sizing that initDetailWithTopic does for a bare record: the block ends 10 points
    // under the text and the header ends with the block.
    QVView::setHeight(*contentView, label->frame().maxY() + 10);
    QVView::setHeight(*headerView_, contentView->frame().maxY());
    if (tableView_) tableView_->setTableHeaderView(headerView_);
}

// The header goes first so that the deleted meeting's text no longer stands behind the alert.
void GGMeetingDetailViewController::showDeletedAlert() {
    if (tableView_) tableView_->setTableHeaderView(nullptr);
    std::weak_ptr<GGMeetingDetailViewController> weak = selfScreen();
    widgets::BlockAlertView::show("提示", "该家长会主题已被删除", std::nullopt, {"返回"},
                                  [weak](long) {
                                      if (auto self = weak.lock()) self->closeScreen();
                                  },
                                  {});
}

void GGMeetingDetailViewController::handleThemeDetailWithTheme(const std::shared_ptr<GGThemesItem>& theme,
                                                               bool refreshQuestion, bool refreshComments) {
    // A page that lists themes has no questions or replies to fill, so a theme reply is ignored
    // there.
    if (!theme || !listsTheme()) return;
    // From now on sayListsUnknown does nothing, so an empty list reads as really empty and not as
    // failed to load.
    themeLoaded_ = true;
    if (refreshQuestion) {
        allQuestions()->clear();
        quesions()->clear();
        if (theme->questions) allQuestions_->assign(theme->questions->begin(), theme->questions->end());
        // Up to three questions are shown whole. From four on, three are shown and the footer row
        // offers the rest: 3 of 3 need no footer, 4 start as 3 plus the footer.
        const std::size_t shown = allQuestions_->size() < 4 ? allQuestions_->size() : 3;
        quesions_->assign(allQuestions_->begin(), allQuestions_->begin() + static_cast<long>(shown));
    }
    if (refreshComments) comments()->clear();
    comments()->clear();
    const std::size_t listed = theme->replys ? theme->replys->size() : 0;
    if (theme->replys) appendUnshown(*comments_, *theme->replys, &GGReplyMsgItem::replyId);
    // The discussion count and the paging state follow the fresh theme.
    if (theme_) {
        theme_->amountReply = theme->amountReply;
        theme_->canInteracts = theme->canInteracts;
    }
    if (tableView_) {
        // Fewer replies than a full page means nothing is left to fetch. The count is that of the
        // reply itself, not of the list built from it. Were the page size 20, 20 replies would
        // keep paging on and 19 would end it.
        tableView_->setReachedTheEnd(listed < static_cast<std::size_t>(kRepliesPageSize));
        tableView_->reloadData();
    }
}

// ----- Sign-in, tips and links -----

void GGMeetingDetailViewController::buildSignInBlock(const GGTopicItem& topic) {
    auto checkInView = outlets_.checkInView.lock();
    auto sign = outlets_.siginButton.lock();
    auto meetingView = outlets_.meetingView.lock();
    if (!checkInView || !sign || !meetingView) return;
    auto me = currentUser();
    const int myRole = meetingDetailRoleOf(me);
    // signInUsers cannot be called on a const topic, hence the cast.
    auto signers = const_cast<GGTopicItem&>(topic).signInUsers();
    const int count = static_cast<int>(signers->size());
    // Anyone with a role other than 0, and a parent who has signed in, sees a disabled count such
    // as 已签到3. A parent who has not sees an active button, 签到3, or plain 签到 when nobody has signed
    // yet.
    if (myRole != 0 || topic.isSignIn.boolValue()) {
        sign->setSelected(true);
        sign->setUserInteractionEnabled(false);
        sign->setTitle(fmt::format("{}{}", "已签到", count), ui::ControlState::Selected);
    } else {
        sign->setSelected(false);
        sign->setUserInteractionEnabled(true);
        sign->setTitle(count > 0 ? fmt::format("{}{}", "签到", count) : std::string("签到"), ui::ControlState::Normal);
    }
    // With no signers there is nothing for staff to see, so the block goes. A parent keeps it,
    // because it holds the sign-in button.
    checkInView->setHidden(count == 0 && myRole != 0);
    QVView::setTop(*checkInView, meetingView->frame().maxY());
    auto praise = outlets_.praiseLabel.lock();
    if (!praise) return;
    // The links are kept in signers_ because a tap later brings back just an index into them.
    // Without signers it is reset, so that no links of an earlier drawing remain.
    signers_ = count > 0 ? creatUserLinkString(signers, 4) : UserLinkString{};
    praise->setText(signers_.text);
    // The ranges are positions in the text set just above, so the text has to come first. The URL
    // of each link is its index, 0 for the first signer.
    for (std::size_t i = 0; i < signers_.ranges.size(); ++i)
        praise->addLinkToURL(fmt::format("{}", i), signers_.ranges[i]);
}

// Role 0 marks the user as a parent, which later picks the kind of user page to open.
GGMeetingDetailViewController::UserLink GGMeetingDetailViewController::linkStringWith(const GGUserItem& user) const {
    return UserLink{shownText(user.userName()), user.userId, user.role.intValue() == 0};
}

GGMeetingDetailViewController::UserLinkString GGMeetingDetailViewController::creatUserLinkString(
    const MutableList<GGUserItem>& users, int maxCount) const {
    UserLinkString out;
    if (!users) return out;
    // A negative maxCount is raised to 0 before the cast, since it would otherwise turn into a
    // huge unsigned number. Six signers with a maximum of 4 give four links.
    const std::size_t n = std::min(users->size(), static_cast<std::size_t>(std::max(maxCount, 0)));
    for (std::size_t i = 0; i < n; ++i) out.append(linkStringWith(*(*users)[i]));
    return out;
}

void GGMeetingDetailViewController::didSelectLinkWithURL(widgets::LinkLabel& meetingDetailLabel,
                                                         const std::string& url) {
    if (&meetingDetailLabel == outlets_.praiseLabel.lock().get()) {
        // The link's URL is only its place in the signers line.
        const auto index = static_cast<std::size_t>(Value(url).integerValue());
        // The bound check covers a signers line that has since been rebuilt shorter. A negative
        // number becomes a huge index and fails it too.
        if (index < signers_.links.size()) openUserPage(signers_.links[index].userId, signers_.links[index].parent);
        return;
    }
    // Links in the meeting or theme text: the in-app browser, web addresses only.
    auto browser = ui::make<widgets::WebViewScreen>();
    // An address that the browser refuses opens no screen.
    if (!browser->setURL(url)) return;
    if (auto nav = navigationController()) nav->pushViewController(browser, true);
}

// Checks permission locally and tells the user why signing in is not possible, without a request.
void GGMeetingDetailViewController::checkinButtonAction(ui::Control*) {
    services::AnalyticsReporter::shared().event("meeting_checkin");
    if (!topic_) return;
    if (!topic_->canInteracts.boolValue()) {
        GGUtil::showAlert("您不是本班成员，暂时不能签到", "提示");
        return;
    }
    foundation::Dictionary parameters;
    parameters["id"] = Value(outside_text::text(topic_->topicId));
    std::weak_ptr<GGMeetingDetailViewController> weak = selfScreen();
    ScreenRequest::get(kSignInPath, Value(std::move(parameters))).send(*this, [weak](ReplyEnvelope&) {
        auto self = weak.lock();
        // The meeting is fetched afresh, and buildSignInBlock then redraws the button, the count
        // and the signers line from the new record. The id is read from topic_ when the answer
        // arrives, as a reload may have replaced the record.
        if (self && self->topic_) self->loadTopicDetailWithtopicId(self->topic_->topicId, Value(), false, false, false);
    });
}

void GGMeetingDetailViewController::viewSiginUserButtonAction(ui::Control*) {
    services::AnalyticsReporter::shared().event("meeting_checkin");
    openSiginList(topic_, 0);
}

// The flag is set before the redraw because layoutTips reads it. Passing showTipsView false also
// keeps a single-theme meeting from requesting its theme again.
void GGMeetingDetailViewController::closeButtonAction(ui::Control*) {
    hasShowYellowTips_ = true;
    if (isTopicDetail_ && theme_) {
        initDetailWithTopic(nullptr, theme_, false);
    } else {
        initDetailWithTopic(topic_, nullptr, false);
    }
}

void GGMeetingDetailViewController::tapAvatarImageView() {
    if (!topic_ || !topic_->topicUser) return;
    openUserPage(topic_->topicUser->userId, topic_->topicUser->role.intValue() == 0);
}

// Prompts a parent who opens an unread meeting to join in. Staff, readers of a meeting already
// marked read and the publisher get no prompt.
void GGMeetingDetailViewController::considerUnreadTip(const GGTopicItem& meeting) {
    auto me = currentUser();
    if (meeting.isRead.boolValue() || hasShowTips_ || meetingDetailRoleOf(me) != 0) return;
    const std::string publisher = meeting.topicUser ? outside_text::text(meeting.topicUser->userId) : "";
    if (me && outside_text::text(me->userId) == publisher) return;
    // Set when the prompt is scheduled, not when it shows, so a reload during the delay does not
    // schedule a second one.
    hasShowTips_ = true;
    timer_ = foundation::Timer::scheduled(kTipDelay, false, selfScreen(),
                                          [](GGMeetingDetailViewController& s, foundation::Timer&) { s.showTips(); });
}

// Runs from the timer, after applyMeetingReply has put the new meeting into topic_, so the
// publisher's name comes from the fetched record. An unknown name leaves its place in the sentence
// empty.
void GGMeetingDetailViewController::showTips() {
    services::AnalyticsReporter::shared().event("meeting_remind");
    auto me = currentUser();
    const std::string publisher = topic_ && topic_->topicUser ? shownText(topic_->topicUser->userName()) : "";
    const std::string viewer = me ? shownText(me->userName()) : "";
    std::weak_ptr<GGMeetingDetailViewController> weak = selfScreen();
    widgets::BlockAlertView::show(
        fmt::format("{}提示您", publisher),
        fmt::format("{}您好！这期家长会主题，您的看法是什么？举手发言吧！让我们在这里交流。", viewer), std::nullopt,
        {"我知道了"},
        [weak](long) {
            auto self = weak.lock();
            // The box exists only if the reply bar has been set up; without it the alert merely
            // closes.
            if (self && self->textView_) self->textView_->becomeFirstResponder();
        },
        {});
}

// Decides whether the viewer may interact and shows the alert itself when not, so callers just
// stop on false.
bool GGMeetingDetailViewController::isApproveToInterAction() {
    auto me = currentUser();
    const int role = meetingDetailRoleOf(me);
    bool allowed = true;
    if (role == 1) {
        // A user with role 1 needs at least one class. A parent needs the first child in the list
        // to have a class; further children are not looked at. Other roles pass, and with nobody
        // signed in the role counts as 0 and is refused.
        allowed = me && me->classItems && !me->classItems->empty();
    } else if (role == 0) {
        allowed = me && me->studentItems && !me->studentItems->empty() && me->studentItems->front()->classItem;
    }
    if (!allowed) GGUtil::showAlert("您没有通过班级验证，暂时不能互动哦！", "提示");
    return allowed;
}

// ----- Questions -----

std::shared_ptr<ui::View> GGMeetingDetailViewController::questionsHeader() {
    auto header = ui::make<ui::View>(ui::Rect(0, 0, 320, 30));
    header->setBackgroundColor(kTableGround);
    auto bar = ui::make<ui::View>(ui::Rect(7, 0, 306, 30));
    bar->setBackgroundColor(kBlue);
    header->addSubview(bar);
    const ui::Image wall = ui::Image::named("icon_wall_text");
    auto icon = ui::make<ui::ImageView>(ui::Rect(5, 4, wall.size().width, wall.size().height));
    icon->setImage(wall);
    bar->addSubview(icon);
    // The count is of all questions, not of the rows on show, and a count of 0 leaves the label
    // empty.
    const auto count = allQuestions()->size();
    auto countLabel = meetingDetailLabel(*bar, ui::Rect(icon->frame().maxX() + 2, 0, 100, 30), 14, ui::Color::white());
    countLabel->setText(count > 0 ? fmt::format("{}", count) : std::string());
    // Asking is offered to parents alone, and only while the theme allows interaction. This is
    // evaluated when the header is drawn, so a changed permission shows after the next reload of
    // the section.
    if (meetingDetailRoleOf(currentUser()) == 0 && theme_ && theme_->canInteracts.boolValue()) {
        auto ask = ui::make<ui::Button>(ui::Rect(303 - 65, 0, 65, 30));
        ask->setBackgroundColor(ui::Color::clear());
        ask->setTitle("+我要提问", ui::ControlState::Normal);
        ask->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
        ask->titleLabel()->setFont(ui::Font::systemFont(14));
        ask->addTarget<GGMeetingDetailViewController>(
            selfScreen(), ui::ControlEvent::TouchUpInside,
            [](GGMeetingDetailViewController& s, ui::Control& c) { s.askButtonAction(&c); });
        bar->addSubview(ask);
    }
    return header;
}

// Serves two kinds of row: the questions, and one footer row whose index equals the number of
// questions on show. Both use the same cell class, so each path sets whatever the other may have
// changed.
std::shared_ptr<ui::TableViewCell> GGMeetingDetailViewController::questionCell(ui::TableView& table,
                                                                               const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGMeetingDetailQesionCell>(
        table.dequeueReusableCellWithIdentifier(GGMeetingDetailQesionCell::kReuseIdentifier));
    if (!cell) {
        cell = GGMeetingDetailQesionCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    cell->setDelegate(selfScreen());
    cell->setIndexPath(path);
    auto shown = quesions();
    auto icon = cell->iconImageView();
    auto number = cell->numberLabel();
    auto title = cell->titleLabel();
    auto button = cell->sameQuetionButton();
    const auto row = static_cast<std::size_t>(path.row);
    // A reused cell takes back what the footer row changed.
    cell->setHidden(false);
    title->setFrame(ui::Rect(40, 0, 196, GGMeetingDetailQesionCell::kRowHeight));
    title->setTextAlignment(ui::TextAlignment::Left);
    title->setTextColor(ui::Color::rgb255(51, 51, 51));
    if (row < shown->size()) {
        cell->setQuestion((*shown)[row]);
        button->setHidden(false);
        static const char* const kMarks[] = {"icon_number_1", "icon_number_2", "icon_number_3"};
        // The first three rows carry a picture of their number and later ones carry text: row 2
        // shows icon_number_3 and row 3 shows the text 4.
        icon->setHidden(row >= 3);
        number->setHidden(row < 3);
        if (row < 3) {
            icon->setImage(ui::Image::named(kMarks[row]));
        } else {
            number->setText(fmt::format("{}", row + 1));
        }
        cell->layoutCellSubviews();
        return cell;
    }
    // From here on it is the footer row: no question, number or button, and the title is spread
    // over the whole cell so that it can be centred.
    cell->setQuestion(nullptr);
    number->setHidden(true);
    icon->setHidden(true);
    button->setHidden(true);
    title->setFrame(cell->contentView()->bounds());
    title->setTextAlignment(ui::TextAlignment::Center);
    const auto all = allQuestions()->size();
    // The footer exists in every case because the row count includes it. It offers more questions,
    // hides itself when there are questions but no more to offer, and otherwise says why the
    // section is empty, with a loading failure coming before the usual words.
    if (all >= 4 && showLoadmore_) {
        title->setText("查看更多留言");
        title->setTextColor(ui::Color::rgb255(0, 174, 238));
    } else if (all > 0) {
        cell->setHidden(true);
    } else {
        title->setText(listsUnknown()                            ? listsUnknownText_
                       : meetingDetailRoleOf(currentUser()) != 0 ? "暂时没有留言"
                                                                 : "有问题，马上提");
        title->setTextColor(kGreyInk);
    }
    return cell;
}

// Adds the next three questions, continuing at the index equal to the number already shown.
void GGMeetingDetailViewController::loadMoreQuestions() {
    services::AnalyticsReporter::shared().event("meeting_morequestion");
    auto all = allQuestions();
    auto shown = quesions();
    const std::size_t n = shown->size();
    // The strict comparison makes the last step also retire the footer. With 8 questions the rows
    // go from 3 to 6 and then to 8; with exactly 6 the first tap shows them all and clears
    // showLoadmore_, leaving no footer with nothing behind it.
    if (n + 3 < all->size()) {
        shown->insert(shown->end(), all->begin() + static_cast<long>(n), all->begin() + static_cast<long>(n + 3));
    } else {
        if (n < all->size()) shown->insert(shown->end(), all->begin() + static_cast<long>(n), all->end());
        showLoadmore_ = false;
    }
    if (tableView_) tableView_->reloadSections({0}, ui::TableViewRowAnimation::Fade);
}

void GGMeetingDetailViewController::askButtonAction(ui::Control*) {
    services::AnalyticsReporter::shared().event("meeting_ask");
    openAskComposer();
}

void GGMeetingDetailViewController::didClickSameQuestionWithQuestion(const std::shared_ptr<GGQuestionItem>& question,
                                                                     const ui::IndexPath& indexPath) {
    // The theme's permission is tested before the viewer's own, so a viewer who fails both sees
    // one alert.
    if (!theme_ || !theme_->canInteracts.boolValue()) {
        GGUtil::showAlert("您不是本班成员，暂时不能同问", "提示");
        return;
    }
    if (!isApproveToInterAction() || !question) return;
    services::AnalyticsReporter::shared().event("meeting_sameadd");
    sameQuestionWithQuestionId(question, indexPath);
}

void GGMeetingDetailViewController::sameQuestionWithQuestionId(const std::shared_ptr<GGQuestionItem>& question,
                                                               const ui::IndexPath& indexPath) {
    std::weak_ptr<GGMeetingDetailViewController> weak = selfScreen();
    meeting_also_ask::send(*this, question ? question->questionId : Value(), [weak, question, indexPath] {
        auto self = weak.lock();
        if (!self) return;
        auto shown = self->quesions();
        const auto row = static_cast<std::size_t>(indexPath.row);
        // A refresh during the request may have cut the shown list back to three, so the row from
        // the tap is checked against the present size before it is used.
        if (!question || indexPath.row < 0 || row >= shown->size()) return;
        meeting_also_ask::markAsked(*question);
        (*shown)[row] = question;
        if (self->tableView_)
            self->tableView_->reloadRowsAtIndexPaths({ui::IndexPath{0, indexPath.row}},
                                                     ui::TableViewRowAnimation::None);
    });
}

// Takes in a question that has just been asked, without fetching the theme again.
void GGMeetingDetailViewController::didSuccessFullAskWithQuestion(const std::shared_ptr<GGQuestionItem>& question) {
    if (!question) return;
    allQuestions()->push_back(question);
    // Up to two shown rows leave room for a third, so the new question appears at once. With three
    // or more it goes behind the footer, which is switched on again: 3 of 3 becomes 3 of 4 with a
    // footer.
    if (quesions()->size() <= 2) quesions_->push_back(question);
    showLoadmore_ = true;
    if (tableView_) tableView_->reloadSections({0}, ui::TableViewRowAnimation::None);
}

// ----- Discussion -----

std::shared_ptr<ui::View> GGMeetingDetailViewController::discussionHeader() {
    auto header = ui::make<ui::View>(ui::Rect(0, 0, 320, 40));
    header->setBackgroundColor(kTableGround);
    auto title = meetingDetailLabel(*header, ui::Rect(7, 0, 306, 40), 14, kInk);
    // The count comes from the theme and not from the loaded replies, since those may be one page
    // of many. At 0, or before a theme is known, the title stands without a number.
    const long long replies = theme_ ? theme_->amountReply.integerValue() : 0;
    title->setText(replies > 0 ? fmt::format("家长讨论区{}", replies) : std::string("家长讨论区"));
    return header;
}

std::shared_ptr<ui::TableViewCell> GGMeetingDetailViewController::commentCell(ui::TableView& table,
                                                                              const ui::IndexPath& path) {
    auto list = comments();
    // An empty discussion still has one row, and this cell fills it with a notice; reading the
    // list by the row number would run past its end.
    if (list->empty()) {
        auto cell = GGUtil::emptyCellForTable(table);
        cell->textLabel()->setText(listsUnknown() ? listsUnknownText_ : std::string("暂无发言"));
        cell->textLabel()->setFont(ui::Font::systemFont(15));
        cell->textLabel()->setTextColor(kGreyInk);
        cell->textLabel()->setTextAlignment(ui::TextAlignment::Center);
        cell->setBackgroundColor(kTableGround);
        return cell;
    }
    const auto& reply = (*list)[static_cast<std::size_t>(path.row)];
    // Staff replies go to the right, replies from parents or without an author to the left.
    // heightForRowAtIndexPath makes the same test, and the two must agree or a cell gets the other
    // kind's height.
    if (reply->replyUser && reply->replyUser->role.intValue() != 0) {
        auto cell = std::dynamic_pointer_cast<GGMeetingCommentRightCell>(
            table.dequeueReusableCellWithIdentifier(GGMeetingCommentRightCell::kReuseIdentifier));
        if (!cell) {
            cell = GGMeetingCommentRightCell::cellFromNib();
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        }
        cell->setReply(reply);
        cell->setIndexPath(path);
        cell->setDelegate(selfScreen());
        cell->layoutCellSubviews();
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<GGMeetingCommentLeftCell>(
        table.dequeueReusableCellWithIdentifier(GGMeetingCommentLeftCell::kReuseIdentifier));
    if (!cell) {
        cell = GGMeetingCommentLeftCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    cell->setReply(reply);
    cell->setIndexPath(path);
    cell->setDelegate(selfScreen());
    cell->layoutCellSubviews();
    return cell;
}

void GGMeetingDetailViewController::loadMoreComment() {
    foundation::Dictionary parameters;
    parameters["themeId"] = Value(theme_ ? outside_text::text(theme_->themeId) : "");
    auto list = comments();
    // The time of the last reply is the cursor for the next page, so the last entry of the list
    // has to be the one furthest along. An empty list sends an empty time.
    parameters["time"] = Value(list->empty() ? std::string() : outside_text::text(list->back()->replyTime));
    parameters["size"] = Value(kRepliesPageSize);
    std::weak_ptr<GGMeetingDetailViewController> weak = selfScreen();
    ScreenRequest::get(kRepliesPath, Value(std::move(parameters)))
        .onEnd([weak] {
            auto self = weak.lock();
            if (self && self->tableView_) self->tableView_->tableViewDidFinishedLoading();
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            const auto* page = reply.payload("replies").asArray();
            if (!page) return;
            std::vector<std::shared_ptr<GGReplyMsgItem>> more;
            for (const Value& element : *page) more.push_back(GGReplyMsgItem::createByparameter(element));
            // New replies are matched against the list by replyId, as a page can overlap what is
            // already there when several replies share the cursor's time.
            appendUnshown(*self->comments(), std::move(more), &GGReplyMsgItem::replyId);
            if (self->tableView_) {
                // A short page is the last one: pulling up stops asking for the same cursor.
                self->tableView_->setReachedTheEnd(page->size() < static_cast<std::size_t>(kRepliesPageSize));
                self->tableView_->reloadData();
            }
        });
}

void GGMeetingDetailViewController::sendButtonAction(ui::Control*) {
    services::AnalyticsReporter::shared().event("meeting_reply");
    replyThemeWithContent(textView_ ? textView_->text() : std::string(), theme_ ? theme_->themeId : Value());
}

// Posts the reply and, once accepted, adds it to the list in place of a full reload. Empty content
// stops here with a warning; the button is disabled in that case as well, but this method does not
// count on it.
void GGMeetingDetailViewController::replyThemeWithContent(const std::string& content, const Value& themeId) {
    if (content.empty()) {
        widgets::ProgressPrompt::showWarning("请输入内容");
        return;
    }
    // Editing ends before the request goes out, so the keyboard is down and the bar back in place
    // while the spinner shows.
    if (auto v = view()) v->endEditing(true);
    foundation::Dictionary parameters;
    parameters["content"] = Value(content);
    parameters["themeId"] = Value(outside_text::text(themeId));
    std::weak_ptr<GGMeetingDetailViewController> weak = selfScreen();
    // The typed reply stays in the box on a refusal or a failure, so nothing written is lost.
    ScreenRequest::post(kReplyPath, Value(std::move(parameters)))
        .spinner()
        .onFailure([](const ScreenRequest::Failure& failure) {
            // Offline, the engine has said so.
            using Kind = ScreenRequest::Failure::Kind;
            if (failure.kind == Kind::Transfer || failure.kind == Kind::NoEnvelope)
                widgets::ProgressPrompt::showWarning(kSendFailedWarning);
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            if (self->textView_) self->textView_->setText("");
            self->setupSendButtonEnable(false);
            widgets::ProgressPrompt::showSuccess("感谢您的参与");
            auto list = self->comments();
            // Once a full page or more is loaded the new reply is not appended and the count
            // stays. The last entry's time is what loadMoreComment sends as its cursor, so an
            // appended reply would move that cursor on past replies not yet fetched.
            if (!reply.payload("reply").isDictionary() || list->size() >= static_cast<std::size_t>(kRepliesPageSize))
                return;
            list->push_back(GGReplyMsgItem::createByparameter(reply.payload("reply")));
            // The count is raised before the section reloads, because discussionHeader reads it
            // from theme_.
            if (self->theme_) self->theme_->amountReply = Value(self->theme_->amountReply.integerValue() + 1);
            if (auto table = self->tableView_) {
                table->reloadSections({1}, ui::TableViewRowAnimation::None);
                // After the append the new reply is the last row: with 5 replies it is row 4 of
                // section 1.
                table->scrollToRowAtIndexPath(ui::IndexPath{1, static_cast<int>(list->size()) - 1},
                                              ui::TableViewScrollPosition::Bottom, false);
            }
        });
}

void GGMeetingDetailViewController::didLongPressCommentWithReply(const std::shared_ptr<GGReplyMsgItem>& reply,
                                                                 const ui::IndexPath& indexPath) {
    if (!reply) return;
    std::weak_ptr<GGMeetingDetailViewController> weak = selfScreen();
    widgets::BlockAlertView::show("提示", "是否举报该评论？", std::string("取消"), {"举报"},
                                  [weak, reply, indexPath](long) {
                                      // The reply is captured itself and reported by id, so the
                                      // report hits the right one even if the list changes while
                                      // the alert is open.
                                      if (auto self = weak.lock())
                                          self->reportWithStatusId(Value(), reply->replyId, indexPath);
                                  },
                                  {});
}

void GGMeetingDetailViewController::reportWithStatusId(const Value& statusId, const Value& replyMsgId,
                                                       const ui::IndexPath& indexPath) {
    foundation::Dictionary parameters;
    // One id goes out with the request, and statusId comes first when both are given. The long
    // press above passes nil for it and so reports by replyId.
    if (!statusId.isNil()) {
        parameters["statusId"] = statusId;
    } else if (!replyMsgId.isNil()) {
        parameters["replyId"] = replyMsgId;
    }
    std::weak_ptr<GGMeetingDetailViewController> weak = selfScreen();
    ScreenRequest::get(kReportPath, Value(std::move(parameters)))
        .spinner()
        .send(*this, [weak, replyMsgId, indexPath](ReplyEnvelope&) {
            auto self = weak.lock();
            if (!self) return;
            widgets::ProgressPrompt::showSuccess("举报成功");
            // For a parent the reported reply stays in the list; for other roles it is taken out
            // at once.
            if (meetingDetailRoleOf(currentUser()) == 0) return;
            if (replyMsgId.isNil()) {
                self->removeCommentWithIndexPath(indexPath);
                return;
            }
            // The list may have been reloaded meanwhile: the reply goes by its id,
            // never by the row it had when it was reported.
            const auto list = self->comments();
            const std::string id = outside_text::text(replyMsgId);
            for (std::size_t row = 0; row < list->size(); ++row) {
                const auto& comment = (*list)[row];
                if (comment && outside_text::text(comment->replyId) == id) {
                    self->removeCommentWithIndexPath(ui::IndexPath{1, static_cast<int>(row)});
                    return;
                }
            }
        });
}

// The row is checked first because the list may have become shorter. After the last reply is gone
// the section still has one row, the notice for an empty discussion, so the reload has something
// to draw.
void GGMeetingDetailViewController::removeCommentWithIndexPath(const ui::IndexPath& indexPath) {
    auto list = comments();
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= list->size()) return;
    list->erase(list->begin() + indexPath.row);
    if (tableView_) tableView_->reloadSections({1}, ui::TableViewRowAnimation::None);
}

void GGMeetingDetailViewController::didTapHeaderImageViewWithReply(const std::shared_ptr<GGReplyMsgItem>& reply) {
    if (!reply || !reply->replyUser) return;
    openUserPage(reply->replyUser->userId, reply->replyUser->role.intValue() == 0);
}

// Disabling stops taps and changes the look to grey. The highlighted image is set along with the
// normal one so that no picture from the enabled state remains.
void GGMeetingDetailViewController::setupSendButtonEnable(bool enable) {
    auto send = outlets_.sendButton.lock();
    if (!send) return;
    send->setUserInteractionEnabled(enable);
    if (enable) {
        send->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
        send->setBackgroundImage(ui::Image::named("bg_group_send_normal"), ui::ControlState::Normal);
        send->setBackgroundImage(ui::Image::named("bg_group_send_selected"), ui::ControlState::Highlighted);
    } else {
        send->setTitleColor(ui::Color::rgb255(145, 145, 145), ui::ControlState::Normal);
        send->setBackgroundImage(ui::Image::named("bg_group_send"), ui::ControlState::Normal);
        send->setBackgroundImage(ui::Image::named("bg_group_send"), ui::ControlState::Highlighted);
    }
}

// Anything typed enables the button, spaces included, as the test is for an empty string only.
void GGMeetingDetailViewController::growingTextViewDidChange(widgets::GrowingTextView& box) {
    setupSendButtonEnable(!box.text().empty());
}

// Lets the bar grow upward with its lower edge fixed. If the box goes from 36 to 54 the difference
// is 18: a bar 50 high at 430 becomes 68 high at 412 and still ends at 480. A shrinking box gives
// a negative difference and reverses this.
void GGMeetingDetailViewController::growingTextViewWillChangeHeight(widgets::GrowingTextView& box, double height) {
    auto bar = outlets_.containerView.lock();
    if (!bar) return;
    const double diff = height - box.frame().height();
    auto frame = bar->frame();
    frame.size.height += diff;
    frame.origin.y -= diff;
    bar->setFrame(frame);
}

void GGMeetingDetailViewController::keyboardWillShow(const foundation::Notification& note) {
    auto bar = outlets_.containerView.lock();
    auto v = view();
    // With the bar hidden there is nothing to lift above the keyboard.
    if (!bar || !v || bar->isHidden()) return;
    const ui::Rect keyboard = ui::GeometryValue::rectValue(note.userInfo[ui::kKeyboardFrameEndUserInfoKey]);
    const double duration = note.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    const ui::Rect local = v->convertRectFromView(keyboard, nullptr);
    std::weak_ptr<ui::View> weakBar = bar;
    // The bar's present height is used, as a long reply may have made it taller. In a view 480
    // high, a 50-point bar and a 216-point keyboard give a top of 214.
    const double top = v->bounds().height() - bar->frame().height() - local.height();
    ui::animate(duration, [weakBar, top] {
        if (auto b = weakBar.lock()) QVView::setTop(*b, top);
    });
}

void GGMeetingDetailViewController::keyboardWillHide(const foundation::Notification& note) {
    auto bar = outlets_.containerView.lock();
    auto v = view();
    // Unlike keyboardWillShow this does not skip a hidden bar, so one that was hidden while the
    // keyboard was up returns to the bottom as well.
    if (!bar || !v) return;
    const double duration = note.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    std::weak_ptr<ui::View> weakBar = bar;
    const double top = v->bounds().height() - bar->frame().height();
    ui::animate(duration, [weakBar, top] {
        if (auto b = weakBar.lock()) QVView::setTop(*b, top);
    });
}

// ----- The menu -----

void GGMeetingDetailViewController::openMenu() {
    // On a theme page the menu works on the parent meeting, and without one no menu opens.
    auto meeting = isTopicDetail_ ? parentTopic_ : topic_;
    if (!meeting) return;
    auto me = currentUser();
    const auto& publisher = meeting->topicUser;
    // Deleting is offered to the meeting's own publisher, and not from a theme page. The check for
    // an empty id keeps two empty ids from counting as the same person.
    const bool canDelete = !isTopicDetail_ && me && publisher && !GGUtil::stringIsEmpty(me->userId) &&
                           outside_text::text(publisher->userId) == outside_text::text(me->userId);
    const int publisherRole = publisher ? publisher->role.intValue() : 0;
    // Roles 2 and 3 are the publishers of a grade and of a whole-school meeting in the table of
    // initDetailWithTopic; their meetings get no entry for the list of those who have not signed
    // in. A meeting without a publisher counts as role 0 and gets it.
    const bool unsignedList = publisherRole != 2 && publisherRole != 3;
    MoreMenuHelper::shareInstance()->showMoreMenuViewWith(meeting, canDelete, unsignedList, selfScreen());
}

void GGMeetingDetailViewController::didclickUnSiginListButtonWithTopic(const std::shared_ptr<GGTopicItem>& topic) {
    openSiginList(topic, 1);
}

// Asks first, then deletes. The alert may stay open for long, so the screen is looked up again
// when the button is pressed and once more when the answer comes.
void GGMeetingDetailViewController::didClickDeletebuttonWithTopic(const std::shared_ptr<GGTopicItem>& topic) {
    services::AnalyticsReporter::shared().event("meeting_del");
    std::weak_ptr<GGMeetingDetailViewController> weak = selfScreen();
    widgets::BlockAlertView::show(
        "提示", "您确定删除？", std::string("取消"), {"删除"},
        [weak, topic](long) {
            auto self = weak.lock();
            if (!self) return;
            foundation::Dictionary parameters;
            parameters["id"] = Value(topic ? outside_text::text(topic->topicId) : "");
            ScreenRequest::get(kDeletePath, Value(std::move(parameters))).spinner().send(*self, [weak](ReplyEnvelope&) {
                auto s = weak.lock();
                if (!s) return;
                widgets::ProgressPrompt::showSuccess("删除成功");
                // The delegate is told before the screen closes, and by position, so topicIndex_
                // must still match the delegate's list.
                if (auto d = s->delegate()) d->didSuccessfullyDeleteTopicWithIndex(s->topicIndex_);
                s->closeScreen();
            });
        },
        {});
}

// ----- Table -----

void GGMeetingDetailViewController::pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) {
    if (&table != tableView_.get()) return;
    // A single-theme page asks for the meeting, and initDetailWithTopic then requests the theme,
    // so both are renewed. The questions are cut back to three by that reply, so the footer is
    // switched on again. A theme page asks for its theme alone.
    if (meetingDetailType_ == kSingleTheme) {
        showLoadmore_ = true;
        if (topic_) loadTopicDetailWithtopicId(topic_->topicId, Value(), true, true, false);
    } else if (meetingDetailType_ == kThemeList) {
        if (topic_) loadTopicDetailWithtopicId(topic_->topicId, Value(), false, false, false);
    } else if (theme_) {
        loadTopicDetailWithtopicId(Value(), theme_->themeId, true, true, false);
    }
    // A meeting page without a record has sent no request, so nothing else would end the refresh
    // indicator.
    if (meetingDetailType_ != kThemeDetail && !topic_) table.tableViewDidFinishedLoading();
}

void GGMeetingDetailViewController::pullingTableViewDidStartLoading(PullingRefreshTableView& table) {
    if (listsTheme()) {
        loadMoreComment();
    } else {
        // A list of themes arrives whole with the meeting and has no further pages, so the loading
        // indicator is ended at once.
        table.tableViewDidFinishedLoading();
    }
}

void GGMeetingDetailViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (&scrollView != tableView_.get()) return;
    // Scrolling while typing puts the keyboard away and restores the usual prompt and button
    // title; the typed text stays in the box.
    if (textView_ && textView_->isFirstResponder()) {
        if (auto v = view()) v->endEditing(true);
        textView_->setPlaceholder(kReplyPlaceholder);
        if (auto send = outlets_.sendButton.lock()) send->setTitle("发言", ui::ControlState::Normal);
    }
    // The table draws its pull-to-refresh state from these forwarded scroll events; the same goes
    // for the end of dragging below.
    tableView_->tableViewDidScroll(scrollView);
}

void GGMeetingDetailViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (&scrollView == tableView_.get()) tableView_->tableViewDidEndDragging(scrollView);
}

std::optional<int> GGMeetingDetailViewController::numberOfSectionsInTableView(ui::TableView&) {
    return meetingDetailType_ == kThemeList ? 1 : 2;
}

int GGMeetingDetailViewController::numberOfRowsInSection(ui::TableView&, int section) {
    if (meetingDetailType_ == kThemeList) return static_cast<int>(themes()->size());
    // The extra row is the footer that questionCell draws. The discussion has at least one row,
    // which carries the notice when there are no replies. cellForRowAtIndexPath,
    // heightForRowAtIndexPath and didSelectRowAtIndexPath rely on both rules.
    if (section == 0) return static_cast<int>(quesions()->size()) + 1;
    return std::max(1, static_cast<int>(comments()->size()));
}

std::shared_ptr<ui::TableViewCell> GGMeetingDetailViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& path) {
    if (meetingDetailType_ != kThemeList)
        return path.section == 0 ? questionCell(table, path) : commentCell(table, path);
    auto cell = std::dynamic_pointer_cast<GGMeetingTopicListCell>(
        table.dequeueReusableCellWithIdentifier(GGMeetingTopicListCell::kReuseIdentifier));
    if (!cell) {
        cell = GGMeetingTopicListCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    const auto& theme = (*themes())[static_cast<std::size_t>(path.row)];
    cell->setTheme(theme);
    cell->titleLabel()->setText(fmt::format("{}.{}", path.row + 1, shownText(theme->themeTitle)));
    cell->layoutCellSubviews();
    return cell;
}

std::optional<double> GGMeetingDetailViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                             const ui::IndexPath& path) {
    if (meetingDetailType_ == kThemeList) return GGMeetingTopicListCell::kRowHeight;
    if (path.section == 0) return GGMeetingDetailQesionCell::kRowHeight;
    auto list = comments();
    // The notice row of an empty discussion gets a plain 44 points, since there is no reply to
    // measure.
    if (list->empty() || static_cast<std::size_t>(path.row) >= list->size()) return 44.0;
    const auto& reply = (*list)[static_cast<std::size_t>(path.row)];
    if (reply->replyUser && reply->replyUser->role.intValue() != 0)
        return GGMeetingCommentRightCell::cellHeightWithReply(*reply);
    return GGMeetingCommentLeftCell::cellHeightWithReply(*reply);
}

void GGMeetingDetailViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    if (meetingDetailType_ == kThemeList) {
        auto list = themes();
        if (path.row < 0 || static_cast<std::size_t>(path.row) >= list->size()) return;
        services::AnalyticsReporter::shared().event("meeting_themedetail");
        const auto theme = (*list)[static_cast<std::size_t>(path.row)];
        auto detail = ui::make<GGMeetingDetailViewController>();
        // These values are set before the push because viewDidLoad reads them: isTopicDetail_ and
        // the theme decide what is drawn and requested, and the parent meeting supplies the status
        // strip and the menu.
        detail->setTheme(theme);
        detail->setParentTopic(topic_);
        detail->setTopicIndex(topicIndex_);
        detail->setIsTopicDetail(true);
        if (auto nav = navigationController()) nav->pushViewController(detail, true);
        // Opening a theme counts as reading its new replies, so the number is set to 0 on the
        // shared theme object and just this row is redrawn.
        if (theme->amountNewReply.integerValue() > 0) {
            theme->amountNewReply = Value(0);
            table.reloadRowsAtIndexPaths({path}, ui::TableViewRowAnimation::None);
        }
        return;
    }
    if (path.section != 0) return;
    auto shown = quesions();
    // The row after the last question is the footer. With no questions it merely shows a notice,
    // so a tap on it does nothing.
    if (static_cast<std::size_t>(path.row) == shown->size()) {
        if (!allQuestions()->empty()) loadMoreQuestions();
        return;
    }
    if (path.row >= 0 && static_cast<std::size_t>(path.row) < shown->size())
        openQuestionDetail((*shown)[static_cast<std::size_t>(path.row)], theme_ && theme_->canInteracts.boolValue());
}

std::optional<double> GGMeetingDetailViewController::heightForHeaderInSection(ui::TableView&, int section) {
    if (meetingDetailType_ == kThemeList) return 0.0;
    // These heights match the views built by questionsHeader and discussionHeader, 30 and 40
    // points, and have to change with them.
    return section == 0 ? 30.0 : 40.0;
}

std::shared_ptr<ui::View> GGMeetingDetailViewController::viewForHeaderInSection(ui::TableView&, int section) {
    if (meetingDetailType_ == kThemeList) return nullptr;
    return section == 0 ? questionsHeader() : discussionHeader();
}

// ----- Links into other features -----

void GGMeetingDetailViewController::openSiginList(const std::shared_ptr<GGTopicItem>& topic, int meetingUserType) {
    // The type is 0 when the list opens from the button beside the signers and 1 when it opens
    // from the menu's entry for those who have not signed in.
    auto list = ui::make<GGSiginListViewController>();
    list->setTopic(topic);
    list->setMeetingUserType(meetingUserType);
    if (auto nav = navigationController()) nav->pushViewController(list, true);
}

void GGMeetingDetailViewController::openUserPage(const Value& userId, bool parent) {
    // The page distinguishes two kinds of user here: role 0 for a parent and 1 for everyone else,
    // whatever their exact role.
    auto page = FeatureRoutes::userPage(FeatureRoutes::UserPageIds::ofRole(userId, parent ? 0 : 1, false));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void GGMeetingDetailViewController::openQuestionDetail(const std::shared_ptr<GGQuestionItem>& question,
                                                       bool canInteracts) {
    auto detail = ui::make<GGQuestionDetailViewController>();
    detail->setQuestion(question);
    detail->setCanInteracts(canInteracts);
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void GGMeetingDetailViewController::openAskComposer() {
    auto composer = ui::make<GGRepostViewController>();
    composer->setAskerUser(currentUser());
    composer->setTheme(theme_);
    composer->setDelegate(selfScreen());
    // The composer is presented, not pushed, so it gets a navigation controller of its own. Its
    // user, theme and delegate are set before it appears.
    auto wrapper = ui::make<QVNavigationController>(composer);
    if (auto nav = navigationController()) nav->presentViewController(wrapper, true);
}
