/*
 * Runs a circle's page: it loads the circle and its posts, answers the list view and the two swipe
 * panels, and leads on to posts, the composer, user pages and sharing. A refresh or load-more
 * sends a list request and a detail request. The list fills circleListArray_ and circleItem_,
 * which feed the rows, the banner and the right to post; the detail fills circleIntroItem_, which
 * feeds the experts, the panels and the share texts. Either may arrive first, so both records are
 * tested for null. Tabs and menu change listType_ and viewType_, which listParameters reads for
 * the next request.
 */
#include "circles/GGGroup2ListViewController.h"

#include <fmt/format.h>

#include "circles/CirclePostRules.h"
#include "circles/GGGroup2ListCell.h"
#include "circles/GGGroupDetailViewController.h"
#include "circles/ZJCircleDescCell.h"
#include "circles/ZJCircleIntroCell.h"
#include "circles/ZJCirclePostController.h"
#include "common/FeatureRoutes.h"
#include "common/LaunchServices.h"
#include "core/GGUserItem.h"
#include "core/ModelMapping.h"
#include "core/NotificationNames.h"
#include "core/OutsideText.h"
#include "core/ServerAddress.h"
#include "core/SessionStore.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "kit/FreshRowTimes.h"
#include "kit/Paging.h"
#include "kit/ScreenRequest.h"
#include "services/AnalyticsReporter.h"
#include "sharing/ZJImageScanViewController.h"
#include "ui/BackKey.h"
#include "ui/Font.h"
#include "ui/NavigationController.h"
#include "widgets/ProgressPrompt.h"

namespace {

std::string textOf(const foundation::Value& value) { return outside_text::shown(value); }

// A post's title as its row shows it, on two lines at most: a title from outside of 100 KB is
// cut before it is isolated, so that a list of such rows does not copy and read each whole for
// every height it measures.
std::string rowTitleOf(const foundation::Value& value) {
    // Row and height go through this one function, so that the text measured is the text drawn. A
    // string is cut straight from its view; another kind of value is turned into text first.
    const std::string title = value.isString()
                                  ? outside_text::bounded(value.view(), outside_text::kMostShownUnits)
                                  : outside_text::bounded(outside_text::text(value), outside_text::kMostShownUnits);
    return outside_text::isolated(title);
}

std::optional<std::string> countText(const foundation::Value& value) {
    if (value.isNilOrNull()) return std::nullopt;
    return fmt::format("{}", value.integerValue());
}

void group2ListReport(const char* event) { services::AnalyticsReporter::shared().event(event); }

// A reply's circle record that is the page's circle (a record, under the page's id; " 1109 "
// names the circle 1109).
bool namesCircle(const foundation::Value& circle, const std::string& circleId) {
    // The test for an empty page id matters: without it a page with no id would accept a record
    // whose id is blank as well.
    return circle.isDictionary() && !circleId.empty() &&
           outside_text::trimmedId(outside_text::text(circle["circleId"])) == circleId;
}

}  // namespace

GGGroup2ListViewController::~GGGroup2ListViewController() {
    if (circleIntro_) circleIntro_->removeFromSuperview();
}

// Brings the page back to its first state: all posts by latest reply, page 1, nothing loaded.
// circleId_ is emptied too, so the id has to be set after this has run. With loadComplete_ false
// the empty row stays silent and posting is blocked until a load has ended.
void GGGroup2ListViewController::initParams() {
    QVAFViewController::initParams();
    circleId_.clear();
    isFromZEZ_ = false;
    isFromH5_ = false;
    viewType_ = 0;
    listType_ = 0;
    pageNo_ = 1;
    listNotAnyMore_ = false;
    loadComplete_ = false;
    circleListArray_.clear();
    cacheImages_.clear();
    cacheImagesOrder_.clear();
    cacheImagesBytes_ = 0;
}

// Keeps pictures up to a byte budget and drops the oldest stored first. The map, the order list
// and the byte sum must change together: the eviction loop looks up the front address without
// testing the result.
void GGGroup2ListViewController::keepCachedImage(const std::string& address, const ui::Image& image) {
    const auto bytesOf = [](const ui::Image& kept) {
        // Counted as four bytes a pixel, so a 100 by 50 picture counts as 20000. The casts come
        // before the product so that it is worked out in size_t.
        return static_cast<std::size_t>(kept.pixelWidth()) * static_cast<std::size_t>(kept.pixelHeight()) * 4;
    };
    // An address stored again is taken out first; otherwise it would stand twice in the order
    // list, and its second eviction would find nothing in the map.
    if (auto it = cacheImages_.find(address); it != cacheImages_.end()) {
        cacheImagesBytes_ -= bytesOf(it->second);
        cacheImages_.erase(it);
        cacheImagesOrder_.remove(address);
    }
    cacheImages_[address] = image;
    cacheImagesOrder_.push_back(address);
    cacheImagesBytes_ += bytesOf(image);
    // A picture larger than the whole budget pushes out the others and then itself, and the loop
    // stops on the empty list.
    while (cacheImagesBytes_ > kCachedImagesBytes && !cacheImagesOrder_.empty()) {
        auto first = cacheImages_.find(cacheImagesOrder_.front());
        cacheImagesBytes_ -= bytesOf(first->second);
        cacheImages_.erase(first);
        cacheImagesOrder_.pop_front();
    }
}

