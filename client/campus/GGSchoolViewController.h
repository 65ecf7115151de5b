#pragma once
// The school page: the signed-in user's school in a header (name, description and
// picture) over four entries: the headmaster's notices, a recommended school, recommended
// teachers and the expert answers. One request fills it; the table refreshes it by itself
// the first time it shows and then when pulled.
//
// Logging out empties the title and folds the header away until the next good reply.

#include <memory>
#include <vector>

#include "campus/GGSchoolPageItem.h"
#include "foundation/NotificationCenter.h"
#include "kit/FirstBaseViewController.h"
#include "kit/QVTable.h"
#include "kit/QVTableLazyLoadDelegate.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGSchoolViewController : public FirstBaseViewController,
                               public QVTableLazyLoadDelegate,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
  public:
    static constexpr const char* kSchoolPath = "school/me.do";
    static constexpr const char* kHeadmasterId = "100000000000";

    ~GGSchoolViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setupHeaderData(const std::shared_ptr<GGSchoolItem>& school);
    void resetHeaderView(const foundation::Notification& note);
    void didTapTableHeaderView();

    bool qvTableRefreshChokeAction(QVTableLazyLoadDelegate::Completion completion) override;

    std::optional<int> numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForFooterInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;

    const std::shared_ptr<QVTable>& tableView() const { return tableView_; }
    const std::shared_ptr<GGSchoolPageItem>& schoolPage() const { return schoolPage_; }
    const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
    std::shared_ptr<ui::ImageView> schoolImageView() const { return schoolImageView_.lock(); }
    std::shared_ptr<ui::View> textBgView() const { return textBgView_.lock(); }
    std::shared_ptr<ui::Label> schoolNameLabel() const { return schoolNameLabel_.lock(); }
    std::shared_ptr<ui::Label> shoolDescriptionLabel() const { return shoolDescriptionLabel_.lock(); }

  private:
    std::shared_ptr<GGSchoolViewController> selfScreen();
    void setupTableView();
    void buildHeaderView();
    void push(const std::shared_ptr<ui::ViewController>& screen);

    std::shared_ptr<QVTable> tableView_;
    // The header container is kept here: the table lets go of it while it is folded away.
    std::shared_ptr<ui::View> headerView_;
    std::weak_ptr<ui::ImageView> schoolImageView_;
    std::weak_ptr<ui::View> textBgView_;
    std::weak_ptr<ui::Label> schoolNameLabel_;
    std::weak_ptr<ui::Label> shoolDescriptionLabel_;
    std::shared_ptr<GGSchoolPageItem> schoolPage_;
    std::vector<std::shared_ptr<foundation::Object>> schoolDatas_;
    foundation::ObserverToken reloadSchoolToken_;
};
