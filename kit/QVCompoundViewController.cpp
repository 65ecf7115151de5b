/*
 * Gives a screen its common furniture (header bar, alert, prompt, action sheets) and its ways of
 * moving through the navigation stack. initLoadedView() creates the header, prompt and alert once
 * the view exists; the show methods check for the prompt or alert and do nothing while it is
 * missing. Action sheets are built anew for each call, and their clicks come back through
 * clickedButtonAtIndex() to a hook that is empty here. Directional pushes and pops put a layer
 * transition on the navigation controller's view and then change the stack without its own
 * animation.
 */
#include "kit/QVCompoundViewController.h"

#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Device.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextTypes.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/widgets/WebActivity.h"
#include "platform/widgets/WebViewScreen.h"
#include "shell/GGAppDelegate.h"

QVCompoundViewController::~QVCompoundViewController() {
    // The alert is bound to the navigation controller's view, not to this screen's own, so it has
    // to be taken down by hand when the screen goes.
    if (alertView_) alertView_->removeFromSuperview();
}

void QVCompoundViewController::viewDidLoad() {
    QVViewController::viewDidLoad();
    // A subview added later is drawn over earlier ones, so anything added during the base call
    // could cover the header. headerView_ is null when showHeaderView() declined it.
    if (headerView_) view()->bringSubviewToFront(headerView_.get());
}

void QVCompoundViewController::initLoadedView() {
    QVViewController::initLoadedView();
    // Only the header is optional. The prompt and the alert are made for every screen, which is
    // what lets the show methods work without further setup.
    if (showHeaderView()) preparedHeaderView();
    preparedPromt();
    preparedAlertView();
    // From iOS 7 a view may extend underneath the navigation and tab bars. None keeps its edges
    // inside them; the check is there because older systems do not have the property.
    if (ui::ViewController::respondsToExtendedLayout())
        setEdgesForExtendedLayout(ui::RectEdge::None);
}

// --- Header bar ---

void QVCompoundViewController::preparedHeaderView() {
    // headerView_ is assigned on the last line, so the getters and deployQVHeaderView() run before
    // the member refers to this bar. That is why the hook receives the bar as an argument.
    // prepared() comes after the item groups, the colour and the version flag, so that it finds
    // them all set.
    auto bar = QVHeaderView::headerWithStruct(getQVHeaderStruct(), getQVHeaderHeight());
    view()->addSubview(bar);
    bar->addItemsToHeader(getQVHeaderLeftViewsGroup(), QVHeaderView::kPositionLeft);
    bar->addItemsToHeader(getQVHeaderMidViewsGroup(), QVHeaderView::kPositionMiddle);
    bar->addItemsToHeader(getQVHeaderRightViewsGroup(), QVHeaderView::kPositionRight);
    deployQVHeaderView(*bar);
    bar->setAutoFixIOSVersion(headerViewAutoFixedIOSVersion());
    bar->prepared();
    headerView_ = std::move(bar);
}

QVHeaderStruct QVCompoundViewController::getQVHeaderStruct() const {
    return QVHeaderStruct{1, 1, 3, 10, 10, 10};
}

double QVCompoundViewController::getQVHeaderHeight() const {
    // Compared as a number, not as text: "10.3" would sort before "7.0" as a string and wrongly
    // get the low header. From 7.0 on, the status bar is drawn over the app's content, and the
    // header is 20 points taller: "7.1" gives 64, "6.1" gives 44.
    const double version = foundation::Value(ui::Device::current().systemVersion()).floatValue();
    return version >= 7.0 ? 64 : 44;
}

void QVCompoundViewController::deployQVHeaderView(QVHeaderView& header) {
    header.setBackgroundColor(kHeaderColor);
}

std::shared_ptr<ui::Label> QVCompoundViewController::createNavLabelWithFont(
    const ui::Font& font) const {
    // The label has neither text nor frame yet; the caller supplies both. Zero lines means no
    // limit, and CharWrap lets a line break between any two characters, so a long title without
    // spaces still wraps.
    auto label = ui::make<ui::Label>();
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(font);
    label->setNumberOfLines(0);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setLineBreakMode(ui::LineBreakMode::CharWrap);
    label->setTextColor(ui::Color::white());
    return label;
}

ui::Rect QVCompoundViewController::getBodyBounds() {
    const double h = getQVHeaderHeight();
    // The result is in the view's own coordinates, so the frame's origin is left out and only its
    // size counts. With a 320 x 568 view and a 64 point header the body is {0, 64, 320, 504}.
    const ui::Rect frame = view()->frame();
    return {0, h, frame.size.width, frame.size.height - h};
}

