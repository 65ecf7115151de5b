#pragma once
// "指定老师": the teachers a question may be addressed to. Every row offers the same sample
// teacher; the choice is shown on the ask screen and not sent with the question.

#include <memory>

#include "campus/GGVipTeacherViewControllerDelegate.h"
#include "kit/SubBaseViewController.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGVipTeacherViewController : public SubBaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
  public:
    static constexpr const char* kSampleTeacher = "周专家";
    static constexpr int kRows = 8;

    void viewDidLoad() override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    void setDelegate(std::weak_ptr<GGVipTeacherViewControllerDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }

  private:
    std::weak_ptr<GGVipTeacherViewControllerDelegate> delegate_;
    std::shared_ptr<ui::TableView> tableView_;
};
