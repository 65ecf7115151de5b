/*
 * Loads the joined circles, the banners and the recommended circles with one request, and serves
 * them to two views as their delegate. gGGroupMainViewChokeRefreshAction sends that request and
 * replaces the three arrays from the reply; the views then read them back by index through the
 * delegate methods, which check the range. needRefresh_ puts a load off until the next appearance.
 * The grid of recommended circles lies hidden over the main view, fades in when a reply brings
 * some, and fades out after a successful join, which starts a new load.
 */
#include "circles/GGGroupMainViewController.h"

#include "circles/GGGroup2ListViewController.h"
#include "circles/GGGroupDetailViewController.h"
#include "circles/GGGroupMainViewCell.h"
#include "circles/ZJGetMoreCircleViewController.h"
#include "core/NotificationNames.h"
#include "core/OutsideText.h"
#include "kit/FailedListLoad.h"
#include "kit/FreshRowTimes.h"
#include "kit/GGLoadingView.h"
#include "kit/ScreenRequest.h"
#include "services/AnalyticsReporter.h"
#include "ui/Animation.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

GGGroupMainViewController::~GGGroupMainViewController() = default;

void GGGroupMainViewController::initParams() {
    QVAFViewController::initParams();
    // Makes the first viewDidAppear start the load.
    needRefresh_ = true;
    groupsArray_.clear();
    focusArray_.clear();
    recommendArray_.clear();
    // Taken as true until a reply carries a number for it.
    hasMore_ = true;
}

void GGGroupMainViewController::initLoadedView() {
    QVAFViewController::initLoadedView();
    // The main view goes in first, so that the grid added after it lies on top. Observers come
    // last, when the views their handlers reload exist.
    initMainView();
    initGroupInitView();
    initNotification();
}

void GGGroupMainViewController::willAppear() { QVAFViewController::willAppear(); }

void GGGroupMainViewController::viewDidAppear(bool animated) {
    QVAFViewController::viewDidAppear(animated);
    if (mainView_) renewVisibleRowTimes(mainView_->qvTable().get());
    // Either a load starts or the timer that viewDidDisappear paused goes on. The flag is cleared
    // when the load starts, not when it succeeds, so a failed load is not repeated merely by
    // coming back to the screen.
    if (needRefresh_) {
        if (mainView_) mainView_->refreshing();
        needRefresh_ = false;
    } else if (mainView_) {
        mainView_->resumeTimer();
    }
    services::AnalyticsReporter::shared().beginLogPageView(kPageName);
}

void GGGroupMainViewController::viewDidDisappear(bool animated) {
    QVAFViewController::viewDidDisappear(animated);
    if (mainView_) mainView_->pauseTimer();
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
}

ui::Image GGGroupMainViewController::backgroundImage() const { return ui::Image::named(kBackgroundImage); }

std::vector<std::shared_ptr<ui::View>> GGGroupMainViewController::getQVHeaderMidViewsGroup() {
    auto label = createNavLabelWithFont(ui::Font::withName("MicrosoftYaHei", 17));
    label->setText(kTitle);
    return {label};
}

void GGGroupMainViewController::initMainView() {
    mainView_ = QVBaseView::viewWithFrame<GGGroupMainView>(view()->bounds());
    // selfScreen() uses shared_from_this(), so a shared pointer must already own the screen; this
    // could not run in the constructor. The delegate is set before prepared(), so that the view
    // can already ask it for data there.
    mainView_->setDelegate(std::static_pointer_cast<GGGroupMainViewDelegate>(selfScreen()));
    mainView_->prepared();
    mainView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    view()->addSubview(mainView_);
}

void GGGroupMainViewController::initGroupInitView() {
    groupInitView_ = QVBaseView::viewWithFrame<GGGroupInitView>(view()->bounds());
    groupInitView_->setDelegate(std::static_pointer_cast<GGGroupInitViewDelegate>(selfScreen()));
    groupInitView_->prepared();
    groupInitView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    view()->addSubview(groupInitView_);
    // Stays hidden until gGGroupInitViewShowAnimation finds something to recommend.
    groupInitView_->setHidden(true);
}

void GGGroupMainViewController::initNotification() {
    // The handlers get the screen as an argument and capture nothing, so they add no reference
    // that would keep it alive.
    addObserver<GGGroupMainViewController>(
        NOTI_CIRCLE_MAINVIEW_REFRESH,
        [](GGGroupMainViewController& screen, const foundation::Notification& n) { screen.getRefreshNotification(n); });
    addObserver<GGGroupMainViewController>(kPushNotification,
                                           [](GGGroupMainViewController& screen, const foundation::Notification& n) {
                                               screen.getPushStoreHouseNotification(n);
                                           });
}

void GGGroupMainViewController::removeNotification() { removeObserverOfKeyEvent(); }