// --- Alert ---

void QVCompoundViewController::preparedAlertView() {
    // The host is looked up once, when the alert is made. A screen outside a navigation controller
    // passes a null host.
    std::shared_ptr<ui::View> host;
    if (auto nav = navigationController()) host = nav->view();
    auto alert = QVLockView::lockViewWithBindView<QVAlertView>(host);
    // These sizes depend on each other: 30 for the title, 60 for the message, a gap of 10 and a
    // button row of 44 add up to the height of 144, and two buttons of 125 fill the width of 250.
    // A change to one needs a matching change in the content size.
    alert->setContentSize({250, 144});
    alert->setTitleHeight(30);
    alert->setMessHeight(60);
    alert->setVerticalGap(10);
    alert->setButtonSize({125, 44});
    alert->setMaxHorizontalBtns(2);
    // shared_from_this() needs a shared_ptr that already owns this screen, so this method must not
    // be reached from a constructor.
    alert->setDelegate(std::static_pointer_cast<QVCompoundViewController>(shared_from_this()));
    alertView_ = std::move(alert);
}

void QVCompoundViewController::showAlertViewWithIdentifier(
    const std::string& identifier, Text title, Text mess,
    const std::vector<std::string>& buttonsTitle) {
    if (!alertView_) return;
    // A false answer leaves the alert as it is: it is not shown and keeps its earlier identifier.
    // On success the identifier is set before show(), so it is in place by the time a button can
    // be pressed.
    if (alertView_->preparedWithTitle(std::move(title), std::move(mess), buttonsTitle)) {
        alertView_->setIdentifier(identifier);
        alertView_->show();
    }
}

void QVCompoundViewController::qvAlertView(const std::string&, long) {}

void QVCompoundViewController::qvAlertViewDidClickCancelAction(const std::string&) {}

// --- Action sheets ---

void QVCompoundViewController::showActionSheetWithIdentity(
    int identity, Text title, Text cancelTitle, Text destructiveTitle,
    const std::vector<std::string>& buttonTitles) {
    std::vector<std::string> others = buttonTitles;
    // With no ordinary buttons the cancel title becomes one: cancel "OK" and an empty list give
    // the buttons {"OK"} and no cancel title. The destructive title does not count as a button for
    // this test.
    if (cancelTitle && others.empty()) {
        others.push_back(*cancelTitle);
        cancelTitle.reset();
    }
    // Handed over as a weak pointer, so that this reference does not keep the screen alive for the
    // sheet's sake.
    std::weak_ptr<widgets::StyledActionSheetDelegate> delegate =
        std::static_pointer_cast<QVCompoundViewController>(shared_from_this());
    auto sheet = ui::make<widgets::StyledActionSheet>(
        ui::Rect{}, title.value_or(""), delegate, std::move(cancelTitle),
        std::move(destructiveTitle), std::move(others));
    // The tag carries the caller's identity through the sheet; clickedButtonAtIndex() reads it
    // back.
    sheet->setTag(identity);
    actionSheet_ = sheet;
    // The styling hook runs after the tag is set and before the sheet appears, so it can tell
    // sheets apart by tag().
    behaviorsForActionSheect(*sheet);
    auto app = GGAppDelegate::sharedDelegate();
    // Without an app delegate or a window the sheet is still stored in actionSheet_, but it is not
    // shown.
    if (auto window = app ? app->window() : nullptr) sheet->showInView(window);
}

void QVCompoundViewController::behaviorsForActionSheect(widgets::StyledActionSheet& sheet) {
    sheet.setCancelOnTapOutside(true);
    sheet.setTitleBackgroundColor(ui::Color::withWhite(1, 0.95));
    sheet.setTitleFont(ui::Font::systemFont(17));
    sheet.setTitleTextColor(ui::Color::gray());
    sheet.setButtonBackgroundColor(ui::Color::withWhite(1, 0.95));
    sheet.setButtonTextColor(ui::Color::black());
    sheet.setButtonResponse(widgets::StyledActionSheet::ButtonResponse::ShrinksOnPress);
}

void QVCompoundViewController::clickedButtonAtIndex(widgets::StyledActionSheet& sheet,
                                                    long buttonIndex) {
    // Turns the sheet's answer into the caller's terms. An index that has no title is reported
    // with an empty string, so the index is the more dependable of the two.
    actionSheetDidHideWithIdentity(sheet.tag(), buttonIndex,
                                   sheet.buttonTitleAtIndex(buttonIndex).value_or(""));
}