void GGGroup2ListViewController::initLoadedView() {
    QVAFViewController::initLoadedView();
    initListView();
    initNotification();
    initCircleDescription();
    view()->setBackgroundColor(ui::Color::rgb255(237, 237, 237));
    // The list view covers the whole of view(), so the header has to be raised above it.
    if (const auto& header = getQVHeaderView()) view()->bringSubviewToFront(header.get());
}

void GGGroup2ListViewController::willAppear() {
    QVAFViewController::willAppear();
    // Called at each appearance, but the panel is made once at most: initCircleIntroView stops if
    // it exists or if the stored flag says it was shown.
    initCircleIntroView();
}

void GGGroup2ListViewController::viewDidAppear(bool animated) {
    QVAFViewController::viewDidAppear(animated);
    if (listView_) renewVisibleRowTimes(listView_->qvTable().get());
    if (listView_) listView_->launchRefreshing();
}

std::vector<std::shared_ptr<ui::View>> GGGroup2ListViewController::getQVHeaderLeftViewsGroup() {
    auto back = ui::Button::withType(ui::ButtonType::Custom);
    back->setFrame({0, 0, 50, 21});
    back->setImage(ui::Image::named("icon_back"), ui::ControlState::Normal);
    back->setImage(ui::Image::named("icon_back_highlight"), ui::ControlState::Highlighted);
    back->addTarget<GGGroup2ListViewController>(
        selfScreen(), ui::ControlEvent::TouchDown,
        [](GGGroup2ListViewController& me, ui::Control&) { me.didBackAction(); });
    ui::markAsBackControl(back);
    return {back};
}

std::vector<std::shared_ptr<ui::View>> GGGroup2ListViewController::getQVHeaderMidViewsGroup() {
    const double width = view()->bounds().width();
    menu_ = QVBaseView::viewWithFrame<QVMenu>(ui::Rect{0, 0, width, view()->bounds().height()});
    // The position of an entry is the viewType_ sent to the server: 0 latest replies, 1 newest
    // posts, 2 essence alone. A new order here would also need changes in qvMenuDidSelectIndex and
    // gGGroup2ListViewNoneMess.
    menu_->setMenuArray({"最新回复", "最新发布", "只看精华"});
    menu_->setDelegate(std::static_pointer_cast<QVMenuDelegate>(selfScreen()));
    menu_->setArrowSize(ui::Size{0, 0});
    if (const auto& title = menu_->menuTitle()) {
        if (const auto& label = title->titleLabel()) label->setFont(ui::Font::withName("MicrosoftYaHei", 17));
    }
    menu_->prepared();
    return {menu_->menuTitle()};
}

std::vector<std::shared_ptr<ui::View>> GGGroup2ListViewController::getQVHeaderRightViewsGroup() {
    editBtn_ = ui::Button::withType(ui::ButtonType::Custom);
    editBtn_->setFrame({0, 0, 45, 31});
    editBtn_->setImage(ui::Image::named("icon_new_share_list_normal"), ui::ControlState::Normal);
    editBtn_->setImage(ui::Image::named("icon_new_share_list_highlight"), ui::ControlState::Highlighted);
    if (auto image = editBtn_->imageView()) image->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Starts hidden because sharing belongs to the description panel; the panel's show and hide
    // callbacks turn the button on and off.
    editBtn_->setHidden(true);
    editBtn_->addTarget<GGGroup2ListViewController>(
        selfScreen(), ui::ControlEvent::TouchUpInside,
        [](GGGroup2ListViewController& me, ui::Control&) { me.didClickEditButtonAction(); });
    return {editBtn_};
}

// Chooses the way out by how the page was entered: isFromZEZ_ is tested first and asks by alert,
// isFromH5_ posts a notification, and otherwise the base class takes the page back. The delayed
// return after joining comes through here too, so it may end in the alert.
void GGGroup2ListViewController::didBackAction() {
    if (isFromZEZ_) {
        showAlertViewWithIdentifier(kFromPlatformAlert, std::string("温馨提示"), std::string("您将要?"),
                                    {"留在Tolvane", "返回校讯通"});
    } else if (isFromH5_) {
        foundation::NotificationCenter::defaultCenter().post(NOTI_STAY_CIRCLE_MAIN);
    } else {
        group2ListReport("theme_back");
        QVAFViewController::didBackAction();
    }
}

