#pragma once
// A person's session in the client, for the window's memory: the login, then three tabs and
// thirteen screens opened and closed as a finger does it, each screen left only once it has
// loaded. Pushes and pops are animated and the animations take their own time on the main
// loop's real clock (nothing is cut short); a step waits until the screen it opened is on top,
// its requests have been answered, its spinner is gone and its pictures have come.
//
// - campus: the feed, two of its topics;
// - circles: a circle's page, one of its posts, the circles one may still join;
// - me: the messages, the settings, the address book, the own meetings, the own shares, the
//   follows, the fans, the profile.
//
// Beside it, a photo added from the Pictures folder (pictureSession), and a person's whole
// road through that folder, every album and the last album's every picture scrolled past
// (pictureRoad).

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Tour.h"
#include "campus/GGCircleDetailViewController.h"
#include "campus/GGCircleViewController.h"
#include "campus/GGPostMenuView.h"
#include "campus/GGPostViewController.h"
#include "campus/GGShareTopicsController.h"
#include "campus/GGShareTopicsView.h"
#include "circles/GGGroup2ListViewController.h"
#include "circles/GGGroupDetailViewController.h"
#include "circles/GGGroupMainView.h"
#include "circles/ZJGetMoreCircleViewController.h"
#include "core/ViewImageLoader.h"
#include "me/GGMyViewController.h"
#include "me/GGProfileView.h"
#include "net/NetworkActivity.h"
#include "sharing/CTAssetsGroupViewCell.h"
#include "sharing/CTAssetsGroupViewController.h"
#include "sharing/CTAssetsPickerController.h"
#include "sharing/CTAssetsViewCell.h"
#include "sharing/CTAssetsViewController.h"
#include "sharing/GGPhotoPoupView.h"
#include "shell/ZJIntroMainView.h"
#include "shell/ZJIntroViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "shell/ZJLoginViewController.h"
#include "ui/Button.h"
#include "ui/CollectionView.h"
#include "ui/IndexPath.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace bench::session {

template <class T>
std::shared_ptr<T> visible() {
    return std::dynamic_pointer_cast<T>(ui::test::visibleViewController());
}

template <class T>
std::shared_ptr<T> need(std::shared_ptr<T> thing, const std::string& what) {
    if (!thing) throw std::runtime_error("no " + what + " on screen");
    return thing;
}

// Nothing asked of the server is still on its way, no spinner covers the screen on top and
// no picture of it is still coming.
inline bool loaded() {
    auto screen = ui::test::visibleViewController();
    if (!screen || !screen->view()) return false;
    auto prompt = widgets::ProgressPrompt::promptForView(*screen->view());
    return !(prompt && prompt->isVisible()) && !ViewImageLoader::hasLoadsUnderWay() &&
           net::NetworkActivity::shared().count() == 0;
}

inline bool onTab(std::size_t index) {
    auto root = ZJLaunchProgress::sharedInstance()->zjIntroViewController();
    auto tabs = root ? root->tabbarController() : nullptr;
    return tabs && tabs->selectedIndex() == index && tabs->view()->window() != nullptr;
}

// The campus tab greets with an alert while a class waits for its checks; a person closes it.
inline void closeAlert() {
    if (ui::test::topAlert()) ui::test::pressAlertButton("取消");
}

// A screen pushed over `below` (the screen that was on top when the step began).
inline std::function<bool()> pushedOver(std::shared_ptr<std::weak_ptr<ui::ViewController>> below) {
    return [below] {
        closeAlert();
        auto top = ui::test::visibleViewController();
        return top && top != below->lock() && loaded();
    };
}

// Back from the screen on top, as its back button does it: animated.
inline void back() {
    auto nav = need(ui::test::visibleNavigationController(), "navigation");
    nav->popViewController(true);
}

