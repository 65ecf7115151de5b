/*
 * Overrides the view controller's callbacks to add the controller's name and a fixed suffix to a
 * log held by shared pointer. Controllers given the same log therefore leave one interleaved order
 * of calls, which a test reads in stages through take(). Public fields steer the rest: a test sets
 * the rotation answers and the appearance hook before the call that reads them.
 */
#pragma once
// Controllers that write their lifecycle calls into one shared log, for the controller,
// navigation and driver tests.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/ViewController.h"

namespace tolvane::test {

struct CallLog {
    std::vector<std::string> calls;
    void add(std::string s) { calls.push_back(std::move(s)); }
    // The calls logged since the last take, then forgets them.
    std::vector<std::string> take() {
        auto out = std::move(calls);
        // A moved-from vector is valid but its contents are unspecified, so only the clear
        // guarantees that the next take starts empty.
        calls.clear();
        return out;
    }
};

class LoggingController : public ui::ViewController {
  public:
    LoggingController(std::shared_ptr<CallLog> log, std::string name) : log_(std::move(log)), name_(std::move(name)) {}
    void viewDidLoad() override { log_->add(name_ + ".didLoad"); }
    void viewWillAppear(bool) override {
        log_->add(name_ + ".willAppear");
        // Runs after the entry is logged, so whatever the hook logs follows this controller's
        // ".willAppear". An empty hook is skipped, as calling it would throw.
        if (onWillAppear) onWillAppear();
    }
    void viewDidAppear(bool) override { log_->add(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_->add(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_->add(name_ + ".didDisappear"); }
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation, double) override;
    bool shouldAutorotate() const override { return rotates; }
    unsigned supportedInterfaceOrientations() const override { return orientations; }
    const std::string& name() const { return name_; }

    std::function<void()> onWillAppear;
    bool rotates = false;
    unsigned orientations = ui::InterfaceOrientationMask::Portrait;
    ui::Size sizeSeenWhileRotating;

  private:
    std::shared_ptr<CallLog> log_;
    std::string name_;
};

}  // namespace tolvane::test
