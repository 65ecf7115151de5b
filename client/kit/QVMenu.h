#pragma once
// The kit's drop-down menu: a short list of entries that opens from its title bar as a
// dark translucent balloon with a pointer, on a clear layer over the whole window.
// Choosing a row closes the menu, shows the entry in the title bar and tells the
// delegate; a tap anywhere outside the list, or Escape, closes it without a choice.
//
// Owner's order: make it with a frame covering the screen; optionally set menuSize,
// menuArrowLeftOriginX, menuPosition (window terms), arrowSize and style; setMenuArray;
// set the delegate; optionally replace the title bar (and wire its button to
// showQVMenuAnimation yourself); prepared(); put menuTitle() in the screen. The menu is
// not added to the screen: it adds itself to the application delegate's window when it
// opens. Entries, geometry and style may change between openings; rePrepared() applies
// them.

#include <memory>
#include <string>
#include <vector>

#include "kit/QVBaseView.h"
#include "kit/QVMenuDelegate.h"
#include "kit/QVMenuTitle.h"
#include "ui/EscapeKey.h"
#include "ui/Path.h"
#include "ui/ShapeLayer.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class QVMenu : public QVBaseView,
               public ui::TableViewDataSource,
               public ui::TableViewDelegate,
               public ui::EscapeKeyTaker {
  public:
    static constexpr const char* kOpenEvent = "theme_droplist";
    static constexpr double kFadeDuration = 0.2;

    ~QVMenu() override;

    void initParams() override;
    void paramsPrepared() override;
    // The base prepared(), then reLayout(), then the title bar's prepared().
    void prepared() override;

    void initMenuTitle();
    void initShapeLayer();
    void initTableView();
    void initBackgroundAction();

    // Sizes the list to its rows (at most maxShowedMenus), places it by the style and
    // draws the balloon around it. Nothing without entries.
    void reLayout();
    ui::Path pathForTopLayer() const;
    ui::Path pathForBottomLayer() const;

    // --- The list ---
    int numberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tableView,
                                                             const ui::IndexPath& indexPath) override;
    void willDisplayCell(ui::TableView& tableView, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // Opens the menu (the analytics event is recorded even when the title bar is not on
    // screen, which is the only case where nothing opens).
    void showQVMenuAnimation();
    // Closes it without a choice.
    void hideQVMenuAnimation();
    // Open, it covers the window: what lies under it waits for a choice or its closing.
    bool isModal() const override { return true; }
    bool escapeKeyPressed() override;

    // With entries, the first becomes current and shows in the title bar.
    void setMenuArray(std::vector<std::string> entries);
    // prepared() again, after the entries or the geometry changed.
    void rePrepared();
    // Ignored outside 0 ..< number of entries.
    void setCurrentSelectedIndex(int index);

    // --- Accessors ---
    ui::Size menuSize() const { return menuSize_; }
    void setMenuSize(ui::Size s) { menuSize_ = s; }
    ui::Point menuPosition() const { return menuPosition_; }
    void setMenuPosition(ui::Point p) { menuPosition_ = p; }
    ui::Size arrowSize() const { return arrowSize_; }
    void setArrowSize(ui::Size s) { arrowSize_ = s; }
    int maxShowedMenus() const { return maxShowedMenus_; }
    void setMaxShowedMenus(int n) { maxShowedMenus_ = n; }
    double menuArrowLeftOriginX() const { return menuArrowLeftOriginX_; }
    void setMenuArrowLeftOriginX(double x) { menuArrowLeftOriginX_ = x; }
    double radius() const { return radius_; }
    void setRadius(double r) { radius_ = r; }
    int style() const { return style_; }
    void setStyle(int s) { style_ = s; }
    const std::vector<std::string>& menuArray() const { return menuArray_; }
    const std::shared_ptr<QVMenuTitle>& menuTitle() const { return menuTitle_; }
    // Stores only: wire the new bar's button to showQVMenuAnimation yourself.
    void setMenuTitle(std::shared_ptr<QVMenuTitle> title) { menuTitle_ = std::move(title); }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    void setTableView(std::shared_ptr<ui::TableView> t) { tableView_ = std::move(t); }
    const std::shared_ptr<ui::ShapeLayer>& shapeLayer() const { return shapeLayer_; }
    void setShapeLayer(std::shared_ptr<ui::ShapeLayer> l) { shapeLayer_ = std::move(l); }
    std::shared_ptr<QVMenuDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QVMenuDelegate> d) { delegate_ = std::move(d); }
    int currentSelected() const { return currentSelected_; }
    // Stores only.
    void setCurrentSelected(int index) { currentSelected_ = index; }

  private:
    std::shared_ptr<QVMenu> selfMenu() { return std::static_pointer_cast<QVMenu>(self()); }
    void selectCurrentRow();

    int maxShowedMenus_ = 7;
    double menuArrowLeftOriginX_ = 70;
    double radius_ = 2.5;
    int style_ = 1;
    std::vector<std::string> menuArray_;
    std::shared_ptr<QVMenuTitle> menuTitle_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::ShapeLayer> shapeLayer_;
    std::weak_ptr<QVMenuDelegate> delegate_;
    int currentSelected_ = 0;
    ui::Size menuSize_{140, 177};
    ui::Point menuPosition_;
    ui::Size arrowSize_{20, 10};
};