// Opens a screen with `tap`, waits until it is on top and loaded, then goes back with the
// back button and waits until the screen below is on top again: two steps of a session.
inline void visit(std::vector<app::TourStep>& steps, const std::string& name, std::function<void()> tap) {
    auto below = std::make_shared<std::weak_ptr<ui::ViewController>>();
    steps.push_back({name,
                     [below, tap = std::move(tap)] {
                         *below = ui::test::visibleViewController();
                         tap();
                     },
                     pushedOver(below)});
    steps.push_back({name + "-back", back, [below] {
                         auto top = ui::test::visibleViewController();
                         return top && top == below->lock() && loaded();
                     }});
}

// The own page of the me tab, filled in.
inline bool mePage() {
    auto page = visible<GGMyViewController>();
    return onTab(2) && page && (page->teacher() || page->student()) && page->hasStudentsProfile() && loaded();
}

// Selects the me page's row that reads `text`.
inline void meRow(const std::string& text) {
    auto page = need(visible<GGMyViewController>(), "me page");
    auto table = page->tableView();
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
        auto cell = table->cellForRowAtIndexPath({0, row});
        if (cell && ui::test::findByText(text, cell)) {
            ui::test::selectRow(*table, {0, row});
            return;
        }
    }
    throw std::runtime_error("no row \"" + text + "\" on the me page");
}

inline std::shared_ptr<GGProfileView> meHeader() {
    return need(need(visible<GGMyViewController>(), "me page")->hasStudentsProfile(), "me page's header");
}

inline bool circlesListed() {
    auto list = ui::test::find<GGGroupMainView>();
    return onTab(1) && list && list->window() && !list->qvTable()->isInLazyEvent() &&
           list->qvTable()->numberOfRowsInSection(0) > 0 && loaded();
}

inline bool feedShown() {
    closeAlert();
    auto feed = visible<GGCircleViewController>();
    return onTab(0) && feed && feed->topics().size() > 1 && !feed->tableView()->headerView()->isLoading() &&
           !ui::test::topAlert() && loaded();
}

inline void type(const std::string& placeholder, const std::string& text) {
    auto field = std::dynamic_pointer_cast<ui::TextField>(
        need(ui::test::findByText(placeholder), "field \"" + placeholder + "\""));
    if (!field || !ui::test::typeText(*field, text)) throw std::runtime_error("cannot type into " + placeholder);
}

// The landing view, the login form, the signed-in circles list: the first steps of a session.
inline void signIn(std::vector<app::TourStep>& steps, const std::string& phone, const std::string& password) {
    steps.push_back({"landing", nullptr, [] { return ui::test::find<ZJIntroMainView>() != nullptr && loaded(); }});
    steps.push_back({"login",
                     [] {
                         auto landing = need(ui::test::find<ZJIntroMainView>(), "landing view");
                         ui::test::tap(need(landing->zjLoginButton(), "login button"));
                     },
                     [] { return visible<ZJLoginViewController>() != nullptr && loaded(); }});
    steps.push_back({"signed-in",
                     [phone, password] {
                         type("手机号码/登录账号", phone);
                         type("密码", password);
                         ui::test::tap(need(ui::test::findByText("登 录"), "login button \"登 录\""));
                     },
                     circlesListed});
}

