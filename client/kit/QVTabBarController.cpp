#include "kit/QVTabBarController.h"

#include <memory>
#include <mutex>

#include "foundation/RunLoop.h"
#include "kit/UIView+QVView.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/TabBar.h"

namespace {

bool gAnimating = false;

void registerReset() {
    static std::once_flag once;
    std::call_once(once, [] { foundation::registerTestReset([] { gAnimating = false; }); });
}

}  // namespace

// Pushed on the landing view's stack, whose bar stays hidden under the tabs' own bars.
QVTabBarController::QVTabBarController() {
    registerReset();
    setDress({true, std::nullopt, std::nullopt});
}

QVTabBarController::~QVTabBarController() = default;

bool QVTabBarController::isAnimating() { return gAnimating; }

void QVTabBarController::setHidden(bool hidden, std::function<void()> complete) {
    if (gAnimating) return;
    gAnimating = true;

    const ui::Size screen = ui::Device::current().screenSize();
    double h = screen.height;
    if (ui::isLandscape(ui::Application::shared().statusBarOrientation())) h = screen.width;

    auto bar = tabBar();
    const double barHeight = bar ? QVView::height(*bar) : 0;
    if (!hidden) h -= barHeight;

    std::weak_ptr<QVTabBarController> weak = std::static_pointer_cast<QVTabBarController>(shared_from_this());

    // Gives every subview but the bar the height h and grows (or shrinks) the selected
    // controller's view by the bar's height for each of them. The growth counts from the
    // selected view's height before the step, so the autoresizing of the content
    // container does not add to it.
    auto resizeContent = [weak, h, barHeight](double sign) {
        auto self = weak.lock();
        if (!self) return;
        auto bar = self->tabBar();
        auto selected = self->selectedViewController();
        auto selectedView = selected ? selected->view() : nullptr;
        double selectedHeight = selectedView ? QVView::height(*selectedView) : 0;
        for (const auto& sub : self->view()->subviews()) {
            if (sub == bar) continue;
            QVView::setHeight(*sub, h);
            if (selectedView) {
                selectedHeight += sign * barHeight;
                QVView::setHeight(*selectedView, selectedHeight);
            }
        }
    };

    if (hidden) {
        ui::animate(
            kAnimationDuration,
            [weak, h, resizeContent] {
                auto self = weak.lock();
                if (!self) return;
                if (auto bar = self->tabBar()) QVView::setTop(*bar, h);
                resizeContent(+1);
            },
            [weak, complete](bool) {
                gAnimating = false;
                if (auto self = weak.lock()) self->isTabbarHidden_ = true;
                if (complete) complete();
            });
        return;
    }

    ui::animate(
        kAnimationDuration,
        [weak, h] {
            auto self = weak.lock();
            if (!self) return;
            if (auto bar = self->tabBar()) QVView::setTop(*bar, h);
        },
        [weak, complete, resizeContent](bool) {
            ui::animate(
                kAnimationDuration, [resizeContent] { resizeContent(-1); },
                [weak, complete](bool) {
                    gAnimating = false;
                    if (auto self = weak.lock()) self->isTabbarHidden_ = false;
                    if (complete) complete();
                });
        });
}
