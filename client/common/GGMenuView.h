#pragma once
// The drop-down list that opens under a screen's title, laid on the application's window
// above every screen and never taken off it: shown means visible at alpha 1, hidden means
// hidden at alpha 0. Its rows are feed filters (GGStatusType) or plain titles; the marked
// row survives closing and changes only by a choice or reset(). While shown it covers the
// window as a modal view: a tap beside the list, or Escape, closes it choosing nothing.
//
// The delegate is held weakly: the list outlives the screens that use it.

#include <memory>
#include <string>
#include <vector>

#include "common/GGMenuViewDelegate.h"
#include "foundation/ValueDecl.h"
#include "ui/EscapeKey.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/View.h"

class GGMenuView : public ui::View,
                   public ui::TableViewDataSource,
                   public ui::TableViewDelegate,
                   public ui::EscapeKeyTaker {
  public:
    static constexpr double kRowHeight = 40;
    static constexpr double kFadeDuration = 0.2;
    static constexpr double kListX = 88;
    static constexpr double kListY = 70;
    static constexpr double kListWidth = 143;

    using ui::View::View;
    ~GGMenuView() override;
    // Builds the menu through setup(frame()).
    void setUp() override;

    // A menu made once, on first use, with the screen's bounds.
    static std::shared_ptr<GGMenuView> shareMenuView();
    // The class operation `show` (an instance operation has the name): shows that menu.
    static void showShareMenuView();
    static void showWithMenuArray(const std::vector<foundation::Value>& array,
                                  std::weak_ptr<GGMenuViewDelegate> delegate);

    void setup(const ui::Rect& frame);
    void hideMenuView();
    // Only while it shows (hidden, or faded out, it is not in the way).
    bool isModal() const override { return true; }
    bool escapeKeyPressed() override;
    void show();
    void dismiss();
    void caculateHeightOfMenuView();
    void reset();

    // An equal array keeps the stored one; the list reloads either way.
    void setMenuArray(const std::vector<foundation::Value>& array);
    void setClassIds(const std::vector<std::string>& ids);
    const std::vector<foundation::Value>& menuArray() const { return menuArray_; }
    const std::vector<std::string>& classIds() const { return classIds_; }

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    std::shared_ptr<GGMenuViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGMenuViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ui::TableView>& menuTableView() const { return menuTableView_; }
    const std::shared_ptr<ui::ImageView>& bgImageView() const { return bgImageView_; }
    int currentRow() const { return currentRow_; }

  private:
    std::vector<foundation::Value> menuArray_;
    std::vector<std::string> classIds_;
    std::weak_ptr<GGMenuViewDelegate> delegate_;
    std::shared_ptr<ui::TableView> menuTableView_;
    std::shared_ptr<ui::ImageView> bgImageView_;
    int currentRow_ = 0;
};
