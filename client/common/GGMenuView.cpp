/*
 * Runs a drop-down list that stays on the application's window and is only faded and hidden. setup
 * builds a backdrop that catches taps, a background image and the table; show sizes them to the
 * rows and fades them in. The array supplies the rows, the class ids decide which rows carry a
 * badge, and the current row decides the mark. A choice starts the closing fade and goes to the
 * delegate, which is told separately when the fade has ended. The array has to be set before show,
 * because the height is worked out there.
 */
#include "common/GGMenuView.h"

#include <algorithm>
#include <mutex>

#include "common/GGStatusType.h"
#include "common/MenuCell.h"
#include "foundation/RunLoop.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Image.h"
#include "ui/Screen.h"
#include "ui/Window.h"

GGMenuView::~GGMenuView() = default;

void GGMenuView::setUp() {
    ui::View::setUp();
    setup(frame());
}

// The static pointer keeps the menu alive between uses. The test reset drops it, and the next call
// then builds a new one; the once flag keeps the reset from being registered again each time.
std::shared_ptr<GGMenuView> GGMenuView::shareMenuView() {
    static std::shared_ptr<GGMenuView> held;
    static std::once_flag registered;
    std::call_once(registered, [] { foundation::registerTestReset([] { held.reset(); }); });
    if (!held) held = ui::make<GGMenuView>(ui::Screen::main().bounds());
    return held;
}

void GGMenuView::showShareMenuView() { shareMenuView()->show(); }

void GGMenuView::showWithMenuArray(const std::vector<foundation::Value>&, std::weak_ptr<GGMenuViewDelegate>) {}

void GGMenuView::setup(const ui::Rect& frame) {
    currentRow_ = 0;
    setHidden(true);
    setAlpha(0);
    setBackgroundColor(ui::Color::clear());

    auto backdrop = ui::make<ui::View>(ui::Rect(0, 0, frame.width(), frame.height()));
    backdrop->setBackgroundColor(ui::Color::clear());
    backdrop->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // The menu owns the backdrop and the backdrop owns this block, so a strong pointer here would
    // form a cycle and the menu would never be freed.
    std::weak_ptr<GGMenuView> weak = std::static_pointer_cast<GGMenuView>(self());
    QVView::setTapActionWithBlock(*backdrop, [weak] {
        if (auto menu = weak.lock()) menu->hideMenuView();
    });
    addSubview(backdrop);

    bgImageView_ = ui::make<ui::ImageView>(ui::Rect(kListX, 56, kListWidth, 177));
    bgImageView_->setImage(ui::Image::named("bg_top_menu").resizable({10, 0, 6, 0}, ui::ImageResizingMode::Stretch));
    addSubview(bgImageView_);

    menuTableView_ = ui::make<ui::TableView>(ui::Rect(kListX, kListY, kListWidth, 177), ui::TableViewStyle::Plain);
    menuTableView_->setDataSource(std::static_pointer_cast<GGMenuView>(self()));
    menuTableView_->setDelegate(std::static_pointer_cast<GGMenuView>(self()));
    menuTableView_->setBackgroundColor(ui::Color::clear());
    menuTableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    menuTableView_->setIndicatorStyle(ui::ScrollViewIndicatorStyle::White);
    addSubview(menuTableView_);

    // The window has to exist by now: show() raises the menu within the window but does not add
    // it.
    if (auto window = ui::Application::shared().delegateWindow()) window->addSubview(self());
}

void GGMenuView::hideMenuView() { dismiss(); }

// Answering false while the menu is out of sight leaves the key to others.
bool GGMenuView::escapeKeyPressed() {
    if (isHidden() || alpha() <= 0) return false;
    hideMenuView();
    return true;
}

