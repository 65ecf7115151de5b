#include "TourSteps.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "campus/GGCircleDetailViewController.h"
#include "campus/GGCircleViewController.h"
#include "campus/GGExpertListViewController.h"
#include "campus/GGPostMenuView.h"
#include "campus/GGPostViewController.h"
#include "campus/GGSchoolViewController.h"
#include "campus/GGShareTopicsController.h"
#include "campus/GGYuYueViewController.h"
#include "circles/GGGroup2ListViewController.h"
#include "circles/GGGroupDetailViewController.h"
#include "circles/GGGroupMainView.h"
#include "circles/ZJCirclePostController.h"
#include "circles/ZJCirclePostView.h"
#include "circles/ZJGetMoreCircleViewController.h"
#include "contacts/GGContactViewController.h"
#include "contacts/GGGroupChatViewController.h"
#include "contacts/GGGroupListViewController.h"
#include "contacts/GGRecommendViewController.h"
#include "contacts/GGSelectPhoneContactViewController.h"
#include "core/SessionStore.h"
#include "core/ViewImageLoader.h"
#include "foundation/AppHome.h"
#include "foundation/Calendar.h"
#include "foundation/RunLoop.h"
#include "foundation/Strings.h"
#include "kit/QVCompoundViewController.h"
#include "kit/QVNavigationController.h"
#include "kit/QVSwipe.h"
#include "kit/QVTabBarController.h"
#include "kit/ZJPickerView.h"
#include "me/GGMessageViewController.h"
#include "me/GGModifyProfileViewController.h"
#include "me/GGMyViewController.h"
#include "me/GGSetupViewController.h"
#include "me/ZJInformationViewController.h"
#include "meetings/GGMeetingCell.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "meetings/GGMeetingListViewController.h"
#include "meetings/GGPostMeetingViewController.h"
#include "meetings/GGSelectMeetingViewController.h"
#include "services/PhotoLibrary.h"
#include "sharing/CTAssetsGroupViewController.h"
#include "sharing/CTAssetsPickerController.h"
#include "sharing/CTAssetsViewCell.h"
#include "sharing/CTAssetsViewController.h"
#include "sharing/GGPhotoPoupView.h"
#include "shell/GGTeacherInfoCell.h"
#include "shell/GGUserInfoViewController.h"
#include "shell/ZJIntroMainView.h"
#include "shell/ZJIntroViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "shell/ZJLoginViewController.h"
#include "shell/ZJRegisteringViewController.h"
#include "shell/ZJUserInfoViewController.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/DatePicker.h"
#include "ui/Image.h"
#include "ui/Keyboard.h"
#include "ui/NavigationItem.h"
#include "ui/Pasteboard.h"
#include "ui/TextField.h"
#include "ui/TextInput.h"
#include "ui/TextKeys.h"
#include "ui/TextPositions.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "ui/test/KeyDriver.h"
#include "widgets/GrowingTextView.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/SwipeView.h"
#include "widgets/WebViewScreen.h"