// Drops the loaded data at once, whichever way the flag in the note goes, and only then decides
// when to load again. With false, the views stay without data until the next appearance.
void GGGroupMainViewController::getRefreshNotification(const foundation::Notification& note) {
    groupsArray_.clear();
    focusArray_.clear();
    recommendArray_.clear();
    // Both views are reloaded right after the arrays are emptied, so that they do not keep rows
    // whose items are gone. The grid goes without a fade.
    if (groupInitView_) {
        groupInitView_->setHidden(true);
        groupInitView_->reloadData();
    }
    if (mainView_) mainView_->reloadData();
    if (note.object.boolValue()) {
        if (mainView_) mainView_->refreshing();
    } else {
        needRefresh_ = true;
    }
}

void GGGroupMainViewController::getPushStoreHouseNotification(const foundation::Notification& note) {
    // Anything but a dictionary is ignored entirely, without even returning to this screen.
    if (!note.object.isDictionary()) return;
    // Pops without animation first, so that the circle's page is pushed directly onto this screen.
    // A dictionary without "circleId" ends here, with the pop alone.
    if (auto nav = navigationController()) nav->popToViewController(this, false);
    const foundation::Value& circleId = note.object["circleId"];
    if (!circleId.isNilOrNull()) openCirclePage(circleId.description());
}

// --- GGGroupMainViewDelegate ---

void GGGroupMainViewController::gGGroupMainViewBottomButtonAction() {
    // Counted before the check, so a tap that only leads to the "no more" prompt counts too.
    services::AnalyticsReporter::shared().event(kMoreEvent);
    if (hasMore_) {
        openMoreCircles();
    } else {
        showPromtWithTitle(kNoMoreTitle, kNoMoreMessage, 1.5);
    }
}

int GGGroupMainViewController::gGGroupMainViewNumberOfTopBannerImages() { return static_cast<int>(focusArray_.size()); }

std::optional<std::string> GGGroupMainViewController::gGGroupMainViewTopBannerImageUrlAtIndex(int index) {
    // Refuses negative indexes as well as those past the end: with 3 banners, 0 to 2 pass.
    if (index < 0 || index >= static_cast<int>(focusArray_.size())) return std::nullopt;
    return focusArray_[index]->pictureImage();
}

int GGGroupMainViewController::gGGroupMainViewNumberOfGroups() { return static_cast<int>(groupsArray_.size()); }

void GGGroupMainViewController::gGGroupMainViewCell(GGGroupMainViewCell& cell, int behaviorsOfIndex) {
    // A row outside the list leaves the cell as it was.
    if (behaviorsOfIndex < 0 || behaviorsOfIndex >= static_cast<int>(groupsArray_.size())) return;
    const auto& circle = groupsArray_[behaviorsOfIndex];
    // Only type 2 turns on the teachers-only mark; every other value hides it.
    cell.setImageWithImageUrlString(circle->getGroupImage(), circle->name.stringValue().str(), circle->getReplyTitle(),
                                    circle->getReplyTime(), circle->getPostAndReplyCount(),
                                    std::to_string(circle->userCount.intValue()), circle->type.integerValue() == 2,
                                    circle->usersImagesArray());
}

// Answers a pull of the main view: shows the loading prompt, sends the request and calls
// `completion` when the new rows are in or the load has failed.
void GGGroupMainViewController::gGGroupMainViewChokeRefreshAction(std::function<void()> completion) {
    showPromtWithMode(QVPromt::Mode::Indeterminate, kLoadingTitle, std::nullopt, false, 0);
    // The callbacks hold the screen weakly, so that a request under way does not keep a closed
    // screen alive.
    std::weak_ptr<GGGroupMainViewController> weak = selfScreen();
    // The pull ends however the request ends (offline too), after the rows are in: its end
    // reloads the table. A list that could not be had (a refusal too) keeps what it showed,
    // and with nothing shown says so where the next pull reaches.
    auto end = [completion] {
        // An empty function is allowed; calling it unchecked would throw std::bad_function_call.
        if (completion) completion();
    };
    ScreenRequest::get(kPath)
        .onFailure([weak, end](const ScreenRequest::Failure& failure) {
            auto screen = weak.lock();
            if (screen && screen->mainView_) {
                // The arrays are not touched on failure, so the last argument tells whether rows
                // are still on show.
                showFailedListLoad(failure, screen->mainView_->qvTable(), !screen->groupsArray_.empty());
                screen->mainView_->placePlaceholders();
            }
            end();
        })
        .send(*this, [weak, end](ReplyEnvelope& reply) {
            auto screen = weak.lock();
            if (!screen) return;
            if (screen->mainView_) GGLoadingView::hideAllLoadingViews(screen->mainView_->qvTable());
            // The list is replaced, not added to. With 5 circles shown and no "myCircleList" in
            // the reply, 0 remain, so a circle that has been left does not linger.
            screen->groupsArray_.clear();
            if (!reply.payload("myCircleList").isNil()) {
                auto list = GGMyGroupItem::createArrayByArray(reply.payload("myCircleList"));
                screen->groupsArray_.assign(list->begin(), list->end());
            }
            screen->focusArray_.clear();
            if (!reply.payload("focusPicList").isNil()) {
                auto list = GGFocusItem::createByArray(reply.payload("focusPicList"));
                screen->focusArray_.assign(list->begin(), list->end());
            }
            // Also without banners: the old ones must not stay over the new list.
            if (screen->mainView_) screen->mainView_->reloadTopBanner();
            // Cleared even when the reply recommends nothing, so that a later join cannot work
            // from old choices.
            screen->recommendArray_.clear();
            if (!reply.payload("recommendCircles").isNil()) {
                auto list = GGCircleInitItem::arrayWithArray(reply.payload("recommendCircles"));
                screen->recommendArray_.assign(list->begin(), list->end());
                // The grid takes up the new items before it fades in. For an empty list the show
                // call returns at once and the grid stays as it is.
                if (screen->groupInitView_) screen->groupInitView_->reloadData();
                screen->gGGroupInitViewShowAnimation();
            }
            // A reply without a number here keeps the last known value: 0 turns it off, any other
            // number turns it on.
            if (reply.payload("hasMore").isNumber()) screen->hasMore_ = reply.payload("hasMore").boolValue();
            end();
        });
}

