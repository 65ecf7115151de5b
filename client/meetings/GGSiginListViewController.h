#pragma once
// Who has signed in to a meeting ("已签到") and who has not ("未签到"), a tab for each, a
// count line and, on the not-signed-in tab, a button per parent that reminds the parent to
// sign in. A row opens the user's page. Openers set `topic` and `meetingUserType` (0 the
// signed-in tab first, 1 the not-signed-in tab) and push it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GGTopicItem.h"
#include "core/MutableList.h"
#include "kit/ScreenRequest.h"
#include "kit/SubBaseViewController.h"
#include "meetings/GGSiginUserListCellDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGUserItem;

class GGSiginListViewController : public SubBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public GGSiginUserListCellDelegate {
  public:
    static constexpr const char* kNibName = "GGSiginListViewController";
    static constexpr const char* kUnsignedPath = "pm/listUnSignInUser.do";
    static constexpr const char* kRemindPath = "message/remindSignIn.do";
    static constexpr const char* kTipShownKey = "KEY_SHOW_SIGIN_TIP";
    static constexpr const char* kPageName = "meeting_unchecklist";
    static constexpr const char* kTipText = "提醒家长来签到，不让Ta错过本次家长会主题";
    static constexpr int kSignedTag = 100;
    static constexpr int kUnsignedTag = 101;

    GGSiginListViewController() : SubBaseViewController(kNibName) {}
    ~GGSiginListViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    MutableList<GGUserItem> siginUsers();
    MutableList<GGUserItem> unSinginUsers();

    void setup();
    void setupTableView();
    void siginButtonAction(ui::Control* sender);
    void setupFooterLabel();
    void moveLineViewWithTarget(const ui::View& target);
    void showTips();
    void hideTips();
    // The not-signed-in users, once per screen (the flag changes nothing).
    void loadUserListReset(bool reset);
    void didClickTipButtonWith(const std::shared_ptr<GGUserItem>& user, const ui::IndexPath& indexPath) override;
    void reloadCellWithIndexPath(const ui::IndexPath& indexPath, const std::shared_ptr<GGUserItem>& user);

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    int meetingUserType() const { return meetingUserType_; }
    void setMeetingUserType(int type) { meetingUserType_ = type; }
    const std::shared_ptr<GGTopicItem>& topic() const { return topic_; }
    void setTopic(std::shared_ptr<GGTopicItem> topic) { topic_ = std::move(topic); }
    const std::shared_ptr<ui::ImageView>& tipsImageView() const { return tipsImageView_; }

    struct Outlets {
        std::weak_ptr<ui::TableView> tableView;
        std::weak_ptr<ui::View> lineView;
        std::weak_ptr<ui::View> divisionView;
        std::weak_ptr<ui::View> footerView;
        std::weak_ptr<ui::Label> footerLabel;
        std::weak_ptr<ui::Button> siginButton;
        std::weak_ptr<ui::Button> unSiginButton;
        std::weak_ptr<ui::View> buttonView;
    };
    const Outlets& outlets() const { return outlets_; }
    const std::vector<std::shared_ptr<ui::Button>>& siginButtons() const { return siginButtons_; }
    void connect(Outlets outlets, std::vector<std::shared_ptr<ui::Button>> buttons);

  private:
    std::shared_ptr<GGSiginListViewController> selfScreen();
    const MutableList<GGUserItem>& shownList();
    // The not-signed-in list's failure words, on its tab only.
    void showUnsignedFailure();

    int meetingUserType_ = 0;
    std::shared_ptr<GGTopicItem> topic_;
    MutableList<GGUserItem> siginUsers_;
    MutableList<GGUserItem> unSinginUsers_;
    std::shared_ptr<ui::ImageView> tipsImageView_;
    // How the last load of the not-signed-in list failed, until one brings it.
    std::optional<ScreenRequest::Failure> unsignedFailure_;
    Outlets outlets_;
    std::vector<std::shared_ptr<ui::Button>> siginButtons_;
};