namespace app {

namespace {

template <class T>
std::shared_ptr<T> visible() {
    return std::dynamic_pointer_cast<T>(ui::test::visibleViewController());
}

std::shared_ptr<ui::View> need(std::shared_ptr<ui::View> view, const std::string& what) {
    if (!view) throw std::runtime_error("no " + what + " on screen");
    return view;
}

void type(const std::string& placeholder, const std::string& text) {
    auto field = std::dynamic_pointer_cast<ui::TextField>(
        need(ui::test::findByText(placeholder), "field \"" + placeholder + "\""));
    if (!field || !ui::test::typeText(*field, text)) throw std::runtime_error("cannot type into " + placeholder);
}

// No spinner over the visible screen, and no picture of it still on its way (a picture
// taken earlier shows placeholders where the photos go).
bool settled() {
    auto screen = ui::test::visibleViewController();
    if (!screen || !screen->view()) return false;
    auto prompt = widgets::ProgressPrompt::promptForView(*screen->view());
    return !(prompt && prompt->isVisible()) && !ViewImageLoader::hasLoadsUnderWay();
}

// The campus tab greets with an alert while a class waits for its checks: a step that
// leaves the tab closes it first.
void closeAlert() {
    if (ui::test::topAlert()) ui::test::pressAlertButton("取消");
}

bool tabShown(std::size_t index) {
    auto root = ZJLaunchProgress::sharedInstance()->zjIntroViewController();
    if (!root || !root->tabbarController()) return false;
    auto tabs = root->tabbarController();
    return ui::test::visibleNavigationController() && tabs->selectedIndex() == index &&
           ui::test::topPresentedController() != nullptr && tabs->view()->window() != nullptr;
}

// The circles tab with its joined circles listed.
bool circlesListed() {
    auto list = ui::test::find<GGGroupMainView>();
    return tabShown(1) && list && list->window() && !list->qvTable()->isInLazyEvent() &&
           list->qvTable()->numberOfRowsInSection(0) > 0 && settled();
}

// The banner over the circles list, with its pages.
std::shared_ptr<QVSwipe> circlesBanner() {
    auto list = ui::test::find<GGGroupMainView>();
    auto banner = list ? list->swipe() : nullptr;
    if (!banner || !banner->window() || !banner->swipe() || banner->swipe()->numberOfItems() == 0)
        throw std::runtime_error("the circles tab's banner is not on screen");
    return banner;
}

// The me tab with the signed-in user's page filled in.
bool mePageShown() {
    auto page = visible<GGMyViewController>();
    return tabShown(2) && page && (page->teacher() || page->student()) && page->hasStudentsProfile() && settled();
}

// Taps the visible screen's right bar item, as a person taps it.
void tapRightItem(const std::string& what) {
    auto screen = ui::test::visibleViewController();
    auto item = screen ? screen->navigationItem()->rightBarButtonItem() : nullptr;
    if (!item) throw std::runtime_error("no " + what + " on screen");
    ui::test::tapBarButtonItem(item);
}

// Whether `view` is `ancestor` or lies inside it.
bool inside(const ui::View& view, const ui::View& ancestor) {
    if (&view == &ancestor) return true;
    for (auto v = view.superview(); v; v = v->superview())
        if (v.get() == &ancestor) return true;
    return false;
}

// Lets the loop run until `condition` holds (what a person waits for before tapping on).
void waitFor(const std::function<bool()>& condition, const std::string& what) {
    const bool held = foundation::RunLoop::main().runUntil(
        [&] {
            ui::test::finishAnimations();
            return condition();
        },
        20);
    if (!held) throw std::runtime_error(what + " did not come");
}

// Taps a link as a finger does, through hit testing; a link that is not on screen, or
// that no finger can reach, fails by its name.
void tapLink(const std::shared_ptr<ui::View>& view, const std::string& link) {
    if (!view) throw std::runtime_error("the link " + link + " is not on screen");
    auto hit = ui::test::tap(view);
    // The finger lands on the link, on a part of it, or on the row or page that holds it.
    if (!hit || !(inside(*hit, *view) || inside(*view, *hit)))
        throw std::runtime_error("the link " + link + " is covered: a tap does not reach it");
}

// The link that shows `text` (front-most), found as a person finds it: by what it reads.
void tapText(const std::string& text, const std::string& where, const std::shared_ptr<ui::View>& root = nullptr) {
    tapLink(ui::test::findByText(text, root), "\"" + text + "\" " + where);
}

// A step that taps a link: waits for the screen it opens to be on top (else the link is
// named as dead), then for that screen's content.
TourStep linkStep(std::string name, std::string link, std::function<void()> tap, std::function<bool()> arrived,
                  std::function<bool()> ready) {
    TourStep step{std::move(name), std::move(tap), std::move(ready)};
    step.link = std::move(link);
    step.arrived = std::move(arrived);
    return step;
}

// Taps the back button in the header of an account screen (they draw their own header).
void tapHeaderBack(const std::shared_ptr<QVCompoundViewController>& screen, const std::string& where) {
    auto header = screen ? screen->getQVHeaderView() : nullptr;
    tapLink(header ? ui::test::find<ui::Button>(header) : nullptr, "the back button of " + where);
}

// The campus feed on top, neither refreshing nor under a spinner.
bool feedShown() {
    auto feed = visible<GGCircleViewController>();
    return feed && !feed->tableView()->headerView()->isLoading() && settled();
}

// The campus tab's pencil: its post menu, laid over the window.
void openPostMenu() {
    waitFor(feedShown, "the campus feed");
    closeAlert();
    tapRightItem("post button of the campus feed");
}

bool postMenuShown() {
    auto menu = GGPostMenuView::shareInstance();
    return menu->window() != nullptr && !menu->isHidden();
}

// Types as the window's keyboard does: into the input being edited while the keyboard shows
// for it, else nowhere (the failure names that).
void typeAsKeys(const std::string& text) {
    auto responder = ui::test::firstResponder();
    auto* input = dynamic_cast<ui::TextInput*>(responder.get());
    if (!input || !ui::Keyboard::shared().isVisible() || ui::Keyboard::shared().window() != ui::Window::keyWindow())
        throw std::runtime_error("the keys went nowhere: no text input is being edited");
    for (std::size_t i = 0; i < text.size();) {
        std::size_t next = i + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        input->insertText(text.substr(i, next - i));
        i = next;
    }
}

// The grade the tour's finger turned the wheel to.
std::string& pickedGrade() {
    static std::string grade;
    return grade;
}

// The tour's own Pictures folder in the app's home: two pictures of the camera roll and an
// album "旅行" (a sub-folder) of three, each of its own colour and time, so the album
// list has more than the camera roll to open.
void useTourPictures() {
    namespace fs = std::filesystem;
    const fs::path folder = foundation::AppHome::root() / "Pictures";
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    struct Picture {
        const char* file;
        ui::Color color;
        int minutes;
    };
    const Picture pictures[] = {
        {"IMG_0001.png", ui::Color::rgb255(232, 120, 90), 10},
        {"IMG_0002.png", ui::Color::rgb255(90, 170, 230), 20},
        {"旅行/IMG_0101.png", ui::Color::rgb255(70, 160, 110), 30},
        {"旅行/IMG_0102.png", ui::Color::rgb255(240, 200, 70), 40},
        {"旅行/IMG_0103.png", ui::Color::rgb255(150, 100, 200), 50},
    };
    std::error_code ec;
    fs::create_directories(folder / "旅行", ec);
    for (const Picture& p : pictures) {
        const fs::path file = folder / p.file;
        if (!ui::Image::filled({240, 180}, p.color, 1.0).writePng(file.string()))
            throw std::runtime_error("cannot write the tour's picture " + file.string());
        fs::last_write_time(file, old + std::chrono::minutes(p.minutes), ec);
    }
    services::PhotoLibrary::shared().useFolder(folder);
}

// The photo picker's screens on top of the composer.
std::shared_ptr<CTAssetsPickerController> photoPicker() {
    return std::dynamic_pointer_cast<CTAssetsPickerController>(ui::test::topPresentedController());
}

bool albumGridShown(const std::string& title) {
    auto picker = photoPicker();
    auto grid = picker ? std::dynamic_pointer_cast<CTAssetsViewController>(picker->topViewController()) : nullptr;
    if (!grid || grid->title() != title || grid->assets().empty() || !grid->view()->window()) return false;
    // The thumbnails are made off the main loop: the picture waits for every one on screen.
    for (const auto& cell : grid->collectionView()->visibleCells())
        if (auto shown = std::dynamic_pointer_cast<CTAssetsViewCell>(cell); shown && !shown->image()) return false;
    return true;
}

constexpr const char* kComposedTitle = "周末";
constexpr const char* kComposedText = "周末带孩子去哪儿";
// The word in its middle a person replaces, and what with.
constexpr ui::Range kReplacedWord{3, 2};
constexpr const char* kNewWord = "宝宝";
constexpr const char* kEditedText = "周末带宝宝去哪儿";
// Typed at its end, then taken back.
constexpr const char* kTypedThenTakenBack = "，周六见";

// The teacher who signs up on the tour (the sample server's demo data starts afresh on
// every tour and knows no such number).
constexpr const char* kNewTeacherPhone = "13812340001";
constexpr const char* kNewTeacherPassword = "newteacher1";

}  // namespace

std::vector<TourStep> clientTour(const std::string& phone, const std::string& password) {
    std::vector<TourStep> steps;
    steps.push_back({"landing", nullptr, [] { return ui::test::find<ZJIntroMainView>() != nullptr; }});
    // The sign-up road, as a new teacher takes it from the landing view: the role, the form,
    // then the profile completion; going back from both returns to the landing view, where
    // the demo teacher logs in.
    steps.push_back({"registration-role",
                     [] {
                         auto landing = ui::test::find<ZJIntroMainView>();
                         tapLink(landing ? landing->zjRegisterButton() : nullptr, "\"注册\" on the landing view");
                     },
                     [] { return ui::test::isTextShown("我是老师"); }});
    steps.push_back(linkStep(
        "registration", "\"我是老师\" of the role choice", [] { tapText("我是老师", "of the role choice"); },
        [] { return visible<ZJRegisteringViewController>() != nullptr; }, settled));
    steps.push_back({"registration-filled",
                     [] {
                         type("手机号码", kNewTeacherPhone);
                         type("设置密码，用于登录Tolvane", kNewTeacherPassword);
                     },
                     [] { return visible<ZJRegisteringViewController>() != nullptr; }});
    steps.push_back(linkStep(
        "profile-completion", "\"注 册\" of the registration", [] { tapText("注 册", "of the registration"); },
        [] { return visible<ZJUserInfoViewController>() != nullptr; }, settled));
    // The grade wheel turns under a finger: dragged two rows on and confirmed, the form shows
    // the third grade, not the first the wheel starts at.
    steps.push_back({"profile-grade-wheel",
                     [] {
                         auto form = visible<ZJUserInfoViewController>();
                         if (!form) throw std::runtime_error("the profile completion is not on screen");
                         tapLink(form->gradeTextField(), "the grade field of the profile completion");
                         ui::test::finishAnimations();
                         auto sheet = ui::test::find<ZJPickerView>();
                         auto wheel = sheet ? sheet->pickerWheel() : nullptr;
                         if (!wheel) throw std::runtime_error("the grade field opens no wheel");
                         const double mid = wheel->bounds().height() / 2;
                         if (!ui::test::dragWheel(*wheel, {80, mid + 32}, {80, mid - 32}, 0.4, 0.2))
                             throw std::runtime_error("the grade wheel cannot be dragged");
                         if (wheel->selectedRowInComponent(0) != 2)
                             throw std::runtime_error("the grade wheel did not turn two rows under the finger");
                         pickedGrade() = wheel->titleForRow(2, 0);
                         tapText("确定", "of the grade wheel", sheet);
                     },
                     [] {
                         auto form = visible<ZJUserInfoViewController>();
                         return form && form->gradeTextField() && !pickedGrade().empty() &&
                                form->gradeTextField()->text() == pickedGrade() &&
                                ui::test::find<ZJPickerView>() == nullptr && settled();
                     }});
    steps.push_back(linkStep(
        "profile-completion-closed", "the back buttons of the profile completion and the registration",
        [] {
            tapHeaderBack(visible<ZJUserInfoViewController>(), "the profile completion");
            ui::test::finishAnimations();
            tapHeaderBack(visible<ZJRegisteringViewController>(), "the registration");
        },
        [] { return ui::test::find<ZJIntroMainView>() != nullptr && !visible<ZJRegisteringViewController>(); },
        settled));
    steps.push_back({"login",
                     [] {
                         auto landing = ui::test::find<ZJIntroMainView>();
                         if (!landing) throw std::runtime_error("the landing view is not on screen");
                         ui::test::tap(need(landing->zjLoginButton(), "login button"));
                     },
                     [] { return visible<ZJLoginViewController>() != nullptr; }});
    steps.push_back({"login-filled",
                     [phone, password] {
                         type("手机号码/登录账号", phone);
                         type("密码", password);
                     },
                     [] { return visible<ZJLoginViewController>() != nullptr; }});
    steps.push_back({"tab-circles",
                     [] { ui::test::tap(need(ui::test::findByText("登 录"), "login button \"登 录\"")); },
                     circlesListed});
    // The circles tab's web banner opens its page; back from it the tab must look as it did
    // before (the picture is held against the one taken before the tap). The banner's timer
    // is stopped for these steps: on a busy machine it turned the page between the picture and
    // the tap, or while the web page was open, and the tap or the picture met another page.
    // The banner is given its timer again once the tour leaves the tab.
    steps.push_back({"circles-web-banner",
                     [] {
                         auto banner = circlesBanner();
                         banner->preparedClean();
                         banner->swipe()->scrollToItemAtIndex(banner->swipe()->numberOfItems() - 1, 0);
                     },
                     circlesListed});
    steps.push_back(linkStep(
        "circles-banner-page", "the web banner (\"服务条款\") of the circles tab",
        [] { tapLink(circlesBanner()->swipe(), "the web banner of the circles tab"); },
        [] { return visible<widgets::WebViewScreen>() != nullptr; },
        [] {
            auto web = visible<widgets::WebViewScreen>();
            return web && web->webView() && !web->webView()->isLoading() && settled();
        }));
    TourStep backFromPage = linkStep(
        "circles-banner-page-back", "\"返回\" of the banner's web page",
        [] {
            if (!ui::test::tapBackButton()) throw std::runtime_error("the web page has no back button on screen");
        },
        [] { return visible<widgets::WebViewScreen>() == nullptr; }, circlesListed);
    backFromPage.sameAs = "circles-web-banner";
    steps.push_back(std::move(backFromPage));
    steps.push_back({"tab-campus",
                     [] {
                         // Made paused, as the tab leaves it; its next appearance starts it.
                         circlesBanner()->initTimer();
                         ui::test::tapTab(0);
                     },
                     [] { return tabShown(0); }});
    // The demo teacher has a class whose check failed: the feed says so first, and its
    // "重新验证" opens the profile editor; back on the feed the alert is closed.
    steps.push_back(linkStep(
        "campus-reverify", "\"重新验证\" of the failed-class alert",
        [] {
            waitFor([] { return ui::test::topAlert() != nullptr; }, "the failed-class alert");
            if (!ui::test::pressAlertButton("重新验证"))
                throw std::runtime_error("the link \"重新验证\" is not on the failed-class alert");
        },
        [] { return visible<GGModifyProfileViewController>() != nullptr; },
        [] {
            auto editor = visible<GGModifyProfileViewController>();
            return editor && editor->tableView() && settled();
        }));
    steps.push_back({"campus-feed",
                     [] {
                         auto editor = visible<GGModifyProfileViewController>();
                         auto back = editor ? editor->navigationItem()->leftBarButtonItem() : nullptr;
                         if (!back) throw std::runtime_error("no back button on the profile editor");
                         ui::test::tapBarButtonItem(back);
                     },
                     [] {
                         closeAlert();
                         auto feed = visible<GGCircleViewController>();
                         return feed && !feed->topics().empty() && !ui::test::topAlert() &&
                                !feed->tableView()->headerView()->isLoading();
                     }});
    steps.push_back({"topic-detail",
                     [] {
                         auto feed = visible<GGCircleViewController>();
                         if (!feed || !ui::test::selectRow(*feed->tableView(), {feed->topicSection(), 0}))
                             throw std::runtime_error("no feed row to open");
                     },
                     [] {
                         auto detail = visible<GGCircleDetailViewController>();
                         return detail && detail->topic() && detail->topic()->topicUser &&
                                !detail->tableView()->headerView()->isLoading() && settled();
                     }});
    steps.push_back({"back-to-feed",
                     [] {
                         if (auto detail = visible<GGCircleDetailViewController>())
                             ui::test::tapBarButtonItem(detail->navigationItem()->leftBarButtonItem());
                     },
                     [] { return visible<GGCircleViewController>() != nullptr; }});
    // The mouse wheel takes the feed to its end and, slowly, three notches back up: the rows
    // stay where the wheel took them and the tab bar stays on screen.
    steps.push_back({"campus-feed-wheel-up",
                     [] {
                         auto feed = visible<GGCircleViewController>();
                         if (!feed) throw std::runtime_error("no feed to turn the wheel over");
                         const ui::Point onRows = ui::test::centerInRoot(*feed->tableView());
                         for (int notch = 0; notch < 30; ++notch) ui::test::wheelAt(onRows, -1);
                         for (int notch = 0; notch < 3; ++notch) {
                             if (!ui::test::wheelAt(onRows, 1))
                                 throw std::runtime_error("a notch of the wheel did not scroll the feed up");
                             foundation::RunLoop::main().runUntilIdle();
                         }
                     },
                     [] {
                         auto feed = visible<GGCircleViewController>();
                         auto table = feed ? feed->tableView() : nullptr;
                         auto tabs =
                             std::dynamic_pointer_cast<QVTabBarController>(feed ? feed->tabBarController() : nullptr);
                         return table && tabs && !tabs->isTabbarHidden() &&
                                table->contentOffset().y == table->maximumContentOffset().y - 120 && settled();
                     }});
    steps.push_back({"tab-me", [] { ui::test::tapTab(2); }, mePageShown});
    // The me tab: the signed-in user's page, the notices, the settings.
    steps.push_back({"me-page", nullptr, mePageShown});
    steps.push_back({"me-messages",
                     [] {
                         auto page = visible<GGMyViewController>();
                         if (!page || !page->hasStudentsProfile())
                             throw std::runtime_error("the me page is not on screen");
                         ui::test::tap(need(page->hasStudentsProfile()->messageButton(), "messages button"));
                     },
                     [] {
                         auto list = visible<GGMessageViewController>();
                         return list && !list->messages().empty() && settled();
                     }});
    steps.push_back({"me-settings",
                     [] {
                         auto nav = ui::test::visibleNavigationController();
                         if (!nav) throw std::runtime_error("no navigation on screen");
                         nav->popViewController(false);
                         if (!visible<GGMyViewController>()) throw std::runtime_error("the me page is not on screen");
                         tapRightItem("settings button");
                     },
                     [] {
                         auto setup = visible<GGSetupViewController>();
                         return setup && setup->cacheLabel() && !setup->cacheLabel()->text().empty();
                     }});
    steps.push_back({"circles-list",
                     [] {
                         // Settings hide the tab bar: back to the me page first.
                         if (auto nav = ui::test::visibleNavigationController()) nav->popToRootViewController(false);
                         ui::test::tapTab(1);
                     },
                     circlesListed});
    // The signed-in teacher's profile form, opened for editing and closed again. No control
    // of the me page sends its edit action: the step sends it.
    steps.push_back({"profile-edit",
                     [] {
                         ui::test::tapTab(2);
                         if (auto nav = ui::test::visibleNavigationController()) nav->popToRootViewController(false);
                         waitFor(mePageShown, "the me page");
                         visible<GGMyViewController>()->editButtonAction(nullptr);
                     },
                     [] {
                         auto profile = visible<GGUserInfoViewController>();
                         return profile && !profile->teacherClasses().empty() && settled();
                     }});
    // A class row's address-book button opens the phone's address-book picker.
    steps.push_back({"profile-address-book",
                     [] {
                         auto profile = visible<GGUserInfoViewController>();
                         if (!profile) throw std::runtime_error("the profile form is not on screen");
                         auto row = std::dynamic_pointer_cast<GGTeacherInfoCell>(
                             profile->tableView()->cellForRowAtIndexPath({0, 0}));
                         if (!row) throw std::runtime_error("no class row on the profile form");
                         ui::test::tap(need(row->contactButton(), "address-book button"));
                     },
                     [] { return visible<GGSelectPhoneContactViewController>() != nullptr && settled(); }});
    steps.push_back({"profile-edit-closed",
                     [] {
                         if (auto nav = ui::test::visibleNavigationController()) nav->popToRootViewController(false);
                     },
                     [] { return visible<GGUserInfoViewController>() == nullptr && tabShown(2); }});
    // Publishing on the campus tab: the post menu's share choice lists the ready-made
    // topics, whose last button opens the composer; closing it returns to the feed.
    steps.push_back(linkStep(
        "post-menu", "the pencil of the campus feed",
        [] {
            ui::test::tapTab(0);
            openPostMenu();
        },
        postMenuShown, [] { return ui::test::isTextShown(GGPostMenuView::kShareTitle); }));
    steps.push_back(linkStep(
        "ready-made-topics", "\"分享话题\" of the post menu",
        // The words under the picture only label it: the picture takes the tap.
        [] { tapLink(GGPostMenuView::shareInstance()->shareButton(), "\"分享话题\" of the post menu"); },
        [] { return visible<GGShareTopicsController>() != nullptr; },
        [] {
            auto list = visible<GGShareTopicsController>();
            return list && list->topicItemsArray() && settled();
        }));
    steps.push_back({"topic-composer",
                     [] {
                         auto list = visible<GGShareTopicsController>();
                         if (!list) throw std::runtime_error("the ready-made topics are not on screen");
                         ui::test::tap(list->topicsView()->userDefineBtn());
                     },
                     [] { return visible<GGPostViewController>() != nullptr; }});
    // The composer's photo button, the chooser's album: the picker lands on the camera
    // roll; a tap on the album's name in the bar leads to the albums, where another album
    // opens.
    steps.push_back(linkStep(
        "photo-picker", "the composer's photo button, then \"从手机相册选择\"",
        [] {
            useTourPictures();
            auto composer = visible<GGPostViewController>();
            if (!composer) throw std::runtime_error("the composer is not on screen");
            tapLink(composer->photoButton(), "the composer's photo button");
            auto chooser = GGPhotoPoupView::sharedInstance();
            waitFor(
                [&] {
                    auto album = chooser->photoAlbumButton();
                    return album && album->window() != nullptr;
                },
                "the photo source chooser");
            tapLink(chooser->photoAlbumButton(), "the photo source chooser's album button");
        },
        [] { return photoPicker() != nullptr; },
        [] { return albumGridShown(services::PhotoLibrary::cameraRollName()); }));
    steps.push_back(linkStep(
        "photo-albums", "the album name over the camera roll's grid",
        [] { tapText(services::PhotoLibrary::cameraRollName(), "over the camera roll's grid"); },
        [] {
            auto picker = photoPicker();
            return picker && std::dynamic_pointer_cast<CTAssetsGroupViewController>(picker->topViewController());
        },
        [] {
            auto list = std::dynamic_pointer_cast<CTAssetsGroupViewController>(photoPicker()->topViewController());
            return list && list->groups().size() == 2;
        }));
    steps.push_back(linkStep(
        "photo-album-trip", "the album \"旅行\" of the album list", [] { tapText("旅行", "of the album list"); },
        [] { return albumGridShown("旅行"); }, [] { return albumGridShown("旅行"); }));
    steps.push_back({"photo-picker-closed",
                     [] {
                         auto picker = photoPicker();
                         auto grid = picker ? picker->topViewController() : nullptr;
                         if (!grid) throw std::runtime_error("the photo picker is not on screen");
                         ui::test::tapBarButtonItem(grid->navigationItem()->rightBarButtonItem());
                     },
                     [] { return visible<GGPostViewController>() != nullptr && !photoPicker(); }});
    steps.push_back({"topic-composer-closed",
                     [] {
                         auto composer = visible<GGPostViewController>();
                         if (!composer || !composer->navigationController())
                             throw std::runtime_error("the composer is not on screen");
                         composer->navigationController()->dismissViewController(true);
                     },
                     [] { return tabShown(0) && visible<GGCircleViewController>() != nullptr; }});
    // The school page and the assessment booking, which no screen opens: pushed on the
    // campus tab; the expert questions from the school page's entry.
    steps.push_back({"school-page",
                     [] {
                         closeAlert();
                         auto nav = ui::test::visibleNavigationController();
                         if (!nav) throw std::runtime_error("no navigation on screen");
                         nav->popToRootViewController(false);
                         auto page = ui::make<GGSchoolViewController>();
                         page->setHidesBottomBarWhenPushed(true);
                         nav->pushViewController(page, false);
                     },
                     [] {
                         auto page = visible<GGSchoolViewController>();
                         return page && page->schoolPage() && !page->tableView()->isInLazyEvent() && settled();
                     }});
    steps.push_back({"expert-list",
                     [] {
                         auto page = visible<GGSchoolViewController>();
                         if (!page || !ui::test::selectRow(*page->tableView(), {1, 1}))
                             throw std::runtime_error("no expert entry on the school page");
                     },
                     [] {
                         auto list = visible<GGExpertListViewController>();
                         return list && (!list->asks().empty() || !list->replys().empty()) && settled();
                     }});
    steps.push_back({"assessment-booking",
                     [] {
                         auto nav = ui::test::visibleNavigationController();
                         if (!nav) throw std::runtime_error("no navigation on screen");
                         nav->popToRootViewController(false);
                         auto booking = ui::make<GGYuYueViewController>();
                         booking->setHidesBottomBarWhenPushed(true);
                         nav->pushViewController(booking, false);
                     },
                     [] {
                         auto booking = visible<GGYuYueViewController>();
                         auto count = booking ? booking->outlets().prebookCountLabel.lock() : nullptr;
                         return count && !count->text().empty() && settled();
                     }});
    steps.push_back({"assessment-booking-closed",
                     [] {
                         if (auto nav = ui::test::visibleNavigationController()) nav->popToRootViewController(false);
                     },
                     [] { return tabShown(0) && visible<GGCircleViewController>() != nullptr; }});
    // The me tab's profile editor, opened from the own page's header.
    steps.push_back(linkStep(
        "me-profile-editor", "the avatar in the me page's header",
        [] {
            closeAlert();
            ui::test::tapTab(2);
            if (auto nav = ui::test::visibleNavigationController()) nav->popToRootViewController(false);
            waitFor(mePageShown, "the me page");
            auto page = visible<GGMyViewController>();
            auto header = page ? page->hasStudentsProfile() : nullptr;
            tapLink(header ? header->avatarImageView() : nullptr, "the avatar in the me page's header");
        },
        [] { return visible<GGModifyProfileViewController>() != nullptr; },
        [] {
            auto editor = visible<GGModifyProfileViewController>();
            return editor && editor->tableView() && settled();
        }));
    // The personal information page, which no screen opens: shown over the tabs, then closed.
    steps.push_back({"me-personal-information",
                     [] {
                         auto nav = ui::test::visibleNavigationController();
                         if (!nav) throw std::runtime_error("no navigation on screen");
                         nav->popToRootViewController(false);
                         nav->presentViewController(QVViewController::controller<ZJInformationViewController>(), false);
                     },
                     [] {
                         auto page = visible<ZJInformationViewController>();
                         return page && page->userInfoView() && page->userType() == 5;
                     }});
    steps.push_back({"me-personal-information-closed",
                     [] {
                         auto page = visible<ZJInformationViewController>();
                         if (!page) throw std::runtime_error("the personal information page is not on screen");
                         page->dismissViewController(false);
                     },
                     [] { return tabShown(2) && visible<ZJInformationViewController>() == nullptr; }});
    // The contacts: the class address book from the me page, a discussion group's chat,
    // and the list of the users the teacher follows.
    steps.push_back({"address-book",
                     [] {
                         closeAlert();
                         ui::test::tapTab(2);
                         auto page = visible<GGMyViewController>();
                         if (!page || !ui::test::selectRow(*page->tableView(), {0, 0}))
                             throw std::runtime_error("no address-book row on the me page");
                     },
                     [] {
                         auto book = visible<GGContactViewController>();
                         return book && !book->groups().empty() && settled();
                     }});
    steps.push_back({"group-list",
                     [] {
                         auto book = visible<GGContactViewController>();
                         if (!book || !ui::test::selectRow(*book->tableView(), {0, 0}))
                             throw std::runtime_error("no discussion-group row in the address book");
                     },
                     [] {
                         auto list = visible<GGGroupListViewController>();
                         return list && !list->groups().empty() && !list->isLoading() && settled();
                     }});
    steps.push_back({"group-chat",
                     [] {
                         auto list = visible<GGGroupListViewController>();
                         if (!list || !ui::test::selectRow(*list->tableView(), {0, 0}))
                             throw std::runtime_error("no discussion group to open");
                     },
                     [] {
                         auto chat = visible<GGGroupChatViewController>();
                         return chat && chat->messages() && !chat->messages()->empty() && !chat->isLoadingHistory() &&
                                settled();
                     }});
    steps.push_back(linkStep(
        "follows-list", "the follow count (\"关注\") in the me page's header",
        [] {
            if (auto nav = ui::test::visibleNavigationController()) nav->popToRootViewController(false);
            waitFor(mePageShown, "the me page");
            auto page = visible<GGMyViewController>();
            auto header = page ? page->hasStudentsProfile() : nullptr;
            tapLink(header ? header->firstButton() : nullptr, "the follow count in the me page's header");
        },
        [] { return visible<GGRecommendViewController>() != nullptr; },
        [] {
            auto list = visible<GGRecommendViewController>();
            return list && !list->users().empty() && !list->isLoading() && settled();
        }));
    // Back to the circles tab (the follows list hides the tab bar: back to the me page first).
    steps.push_back({"circles-again",
                     [] {
                         closeAlert();
                         if (auto nav = ui::test::visibleNavigationController()) nav->popToRootViewController(false);
                         ui::test::tapTab(1);
                     },
                     circlesListed});
    // A circle's page (its intro panel the first time) and one of its posts.
    steps.push_back({"circle-page",
                     [] {
                         auto list = ui::test::find<GGGroupMainView>();
                         if (!list || !ui::test::selectRow(*list->qvTable(), {0, 0}))
                             throw std::runtime_error("no circle row to open");
                     },
                     [] {
                         auto page = visible<GGGroup2ListViewController>();
                         return page && page->circleItem() && !page->circleListArray().empty() &&
                                !page->listView()->qvTable()->isInLazyEvent() && settled();
                     }});
    steps.push_back({"circle-post",
                     [] {
                         auto page = visible<GGGroup2ListViewController>();
                         if (!page) throw std::runtime_error("the circle page is not on screen");
                         if (auto intro = page->circleIntro()) intro->hide();
                         if (!ui::test::selectRow(*page->listView()->qvTable(), {0, 0}))
                             throw std::runtime_error("no post row to open");
                     },
                     [] {
                         auto post = visible<GGGroupDetailViewController>();
                         return post && post->detailItem() && !post->detailView()->qvTable()->isInLazyEvent() &&
                                settled();
                     }});
    // Back on the circle's page, its footer's post button opens the composer; with the title
    // written, a finger on the white under the content box's lines starts editing the content
    // and the keys type into it.
    steps.push_back(linkStep(
        "circle-composer", "\"发话题\" in the circle page's footer",
        [] {
            if (auto nav = ui::test::visibleNavigationController()) nav->popViewController(false);
            auto page = visible<GGGroup2ListViewController>();
            if (!page) throw std::runtime_error("the circle page is not on screen");
            // The words are part of the button's picture.
            auto footer = page->listView()->footer();
            tapLink(footer ? footer->postBtn() : nullptr, "\"发话题\" in the circle page's footer");
        },
        [] { return visible<ZJCirclePostController>() != nullptr; }, settled));
    steps.push_back({"circle-composer-typed",
                     [] {
                         auto composer = visible<ZJCirclePostController>();
                         auto box =
                             composer && composer->postView() ? composer->postView()->contentTextView() : nullptr;
                         if (!box) throw std::runtime_error("the composer's content box is not on screen");
                         // The title first, as a person writes it.
                         tapLink(composer->postView()->titleField(), "the composer's title field");
                         typeAsKeys(kComposedTitle);
                         waitFor([] { return ui::Keyboard::shared().isVisible() && settled(); }, "the keyboard");
                         // The white under the empty box's five lines, which reads as more of it.
                         const ui::Rect shown = box->convertRectToView(box->bounds(), nullptr);
                         ui::test::tapAt(ui::Point{shown.midX(), shown.maxY() + 60});
                         typeAsKeys(kComposedText);
                     },
                     [] {
                         auto composer = visible<ZJCirclePostController>();
                         return composer && composer->postView()->titleField()->text() == kComposedTitle &&
                                composer->postView()->contentTextView()->text() == kComposedText &&
                                ui::Keyboard::shared().isVisible() && settled();
                     }});
    // In the middle of what was typed, a double tap takes the word 孩子, 宝宝 is typed over it,
    // Shift+Left twice selects the new word and Ctrl+C copies it. The tour runs without the
    // window, so the pasteboard is the app's own: the desktop's clipboard is never touched.
    steps.push_back(
        {"circle-composer-edited",
         [] {
             auto composer = visible<ZJCirclePostController>();
             auto box = composer && composer->postView() ? composer->postView()->contentTextView() : nullptr;
             auto text = box ? box->internalTextView() : nullptr;
             if (!text) throw std::runtime_error("the composer's content box is not on screen");
             // One point into 孩, the word's first character.
             const ui::Rect word = text->textPositions().caretRect(kReplacedWord.location);
             ui::test::doubleTapAt(text->convertPointToView({word.x() + 1, word.y() + word.height() / 2}, nullptr));
             if (text->selectedRange() != kReplacedWord)
                 throw std::runtime_error("a double tap on 孩子 did not select it");
             typeAsKeys(kNewWord);
             ui::test::pressKey(ui::TextKey::Left, true);
             ui::test::pressKey(ui::TextKey::Left, true);
             if (!ui::test::pressKey(ui::TextKey::Copy))
                 throw std::runtime_error("Ctrl+C copied nothing out of the content box");
         },
         [] {
             auto composer = visible<ZJCirclePostController>();
             auto text = composer ? composer->postView()->contentTextView()->internalTextView() : nullptr;
             return text && text->text() == kEditedText && text->selectedRange() == kReplacedWord &&
                    ui::Pasteboard::general().string() == kNewWord && settled();
         }});
    // More typed at the end, then taken back with Ctrl+Z: the text is as it was.
    steps.push_back({"circle-composer-undone",
                     [] {
                         auto composer = visible<ZJCirclePostController>();
                         auto text = composer && composer->postView()
                                         ? composer->postView()->contentTextView()->internalTextView()
                                         : nullptr;
                         if (!text) throw std::runtime_error("the composer's content box is not on screen");
                         ui::test::pressKey(ui::TextKey::TextEnd);
                         typeAsKeys(kTypedThenTakenBack);
                         if (text->text() != std::string(kEditedText) + kTypedThenTakenBack)
                             throw std::runtime_error("the typing at the end of the content box did not land");
                         if (!ui::test::pressKey(ui::TextKey::Undo))
                             throw std::runtime_error("Ctrl+Z took nothing back");
                     },
                     [] {
                         auto composer = visible<ZJCirclePostController>();
                         auto text = composer && composer->postView()
                                         ? composer->postView()->contentTextView()->internalTextView()
                                         : nullptr;
                         return text && text->text() == kEditedText &&
                                text->selectedRange() == ui::Range(foundation::utf16Length(kEditedText), 0) &&
                                settled();
                     }});
    // Back on the circles tab, its footer opens the circles one may still join.
    steps.push_back({"more-circles",
                     [] {
                         if (auto nav = ui::test::visibleNavigationController()) nav->popToRootViewController(false);
                         auto list = ui::test::find<GGGroupMainView>();
                         if (!list || !list->footer()) throw std::runtime_error("the circles list is not on screen");
                         // The tab bar covers the lower part of the button: tap its top.
                         auto button = need(list->footer()->clickBtn(), "more circles button");
                         const ui::Point centre = ui::test::centerInRoot(*button);
                         ui::test::tapAt({centre.x, centre.y - 6});
                     },
                     [] {
                         auto more = visible<ZJGetMoreCircleViewController>();
                         return more && !more->isInLazyEvent() && !more->moreCircle().empty() && settled();
                     }});
    // Parent meetings: a class's list, one meeting from it, then composing a new one from a
    // ready-made subject.
    steps.push_back(linkStep(
        "meeting-list", "\"往期回顾\" of the campus banner",
        [] {
            // The more-circles page hides the tab bar: back to the circles list first.
            if (auto nav = ui::test::visibleNavigationController()) nav->popToRootViewController(false);
            ui::test::tapTab(0);
            waitFor(feedShown, "the campus feed");
            closeAlert();
            auto feed = visible<GGCircleViewController>();
            auto banner = feed ? feed->bannerView() : nullptr;
            if (!banner) throw std::runtime_error("the campus banner is not on screen");
            // The banner turns by itself: swipe back to its first page, the past meetings.
            banner->scrollToItemAtIndex(0, 0);
            ui::test::finishAnimations();
            tapText("往期回顾", "of the campus banner", banner);
        },
        [] { return visible<GGMeetingListViewController>() != nullptr; },
        [] {
            auto list = visible<GGMeetingListViewController>();
            return list && settled() && (!list->nowMeeting().empty() || !list->lastMeeting().empty());
        }));
    steps.push_back({"meeting-detail",
                     [] {
                         auto list = visible<GGMeetingListViewController>();
                         if (!list) throw std::runtime_error("the meeting list is not on screen");
                         if (list->tableView()->numberOfRowsInSection(0) == 0)
                             tapText("往期回顾", "of the meeting list", list->view());
                         if (!ui::test::selectRow(*list->tableView(), {0, 0}))
                             throw std::runtime_error("no meeting row to open");
                     },
                     [] {
                         auto detail = visible<GGMeetingDetailViewController>();
                         if (ui::test::topAlert()) ui::test::pressAlertButton("取消");
                         auto content = detail ? detail->outlets().contentLabel.lock() : nullptr;
                         return detail && detail->topic() && !detail->topic()->topicTitle.description().empty() &&
                                content && content->text() != GGMeetingDetailViewController::kLoadingText &&
                                !ui::test::topAlert() && settled();
                     }});
    // The banner's last page, the meetings to come, opens the same list on its future tab.
    steps.push_back(linkStep(
        "meeting-list-future", "\"下期预告？\" of the campus banner",
        [] {
            if (auto nav = ui::test::visibleNavigationController()) nav->popToRootViewController(false);
            waitFor(feedShown, "the campus feed");
            closeAlert();
            auto feed = visible<GGCircleViewController>();
            auto banner = feed ? feed->bannerView() : nullptr;
            if (!banner || banner->numberOfItems() == 0) throw std::runtime_error("the campus banner is not on screen");
            banner->scrollToItemAtIndex(banner->numberOfItems() - 1, 0);
            ui::test::finishAnimations();
            tapText("下期预告？", "of the campus banner", banner);
        },
        [] { return visible<GGMeetingListViewController>() != nullptr; },
        [] {
            auto list = visible<GGMeetingListViewController>();
            return list && settled() && ui::test::isTextShown("下期预告", list->view());
        }));
    steps.push_back(linkStep(
        "meeting-chooser", "\"发起家长会\" of the campus post menu",
        [] {
            if (auto nav = ui::test::visibleNavigationController()) nav->popToRootViewController(false);
            openPostMenu();
            // The words under the picture only label it: the picture takes the tap.
            tapLink(GGPostMenuView::shareInstance()->meetingButton(), "\"发起家长会\" of the campus post menu");
        },
        [] { return visible<GGSelectMeetingViewController>() != nullptr; },
        [] {
            auto chooser = visible<GGSelectMeetingViewController>();
            return chooser && !chooser->meetings()->empty() && settled();
        }));
    steps.push_back(linkStep(
        "meeting-composer", "the add button of the chooser's first subject",
        [] {
            auto chooser = visible<GGSelectMeetingViewController>();
            if (!chooser) throw std::runtime_error("the meeting chooser is not on screen");
            auto row = std::dynamic_pointer_cast<GGMeetingCell>(chooser->tableView()->cellForRowAtIndexPath({0, 0}));
            tapLink(row ? row->addButton() : nullptr, "the add button of the chooser's first subject");
        },
        [] { return visible<GGPostMeetingViewController>() != nullptr; },
        [] {
            auto composer = visible<GGPostMeetingViewController>();
            return composer && !composer->topics().empty() && settled();
        }));
    // The day wheels dragged one row on, the end's and then the start's (a start after the end
    // is refused): the meeting starts tomorrow at this hour.
    steps.push_back({"meeting-start-tomorrow",
                     [] {
                         auto composer = visible<GGPostMeetingViewController>();
                         if (!composer) throw std::runtime_error("the meeting composer is not on screen");
                         const auto nextDay = [&](const std::shared_ptr<ui::Button>& button, const std::string& what) {
                             tapLink(button, "the " + what + " of the meeting composer");
                             ui::test::finishAnimations();
                             auto wheel = composer->outlets().timePicker.lock();
                             if (!wheel || !wheel->window())
                                 throw std::runtime_error("the " + what + " opens no date wheel");
                             const double mid = wheel->bounds().height() / 2;
                             if (!ui::test::dragWheel(*wheel, {60, mid + 16}, {60, mid - 16}, 0.4, 0.2))
                                 throw std::runtime_error("the day wheel cannot be dragged");
                             tapText("确定", "of the date wheel", composer->outlets().datePickerView.lock());
                             ui::test::finishAnimations();
                         };
                         nextDay(composer->outlets().endTimeButton.lock(), "end time");
                         nextDay(composer->outlets().startTimeButton.lock(), "start time");
                     },
                     [] {
                         auto composer = visible<GGPostMeetingViewController>();
                         if (!composer || composer->startTime() <= 0 || ui::test::topAlert()) return false;
                         const foundation::Date start{composer->startTime() / 1000};
                         foundation::Date tomorrow = foundation::Calendar::now();
                         tomorrow.secondsSince1970 += 86400;
                         return foundation::Calendar::format(start, "yyyy-MM-dd") ==
                                    foundation::Calendar::format(tomorrow, "yyyy-MM-dd") &&
                                settled();
                     }});
    // Back on the subject chooser, the custom-theme button opens the topic composer in its
    // meeting mode.
    steps.push_back({"meeting-custom-theme",
                     [] {
                         auto nav = ui::test::visibleNavigationController();
                         if (!nav) throw std::runtime_error("no navigation on screen");
                         nav->popToRootViewController(false);
                         auto chooser = visible<GGSelectMeetingViewController>();
                         if (!chooser) throw std::runtime_error("the subject chooser is not on screen");
                         ui::test::tap(
                             need(ui::test::findByText("自定义主题", chooser->view()), "custom-theme button"));
                     },
                     [] {
                         auto editor = visible<GGPostViewController>();
                         return editor && editor->isPostMeeting() && settled();
                     }});
    return steps;
}

}  // namespace app
