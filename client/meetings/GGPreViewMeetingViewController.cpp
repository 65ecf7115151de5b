/*
 * Shows one meeting theme as a scrolling page of title, text and pictures, with a button under it
 * that takes the theme. The view tree is built in code and registered as a nib, so loading it
 * hands the screen its outlets and root view. Once the view is loaded, the screen asks the server
 * for the meeting by id, and a usable reply replaces the held meeting and lays out the page. The
 * button turns the held meeting into a pending theme, which goes either back to the delegate or on
 * to a composer.
 */
#include "meetings/GGPreViewMeetingViewController.h"

#include <mutex>

#include "core/GGUtil.h"
#include "core/OutsideText.h"
#include "foundation/Value.h"
#include "kit/QVScreenViewController.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "meetings/GGSelectMeetingViewController.h"
#include "meetings/MeetingPhotoColumn.h"
#include "services/AnalyticsReporter.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/WebViewScreen.h"

using foundation::Value;

namespace {

// Taken off the scroll view's height and used for the bar's top and height, so the two always
// meet. It also fits the button: 8 above, 40 tall, 8 below.
constexpr double kPreViewMeetingBarHeight = 56;

// The page (title, text, pictures) in a scroll view; the take button in a bar under it.
void buildGGPreViewMeetingViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGPreViewMeetingViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    // On a screen 568 high this gives 504: the scroll view covers 0 to 448 and the bar 448 to 504.
    const double height = screen.height() - 64;
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, height));
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    GGPreViewMeetingViewController::Outlets o;
    auto scroll = ui::make<ui::ScrollView>(ui::Rect(0, 0, 320, height - kPreViewMeetingBarHeight));
    scroll->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->addSubview(scroll);
    o.scrollView = scroll;
    auto title = ui::make<ui::Label>(ui::Rect(12, 12, 296, 26));
    title->setFont(ui::Font::boldSystemFont(18));
    title->setTextColor(ui::Color::rgb255(30, 30, 30));
    scroll->addSubview(title);
    o.titleLabel = title;
    auto content = ui::make<widgets::LinkLabel>(ui::Rect(12, 46, 296, 20));
    content->setFont(ui::Font::systemFont(15));
    content->setTextColor(ui::Color::rgb255(80, 80, 80));
    // Zero lifts the line limit, so the later measurement covers the whole text.
    content->setNumberOfLines(0);
    scroll->addSubview(content);
    o.contentLabel = content;
    auto photos = ui::make<ui::View>(ui::Rect(12, 70, 296, 4));
    scroll->addSubview(photos);
    o.photoView = photos;
    auto bar = ui::make<ui::View>(ui::Rect(0, height - kPreViewMeetingBarHeight, 320, kPreViewMeetingBarHeight));
    // The flexible top margin takes up a change in the root's height, which keeps the bar at the
    // bottom edge while the scroll view grows or shrinks.
    bar->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
    bar->setBackgroundColor(ui::Color::rgb255(243, 243, 243));
    root->addSubview(bar);
    auto post = ui::make<ui::Button>(ui::Rect(15, 8, 290, 40));
    post->setTitle("选择该主题", ui::ControlState::Normal);
    post->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    post->titleLabel()->setFont(ui::Font::systemFont(16));
    post->setBackgroundColor(ui::Color::rgb255(3, 162, 221));
    bar->addSubview(post);
    o.postButton = post;
    // Without an owner of this class the views are still built, but nothing is wired to them.
    if (owner) {
        post->addTarget<GGPreViewMeetingViewController>(
            owner, ui::ControlEvent::TouchUpInside,
            [](GGPreViewMeetingViewController& s, ui::Control& c) { s.postButtonAction(&c); });
        owner->connect(std::move(o));
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGPreViewMeetingViewController::~GGPreViewMeetingViewController() = default;

// Needs the screen to be held by a shared_ptr already, so it can't be called from the constructor.
std::shared_ptr<GGPreViewMeetingViewController> GGPreViewMeetingViewController::selfScreen() {
    return std::static_pointer_cast<GGPreViewMeetingViewController>(shared_from_this());
}

void GGPreViewMeetingViewController::loadView() {
    // The registry is shared by all instances, so the builder is registered once per process;
    // later screens only load it.
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGPreViewMeetingViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    // Falls back to the base class if the nib left the screen without a view.
    if (!isViewLoaded()) FirstBaseViewController::loadView();
}

void GGPreViewMeetingViewController::viewDidLoad() {
    FirstBaseViewController::viewDidLoad();
    setup();
    loadMeetingDetail();
}

void GGPreViewMeetingViewController::viewWillAppear(bool animated) {
    FirstBaseViewController::viewWillAppear(animated);
    services::AnalyticsReporter::shared().beginLogPageView(kPageName);
}

void GGPreViewMeetingViewController::viewDidDisappear(bool animated) {
    FirstBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
}

void GGPreViewMeetingViewController::setup() {
    configTitleViewWithText("预览", ui::Color::rgb255(12, 12, 12));
    if (auto post = outlets_.postButton.lock()) {
        post->layer().setCornerRadius(4);
        post->setClipsToBounds(true);
    }
    // The bar item's handler holds the screen weakly, so the button can't keep its own screen
    // alive.
    std::weak_ptr<GGPreViewMeetingViewController> weak = selfScreen();
    configLeftItemWithImgNornalName("btn_nav_cancle_normal", "", [weak] {
        if (auto self = weak.lock()) self->popViewControllerToBottom();
    });
    if (auto content = outlets_.contentLabel.lock()) {
        content->setDetectsLinks(true);
        content->setMinimumLineHeight(22);
        content->setDelegate(selfScreen());
    }
}

void GGPreViewMeetingViewController::popViewControllerToBottom() {
    auto nav = navigationController();
    if (!nav) return;
    // The reveal transition goes on the navigation controller's layer before the pop, and the pop
    // itself is not animated, so the two movements don't overlap.
    nav->view()->layer().addAnimation(QVScreenViewController::transitionRevealBySubType("fromBottom"), "");
    nav->popViewController(false);
}

void GGPreViewMeetingViewController::loadMeetingDetail() {
    foundation::Dictionary parameters;
    // With no meeting set, the request still goes out, with an empty id.
    parameters["id"] = Value(meeting_ ? outside_text::text(meeting_->meetingId) : std::string());
    std::weak_ptr<GGPreViewMeetingViewController> weak = selfScreen();
    ScreenRequest::get(kSubjectPath, Value(std::move(parameters)))
        .spinner()
        .quietRefusal()
        .send(*this, [weak](ReplyEnvelope& reply) {
            auto self = weak.lock();
            // The reply may come after the screen is gone, or carry no subject dictionary; either
            // way the held meeting and the page stay as they were.
            if (!self || !reply.payload("subject").isDictionary()) return;
            self->setupContentViewWithMeetingItem(GGMeetingItem::createByParameter(reply.payload("subject")));
        });
}

// The order matters: the text is set before it is measured, its height fixes where the photos
// start, and the photos are stacked before the scroll range is read from their frame. With the
// text at 46 and 66 tall, the photos start at 116; if they end at 316, the content height is 322.
void GGPreViewMeetingViewController::setupContentViewWithMeetingItem(const std::shared_ptr<GGMeetingItem>& meeting) {
    if (!meeting) return;
    meeting_ = meeting;
    auto title = outlets_.titleLabel.lock();
    auto content = outlets_.contentLabel.lock();
    auto photos = outlets_.photoView.lock();
    auto scroll = outlets_.scrollView.lock();
    if (title) title->setText(shownText(meeting->meetingTitle));
    if (!content || !photos || !scroll) return;
    content->setText(shownText(meeting->meetingContent));
    // The width is fixed and the height practically unbounded, so the result is the height of the
    // wrapped text.
    const double needed = content->sizeThatFits(ui::Size(content->frame().width(), 100000)).height;
    QVView::setHeight(*content, needed);
    QVView::setTop(*photos, content->frame().maxY() + 4);
    addPhotoToView(*photos, meeting->images());
    scroll->setContentSize(ui::Size(scroll->frame().width(), photos->frame().maxY() + 6));
}

ui::Rect GGPreViewMeetingViewController::addPhotoToView(ui::View& view, const MutableList<GGImageItem>& photos) {
    return meeting_photos::stack(view, photos);
}

// Uses whatever meeting is held at the time of the tap, so before the reply arrives that is the
// one set by the opener.
void GGPreViewMeetingViewController::postButtonAction(ui::Control*) {
    if (isSelected_) {
        GGUtil::showAlert("您已经选择该主题", "");
        return;
    }
    if (!meeting_) return;
    auto theme = GGSelectMeetingViewController::pendingTheme(*meeting_);
    if (shouldDismiss_) {
        // The theme is handed over before the dismissal, and the screen closes even if the
        // delegate is gone.
        if (auto d = delegate()) d->didClickAddButtonWith(theme);
        if (auto nav = navigationController()) nav->dismissViewController(true);
        return;
    }
    GGSelectMeetingViewController::openComposer(*this, theme);
}

void GGPreViewMeetingViewController::didSelectLinkWithURL(widgets::LinkLabel&, const std::string& url) {
    auto browser = ui::make<widgets::WebViewScreen>();
    // An address the browser screen rejects opens nothing.
    if (!browser->setURL(url)) return;
    if (auto nav = navigationController()) nav->pushViewController(browser, true);
}