// Up to five rows the table is exactly as tall as its content: three rows give 120, five give 200.
// Six would need 240, so from there the height stays at 200 and the table scrolls. The image is 16
// taller than the table because it starts 14 higher and ends 2 lower.
void GGMenuView::caculateHeightOfMenuView() {
    const auto rows = static_cast<double>(menuArray_.size());
    const bool scrolls = menuArray_.size() >= 6;
    menuTableView_->setScrollEnabled(scrolls);
    QVView::setHeight(*menuTableView_, scrolls ? 200 : rows * kRowHeight);
    QVView::setHeight(*bgImageView_, QVView::height(*menuTableView_) + 16);
}

void GGMenuView::show() {
    caculateHeightOfMenuView();
    // Another overlay may have been laid on the window since.
    if (auto window = ui::Application::shared().delegateWindow()) {
        if (superview().get() == window.get()) window->bringSubviewToFront(this);
    }
    setHidden(false);
    auto me = self();
    ui::animate(kFadeDuration, [me] { me->setAlpha(1); });
}

void GGMenuView::dismiss() {
    std::weak_ptr<GGMenuView> weak = std::static_pointer_cast<GGMenuView>(self());
    auto me = self();
    ui::animate(
        kFadeDuration, [me] { me->setAlpha(0); },
        [weak](bool) {
            // The menu may have been released during the fade. The delegate is told only here,
            // once the view is really hidden.
            auto menu = weak.lock();
            if (!menu) return;
            menu->setHidden(true);
            if (auto d = menu->delegate()) d->didHideMenuView();
        });
}

void GGMenuView::reset() { currentRow_ = 0; }

// The marked row is left alone, so a new list opens with the old row number marked unless reset()
// is called.
void GGMenuView::setMenuArray(const std::vector<foundation::Value>& array) {
    if (array != menuArray_) menuArray_ = array;
    if (menuTableView_) menuTableView_->reloadData();
}

void GGMenuView::setClassIds(const std::vector<std::string>& ids) {
    if (ids != classIds_) classIds_ = ids;
    if (menuTableView_) menuTableView_->reloadData();
}

int GGMenuView::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(menuArray_.size()); }

std::optional<double> GGMenuView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) { return kRowHeight; }

std::shared_ptr<ui::TableViewCell> GGMenuView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    auto cell =
        std::dynamic_pointer_cast<MenuCell>(table.dequeueReusableCellWithIdentifier(MenuCell::kReuseIdentifier));
    if (!cell) {
        cell = MenuCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= menuArray_.size()) return cell;
    const auto& element = menuArray_[static_cast<std::size_t>(path.row)];
    auto label = cell->menuLabel();
    if (auto entry = element.as<GGStatusType>()) {
        if (label) label->setText(shownText(entry->typeName));
        bool badge = false;
        // Only a class entry can carry a badge, and only when its id, read as text, is among the
        // class ids.
        if (entry->classObj && entry->typeValue() == GGStatusType::kClass) {
            const std::string id = entry->classObj->classId.description();
            badge = std::find(classIds_.begin(), classIds_.end(), id) != classIds_.end();
        }
        if (auto b = cell->badgeImageView()) b->setHidden(!badge);
    } else if (label) {
        label->setText(shownText(element));
    }
    // The mark follows the row number, not the entry shown there.
    cell->setMSelected(path.row == currentRow_);
    return cell;
}

void GGMenuView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    dismiss();
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= menuArray_.size()) return;
    // This is a copy, not a reference: the delegate may set a new array during the call, which
    // would leave a reference dangling.
    const auto element = menuArray_[static_cast<std::size_t>(path.row)];
    auto d = delegate();
    if (auto entry = element.as<GGStatusType>()) {
        if (d) d->didSelectTopicType(entry);
        // A search entry is reported but does not take the mark, which stays on the row chosen
        // before it.
        if (entry->typeValue() != GGStatusType::kSearch) currentRow_ = path.row;
    } else {
        if (d) d->didSelectMenuItem(element);
        currentRow_ = path.row;
    }
    // Moves the mark, since cells compare their row with the current one only when they are
    // filled.
    table.reloadData();
}
