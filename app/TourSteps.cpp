#include "TourSteps.h"

#include <stdexcept>

#include "campus/GGCircleDetailViewController.h"
#include "campus/GGCircleViewController.h"
#include "circles/GGGroup2ListViewController.h"
#include "circles/GGGroupDetailViewController.h"
#include "circles/GGGroupMainView.h"
#include "kit/QVTabBarController.h"
#include "me/GGMessageViewController.h"
#include "me/GGMyViewController.h"
#include "me/GGSetupViewController.h"
#include "shell/ZJIntroMainView.h"
#include "shell/ZJIntroViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "shell/ZJLoginViewController.h"
#include "shell/ZJRegisteringViewController.h"
#include "shell/ZJUserInfoViewController.h"
#include "ui/Button.h"
#include "ui/NavigationItem.h"
#include "ui/TextField.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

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

// No spinner over the visible screen.
bool settled() {
    auto screen = ui::test::visibleViewController();
    if (!screen || !screen->view()) return false;
    auto prompt = widgets::ProgressPrompt::promptForView(*screen->view());
    return !(prompt && prompt->isVisible());
}

bool tabShown(std::size_t index) {
    auto root = ZJLaunchProgress::sharedInstance()->zjIntroViewController();
    if (!root || !root->tabbarController()) return false;
    auto tabs = root->tabbarController();
    return ui::test::visibleNavigationController() && tabs->selectedIndex() == index &&
           ui::test::topPresentedController() != nullptr && tabs->view()->window() != nullptr;
}

}  // namespace

std::vector<TourStep> clientTour(const std::string& phone, const std::string& password) {
    std::vector<TourStep> steps;
    steps.push_back({"landing", nullptr, [] { return ui::test::find<ZJIntroMainView>() != nullptr; }});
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
                     [] { return tabShown(1); }});
    steps.push_back({"tab-campus", [] { ui::test::tapTab(0); }, [] { return tabShown(0); }});
    // The demo teacher has a class whose check failed: the feed says so first.
    steps.push_back({"campus-feed",
                     [] {
                         if (ui::test::topAlert()) ui::test::pressAlertButton("取消");
                     },
                     [] {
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
                                !detail->tableView()->headerView()->isLoading();
                     }});
    steps.push_back({"back-to-feed",
                     [] {
                         if (auto detail = visible<GGCircleDetailViewController>())
                             ui::test::tapBarButtonItem(detail->navigationItem()->leftBarButtonItem());
                     },
                     [] { return visible<GGCircleViewController>() != nullptr; }});
    steps.push_back({"tab-me", [] { ui::test::tapTab(2); }, [] { return tabShown(2); }});
    // The sign-up road, opened as the landing view's teacher button opens it, then its
    // profile completion; closing it returns to the tabs.
    steps.push_back({"registration",
                     [] {
                         auto root = ZJLaunchProgress::sharedInstance()->zjIntroViewController();
                         if (!root) throw std::runtime_error("no root screen");
                         root->introMainViewDidClickRegisterIsTeacher(true);
                     },
                     [] { return visible<ZJRegisteringViewController>() != nullptr; }});
    steps.push_back({"profile-completion",
                     [] {
                         auto registering = visible<ZJRegisteringViewController>();
                         if (!registering) throw std::runtime_error("the registration is not on screen");
                         registering->gotoCompleteUserInformation();
                     },
                     [] { return visible<ZJUserInfoViewController>() != nullptr; }});
    steps.push_back({"profile-completion-closed",
                     [] {
                         auto completion = visible<ZJUserInfoViewController>();
                         if (!completion || !completion->navigationController())
                             throw std::runtime_error("the profile completion is not on screen");
                         completion->navigationController()->dismissViewController(true);
                     },
                     [] { return tabShown(2) && visible<ZJUserInfoViewController>() == nullptr; }});
    // The me tab: the signed-in user's page, the notices, the settings.
    steps.push_back({"me-page", nullptr, [] {
                         auto page = visible<GGMyViewController>();
                         return page && (page->teacher() || page->student()) && settled();
                     }});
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
                         auto page = visible<GGMyViewController>();
                         if (!page) throw std::runtime_error("the me page is not on screen");
                         page->pushSetupController();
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
                     [] {
                         auto list = ui::test::find<GGGroupMainView>();
                         return tabShown(1) && list && list->window() && !list->qvTable()->isInLazyEvent() &&
                                list->qvTable()->numberOfRowsInSection(0) > 0;
                     }});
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
                         page->gGGroup2ListViewDidSelectedArticlesAtIndex(0);
                     },
                     [] {
                         auto post = visible<GGGroupDetailViewController>();
                         return post && post->detailItem() && !post->detailView()->qvTable()->isInLazyEvent() &&
                                settled();
                     }});
    return steps;
}

}  // namespace app
