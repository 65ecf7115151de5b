#include "TourSteps.h"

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
#include "circles/ZJGetMoreCircleViewController.h"
#include "contacts/GGContactViewController.h"
#include "contacts/GGGroupChatViewController.h"
#include "contacts/GGGroupListViewController.h"
#include "contacts/GGRecommendViewController.h"
#include "contacts/GGSelectPhoneContactViewController.h"
#include "core/SessionStore.h"
#include "kit/QVNavigationController.h"
#include "kit/QVTabBarController.h"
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
#include "shell/GGTeacherInfoCell.h"
#include "shell/GGUserInfoViewController.h"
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
                     circlesListed});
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
    steps.push_back({"tab-me", [] { ui::test::tapTab(2); }, mePageShown});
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
    // The signed-in teacher's profile form, opened for editing and closed again.
    steps.push_back({"profile-edit",
                     [] {
                         auto nav = ui::test::visibleNavigationController();
                         if (!nav) throw std::runtime_error("no navigation on screen");
                         auto profile = ui::make<GGUserInfoViewController>();
                         profile->setIsEditProfile(true);
                         profile->setHidesBottomBarWhenPushed(true);
                         nav->pushViewController(profile, false);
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
                     [] { return visible<GGUserInfoViewController>() == nullptr && tabShown(1); }});
    // Publishing on the campus tab: the post menu's share choice lists the ready-made
    // topics, whose last button opens the composer; closing it returns to the feed.
    steps.push_back({"ready-made-topics",
                     [] {
                         ui::test::tapTab(0);
                         auto feed = visible<GGCircleViewController>();
                         if (!feed) throw std::runtime_error("the feed is not on screen");
                         feed->onClickRight();
                         ui::test::tap(need(GGPostMenuView::shareInstance()->shareButton(), "post menu"));
                     },
                     [] {
                         auto list = visible<GGShareTopicsController>();
                         return list && list->topicItemsArray() && settled();
                     }});
    steps.push_back({"topic-composer",
                     [] {
                         auto list = visible<GGShareTopicsController>();
                         if (!list) throw std::runtime_error("the ready-made topics are not on screen");
                         ui::test::tap(list->topicsView()->userDefineBtn());
                     },
                     [] { return visible<GGPostViewController>() != nullptr; }});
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
    steps.push_back({"me-profile-editor",
                     [] {
                         closeAlert();
                         ui::test::tapTab(2);
                         if (auto nav = ui::test::visibleNavigationController()) nav->popToRootViewController(false);
                         auto page = visible<GGMyViewController>();
                         if (!page) throw std::runtime_error("the me page is not on screen");
                         page->didClickTopImageView();
                     },
                     [] {
                         auto editor = visible<GGModifyProfileViewController>();
                         return editor && editor->tableView() && settled();
                     }});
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
    steps.push_back({"follows-list",
                     [] {
                         if (auto nav = ui::test::visibleNavigationController()) nav->popToRootViewController(false);
                         auto page = visible<GGMyViewController>();
                         if (!page || !page->hasStudentsProfile())
                             throw std::runtime_error("the me page is not on screen");
                         // The follow count of the header, as its button sends it.
                         page->hasStudentsProfile()->firstButtonAction(nullptr);
                     },
                     [] {
                         auto list = visible<GGRecommendViewController>();
                         return list && !list->users().empty() && !list->isLoading() && settled();
                     }});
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
    steps.push_back({"meeting-list",
                     [] {
                         ui::test::tapTab(0);
                         if (ui::test::topAlert()) ui::test::pressAlertButton("取消");
                         auto user = SessionStore::currentUser();
                         auto nav = ui::test::visibleNavigationController();
                         if (!user || !user->classItems || user->classItems->empty() || !nav)
                             throw std::runtime_error("no class to list the meetings of");
                         auto list = ui::make<GGMeetingListViewController>();
                         list->setClassItem(user->classItems->front());
                         list->setHidesBottomBarWhenPushed(true);
                         nav->pushViewController(list, false);
                     },
                     [] {
                         auto list = visible<GGMeetingListViewController>();
                         return list && settled() && (!list->nowMeeting().empty() || !list->lastMeeting().empty());
                     }});
    steps.push_back({"meeting-detail",
                     [] {
                         auto list = visible<GGMeetingListViewController>();
                         if (!list) throw std::runtime_error("the meeting list is not on screen");
                         if (list->nowMeeting().empty()) list->meetingButtonAction(list->meetingButtons()[0].get());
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
    steps.push_back({"meeting-composer",
                     [] {
                         auto nav = ui::test::visibleNavigationController();
                         if (!nav) throw std::runtime_error("no navigation on screen");
                         nav->popToRootViewController(false);
                         auto chooser = ui::make<GGSelectMeetingViewController>();
                         nav->presentViewController(ui::make<QVNavigationController>(chooser), false);
                     },
                     [] {
                         auto chooser = visible<GGSelectMeetingViewController>();
                         if (chooser && !chooser->meetings()->empty()) {
                             auto row = std::dynamic_pointer_cast<GGMeetingCell>(
                                 chooser->tableView()->cellForRowAtIndexPath({0, 0}));
                             if (row) ui::test::tap(row->addButton());
                         }
                         auto composer = visible<GGPostMeetingViewController>();
                         return composer && !composer->topics().empty();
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