void GGGroup2ListViewController::qvAlertView(const std::string& identifier, long index) {
    if (identifier != kFromPlatformAlert) {
        QVAFViewController::qvAlertView(identifier, index);
        return;
    }
    // Indexes follow the button list given to showAlertViewWithIdentifier: 0 stays, 1 leaves. The
    // screens are dismissed before popToZEZ is called.
    if (index == 1) {
        if (auto nav = navigationController()) {
            nav->dismissViewController(false);
        } else {
            dismissViewController(false);
        }
        LaunchServices::popToZEZ();
    } else if (index == 0) {
        stillStayInTolvane();
    }
}

void GGGroup2ListViewController::stillStayInTolvane() {
    foundation::NotificationCenter::defaultCenter().post(NOTI_STAY_CIRCLE_MAIN);
}

void GGGroup2ListViewController::initListView() {
    listView_ = QVBaseView::viewWithFrame<GGGroup2ListView>(view()->bounds());
    listView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    listView_->setDelegate(std::static_pointer_cast<GGGroup2ListViewDelegate>(selfScreen()));
    listView_->prepared();
    view()->addSubview(listView_);
}

std::string GGGroup2ListViewController::introKey() const {
    auto user = SessionStore::currentUser();
    // The circle id followed by the user id, so circle 1109 seen by user 52 gives 110952; with no
    // current user it is the circle id alone.
    return circleId_ + (user ? outside_text::text(user->userId) : std::string());
}

void GGGroup2ListViewController::initCircleIntroView() {
    // The panel is built here but not shown; dataLoadCircleDetails shows it once there is
    // something to put in it.
    if (foundation::UserDefaults::standard().boolForKey(introKey()) || circleIntro_) return;
    circleIntro_ = QVSwipeLockView::swipeLockViewWithBindView<ZJCircleIntro>(view());
    circleIntro_->setIdentifier(kIntroIdentifier);
    circleIntro_->setDelegate(std::static_pointer_cast<QVSwipeLockViewDelegate>(selfScreen()));
}

void GGGroup2ListViewController::initNotification() {
    addObserver<GGGroup2ListViewController>(
        NOTI_CIRCLE_LISTVIEW_REFRESH,
        [](GGGroup2ListViewController& screen, const foundation::Notification&) { screen.needRefresh(); });
    addObserver<GGGroup2ListViewController>(
        kJoinNotification,
        [](GGGroup2ListViewController& screen, const foundation::Notification& n) { screen.changeIsJoined(n.object); });
}

void GGGroup2ListViewController::initCircleDescription() {
    circleDescription_ = ZJCircleDescription::zjCircleDescriptionWithBindView(view());
    circleDescription_->setIdentifier(kDescriptionIdentifier);
    circleDescription_->setDelegate(std::static_pointer_cast<QVSwipeLockViewDelegate>(selfScreen()));
    // The screen owns the panel and with it this handler; holding the screen weakly keeps the two
    // from owning each other.
    std::weak_ptr<GGGroup2ListViewController> weak = selfScreen();
    circleDescription_->joinOrExitBtn()->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock()) screen->didJoinOrExitAction();
    });
}

void GGGroup2ListViewController::removeNotification() { removeObserverOfKeyEvent(); }

void GGGroup2ListViewController::needRefresh() {
    if (listView_) listView_->refreshing();
}

void GGGroup2ListViewController::changeIsJoined(const foundation::Value& joined) {
    // A notification without an object says nothing about membership and is ignored. The value set
    // here is the one postGroupArticleAction tests before it lets the user write.
    if (joined.isNil() || !circleItem_) return;
    circleItem_->hasEnter = joined;
}

// --- The list view's questions ---

void GGGroup2ListViewController::gGGroup2ListViewCell(GGGroup2ListCell& cell, int behaviorsOfIndex) {
    // The table can still ask for rows it counted earlier after a tab change has emptied the
    // array, so the row methods check the index.
    if (behaviorsOfIndex < 0 || behaviorsOfIndex >= static_cast<int>(circleListArray_.size())) return;
    const auto& row = circleListArray_[behaviorsOfIndex];
    cell.setArticletitle(rowTitleOf(row->title), textOf(row->getAuthorName()), textOf(row->schoolName),
                         row->getUpdateTimeString(), row->getReplyCountString(), row->isPicture(), row->isVideo(),
                         row->isAttach(), row->isTop(), row->isEssence(), row->isFire(), row->isAskForHelp());
    const std::string address = row->getAuthorImage();
    if (auto cached = cacheImages_.find(address); cached != cacheImages_.end()) {
        cell.setArticleImage(cached->second);
        return;
    }
    std::weak_ptr<GGGroup2ListViewController> weak = selfScreen();
    // The address is captured rather than the row or the cell: by the time the picture arrives the
    // cell may show another post, while the cache entry is still right.
    cell.setArticleImageUrl(address, [weak, address](const ui::Image& image) {
        if (auto screen = weak.lock()) screen->keepCachedImage(address, image);
    });
}