inline std::vector<app::TourStep> personSession(const std::string& phone, const std::string& password) {
    std::vector<app::TourStep> steps;
    signIn(steps, phone, password);
    // campus: the feed and two of its topics.
    steps.push_back({"campus", [] { ui::test::tapTab(0); }, feedShown});
    for (int row = 0; row < 2; ++row) {
        visit(steps, "topic-" + std::to_string(row + 1), [row] {
            auto feed = need(visible<GGCircleViewController>(), "campus feed");
            if (!ui::test::selectRow(*feed->tableView(), {feed->topicSection(), row}))
                throw std::runtime_error("no feed row to open");
        });
    }
    // circles: a circle's page, one of its posts, back to the list, the circles to join.
    steps.push_back({"circles", [] { ui::test::tapTab(1); }, circlesListed});
    steps.push_back({"circle-page",
                     [] {
                         auto list = need(ui::test::find<GGGroupMainView>(), "circles list");
                         if (!ui::test::selectRow(*list->qvTable(), {0, 0}))
                             throw std::runtime_error("no circle row to open");
                     },
                     [] {
                         auto page = visible<GGGroup2ListViewController>();
                         return page && page->circleItem() && !page->circleListArray().empty() &&
                                !page->listView()->qvTable()->isInLazyEvent() && loaded();
                     }});
    steps.push_back({"circle-post",
                     [] {
                         auto page = need(visible<GGGroup2ListViewController>(), "circle page");
                         if (auto intro = page->circleIntro()) intro->hide();
                         if (!ui::test::selectRow(*page->listView()->qvTable(), {0, 0}))
                             throw std::runtime_error("no post row to open");
                     },
                     [] {
                         auto post = visible<GGGroupDetailViewController>();
                         return post && post->detailItem() && !post->detailView()->qvTable()->isInLazyEvent() &&
                                loaded();
                     }});
    steps.push_back({"circle-post-back", back, [] { return visible<GGGroup2ListViewController>() && loaded(); }});
    steps.push_back({"circle-page-back", back, circlesListed});
    visit(steps, "more-circles", [] {
        auto list = need(ui::test::find<GGGroupMainView>(), "circles list");
        auto button = need(need(list->footer(), "circles list footer")->clickBtn(), "more circles button");
        // The tab bar covers the lower part of the button: a finger taps its top.
        const ui::Point centre = ui::test::centerInRoot(*button);
        ui::test::tapAt({centre.x, centre.y - 6});
    });
    // me: the header's links and the page's rows.
    steps.push_back({"me", [] { ui::test::tapTab(2); }, mePage});
    visit(steps, "messages", [] { ui::test::tap(need(meHeader()->messageButton(), "messages button")); });
    visit(steps, "settings", [] {
        auto page = need(visible<GGMyViewController>(), "me page");
        ui::test::tapBarButtonItem(need(page->navigationItem()->rightBarButtonItem(), "settings button"));
    });
    visit(steps, "address-book", [] { meRow("通讯录"); });
    visit(steps, "my-meetings", [] { meRow("发布的家长会"); });
    visit(steps, "my-shares", [] { meRow("发布的分享"); });
    visit(steps, "follows", [] { ui::test::tap(need(meHeader()->firstButton(), "follow count")); });
    visit(steps, "fans", [] { ui::test::tap(need(meHeader()->secondButton(), "fans count")); });
    visit(steps, "profile", [] { ui::test::tap(need(meHeader()->avatarImageView(), "avatar")); });
    return steps;
}

// The photo picker over the composer, on top of the picker's own screen.
inline std::shared_ptr<CTAssetsPickerController> photoPicker() {
    return std::dynamic_pointer_cast<CTAssetsPickerController>(ui::test::topPresentedController());
}

// The picker shows an album's grid with every visible thumbnail made.
inline bool albumGridShown() {
    auto picker = photoPicker();
    auto grid = picker ? std::dynamic_pointer_cast<CTAssetsViewController>(picker->topViewController()) : nullptr;
    if (!grid || grid->assets().empty() || !grid->view()->window()) return false;
    for (const auto& cell : grid->collectionView()->visibleCells())
        if (auto shown = std::dynamic_pointer_cast<CTAssetsViewCell>(cell); shown && !shown->image()) return false;
    return true;
}

// The album list on top of the picker, every visible poster shown.
inline std::shared_ptr<CTAssetsGroupViewController> albumListShown(std::size_t albums) {
    auto picker = photoPicker();
    auto list = picker ? std::dynamic_pointer_cast<CTAssetsGroupViewController>(picker->topViewController()) : nullptr;
    if (!list || list->groups().size() != albums || !list->view()->window()) return nullptr;
    for (const auto& cell : list->tableView()->visibleCells())
        if (auto row = std::dynamic_pointer_cast<CTAssetsGroupViewCell>(cell); row && !row->imageView()->image())
            return nullptr;
    return list;
}

