#pragma once
// The more-circles screen the circles tab's footer opens: the circles the user may join,
// then (while there are any) the teachers' circles, from one request,
// "circle/moreCircleList.do", made each time the screen shows. A row opens the circle's
// page (parents may not open a teachers' circle); each row's button joins or quits at
// once and tells the circles tab to reload.

#include <memory>
#include <vector>

#include "circles/GGgetMoreCircleImformation.h"
#include "kit/QVTableViewController.h"

class ZJGetMoreCircleViewController : public QVTableViewController {
  public:
    static constexpr const char* kTitle = "更多圈子";
    static constexpr const char* kPath = "circle/moreCircleList.do";
    static constexpr const char* kCellIdentifier = "GGMORECIRCLEINFORMATIONCELLIDENTIFIER";
    static constexpr const char* kTeacherCellIdentifier = "GGMORETEACHERCIRCLEINFORMATIONCELLIDENTIFIER";
    static constexpr const char* kEmptyCellIdentifier = "cell";
    static constexpr const char* kEmptyText = "没有更多家长圈";
    static constexpr const char* kTeachersTitle = "热门老师圈（仅限老师加入）";
    static constexpr const char* kPromtTitle = "提示";
    static constexpr const char* kNetworkError = "网络请求错误!";
    static constexpr double kEmptyRowHeight = 80;
    static constexpr double kTeachersHeaderHeight = 20;

    using QVTableViewController::QVTableViewController;
    ~ZJGetMoreCircleViewController() override;
    void viewDidAppear(bool animated) override;

    std::vector<std::shared_ptr<ui::View>> getQVHeaderLeftViewsGroup() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override;
    ui::Image backgroundImage() const override;
    void configTableView(ui::TableView& table) override;
    void willAppear() override;
    bool qvTableRefreshChokeAction(Completion completion) override;
    using QVTableViewController::qvTableRefreshChokeAction;

    // --- Table ---
    std::optional<int> numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    // --- Accessors ---
    const std::vector<std::shared_ptr<GGgetMoreCircleImformation>>& moreCircle() const { return moreCircle_; }
    const std::vector<std::shared_ptr<GGgetMoreCircleImformation>>& moreTeacherCircle() const {
        return moreTeacherCircle_;
    }

  private:
    std::shared_ptr<ZJGetMoreCircleViewController> selfScreen() {
        return std::static_pointer_cast<ZJGetMoreCircleViewController>(shared_from_this());
    }

    std::vector<std::shared_ptr<GGgetMoreCircleImformation>> moreCircle_;
    std::vector<std::shared_ptr<GGgetMoreCircleImformation>> moreTeacherCircle_;
};