void GGGroup2ListViewController::gGGroup2ListViewCellChokeRefreshAction(
    GGGroup2ListViewDelegate::Completion completion) {
    // The rows stay until page 1 has arrived, so a refresh that fails leaves the old posts in
    // view.
    pageNo_ = 1;
    listNotAnyMore_ = false;
    getDataFromAPIActionWithComplete(std::move(completion));
}

void GGGroup2ListViewController::gGGroup2ListViewCellChokeLoadMoreAction(
    GGGroup2ListViewDelegate::Completion completion) {
    group2ListReport("theme_slidemore");
    // Raised before the request because listParameters reads it; notLoaded takes it back when the
    // page does not come.
    ++pageNo_;
    getDataFromAPIActionWithComplete(std::move(completion));
}

bool GGGroup2ListViewController::gGGroup2ListViewBehaviorsOfTopBanner(GGGroup2ListTopBanner* banner) {
    // False tells the list view to take the banner off, which also leaves the section header
    // without height.
    if (!circleItem_) return false;
    // heightForRowAtIndexPath passes null, as it needs the answer alone.
    if (banner) {
        const auto url = circleItem_->image ? circle_post::pictureOnServer(circleItem_->image->imageUrl) : std::nullopt;
        // A count the record does not carry is left blank: a 0 there would say it has none.
        const auto count = [](const foundation::Value& value) {
            return value.isNilOrNull() ? std::optional<std::string>("") : countText(value);
        };
        // The post count goes into the parameter the banner calls newToday, which stands beside
        // the caption 话题. A circle of type 2 gets the teachers-only mark.
        banner->setImageWithUrlString(url, textOf(circleItem_->name), count(circleItem_->postCount),
                                      count(circleItem_->replayCount), count(circleItem_->userCount),
                                      circleItem_->type.integerValue() == 2);
    }
    return true;
}

std::string GGGroup2ListViewController::gGGroup2ListViewNoneMess() {
    // Before the first page ended, no list is known to be empty: the row says nothing yet.
    if (!loadComplete_) return "";
    // A failed load comes before the texts for an empty list, and the essence filter before the
    // tab: filter 2 on tab 64 gives the essence text.
    if (listFailed_) return kListFailedText;
    if (viewType_ == 2) return "暂无精华话题";
    if (viewType_ == 0 || viewType_ == 1) {
        switch (listType_) {
            case 0: return "你发现了一个新圈子，发表一下感想呗";
            case 64: return "有疑惑吗？点右下角的【求助】试试";
            case 128: return "这个圈主很懒，还没上传学习资料";
            default: return "暂无话题";
        }
    }
    return "暂无话题";
}

std::string GGGroup2ListViewController::gGGroup2ListViewTitleOfIndex(int index) {
    if (index < 0 || index >= static_cast<int>(circleListArray_.size())) return "";
    return rowTitleOf(circleListArray_[index]->title);
}

int GGGroup2ListViewController::gGGroup2ListViewNumberOfSectionHeaderExperts() {
    if (!circleIntroItem_ || !circleIntroItem_->owners) return 0;
    return static_cast<int>(circleIntroItem_->owners->size());
}

void GGGroup2ListViewController::gGGroup2ListViewSectionHeaderUserView(ZJCircleListSectionHeaderUserView& userView,
                                                                       int atIndex) {
    if (!circleIntroItem_) return;
    const auto url = circleIntroItem_->getOwnerImageUrlAtIndex(atIndex);
    userView.setImageUrl(url ? foundation::Value(*url) : foundation::Value(),
                         circleIntroItem_->getOwnerNameAtIndex(atIndex).value_or(foundation::Value()),
                         circleIntroItem_->getOwnerSignAtIndex(atIndex).value_or(foundation::Value()));
}