void QVCompoundViewController::actionSheetDidHideWithIdentity(int, long, const std::string&) {}

// --- Prompt ---

void QVCompoundViewController::preparedPromt() {
    // Bound to this screen's own view, unlike the alert, so the view must be loaded before this
    // runs.
    promt_ = QVPromt::promtWithView(view());
}

void QVCompoundViewController::showPromtWithWarnTitle(Text title, Text mess,
                                                      const ui::Image& warnImage,
                                                      double hiddenAfter) {
    if (promt_)
        promt_->showWithWarnTitle(std::move(title), std::move(mess), warnImage, hiddenAfter);
}

void QVCompoundViewController::showPromtWithErrorTitle(Text title, Text mess,
                                                       const ui::Image& errorImage,
                                                       double hiddenAfter) {
    if (promt_)
        promt_->showWithErrorTitle(std::move(title), std::move(mess), errorImage, hiddenAfter);
}

void QVCompoundViewController::showPromtWithCompleteTitle(Text title, Text mess,
                                                          const ui::Image& completeImage,
                                                          double hiddenAfter) {
    if (promt_)
        promt_->showWithCompleteTitle(std::move(title), std::move(mess), completeImage,
                                      hiddenAfter);
}

void QVCompoundViewController::showPromtWithTitle(Text title, Text mess, double hiddenAfter) {
    if (promt_) promt_->showWithTitle(std::move(title), std::move(mess), hiddenAfter);
}

void QVCompoundViewController::showPromtWithIndeterminateTitleWhileExecuting(
    Text title, Text mess, std::function<void()> executing) {
    // Without a prompt `executing` is dropped and never run, so a caller must not rely on it
    // before initLoadedView().
    if (promt_)
        promt_->showWithIndeterminateTitleExecuting(std::move(title), std::move(mess),
                                                    std::move(executing));
}

void QVCompoundViewController::showPromtWithAnnularDeterminateTitle(
    Text title, Text mess, QVPromt::ActionBlock action, QVPromt::CompleteBlock complete) {
    // The same holds for both blocks here and in the other methods that take them: with no prompt,
    // neither `action` nor `complete` is called.
    if (promt_)
        promt_->showWithAnnularDeterminateTitle(std::move(title), std::move(mess),
                                                std::move(action), std::move(complete));
}

void QVCompoundViewController::showPromtWithDeterminateTitle(Text title, Text mess,
                                                             QVPromt::ActionBlock action,
                                                             QVPromt::CompleteBlock complete) {
    if (promt_)
        promt_->showWithDeterminateTitle(std::move(title), std::move(mess), std::move(action),
                                         std::move(complete));
}

void QVCompoundViewController::showPromtWithBarDeterminateTitle(Text title, Text mess,
                                                                QVPromt::ActionBlock action,
                                                                QVPromt::CompleteBlock complete) {
    if (promt_)
        promt_->showWithBarDeterminateTitle(std::move(title), std::move(mess), std::move(action),
                                            std::move(complete));
}

// Shares its name with an overload below; the fifth argument decides. A number selects this one,
// an action and a completion block the other.
void QVCompoundViewController::showPromtWithMode(QVPromt::Mode mode, Text title, Text mess,
                                                 bool dimBackground, double hiddenAfter) {
    if (promt_)
        promt_->showWithMode(mode, std::move(title), std::move(mess), dimBackground, hiddenAfter);
}

void QVCompoundViewController::showPromtWithModeExecuting(QVPromt::Mode mode, Text title, Text mess,
                                                          bool dimBackground,
                                                          std::function<void()> executing) {
    if (promt_)
        promt_->showWithModeExecuting(mode, std::move(title), std::move(mess), dimBackground,
                                      std::move(executing));
}

void QVCompoundViewController::showPromtWithMode(QVPromt::Mode mode, Text title, Text mess,
                                                 bool dimBackground, QVPromt::ActionBlock action,
                                                 QVPromt::CompleteBlock complete) {
    if (promt_)
        promt_->showWithMode(mode, std::move(title), std::move(mess), dimBackground,
                             std::move(action), std::move(complete));
}

void QVCompoundViewController::showPromtWithIndeterminateTitle(Text title, Text mess,
                                                               bool dimBackground) {
    if (promt_)
        promt_->showWithIndeterminateTitle(std::move(title), std::move(mess), dimBackground);
}

