#pragma once
// "专家答疑": the questions put to the school's experts, in four groups chosen from the
// drop-down under the title (latest answers, latest questions, my questions, my answers),
// ten a page. A row opens the question; users who are not staff ask a new one from the
// right button.
//
// A reply is read by the group of its request. A reply is dropped when a reset of a group
// that fills the same list was made after its request went out, so rows of an earlier
// choice never mix into a newer list.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "campus/GGAsk.h"
#include "campus/GGExpertsListCellDelegate.h"
#include "campus/GGReply.h"
#include "common/GGMenuView.h"
#include "common/GGMenuViewDelegate.h"
#include "foundation/NotificationCenter.h"
#include "kit/GGLoadingViewDelegate.h"
#include "kit/Paging.h"
#include "kit/PullingRefreshTableView.h"
#include "kit/PullingRefreshTableViewDelegate.h"
#include "kit/SubBaseViewController.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGUserItem;

class GGExpertListViewController : public SubBaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public PullingRefreshTableViewDelegate,
                                   public GGMenuViewDelegate,
                                   public GGLoadingViewDelegate,
                                   public GGExpertsListCellDelegate {
  public:
    static constexpr const char* kPagingPath = "question/paging.do";
    static constexpr int kPageSize = 10;
    // The groups, as sent in "groupType".
    static constexpr int kLatestAnswers = 1;
    static constexpr int kLatestQuestions = 2;
    static constexpr int kMyQuestions = 3;
    static constexpr int kMyAnswers = 4;

    ~GGExpertListViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void loadQuestionAndAnswerList(int groupType, bool reset);
    void menuButtonClick();
    // The three titles of the drop-down for this user's kind.
    std::vector<foundation::Value> menuTitles() const;
    void pushToUserControllerWithUser(const std::shared_ptr<GGUserItem>& user);

    void refreshData() override;
    bool didSelectMenuItem(const foundation::Value& item) override;
    bool didHideMenuView() override;
    void didTapHeaderImageViewWithReply(const std::shared_ptr<GGReply>& reply) override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) override;
    void pullingTableViewDidStartLoading(PullingRefreshTableView& table) override;

    bool isTeacher() const { return isTeacher_; }
    void setIsTeacher(bool on) { isTeacher_ = on; }
    int currentGroupType() const { return currentGroupType_; }
    const std::vector<std::shared_ptr<GGAsk>>& asks() const { return asks_; }
    const std::vector<std::shared_ptr<GGReply>>& replys() const { return replys_; }
    const std::shared_ptr<PullingRefreshTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Button>& titleButton() const { return titleButton_; }
    const std::shared_ptr<ui::ImageView>& arrowImageView() const { return arrowImageView_; }
    const std::shared_ptr<GGMenuView>& menuView() const { return menuView_; }

  private:
    std::shared_ptr<GGExpertListViewController> selfScreen();
    void setupSubViews();
    void setupNavigationBar();
    void setUpDefaultPage();
    void addNotificationCenter();
    void setupMenuView();
    static bool isAskGroup(int groupType) { return groupType == kLatestQuestions || groupType == kMyQuestions; }
    std::uint64_t& resetsOf(int groupType) { return resets_[isAskGroup(groupType) ? 0 : 1]; }
    PageCursor& pagesOf(int groupType) { return pages_[isAskGroup(groupType) ? 0 : 1]; }
    // Appends a page of `questions` (nil after a refusal) and lays the empty placeholder.
    void handleReply(const foundation::Value& questions, int groupType);

    bool isTeacher_ = false;
    int currentGroupType_ = kLatestAnswers;
    std::shared_ptr<PullingRefreshTableView> tableView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> titleButton_;
    std::shared_ptr<ui::ImageView> arrowImageView_;
    std::shared_ptr<GGMenuView> menuView_;
    std::vector<std::shared_ptr<GGAsk>> asks_;
    std::vector<std::shared_ptr<GGReply>> replys_;
    // Resets made so far of the question groups [0] and of the answer groups [1].
    std::array<std::uint64_t, 2> resets_{};
    // The pages behind `asks_` [0] and `replys_` [1], counted in the entries each listed, those
    // that make no row too.
    std::array<PageCursor, 2> pages_{PageCursor(kPageSize), PageCursor(kPageSize)};
    foundation::ObserverToken refreshAskToken_;
};