void GGGroup2ListViewController::gGGroup2ListViewSectionHeaderDidSelectedType(int type) {
    // Button positions 0, 1 and 2 become the category codes 0, 64 and 128; another number leaves
    // the tab as it was but still loads again.
    if (type == 0) {
        listType_ = 0;
    } else if (type == 1) {
        group2ListReport("theme_askExperts");
        listType_ = 64;
    } else if (type == 2) {
        group2ListReport("theme_lookforDoc");
        listType_ = 128;
    }
    pageNo_ = 1;
    listNotAnyMore_ = false;
    // Unlike a refresh, a tab change drops the rows before the request, so a failed load cannot
    // leave the former tab's posts under the new one. The table itself is reloaded when the load
    // ends.
    circleListArray_.clear();
    widgets::ProgressPrompt::showSpinner(kLoading);
    std::weak_ptr<GGGroup2ListViewController> weak = selfScreen();
    // The list alone is asked for, without the detail request that a refresh sends along.
    loadListWithCompleteBlock([weak] {
        widgets::ProgressPrompt::dismiss();
        if (auto screen = weak.lock(); screen && screen->listView_) screen->listView_->reloadData();
    });
}

void GGGroup2ListViewController::gGGroup2ListViewSectionHeaderDidSelectedExpertsAtIndex(int index) {
    group2ListReport("theme_expert_click");
    if (!circleIntroItem_) return;
    if (auto id = circleIntroItem_->getOwnerIdAtIndex(index)) openUserPage(*id);
}

void GGGroup2ListViewController::gGGroup2listViewSectionFooterAction(int type) { postGroupArticleAction(type); }

void GGGroup2ListViewController::gGGroup2ListViewDidSelectedArticlesAtIndex(int index) {
    group2ListReport("theme_themelist_click");
    // A tap on the empty row arrives here as index 0 of an empty array and stops at this test,
    // after being reported.
    if (index < 0 || index >= static_cast<int>(circleListArray_.size())) return;
    auto screen = QVViewController::controller<GGGroupDetailViewController>();
    screen->setArticleId(outside_text::text(circleListArray_[index]->circlePostId));
    pushViewController(screen, 1);
}

void GGGroup2ListViewController::gGGroup2ListViewDidClickTopBanner() {
    if (!listView_) return;
    std::weak_ptr<GGGroup2ListViewController> weak = selfScreen();
    listView_->scrollToTopComplete([weak] {
        auto screen = weak.lock();
        if (screen && screen->circleDescription_) screen->circleDescription_->show();
    });
}

// --- Loading ---

foundation::Value GGGroup2ListViewController::listParameters() const {
    // The page number goes out as text, the category, view type and page size as numbers. Page 2
    // of tab 64 by newest posts sends category 64, viewType 1 and pageNo "2".
    return foundation::Value{{"circleId", foundation::Value(circleId_)},
                             {"category", foundation::Value(static_cast<long long>(listType_))},
                             {"viewType", foundation::Value(static_cast<long long>(viewType_))},
                             {"pageNo", foundation::Value(fmt::format("{}", pageNo_))},
                             {"pageSize", foundation::Value(static_cast<long long>(kPageSize))}};
}

void GGGroup2ListViewController::getDataFromAPIActionWithComplete(GGGroup2ListViewDelegate::Completion completion) {
    // The completion belongs to the list request; the detail's reply has no part in ending the
    // refresh. With no circle id the list load ends at once and no detail is asked for.
    loadListWithCompleteBlock(std::move(completion));
    if (circleId_.empty()) return;
    std::weak_ptr<GGGroup2ListViewController> weak = selfScreen();
    ScreenRequest::get(kDetailPath, foundation::Value{{"circleId", foundation::Value(circleId_)}})
        .send(*this, [weak](ReplyEnvelope& reply) {
            auto screen = weak.lock();
            if (screen && !reply.payload("circle").isNilOrNull())
                screen->dataLoadCircleDetails(reply.payload("circle"));
        });
}

void GGGroup2ListViewController::dataLoadCircleDetails(const foundation::Value& circle) {
    // Made anew from each detail reply, so the description panel and the list with its experts
    // strip are told to reload below.
    circleIntroItem_ = GGGroupCDItem::createByParameter(circle);
    // The header (name, counts, tabs) is the post list's circle; while that list has not come
    // (it failed) the detail's circle, which names the same, makes it: the circle stays in
    // view above the list's word that its posts could not be had.
    if (!circleItem_ && namesCircle(circle, circleId_)) {
        circleItem_ = GGCircleItem::createByParameter(circle);
        if (listView_) listView_->reloadTopBanner();
    }
    if (circleDescription_) circleDescription_->reloadData();
    if (listView_) listView_->reloadData();
    auto& defaults = foundation::UserDefaults::standard();
    // The panel object stays after its first showing, and the detail is asked for again with each
    // refresh, so the stored flag is what limits the intro to one showing. It is saved before the
    // panel opens.
    if (circleIntro_ && !defaults.boolForKey(introKey())) {
        defaults.setBool(introKey(), true);
        defaults.synchronize();
        circleIntro_->reloadData();
        circleIntro_->show();
    }
}

