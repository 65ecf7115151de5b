/*
 * Builds the sheet in code as a registered nib, feeds its wheel from dataArray_ and slides it in
 * and out of the main window. pickerView() loads and prepares it, setDataArray() picks the
 * one-wheel or many-wheel mode, and the data source methods and the confirm action read the data
 * by that mode. The buttons run a stored block and then hide(), while hiding_ tells the Escape
 * handler that the sheet is already leaving.
 */
#include "kit/ZJPickerView.h"

#include <mutex>

#include "kit/UIView+QVView.h"
#include "kit/ZJPickerItem.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/NibRegistry.h"
#include "ui/Window.h"

namespace {

// The interface file "ZJPickerView": a bar with "取消" and "确定" over the wheel; the root's
// height is the sheet's.
constexpr double kPickerViewNibWidth = 320;
constexpr double kBarHeight = 44;
constexpr double kWheelHeight = 216;
constexpr ui::Color kPickerViewKitBlue = ui::Color::rgb255(87, 163, 221);

std::shared_ptr<ui::Button> pickerViewBarButton(const std::string& title, const ui::Rect& frame,
                                                unsigned autoresizing) {
    auto button = ui::make<ui::Button>(frame);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(kPickerViewKitBlue, ui::ControlState::Normal);
    button->setTitleColor(ui::Color::rgb255(87, 163, 221, 0.4), ui::ControlState::Highlighted);
    button->titleLabel()->setFont(ui::Font::systemFont(16));
    // The mask keeps a button at its end of the bar when the sheet is stretched: in a window 375
    // wide, the confirm button moves from x 250 to 305.
    button->setAutoresizingMask(autoresizing);
    return button;
}

void buildZJPickerViewNib(ui::NibContext& nib) {
    // The root is 44 + 216 = 260 points high. showAnimation() replaces its width with the window's
    // but keeps this height.
    auto root = ui::make<ZJPickerView>(ui::Rect{0, 0, kPickerViewNibWidth, kBarHeight + kWheelHeight});
    root->setBackgroundColor(ui::Color::white());

    auto bar = ui::make<ui::View>(ui::Rect{0, 0, kPickerViewNibWidth, kBarHeight});
    bar->setBackgroundColor(ui::Color::rgb255(247, 247, 247));
    bar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    auto line = ui::make<ui::View>(ui::Rect{0, kBarHeight - 0.5, kPickerViewNibWidth, 0.5});
    line->setBackgroundColor(ui::Color::rgb255(200, 199, 204));
    line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    bar->addSubview(line);
    auto cancel = pickerViewBarButton("取消", {0, 0, 70, kBarHeight}, ui::Autoresizing::FlexibleRightMargin);
    auto confirm = pickerViewBarButton("确定", {kPickerViewNibWidth - 70, 0, 70, kBarHeight},
                                       ui::Autoresizing::FlexibleLeftMargin);
    bar->addSubview(cancel);
    bar->addSubview(confirm);
    root->addSubview(bar);

    auto wheel = ui::make<ui::PickerView>(ui::Rect{0, kBarHeight, kPickerViewNibWidth, kWheelHeight});
    wheel->setShowsSelectionIndicator(true);
    wheel->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    root->addSubview(wheel);

    // The sheet holds the wheel weakly; the view tree owns it, so pickerWheel() is null once the
    // wheel is gone.
    root->setPickerView(wheel);
    cancel->addTarget<ZJPickerView>(root, ui::ControlEvent::TouchUpInside,
                                    [](ZJPickerView& p, ui::Control&) { p.didClickCancelAction(); });
    confirm->addTarget<ZJPickerView>(root, ui::ControlEvent::TouchUpInside,
                                     [](ZJPickerView& p, ui::Control&) { p.didClickComfirmAction(); });
    nib.addTopLevel(root);
}

void pickerViewRegisterNibOnce() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(ZJPickerView::kNibName, buildZJPickerViewNib); });
}