void GGGroupMainViewController::gGGroupMainViewDidClickTopBannerAtIndex(int index) {
    // The event is sent before the index is checked.
    services::AnalyticsReporter::shared().event(kBannerEvent);
    if (index < 0 || index >= static_cast<int>(focusArray_.size())) return;
    const auto& banner = focusArray_[index];
    // The banner's kind decides how its one field idOrUrl is read: as a circle's id or as an
    // article's id. A banner of none of the three kinds does nothing.
    if (banner->isJumpToCircle()) {
        openCirclePage(banner->idOrUrl.description());
    } else if (banner->isJumpToArticle()) {
        openPostDetail(banner->idOrUrl.description());
    } else if (banner->isJumpToWebSize()) {
        // The kit's web screen takes only http and https addresses.
        pushWebViewWithUrl(banner->webSiteUrl(), true);
    }
}

void GGGroupMainViewController::gGGroupMainViewDidSelectGroupAtIndex(int index) {
    if (index < 0 || index >= static_cast<int>(groupsArray_.size())) return;
    const auto& circle = groupsArray_[index];
    // The circle's name goes along with the event.
    services::AnalyticsReporter::shared().event(kCircleEvent, circle->name.stringValue().str());
    openCirclePage(circle->circleId.description());
}

// --- Where the screen leads ---

void GGGroupMainViewController::pushHidingTabBar(const std::shared_ptr<ui::ViewController>& screen) {
    // Has to be set before the push, since the navigation controller looks at it when the screen
    // is pushed.
    screen->setHidesBottomBarWhenPushed(true);
    pushViewController(screen, kDirectionFromRight);
}

void GGGroupMainViewController::openCirclePage(const std::string& circleId) {
    auto screen = QVViewController::controller<GGGroup2ListViewController>();
    // The id is handed over before the push, so that the page knows its circle by the time it
    // loads.
    screen->setCircleId(circleId);
    pushHidingTabBar(screen);
}

void GGGroupMainViewController::openPostDetail(const std::string& articleId) {
    auto screen = QVViewController::controller<GGGroupDetailViewController>();
    screen->setArticleId(articleId);
    pushHidingTabBar(screen);
}

void GGGroupMainViewController::openMoreCircles() { pushHidingTabBar(ui::make<ZJGetMoreCircleViewController>()); }

// --- GGGroupInitViewDelegate ---

std::shared_ptr<GGCircleInitItem> GGGroupMainViewController::recommendAt(int index) const {
    // The one range check for all the grid's questions. Callers turn the null into their own
    // neutral answer: no address, an empty title or "not selected".
    if (index < 0 || index >= static_cast<int>(recommendArray_.size())) return nullptr;
    return recommendArray_[index];
}

int GGGroupMainViewController::gGGroupInitViewNumberOfGroups() { return static_cast<int>(recommendArray_.size()); }

std::optional<std::string> GGGroupMainViewController::gGGroupInitViewItemImageUrlOfIndex(int index) {
    auto item = recommendAt(index);
    if (!item) return std::nullopt;
    return item->imageUrl();
}

std::string GGGroupMainViewController::gGGroupInitViewItemTitleOfIndex(int index) {
    auto item = recommendAt(index);
    return item ? outside_text::shown(item->circleName) : "";
}