// Sends one request for the page in pageNo_ and ends in one of two closures, loaded or notLoaded,
// which share the completion.
void GGGroup2ListViewController::loadListWithCompleteBlock(GGGroup2ListViewDelegate::Completion completion) {
    std::weak_ptr<GGGroup2ListViewController> weak = selfScreen();
    // The page did not load (no id, offline, a failed transfer, a refusal, a reply that is no
    // envelope): the next load-more asks for it again, and the load ends at once. A first page that did not come leaves
    // the rows shown before, and an empty list says that it could not be had rather than that the circle has no posts.
    auto notLoaded = [weak, completion](bool firstPageFailed) {
        auto screen = weak.lock();
        if (!screen) return;
        // After pages 1 to 3, a load-more asks for 4; if it fails, the number goes back to 3 and
        // the next try asks for 4 again. Page 1 is the floor.
        if (screen->pageNo_ > 1) --screen->pageNo_;
        if (firstPageFailed) screen->listFailed_ = true;
        screen->loadComplete_ = true;
        if (completion) completion();
    };
    if (circleId_.empty()) {
        // False, since no request was sent: the list is not marked as failed.
        notLoaded(false);
        return;
    }
    auto loaded = [weak, completion](const ReplyEnvelope& reply) {
        auto screen = weak.lock();
        if (!screen) return;
        // Cleared before the reply is worked in, so that a list which is really empty gets its own
        // text.
        screen->listFailed_ = false;
        screen->dataLoadCompleteWith(reply.reply());
        if (completion) completion();
    };
    // Taken when the request is sent, because pageNo_ may have changed when the failure comes in.
    const bool firstPage = pageNo_ == 1;
    ScreenRequest::get(kListPath, listParameters())
        .wantsList("postList")
        .onFailure([notLoaded, firstPage](const ScreenRequest::Failure& failure) {
            // A failed first page marks the list as failed, except where the failure saysNothing;
            // a failed later page leaves the mark alone.
            notLoaded(firstPage && !failure.saysNothing());
        })
        .send(*this, loaded);
}

void GGGroup2ListViewController::dataLoadCompleteWith(const foundation::Value& reply) {
    // A circle that is not this one (none, an empty record, another's) leaves the header as it was.
    if (namesCircle(reply["circle"], circleId_)) {
        circleItem_ = GGCircleItem::createByParameter(reply["circle"]);
        if (listView_) listView_->reloadTopBanner();
    }
    if (reply["postList"].isArray()) {
        // Page 1 replaces the rows, later pages add to them; clearing waits until a proper array
        // is at hand.
        if (pageNo_ == 1) circleListArray_.clear();
        // A post without an id of its own (a bare number, an empty record) is no row: it would
        // show blank and open nothing. The page's length stays what the server listed.
        auto rows = makeMutableList<GGCircleListItem>();
        models::appendEach(rows, reply["postList"],
                           [](const foundation::Value& entry) -> std::shared_ptr<GGCircleListItem> {
                               if (!entry.isDictionary()) return nullptr;
                               auto item = GGCircleListItem::createByParameter(entry);
                               return outside_text::hasVisible(outside_text::text(item->circlePostId)) ? item : nullptr;
                           });
        if (rows) appendUnshown(circleListArray_, *rows, &GGCircleListItem::circlePostId);
        // Counted on the server's entries, not on the rows kept: if a full page loses two entries
        // without ids, load-more still goes on.
        if (reply["postList"].count() < static_cast<std::size_t>(kShortPage)) listNotAnyMore_ = true;
    } else if (pageNo_ > 1) {
        // A refusal loaded no page: the next load-more asks for it again.
        --pageNo_;
    }
    loadComplete_ = true;
}

void GGGroup2ListViewController::didClickEditButtonAction() { shareAction(); }

void GGGroup2ListViewController::didJoinOrExitAction() {
    if (!circleDescription_) return;
    // A selected button stands for a member, so pressing it leaves and pressing an unselected one
    // joins.
    const bool join = !circleDescription_->joinOrExitBtn()->isSelected();
    group2ListReport(join ? "theme_file_join" : "theme_file_out");
    apiCallActionToJoinOrExit(join);
}

