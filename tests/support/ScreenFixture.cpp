#include "tests/support/ScreenFixture.h"

#include <cstdint>

#include "foundation/Random.h"
#include "foundation/RunLoop.h"
#include "ui/Color.h"
#include "ui/Device.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"
#include "ui/test/Driver.h"

namespace tolvane::test {
namespace {

constexpr std::uint64_t kPictureSeed = 20150318;

std::shared_ptr<ui::Window> makeWindow(const WindowSetUp& setUp) {
    if (setUp.screenSize) ui::Device::current().setScreenSize(*setUp.screenSize);
    if (setUp.screenScale) ui::Device::current().setScreenScale(*setUp.screenScale);
    return setUp.frame ? ui::make<ui::Window>(*setUp.frame) : ui::make<ui::Window>();
}

}  // namespace

ScreenTest::ScreenTest(const WindowSetUp& setUp) : window(makeWindow(setUp)) {
    // Random colours (the loading dots) come out the same in every run, as the reference
    // pictures need.
    foundation::Random::shared().seed(kPictureSeed);
    if (setUp.keyAndVisible) window->makeKeyAndVisible();
}

ScreenTest::~ScreenTest() {
    // The root screen goes before the shared reset of the base fixture.
    if (window) window->setRootViewController(nullptr);
}

void ScreenTest::show(const std::shared_ptr<ui::ViewController>& root) {
    window->setRootViewController(root);
    if (!window->isKeyWindow() || !window->isVisibleOnScreen()) window->makeKeyAndVisible();
    settle();
}

void ScreenTest::push(const std::shared_ptr<ui::NavigationController>& nav,
                      const std::shared_ptr<ui::ViewController>& screen) {
    nav->pushViewController(screen, true);
    settle();
}

void ScreenTest::present(const std::shared_ptr<ui::ViewController>& screen, std::shared_ptr<ui::ViewController> from) {
    if (!from) {
        if (!window->rootViewController()) show(ui::make<ui::ViewController>());
        from = window->rootViewController();
    }
    from->presentViewController(screen, true);
    settle();
}

std::shared_ptr<ui::View> ScreenTest::addHostView() {
    auto host = ui::make<ui::View>(window->bounds());
    host->setBackgroundColor(ui::Color::white());
    window->addSubview(host);
    return host;
}

void ScreenTest::settle() {
    ui::test::finishAnimations();
    foundation::RunLoop::main().runUntilIdle();
    if (auto w = ui::test::window()) w->layoutIfNeeded();
}

void ScreenTest::drain() { foundation::RunLoop::main().runUntilIdle(); }

void ScreenTest::advance(double seconds) { foundation::RunLoop::main().advance(seconds); }

double ScreenTest::now() { return foundation::RunLoop::main().now(); }

void ScreenTest::snapshot(std::string_view name, std::source_location where) {
    window->layoutIfNeeded();
    expectMatchesReference(*window, name, where);
}

ui::Image ScreenTest::snapshot(ui::View& view, std::string_view name, std::source_location where) {
    return expectMatchesReference(view, name, where);
}

}  // namespace tolvane::test
