/*
 * Keeps one table of dresses for the whole process: setting a dress rewrites the screen's entry,
 * and putting it on looks the entry up and applies it to the bars.
 */
#include "kit/ScreenDress.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ui/NavigationController.h"
#include "ui/ViewController.h"

namespace {

// The dresses by screen, held weakly: a screen that goes takes its entry with it at the
// next change.
using DressEntry = std::pair<std::weak_ptr<ui::ViewController>, ScreenDress>;

std::vector<DressEntry>& dresses() {
    static std::vector<DressEntry> table;
    return table;
}

}  // namespace

void setScreenDress(const std::shared_ptr<ui::ViewController>& screen, const ScreenDress& dress) {
    if (!screen) return;
    auto& table = dresses();
    // Dropping the old entry before appending leaves at most one per screen.
    std::erase_if(table, [&](const DressEntry& entry) {
        auto held = entry.first.lock();
        return !held || held == screen;
    });
    table.emplace_back(screen, dress);
}

std::optional<ScreenDress> screenDress(const ui::ViewController& screen) {
    // A gone screen locks to null, so a new screen at its reused address never matches the stale
    // entry.
    for (const auto& [weak, dress] : dresses())
        if (auto held = weak.lock(); held.get() == &screen) return dress;
    return std::nullopt;
}

void putOnScreenDress(ui::NavigationController& nav, const ui::ViewController& screen) {
    const auto dress = screenDress(screen);
    if (!dress) return;
    // A dress of {true, unset} hides the navigation bar and leaves the status bar's style alone.
    if (dress->navigationBarHidden) nav.setNavigationBarHidden(*dress->navigationBarHidden);
    if (dress->statusBarStyle) ui::Application::shared().setStatusBarStyle(*dress->statusBarStyle);
}