void GGGroup2ListViewController::apiCallActionToJoinOrExit(bool join) {
    // Before the circle detail has arrived there is no circle to join.
    if (!circleIntroItem_ || circleIntroItem_->circleId.isNilOrNull()) return;
    std::weak_ptr<GGGroup2ListViewController> weak = selfScreen();
    // Type "1" joins and "0" leaves; the circle id goes out in an array of one element.
    ScreenRequest::post(
        kJoinPath, foundation::Value{{"type", foundation::Value(join ? "1" : "0")},
                                     {"circleId", foundation::Value(foundation::Array{circleIntroItem_->circleId})}})
        .send(*this, [weak, join](ReplyEnvelope&) {
            // A refusal changes nothing.
            auto screen = weak.lock();
            if (!screen) return;
            // Membership is kept in three places, the panel, the detail record and the list's
            // circle record. All three change together, or the panel and the right to post would
            // disagree.
            if (screen->circleDescription_) screen->circleDescription_->setHasJoinedCircle(join);
            if (screen->circleIntroItem_) screen->circleIntroItem_->switchJoinedFlagWith(join);
            if (screen->circleItem_) screen->circleItem_->hasEnter = foundation::Value(join);
            foundation::NotificationCenter::defaultCenter().post(NOTI_CIRCLE_MAINVIEW_REFRESH, foundation::Value(true));
            widgets::ProgressPrompt::showSuccess(join ? "加入成功" : "退出成功");
            std::weak_ptr<GGGroup2ListViewController> later = screen;
            // The page goes back by itself after the delay; if it is already gone by then, the
            // weak pointer makes this do nothing.
            foundation::dispatchAfter(kBackAfterJoin, [later] {
                if (auto s = later.lock()) s->didBackAction();
            });
        });
}

// --- The panels ---

long GGGroup2ListViewController::qvSwipeLockViewNumberOfSwipeCellByIdentifier(int identifier) {
    (void)identifier;
    // Both panels page through the same owners, so the identifier makes no difference.
    if (!circleIntroItem_ || !circleIntroItem_->owners) return 0;
    return static_cast<long>(circleIntroItem_->owners->size());
}

std::shared_ptr<ui::View> GGGroup2ListViewController::qvSwipeLockView(int identifier,
                                                                      std::shared_ptr<ui::View> swipeCell,
                                                                      long atIndex) {
    const long owners = qvSwipeLockViewNumberOfSwipeCellByIdentifier(identifier);
    // Outside the range the name, tips and address stay empty, and fill returns the page without
    // setting anything on it.
    const bool inRange = atIndex >= 0 && atIndex < owners;
    std::optional<std::string> url;
    std::string name;
    std::string tips;
    if (inRange) {
        url = circleIntroItem_->getOwnerImageUrlAtIndex(atIndex);
        name = textOf(circleIntroItem_->getOwnerNameAtIndex(atIndex).value_or(foundation::Value()));
        tips = textOf(circleIntroItem_->getOwnerTipsAtIndex(atIndex).value_or(foundation::Value()));
    }
    std::weak_ptr<GGGroup2ListViewController> weak = selfScreen();
    auto store = [weak, url](const ui::Image& image) {
        auto screen = weak.lock();
        if (screen && url) screen->keepCachedImage(*url, image);
    };
    // Points into cacheImages_ and is good for this call alone, as a later keepCachedImage may
    // evict the entry.
    const ui::Image* cached = nullptr;
    if (url) {
        if (auto hit = cacheImages_.find(*url); hit != cacheImages_.end()) cached = &hit->second;
    }
    // The reusable page or a new one, filled from the cache or downloading its picture.
    auto fill = [&](auto page, auto make) -> std::shared_ptr<ui::View> {
        // page has the type its caller cast to; a missing cell, or one of the other panel's kind,
        // arrives as null and make builds a new one.
        if (!page) page = make();
        if (!page || !inRange) return page;
        // A reused page keeps no tap of the owner it showed before.
        std::function<void()> openPicture;
        const auto owners = models::elementsOf(circleIntroItem_->owners);
        if (url && static_cast<std::size_t>(atIndex) < owners.size() && owners[atIndex] &&
            owners[atIndex]->hasImage()) {
            openPicture = [weak, address = *url] {
                if (auto screen = weak.lock()) screen->openOwnerPicture(address);
            };
        }
        page->setPictureTap(std::move(openPicture));
        if (cached) {
            page->setAuthorImage(*cached, name, tips);
        } else {
            page->setAuthorImageUrl(url, name, tips, store);
        }
        return page;
    };
    if (identifier == kDescriptionIdentifier) {
        return fill(std::dynamic_pointer_cast<ZJCircleDescCell>(swipeCell), ZJCircleDescCell::cell);
    }
    if (identifier == kIntroIdentifier) {
        return fill(std::dynamic_pointer_cast<ZJCircleIntroCell>(swipeCell), ZJCircleIntroCell::cell);
    }
    return nullptr;
}