bool GGGroupMainViewController::gGGroupInitViewItemIsSelectedOfIndex(int index) {
    auto item = recommendAt(index);
    // The choice is kept in the item itself, so whatever defaultType an item arrives with is its
    // first state in the grid, and a new reply replaces earlier choices along with the items.
    return item && item->defaultType.boolValue();
}

bool GGGroupMainViewController::gGGroupInitViewDidSelectedIndex(int index) {
    // Writes the same field that gGGroupInitViewItemIsSelectedOfIndex reads. An index outside the
    // list changes nothing, yet the answer is still true.
    if (auto item = recommendAt(index)) item->defaultType = true;
    return true;
}

bool GGGroupMainViewController::gGGroupInitViewDidUnSelectedIndex(int index) {
    if (auto item = recommendAt(index)) item->defaultType = false;
    return true;
}

// Collects the chosen ids, sends them in one request and, once that succeeds, swaps the grid for a
// reloaded list. With no recommended circles it does nothing; with none chosen it warns and leaves
// the grid open. The answer is true in each case and says nothing about the join.
bool GGGroupMainViewController::gGGroupInitViewDidClickBottomButton() {
    if (recommendArray_.empty()) return true;
    const auto ids = GGCircleInitItem::getCircleIdsOfJoinGourps(recommendArray_);
    if (ids.empty()) {
        showPromtWithWarnTitle(std::string(kNoChoiceTitle), std::string(kNoChoiceMessage), ui::Image(), 3.0);
        return true;
    }
    showPromtWithMode(QVPromt::Mode::Indeterminate, kJoiningTitle, std::nullopt, false, 0);
    foundation::Array circleIds;
    // The ids travel as one array: two chosen circles give a "circleId" with two entries, not two
    // requests.
    for (const auto& id : ids) circleIds.emplace_back(id);
    const foundation::Value parameters{{"type", foundation::Value("1")},
                                       {"circleId", foundation::Value(std::move(circleIds))}};
    std::weak_ptr<GGGroupMainViewController> weak = selfScreen();
    // The fade-out starts in this handler and not at the tap, so the grid and its choices stay on
    // screen while the request is under way.
    ScreenRequest::post(kJoinPath, parameters).send(*this, [weak](ReplyEnvelope&) {
        auto screen = weak.lock();
        if (!screen) return;
        screen->showPromtWithCompleteTitle(std::string(kJoinedTitle), std::nullopt, ui::Image(), 2.0);
        // The user asked to go on to the circles: the grid makes way for the list,
        // which the reload shows with the circles just joined.
        screen->gGGroupInitViewHiddenAnimation();
        // The reply to this load goes the usual way, so the grid comes back if it recommends
        // circles again.
        if (screen->mainView_) screen->mainView_->refreshing();
    });
    return true;
}

void GGGroupMainViewController::gGGroupInitViewShowAnimation() {
    // Called on every reply that has a "recommendCircles" entry, so an empty list must be turned
    // away here, or an empty grid would cover the screen.
    if (recommendArray_.empty() || !groupInitView_) return;
    // The grid covers the whole screen, the header bar too; the prompts stay above it.
    if (auto root = view()) {
        // The order matters: the grid comes to the front first, then the prompt is lifted over it.
        // The prompt is moved only if it sits directly in this screen's root view, as only a
        // direct subview can be reordered there.
        root->bringSubviewToFront(groupInitView_.get());
        const auto& screenPromt = promt();
        if (screenPromt && screenPromt->hud() && screenPromt->hud()->superview() == root)
            root->bringSubviewToFront(screenPromt->hud().get());
    }
    groupInitView_->setHidden(false);
    // Made visible but fully transparent, so that the fade has a start value of 0; with alpha left
    // at 1 there would be nothing to animate.
    groupInitView_->setAlpha(0);
    std::weak_ptr<GGGroupInitView> weak = groupInitView_;
    ui::animate(kGridAnimationDuration, [weak] {
        if (auto grid = weak.lock()) grid->setAlpha(1);
    });
}

// Hiding waits for the end of the fade, since a hidden view would vanish at once and the fade
// could not be seen.
void GGGroupMainViewController::gGGroupInitViewHiddenAnimation() {
    if (!groupInitView_) return;
    std::weak_ptr<GGGroupInitView> weak = groupInitView_;
    ui::animate(
        kGridAnimationDuration,
        [weak] {
            if (auto grid = weak.lock()) grid->setAlpha(0);
        },
        [weak](bool) {
            // The grid may be gone by the time the fade ends, hence the second lock. The flag that
            // tells whether the animation finished is ignored, so an interrupted fade also ends
            // hidden.
            auto grid = weak.lock();
            if (!grid) return;
            // Alpha goes back to 1 in the same step, so that from here on the hidden flag alone
            // decides whether the grid shows.
            grid->setAlpha(1);
            grid->setHidden(true);
        });
}