// The steps from the sign-in to the picker's album list: the campus feed's pencil, the
// ready-made topics, their composer, its photo button and the album choice; the picker lands
// on the first album's grid, whose title leads to the album list (`albums` of them, every
// visible poster shown).
inline void toAlbumList(std::vector<app::TourStep>& steps, const std::string& phone, const std::string& password,
                        std::size_t albums) {
    signIn(steps, phone, password);
    steps.push_back({"campus", [] { ui::test::tapTab(0); }, feedShown});
    steps.push_back({"post-menu",
                     [] {
                         closeAlert();
                         auto feed = need(visible<GGCircleViewController>(), "campus feed");
                         ui::test::tapBarButtonItem(
                             need(feed->navigationItem()->rightBarButtonItem(), "the feed's post button"));
                     },
                     [] {
                         auto menu = GGPostMenuView::shareInstance();
                         return menu->window() != nullptr && !menu->isHidden();
                     }});
    steps.push_back({"ready-made-topics",
                     [] { ui::test::tap(need(GGPostMenuView::shareInstance()->shareButton(), "share button")); },
                     [] {
                         auto list = visible<GGShareTopicsController>();
                         return list && list->topicItemsArray() && loaded();
                     }});
    steps.push_back({"composer",
                     [] {
                         auto list = need(visible<GGShareTopicsController>(), "ready-made topics");
                         ui::test::tap(list->topicsView()->userDefineBtn());
                     },
                     [] { return visible<GGPostViewController>() != nullptr && loaded(); }});
    steps.push_back({"photo-chooser",
                     [] { ui::test::tap(need(visible<GGPostViewController>(), "composer")->photoButton()); },
                     [] {
                         auto album = GGPhotoPoupView::sharedInstance()->photoAlbumButton();
                         return album && album->window() != nullptr;
                     }});
    steps.push_back({"photo-picker",
                     [] {
                         ui::test::tap(
                             need(GGPhotoPoupView::sharedInstance()->photoAlbumButton(), "the chooser's album button"));
                     },
                     albumGridShown});
    steps.push_back({"photo-albums",
                     [] {
                         auto picker = need(photoPicker(), "photo picker");
                         auto grid =
                             need(std::dynamic_pointer_cast<CTAssetsViewController>(picker->topViewController()),
                                  "album grid");
                         // The album's name in the bar leads to the album list, as its back button does.
                         ui::test::tap(need(ui::test::findByText(grid->title()), "the album's name in the bar"));
                     },
                     [albums] { return albumListShown(albums) != nullptr; }});
}

// A session that adds a photo to a post: signed in, the picker's album list (toAlbumList),
// where the second album (or the only one) opens; then the picker is cancelled and the
// composer closed.
inline std::vector<app::TourStep> pictureSession(const std::string& phone, const std::string& password,
                                                 std::size_t albums) {
    std::vector<app::TourStep> steps;
    toAlbumList(steps, phone, password, albums);
    steps.push_back({"photo-album",
                     [albums] {
                         auto picker = need(photoPicker(), "photo picker");
                         auto list =
                             need(std::dynamic_pointer_cast<CTAssetsGroupViewController>(picker->topViewController()),
                                  "album list");
                         if (!ui::test::selectRow(*list->tableView(), {0, albums > 1 ? 1 : 0}))
                             throw std::runtime_error("no album row to open");
                     },
                     albumGridShown});
    steps.push_back({"photo-picker-cancelled",
                     [] {
                         auto picker = need(photoPicker(), "photo picker");
                         auto grid = need(picker->topViewController(), "album grid");
                         ui::test::tapBarButtonItem(need(grid->navigationItem()->rightBarButtonItem(), "取消"));
                     },
                     [] { return visible<GGPostViewController>() != nullptr && !photoPicker(); }});
    steps.push_back({"composer-closed",
                     [] {
                         auto composer = need(visible<GGPostViewController>(), "composer");
                         need(composer->navigationController(), "composer's navigation")->dismissViewController(true);
                     },
                     [] { return onTab(0) && visible<GGCircleViewController>() != nullptr && loaded(); }});
    return steps;
}