std::shared_ptr<ui::Window> pickerViewMainWindow() { return ui::Application::shared().delegateWindow(); }

}  // namespace

ZJPickerView::~ZJPickerView() = default;

std::shared_ptr<ZJPickerView> ZJPickerView::pickerView() {
    // The builder has to be registered before loadAs() looks the name up; later calls skip the
    // registration.
    pickerViewRegisterNibOnce();
    auto sheet = ui::NibRegistry::loadAs<ZJPickerView>(kNibName);
    if (sheet) sheet->prepared();
    return sheet;
}

void ZJPickerView::initParams() { QVBaseView::initParams(); }

void ZJPickerView::prepared() {
    QVBaseView::prepared();
    // A sheet made without the nib has no wheel, and then there is nothing to connect.
    if (auto wheel = pickerWheel()) {
        auto me = std::static_pointer_cast<ZJPickerView>(self());
        wheel->setDataSource(me);
        wheel->setDelegate(me);
    }
}

int ZJPickerView::numberOfComponentsInPickerView(ui::PickerView&) {
    if (dataArray_.count() == 0) return 0;
    // With [[a, b], [c]] there are two wheels, of 2 and 1 rows; with [a, b, c] there is one wheel
    // of 3 rows.
    return isMultiComponents_ ? static_cast<int>(dataArray_.count()) : 1;
}

int ZJPickerView::numberOfRowsInComponent(ui::PickerView&, int component) {
    if (dataArray_.count() == 0) return 0;
    if (!isMultiComponents_) return static_cast<int>(dataArray_.count());
    if (component < 0) return 0;
    return static_cast<int>(dataArray_[static_cast<std::size_t>(component)].count());
}

std::optional<std::string> ZJPickerView::titleForRow(ui::PickerView&, int row, int component) {
    if (row < 0 || component < 0 || dataArray_.count() == 0) return kErrorTitle;
    const auto c = static_cast<std::size_t>(component);
    const auto r = static_cast<std::size_t>(row);
    std::shared_ptr<ZJPickerItem> item;
    if (isMultiComponents_) {
        const foundation::Value& wheel = dataArray_[c];
        if (c < dataArray_.count() && wheel.isArray() && r < wheel.count()) item = wheel[r].as<ZJPickerItem>();
    } else if (c < dataArray_.count()) {
        item = dataArray_[r].as<ZJPickerItem>();
    }
    // An element that is not a ZJPickerItem gives a null item, and the row shows the error text
    // instead of staying blank.
    if (!item) return kErrorTitle;
    return item->itemTitle();
}

void ZJPickerView::setDataArray(foundation::Value array) {
    // An empty array, or a first element that is neither an item nor an array, leaves the mode as
    // it was. Later elements are not checked, so one array must not mix the two shapes.
    if (array.isArray() && array.count() > 0) {
        const foundation::Value& first = array[0];
        if (first.as<ZJPickerItem>()) isMultiComponents_ = false;
        else if (first.isArray()) isMultiComponents_ = true;
    }
    dataArray_ = std::move(array);
    // Reloading comes last because the wheel asks this object for counts and titles, which must
    // already come from the new data and mode.
    if (auto wheel = pickerWheel()) wheel->reloadAllComponents();
}

void ZJPickerView::showWithComfirmBlock(ComfirmBlock comfirmBlock, CancelBlock cancelBlock) {
    // The blocks are replaced even when showAnimation() returns early for lack of a window. They
    // stay stored after hiding, so calling showAnimation() directly reuses those of the previous
    // show.
    showAnimation();
    comfirmBlock_ = std::move(comfirmBlock);
    cancelBlock_ = std::move(cancelBlock);
}

void ZJPickerView::hide() { hideAnimation(); }