void QVCompoundViewController::hiddenPromt() {
    // The prompt is read when the step runs, on the main loop.
    std::weak_ptr<QVCompoundViewController> weak =
        std::static_pointer_cast<QVCompoundViewController>(shared_from_this());
    // The hide is queued even when the caller is already on the main loop, so it takes effect
    // after the current step. A message shown later in that same step is therefore reached by the
    // hide as well.
    foundation::dispatchAsyncMain([weak] {
        auto self = weak.lock();
        if (self && self->promt_) self->promt_->hide();
    });
}

// --- Navigation ---

bool QVCompoundViewController::pushWebViewWithUrl(const std::string& url, bool hiddenBottomBar) {
    // Both refusals come before anything is created. True means that the page was pushed, not that
    // it has loaded.
    if (!widgets::WebViewScreen::isAcceptableURL(url)) return false;
    auto nav = navigationController();
    if (!nav) return false;
    auto web = ui::make<widgets::WebViewScreen>();
    // The navigation controller looks at this flag during the push, so it has to be set
    // beforehand.
    web->setHidesBottomBarWhenPushed(hiddenBottomBar);
    web->setURL(url);
    web->setApplicationActivities({widgets::WebViewScreen::openInBrowserActivity()});
    web->setExcludedActivityTypes({widgets::kActivityTypeMail, widgets::kActivityTypeMessage,
                                   widgets::kActivityTypePostToWeibo});
    nav->pushViewController(web, true);
    return true;
}

void QVCompoundViewController::pushViewController(
    const std::shared_ptr<ui::ViewController>& controller, int direction) {
    if (!navigationController()) return;
    // The right side has no case because the standard animated push already comes in from there;
    // it and unknown values take the default. The other cases call the overload that takes a
    // transition.
    switch (direction) {
        case kDirectionFromLeft:
            pushViewController(controller, transitionMoveInBySubType("fromLeft"));
            break;
        case kDirectionFromBottom:
            pushViewController(controller, transitionMoveInBySubType("fromBottom"));
            break;
        case kDirectionFromTop:
            pushViewController(controller, transitionMoveInBySubType("fromTop"));
            break;
        default:
            navigationController()->pushViewController(controller, true);
            break;
    }
}

void QVCompoundViewController::popViewControllerByDirection(int direction) {
    if (!navigationController()) return;
    // Mirrors the push: here the left side is missing, since the standard pop already brings the
    // previous screen in from the left.
    switch (direction) {
        case kDirectionFromRight:
            popViewControllerByTransitionReveal(transitionRevealBySubType("fromRight"));
            break;
        case kDirectionFromBottom:
            popViewControllerByTransitionReveal(transitionRevealBySubType("fromBottom"));
            break;
        case kDirectionFromTop:
            popViewControllerByTransitionReveal(transitionRevealBySubType("fromTop"));
            break;
        default:
            navigationController()->popViewController(true);
            break;
    }
}

void QVCompoundViewController::pushViewController(
    const std::shared_ptr<ui::ViewController>& controller, const ui::LayerAnimation& transition) {
    auto nav = navigationController();
    if (!nav) return;
    // The transition goes on the layer whose content is about to change, and the push itself is
    // unanimated. With `true` the standard slide would play together with the transition.
    nav->view()->layer().addAnimation(transition, "");
    nav->pushViewController(controller, false);
}

void QVCompoundViewController::popViewControllerByTransitionReveal(
    const ui::LayerAnimation& transition) {
    auto nav = navigationController();
    if (!nav) return;
    // Same order as in the push: first the transition, then a pop without its own animation.
    nav->view()->layer().addAnimation(transition, "");
    nav->popViewController(false);
}

ui::LayerAnimation QVCompoundViewController::transitionMoveInBySubType(const std::string& subtype) {
    // "moveIn" slides the new content over the old, which suits a push. The pop uses "reveal",
    // where the old content slides away and uncovers what lies beneath.
    auto t = ui::LayerAnimation::transition("moveIn", subtype, kTransitionDuration);
    t.timingFunction = "default";
    return t;
}

ui::LayerAnimation QVCompoundViewController::transitionRevealBySubType(const std::string& subtype) {
    auto t = ui::LayerAnimation::transition("reveal", subtype, kTransitionDuration);
    t.timingFunction = "default";
    return t;
}

void QVCompoundViewController::didBackAction() {
    // Closes the keyboard before leaving. The check avoids asking for view() when there is none
    // yet, which could load it just to discard it.
    if (isViewLoaded()) view()->endEditing(true);
    if (auto nav = navigationController()) nav->popViewController(true);
}
