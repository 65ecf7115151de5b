/*
 * Shows and hides a sheet by moving its centre between a spot below the window and one resting on
 * the window's bottom edge. A tap on the dim view and, by default, Escape both lead to the virtual
 * dismissWithAnimation(), so a subclass's override runs for them too. No pointer to the dim view
 * is kept between showing and hiding; its tag links the two.
 */
#include "kit/GGPickerBaseView.h"

#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

GGPickerBaseView::~GGPickerBaseView() = default;

namespace {

std::shared_ptr<ui::Window> mainWindow() { return ui::Application::shared().delegateWindow(); }

}  // namespace

void GGPickerBaseView::showWithAnimation() {
    auto window = mainWindow();
    auto sheet = std::static_pointer_cast<GGPickerBaseView>(self());
    if (!window || !sheet) return;
    const ui::Rect wb = window->bounds();
    const double h = wb.height();

    auto dim = ui::make<ui::View>(wb);
    dim->setBackgroundColor(ui::Color::black());
    dim->setAlpha(0);
    dim->setTag(kDimViewTag);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget<GGPickerBaseView>(sheet, [](GGPickerBaseView& s, ui::GestureRecognizer& g) { s.tapDetector(g); });
    dim->addGestureRecognizer(tap);

    // The dim view goes in first, so the sheet lies above it and stays undimmed.
    window->addSubview(dim);
    window->addSubview(sheet);
    dismissing_ = false;

    // With a window 568 high and a sheet 260 high, the centre travels from 698 to 438, which puts
    // the sheet's bottom edge at 568.
    const ui::Size size = bounds().size;
    setCenter({size.width / 2, h + size.height / 2});
    ui::animate(kShowDuration, [dim, sheet, size, h] {
        dim->setAlpha(kDimAlpha);
        sheet->setCenter({size.width / 2, h - size.height / 2});
    });
}

void GGPickerBaseView::dismissWithAnimation() {
    auto window = mainWindow();
    auto sheet = std::static_pointer_cast<GGPickerBaseView>(self());
    if (!window || !sheet) return;
    const double h = window->bounds().height();
    dismissing_ = true;
    auto dim = window->viewWithTag(kDimViewTag);
    // Without its recogniser the fading dim view can't start a second dismissal.
    if (dim) dim->removeAllGestureRecognizers();

    const ui::Size size = bounds().size;
    ui::animate(
        kHideDuration,
        [dim, sheet, size, h] {
            if (dim) dim->setAlpha(0);
            sheet->setCenter({size.width / 2, h + size.height / 2});
        },
        [dim, sheet](bool) {
            if (dim) dim->removeFromSuperview();
            sheet->removeFromSuperview();
        });
}

void GGPickerBaseView::tapDetector(ui::GestureRecognizer& recognizer) {
    if (recognizer.state() == ui::GestureState::Ended) dismissWithAnimation();
}

bool GGPickerBaseView::escapeKeyPressed() {
    if (dismissing_ || !superview()) return false;
    cancelSheet();
    return true;
}
