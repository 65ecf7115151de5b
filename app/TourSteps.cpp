#include "TourSteps.h"

#include <stdexcept>

#include "campus/GGCircleDetailViewController.h"
#include "campus/GGCircleViewController.h"
#include "kit/QVTabBarController.h"
#include "shell/ZJIntroMainView.h"
#include "shell/ZJIntroViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "shell/ZJLoginViewController.h"
#include "ui/Button.h"
#include "ui/NavigationItem.h"
#include "ui/TextField.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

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
    return steps;
}

}  // namespace app
