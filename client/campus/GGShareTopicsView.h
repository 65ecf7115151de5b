/*
 * A table and a button stacked in one view, which acts as the table's data source and delegate
 * while relying on a further delegate for content. The table pulls rows through the overrides
 * below, and a change in the topics shows only after reloadData.
 */
#pragma once
// The list of ready-made topics under its heading, with the custom-topic button at the
// bottom. It asks its delegate for the rows and tells it what was tapped.

#include <memory>

#include "campus/GGShareTopicsViewDelegate.h"
#include "kit/QVBaseView.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGShareTopicsView : public QVBaseView, public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    static constexpr const char* kHeaderTitle = "你可以选择以下推荐话题发表";
    // Used both for the button's own height and for the strip the table leaves free, so changing
    // it moves both.
    static constexpr double kButtonHeight = 50;

    void initParams() override;
    // Needs the table made by initParams; calling it earlier would dereference a null pointer.
    void reloadData();
    void userDefineBtnClickAction();

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    // Not kept alive by this view; once it is gone the list reports no rows and taps on topics go
    // nowhere.
    void setDelegate(std::weak_ptr<GGShareTopicsViewDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<ui::TableView>& qvTable() const { return qvTable_; }
    const std::shared_ptr<ui::Button>& userDefineBtn() const { return userDefineBtn_; }

  private:
    std::shared_ptr<GGShareTopicsView> selfView();
    std::shared_ptr<ui::TableView> qvTable_;
    std::shared_ptr<ui::Button> userDefineBtn_;
    std::weak_ptr<GGShareTopicsViewDelegate> delegate_;
};
