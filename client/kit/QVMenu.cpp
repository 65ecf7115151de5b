/*
 * Runs a drop-down list drawn as a balloon with a pointer. initParams sets the geometry and builds
 * the title bar, the balloon layer, the table and the background tap; setMenuArray stores the
 * entries, and prepared() turns entries and geometry into a table frame and a matching path. A tap
 * on the title bar puts the menu in the window and fades it in; a chosen row, a background tap or
 * Escape fades it out and then removes it. currentSelected_ decides which row is marked and which
 * one is scrolled to on opening.
 */
#include "kit/QVMenu.h"

#include <algorithm>

#include "kit/QVMenuCell.h"
#include "services/AnalyticsReporter.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

QVMenu::~QVMenu() = default;

void QVMenu::initParams() {
    QVBaseView::initParams();
    maxShowedMenus_ = 7;
    menuArrowLeftOriginX_ = 70;
    radius_ = 2.5;
    style_ = 1;
    currentSelected_ = 0;
    menuSize_ = {140, 177};
    menuPosition_ = {frame().width() / 2, 56};
    arrowSize_ = {20, 10};
    setBackgroundColor(ui::Color::clear());
    setClipsToBounds(true);
    // The geometry above has to be set by now, since initTableView reads menuSize_. The balloon
    // layer is added before the table so that the rows are drawn over it.
    initMenuTitle();
    initShapeLayer();
    initTableView();
    initBackgroundAction();
}

void QVMenu::paramsPrepared() { QVBaseView::paramsPrepared(); }

void QVMenu::prepared() {
    QVBaseView::prepared();
    reLayout();
    if (menuTitle_) menuTitle_->prepared();
}

void QVMenu::initMenuTitle() {
    menuTitle_ = QVBaseView::viewWithFrame<QVMenuTitle>({0, 0, 200, 40});
    // The menu owns the title bar, which owns the button and its handler; a strong reference here
    // would close that ring and keep the menu alive for good. The background tap below captures
    // weakly for the same reason.
    std::weak_ptr<QVMenu> weak = selfMenu();
    menuTitle_->clickBtn()->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto menu = weak.lock()) menu->showQVMenuAnimation();
    });
}

void QVMenu::initShapeLayer() {
    shapeLayer_ = std::make_shared<ui::ShapeLayer>();
    shapeLayer_->setFillColor(ui::Color::black().withAlpha(0.8));
    shapeLayer_->setPosition({0, 0});
    layer().addSublayer(shapeLayer_);
}

void QVMenu::initTableView() {
    // The builder must be known under its name before the table is told to use that name for its
    // cells.
    QVMenuCell::registerNib();
    tableView_ = ui::make<ui::TableView>(ui::Rect{0, 0, menuSize_.width, menuSize_.height});
    auto menu = selfMenu();
    tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(menu));
    tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(menu));
    tableView_->setBackgroundColor(ui::Color::clear());
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setIndicatorStyle(ui::ScrollViewIndicatorStyle::White);
    tableView_->registerNib(QVMenuCell::kNibName, QVMenuCell::kReuseIdentifier);
    addSubview(tableView_);
}

void QVMenu::initBackgroundAction() {
    const auto& background = backgroundImageView();
    if (!background) return;
    background->setUserInteractionEnabled(true);
    std::weak_ptr<QVMenu> weak = selfMenu();
    background->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto menu = weak.lock()) menu->hideQVMenuAnimation();
    }));
}

// The list's height follows from the rows, so a height given through setMenuSize is overwritten: 3
// entries give 105 points, 10 entries give 7 * 35 = 245 and the rest is reached by scrolling. The
// height is stored before the path is made, because the path functions read it. With
// menuPosition_.x at 160 the list starts at 160 - 70 = 90. A style other than 1 or 2 keeps the
// former frame and path and just reloads the rows.
void QVMenu::reLayout() {
    if (menuArray_.empty()) return;
    int n = std::min(static_cast<int>(menuArray_.size()), maxShowedMenus_);
    double h = n * QVMenuCell::cellHeight();
    menuSize_.height = h;
    double left = menuPosition_.x - menuArrowLeftOriginX_;
    if (style_ == 1) {
        tableView_->setFrame({left, menuPosition_.y + arrowSize_.height, menuSize_.width, h});
        shapeLayer_->setPath(pathForTopLayer());
    } else if (style_ == 2) {
        tableView_->setFrame({left, menuPosition_.y - arrowSize_.height - h, menuSize_.width, h});
        shapeLayer_->setPath(pathForBottomLayer());
    }
    tableView_->reloadData();
    selectCurrentRow();
}

// setCurrentSelected stores its index unchecked, so one outside the table's rows is dropped here.
// The selection is not animated and does not scroll.
void QVMenu::selectCurrentRow() {
    if (currentSelected_ < 0 || currentSelected_ >= tableView_->numberOfRowsInSection(0)) return;
    tableView_->selectRowAtIndexPath(ui::IndexPath{0, currentSelected_}, false, ui::TableViewScrollPosition::None);
}