void GGGroup2ListViewController::qvSwipeLockView(int identifier, QVSwipeLockView& reloadAction) {
    if (!circleIntroItem_) return;
    if (identifier == kDescriptionIdentifier) {
        // The cast makes sure that the identifier and the kind of panel agree; on a mismatch
        // nothing is set.
        if (auto* panel = dynamic_cast<ZJCircleDescription*>(&reloadAction)) {
            panel->setDescription(textOf(circleIntroItem_->desc));
            panel->setHasJoinedCircle(circleIntroItem_->hasEnter.boolValue());
        }
    } else if (identifier == kIntroIdentifier) {
        if (auto* panel = dynamic_cast<ZJCircleIntro*>(&reloadAction)) {
            std::weak_ptr<GGGroup2ListViewController> weak = selfScreen();
            panel->setPictureTapped([weak](const std::string& address) {
                if (auto screen = weak.lock()) screen->openOwnerPicture(address);
            });
            panel->setCircleName(circleIntroItem_->circleName, models::elementsOf(circleIntroItem_->owners));
        }
    }
}

void GGGroup2ListViewController::openOwnerPicture(const std::string& url) {
    auto viewer = QVViewController::controller<ZJImageScanViewController>();
    viewer->setImageUrl(url);
    presentViewController(viewer, true);
}

void GGGroup2ListViewController::qvSwipeLockViewDidShow(int identifier) {
    // The intro panel reports here as well, but it leaves the share button as it is.
    if (identifier == kDescriptionIdentifier && editBtn_) editBtn_->setHidden(false);
}

void GGGroup2ListViewController::qvSwipeLockViewDidHidden(int identifier) {
    if (identifier == kDescriptionIdentifier && editBtn_) editBtn_->setHidden(true);
}

void GGGroup2ListViewController::qvMenuDidSelectIndex(int row) {
    // Choosing the present entry again does nothing, not even a refresh.
    if (row == viewType_) return;
    if (circleDescription_ && !circleDescription_->isHidden()) circleDescription_->hide();
    group2ListReport(row == 2   ? "theme_droplist_essence"
                     : row == 1 ? "theme_droplist_publish"
                                : "theme_droplist_reply");
    // Set before refreshing, because the request that follows reads it; the refresh handler goes
    // back to page 1.
    viewType_ = row;
    if (listView_) listView_->refreshing();
}

void GGGroup2ListViewController::postGroupArticleAction(int type) {
    group2ListReport("theme_write");
    // Until a load has ended it is not known whether the user is a member, so the tap does nothing
    // rather than show the not-a-member prompt.
    if (!loadComplete_) return;
    // A circle that could not be loaded counts as not joined. Type 1 is a call for help, any other
    // an ordinary post.
    if (circleItem_ && circleItem_->hasEnter.boolValue()) {
        group2ListReport(type == 1 ? "theme_appeal" : "theme_publish");
        openPostComposer(type == 1);
    } else {
        showPromtWithWarnTitle(std::string(kNotMember), std::nullopt, ui::Image(), 3);
    }
}

void GGGroup2ListViewController::didSelectedShareType(ShareType type) {
    group2ListReport("theme_share");
    // The texts come from the detail record, so before it arrives a share goes no further than the
    // report.
    if (!circleIntroItem_) return;
    const std::string title = circleIntroItem_->getShareTitle();
    const std::string image = circleIntroItem_->getShareImage();
    const std::string text = circleIntroItem_->getShareContentWithType(type);
    const std::string link = circleIntroItem_->getShareUrl();
    switch (type) {
        case ShareTypeSMS: shareToSendMessageWithContent(fmt::format("{} {}", text, link)); break;
        case ShareTypeWeChatSession: shareToWeixinSessionWithTitle(title, image, text, link); break;
        // The timeline gets the share text in the title's place as well, where the chat session
        // gets the real title.
        case ShareTypeWeChatTimeline: shareToWeixinTimelineTitle(text, image, text, link); break;
        case ShareTypeQQ: shareToQQWithTitle(title, image, text, link); break;
        case ShareTypeSinaWeibo: shareToSinaWeiBoWithContent(text, image, link); break;
        default: break;
    }
}

void GGGroup2ListViewController::openPostComposer(bool isSeekHelp) {
    auto composer = QVViewController::controller<ZJCirclePostController>();
    composer->setPostTitle(circleItem_ ? textOf(circleItem_->name) : std::string());
    composer->setPostId(circleId_);
    composer->setIsSeekHelp(isSeekHelp);
    pushViewController(composer, 1);
}

void GGGroup2ListViewController::openUserPage(const foundation::Value& userId) {
    // An owner without an id has no page to open.
    if (userId.isNilOrNull()) return;
    FeatureRoutes::UserPageIds ids;
    ids.uid = userId;
    auto page = FeatureRoutes::userPage(ids);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}
