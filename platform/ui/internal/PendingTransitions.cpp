/*
 * Keeps one process-wide list of the transitions whose `finish` has not yet run. Each entry is
 * shared by that list and its animation's completion, so whichever comes first runs `finish` and
 * the other finds `done` set. Nothing locks the list, so calls must not overlap across threads.
 */
#include "ui/internal/PendingTransitions.h"

#include <memory>
#include <mutex>
#include <vector>

#include "foundation/RunLoop.h"
#include "ui/Animation.h"

namespace ui::internal {
namespace {

struct Pending {
    std::function<void()> finish;
    bool done = false;
};

std::vector<std::shared_ptr<Pending>>& pendingTransitionsRegistry() {
    static std::vector<std::shared_ptr<Pending>> pending;
    static std::once_flag once;
    std::call_once(once, [] { foundation::registerTestReset([] { pendingTransitionsRegistry().clear(); }); });
    return pending;
}

void pendingTransitionsRun(const std::shared_ptr<Pending>& p) {
    if (p->done) return;
    // Marked and unlisted before `finish` is called, so a `finish` that flushes or starts
    // transitions cannot run this one again.
    p->done = true;
    auto& r = pendingTransitionsRegistry();
    for (auto it = r.begin(); it != r.end(); ++it) {
        if (*it == p) {
            r.erase(it);
            break;
        }
    }
    auto finish = std::move(p->finish);
    if (finish) finish();
}

}  // namespace

void runTransition(bool animated, double duration, const std::function<void()>& changes, std::function<void()> finish) {
    if (!animated || duration <= 0) {
        if (changes) changes();
        if (finish) finish();
        return;
    }
    auto p = std::make_shared<Pending>();
    p->finish = std::move(finish);
    // Listed before animating: a completion run inside `animate` would otherwise leave a done
    // entry behind, on which finishPendingTransitions would loop forever.
    pendingTransitionsRegistry().push_back(p);
    animate(
        duration, 0, AnimationOption::None, changes ? changes : [] {}, [p](bool) { pendingTransitionsRun(p); });
}

void finishPendingTransitions() {
    while (!pendingTransitionsRegistry().empty()) pendingTransitionsRun(pendingTransitionsRegistry().front());
}

bool hasPendingTransitions() { return !pendingTransitionsRegistry().empty(); }

}  // namespace ui::internal