void ZJPickerView::showAnimation() {
    auto window = pickerViewMainWindow();
    auto sheet = std::static_pointer_cast<ZJPickerView>(self());
    if (!window || !sheet) return;
    const ui::Rect wb = window->bounds();
    const double h = wb.height();

    auto dim = ui::make<ui::View>(ui::Rect{0, 0, wb.width(), h});
    dim->setBackgroundColor(ui::Color::black());
    dim->setAlpha(0);
    dim->setTag(kDimViewTag);
    // Weak, so the tap action on the dim view does not keep the sheet alive.
    std::weak_ptr<ZJPickerView> weak = sheet;
    QVView::setTapActionWithBlock(*dim, [weak] {
        if (auto s = weak.lock()) s->hide();
    });
    window->addSubview(dim);
    // Added after the dim view so that the sheet lies above it and its buttons get the touches.
    window->addSubview(sheet);
    hiding_ = false;

    const double height = frame().height();
    // Placed just below the window at full width before the animation, so only the vertical move
    // is animated: in a window 667 high, a 260 point sheet goes from y 667 to 407.
    setFrame({0, h, wb.width(), height});
    ui::animate(kShowDuration, [dim, sheet, h, height] {
        dim->setAlpha(kDimAlpha);
        ui::Rect f = sheet->frame();
        f.origin.y = h - height;
        sheet->setFrame(f);
    });
}

void ZJPickerView::hideAnimation() {
    auto window = pickerViewMainWindow();
    auto sheet = std::static_pointer_cast<ZJPickerView>(self());
    if (!window || !sheet) return;
    const double h = window->bounds().height();
    hiding_ = true;
    auto dim = window->viewWithTag(kDimViewTag);
    // Removed before the animation starts, so a second tap on the fading dim view cannot call
    // hide() again.
    if (dim) dim->removeAllGestureRecognizers();
    // Both closures hold the sheet strongly, which keeps it alive until the completion has taken
    // it out of the window, even if the caller has dropped its pointer.
    ui::animate(
        kHideDuration,
        [dim, sheet, h] {
            if (dim) dim->setAlpha(0);
            ui::Rect f = sheet->frame();
            f.origin.y = h;
            sheet->setFrame(f);
        },
        [dim, sheet](bool) {
            if (dim) dim->removeFromSuperview();
            sheet->removeFromSuperview();
        });
}

void ZJPickerView::didClickCancelAction() {
    // A copy runs, so a block that stores new blocks does not destroy itself mid-call.
    if (CancelBlock block = cancelBlock_) block();
    // Runs after the block, so the sheet is still in the window while the block executes.
    hide();
}

bool ZJPickerView::escapeKeyPressed() {
    // hiding_ stays true after a hide until the next show. The superview test covers a sheet that
    // was never shown, for which hiding_ is still false.
    if (hiding_ || !superview()) return false;
    didClickCancelAction();
    return true;
}

void ZJPickerView::didClickComfirmAction() {
    if (ComfirmBlock block = comfirmBlock_) {
        auto wheel = pickerWheel();
        if (isMultiComponents_) {
            foundation::Array picked;
            for (std::size_t i = 0; i < dataArray_.count(); ++i) {
                const int row = wheel ? wheel->selectedRowInComponent(static_cast<int>(i)) : -1;
                const foundation::Value& items = dataArray_[i];
                // A wheel without a valid selection is skipped, so the list can be shorter than
                // the number of wheels and its positions then no longer match them.
                if (row >= 0 && static_cast<std::size_t>(row) < items.count())
                    picked.push_back(items[static_cast<std::size_t>(row)]);
            }
            // With [[a, b], [c]] and rows 1 and 0 selected, the block receives [[b, c]]. It runs
            // even when nothing was picked, with an empty inner list.
            block(foundation::Array{foundation::Value(std::move(picked))});
        } else {
            const int row = wheel ? wheel->selectedRowInComponent(0) : -1;
            // With one wheel and no valid row the block is not called at all, yet the sheet still
            // hides.
            if (row >= 0 && static_cast<std::size_t>(row) < dataArray_.count())
                block(foundation::Array{dataArray_[static_cast<std::size_t>(row)]});
        }
    }
    hide();
}