// Starts at the pointer's tip and goes round by the left side. With the tip at (160, 56), the
// default sizes and 3 rows, the pointer's base runs from 150 to 170 at y 66 and the body from (90,
// 66) to (230, 171), the same rectangle reLayout gives the table. The base has to fit between the
// rounded corners: by default menuArrowLeftOriginX_ may lie between 12.5 and 127.5, or the outline
// crosses itself.
ui::Path QVMenu::pathForTopLayer() const {
    double px = menuPosition_.x, py = menuPosition_.y;
    double aw = arrowSize_.width, ah = arrowSize_.height;
    double left = px - menuArrowLeftOriginX_;
    double top = py + ah;
    double right = left + menuSize_.width;
    double bottom = top + menuSize_.height;
    ui::Path path;
    path.moveTo({px, py});
    path.addLineTo({px - aw / 2, top});
    path.addArcToPoint({left, top}, {left, bottom}, radius_);
    path.addArcToPoint({left, bottom}, {right, bottom}, radius_);
    path.addArcToPoint({right, bottom}, {right, top}, radius_);
    path.addArcToPoint({right, top}, {px + aw / 2, top}, radius_);
    // The last arc ends where the corner's curve does, so this line runs on to the pointer's base
    // before the path closes at the tip.
    path.addLineTo({px + aw / 2, top});
    path.close();
    return path;
}

// The body stands above the tip here. With the tip at y 400 and 3 rows, the base is at 390 and the
// top at 285, as in reLayout's frame for style 2. The corners are square; radius_ is not used.
ui::Path QVMenu::pathForBottomLayer() const {
    double px = menuPosition_.x, py = menuPosition_.y;
    double aw = arrowSize_.width, ah = arrowSize_.height;
    double left = px - menuArrowLeftOriginX_;
    double w = menuSize_.width, h = menuSize_.height;
    ui::Path path;
    path.moveTo({px, py});
    path.addLineTo({px + aw / 2, py - ah});
    path.addLineTo({left + w, py - ah});
    path.addLineTo({left + w, py - ah - h});
    path.addLineTo({left, py - ah - h});
    path.addLineTo({left, py - ah});
    path.addLineTo({px - aw / 2, py - ah});
    path.close();
    return path;
}

int QVMenu::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(menuArray_.size()); }

std::shared_ptr<ui::TableViewCell> QVMenu::cellForRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath) {
    return tableView.dequeueReusableCellWithIdentifier(QVMenuCell::kReuseIdentifier, indexPath);
}

// The text is filled in here, not when the cell is dequeued. setMenuArray does not reload the
// table, so a row it still holds may lie past the end of a shorter new list.
void QVMenu::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) {
    auto* menuCell = dynamic_cast<QVMenuCell*>(&cell);
    if (!menuCell || indexPath.row < 0 || indexPath.row >= static_cast<int>(menuArray_.size())) return;
    menuCell->setTitle(menuArray_[static_cast<std::size_t>(indexPath.row)]);
}

std::optional<double> QVMenu::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return QVMenuCell::cellHeight();
}

void QVMenu::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    int row = indexPath.row;
    if (row < 0 || row >= static_cast<int>(menuArray_.size())) return;
    // Holds the menu until this method returns, even if the delegate lets go of its last
    // reference. The delegate is called last, when the index and the title already show the
    // choice.
    auto keep = selfMenu();
    currentSelected_ = row;
    if (menuTitle_) menuTitle_->setTitle(menuArray_[static_cast<std::size_t>(row)]);
    hideQVMenuAnimation();
    if (auto d = delegate()) d->qvMenuDidSelectIndex(row);
}

void QVMenu::showQVMenuAnimation() {
    services::AnalyticsReporter::shared().event(kOpenEvent);
    if (!menuTitle_ || !menuTitle_->superview()) return;
    auto window = ui::Application::shared().delegateWindow();
    if (!window) return;
    auto menu = selfMenu();
    window->addSubview(menu);
    // The fade needs a clear start; a menu that was closed before is already at 0, a new one is
    // not.
    setAlpha(0);
    std::weak_ptr<QVMenu> weak = menu;
    ui::animate(
        kFadeDuration, [menu] { menu->setAlpha(1); },
        [weak](bool) {
            // The entries or the index may have changed during the fade, or the menu may be gone,
            // so both are checked again before scrolling.
            auto m = weak.lock();
            if (!m || m->currentSelected_ < 0 || m->currentSelected_ >= m->tableView_->numberOfRowsInSection(0)) {
                return;
            }
            m->tableView_->scrollToRowAtIndexPath(ui::IndexPath{0, m->currentSelected_},
                                                  ui::TableViewScrollPosition::Middle, true);
        });
}

// The animation blocks hold the menu strongly, so it lives until it has been taken off the window,
// even when its owner drops it during the fade.
void QVMenu::hideQVMenuAnimation() {
    if (menuTitle_) menuTitle_->resetAnimation();
    auto menu = selfMenu();
    ui::animate(
        kFadeDuration, [menu] { menu->setAlpha(0); }, [menu](bool) { menu->removeFromSuperview(); });
}

bool QVMenu::escapeKeyPressed() {
    // Fading out it is already closing.
    if (!superview() || alpha() <= 0) return false;
    hideQVMenuAnimation();
    return true;
}

// Goes back to the first entry, so setCurrentSelectedIndex has to come after this call. The title
// changes at once, the rows and the balloon at the next prepared(). An empty list leaves the index
// and the title as they were.
void QVMenu::setMenuArray(std::vector<std::string> entries) {
    menuArray_ = std::move(entries);
    if (menuArray_.empty()) return;
    currentSelected_ = 0;
    if (menuTitle_) menuTitle_->setTitle(menuArray_.front());
}

void QVMenu::rePrepared() { prepared(); }

// Does not tell the delegate; that is kept for rows chosen in the list.
void QVMenu::setCurrentSelectedIndex(int index) {
    if (index < 0 || index >= static_cast<int>(menuArray_.size())) return;
    currentSelected_ = index;
    if (menuTitle_) menuTitle_->setTitle(menuArray_[static_cast<std::size_t>(index)]);
    selectCurrentRow();
}