// The grid of the album on top of the picker.
inline std::shared_ptr<CTAssetsViewController> albumGrid() {
    auto picker = photoPicker();
    return picker ? std::dynamic_pointer_cast<CTAssetsViewController>(picker->topViewController()) : nullptr;
}

// Notches of the mouse wheel a person turns at a time.
constexpr double kWheelNotchesATurn = 3;

// A step's `ready` that scrolls `list` down to its end with the wheel a turn at a time, each
// turn once what the list shows is all there (`shown`: every picture of its visible rows)
// and drawn (the loop that asks draws what changed before each ask); it holds once the list
// rests at its end with all of it there.
inline std::function<bool()> wheeledToTheEnd(std::function<std::shared_ptr<ui::ScrollView>()> list,
                                             std::function<bool()> shown) {
    return [list = std::move(list), shown = std::move(shown)] {
        auto view = list();
        if (!view || !shown()) return false;
        const ui::Point before = view->contentOffset();
        ui::test::wheelAt(ui::test::centerInRoot(*view), -kWheelNotchesATurn);
        return view->contentOffset().y == before.y;
    };
}

// How many pictures the whole road ticks (fewer in a smaller album).
constexpr std::size_t kPicturesPicked = 3;

// A person's whole road through the Pictures folder: the picker's album list (toAlbumList)
// scrolled down past every album with the wheel, each screen of posters shown; the last album
// opened, its whole grid scrolled down in the same way, each screen of thumbnails shown; the
// last pictures ticked and 确定, back in the composer with the picked photos.
inline std::vector<app::TourStep> pictureRoad(const std::string& phone, const std::string& password,
                                              std::size_t albums) {
    std::vector<app::TourStep> steps;
    toAlbumList(steps, phone, password, albums);
    // Each turn of the wheel waits for its screen: a longer step than the others.
    constexpr double kScrollTimeout = 600;
    steps.push_back({"albums-scrolled", nullptr,
                     wheeledToTheEnd(
                         [albums]() -> std::shared_ptr<ui::ScrollView> {
                             auto list = albumListShown(albums);
                             return list ? list->tableView() : nullptr;
                         },
                         [albums] { return albumListShown(albums) != nullptr; }),
                     kScrollTimeout});
    steps.push_back({"last-album",
                     [albums] {
                         auto list = need(albumListShown(albums), "album list");
                         if (!ui::test::selectRow(*list->tableView(), {0, static_cast<int>(albums) - 1}))
                             throw std::runtime_error("no last album row to open");
                     },
                     albumGridShown});
    steps.push_back({"grid-scrolled", nullptr,
                     wheeledToTheEnd(
                         []() -> std::shared_ptr<ui::ScrollView> {
                             auto grid = albumGrid();
                             return grid ? grid->collectionView() : nullptr;
                         },
                         albumGridShown),
                     kScrollTimeout});
    auto picked = std::make_shared<std::size_t>(0);
    steps.push_back({"pictures-picked",
                     [picked] {
                         auto grid = need(albumGrid(), "album grid");
                         const auto count = grid->assets().size();
                         *picked = std::min(kPicturesPicked, count);
                         for (std::size_t k = 0; k < *picked; ++k)
                             if (!ui::test::selectItem(*grid->collectionView(),
                                                       ui::IndexPath::forItem(static_cast<int>(count - 1 - k), 0)))
                                 throw std::runtime_error("a picture at the grid's end would not tick");
                     },
                     [picked] {
                         auto grid = albumGrid();
                         return grid && grid->collectionView()->indexPathsForSelectedItems().size() == *picked;
                     }});
    steps.push_back({"picked-confirmed",
                     [] { ui::test::tap(need(need(albumGrid(), "album grid")->finishButton(), "确定")); },
                     [picked] {
                         auto composer = visible<GGPostViewController>();
                         return composer && !photoPicker() && composer->photoImageViews().size() == *picked && loaded();
                     }});
    return steps;
}

}  // namespace bench::session
