/*
 * Logs animations instead of stepping values over time: the changes run at once and the views take
 * their final values immediately. Each entry point fills a record, run() adds it to the log and
 * runs the changes with its id on a stack, and finish() schedules the completion for when the
 * animation would end. noteAnimatedChange() uses that stack to add the touched properties to the
 * right record.
 */
#include "ui/Animation.h"

#include <algorithm>

#include "foundation/RunLoop.h"
#include "ui/View.h"

namespace ui {

namespace {

// Used as a stack: an animation started inside another's changes pushes its own id, and changes
// are credited to the innermost one.
thread_local std::vector<std::uint64_t> tOpen;  // records whose changes are running
bool gEnabled = true;

// Runs the changes with the record open, so the views' setters note what they touch.
std::uint64_t run(AnimationRecord rec, const AnimationChanges& changes) {
    rec.startTime = foundation::RunLoop::main().now();
    std::uint64_t id = AnimationLog::shared().add(std::move(rec));
    tOpen.push_back(id);
    if (changes) changes();
    tOpen.pop_back();
    return id;
}

// With animations off the completion is still scheduled, only with no wait. The flag is read after
// the changes have run, so a change that switches it affects its own completion.
void finish(std::uint64_t id, double dueIn, AnimationCompletion completion) {
    AnimationLog::shared().schedule(id, gEnabled ? dueIn : 0, std::move(completion));
}

std::string transitionName(unsigned options) {
    // The kind sits in the four bits from bit 20 up: options of 0x500000 give 5, crossDissolve.
    // Zero and values above 7 give "none".
    switch ((options >> 20) & 0xf) {
        case 1: return "flipFromLeft";
        case 2: return "flipFromRight";
        case 3: return "curlUp";
        case 4: return "curlDown";
        case 5: return "crossDissolve";
        case 6: return "flipFromTop";
        case 7: return "flipFromBottom";
        default: return "none";
    }
}

}  // namespace

void animate(double duration, AnimationChanges changes, AnimationCompletion completion) {
    animate(duration, 0, AnimationOption::None, std::move(changes), std::move(completion));
}

void animate(double duration, double delay, unsigned options, AnimationChanges changes,
             AnimationCompletion completion) {
    AnimationRecord rec;
    rec.kind = AnimationKind::Plain;
    rec.duration = duration;
    rec.delay = delay;
    rec.options = options;
    auto id = run(std::move(rec), changes);
    finish(id, delay + duration, std::move(completion));
}

void animateWithSpring(double duration, double delay, double damping, double velocity, unsigned options,
                       AnimationChanges changes, AnimationCompletion completion) {
    AnimationRecord rec;
    rec.kind = AnimationKind::Spring;
    rec.duration = duration;
    rec.delay = delay;
    rec.options = options;
    rec.damping = damping;
    rec.velocity = velocity;
    auto id = run(std::move(rec), changes);
    finish(id, delay + duration, std::move(completion));
}

void animateKeyframes(double duration, double delay, unsigned options, AnimationChanges changes,
                      AnimationCompletion completion) {
    AnimationRecord rec;
    rec.kind = AnimationKind::Keyframe;
    rec.duration = duration;
    rec.delay = delay;
    rec.options = options;
    auto id = run(std::move(rec), changes);
    finish(id, delay + duration, std::move(completion));
}

// The two timings are ignored and the changes run on the spot, so inside animateKeyframes() they
// are noted in its record.
void addKeyframe(double, double, AnimationChanges changes) {
    if (changes) changes();
}

void transition(View& view, double duration, unsigned options, AnimationChanges changes,
                AnimationCompletion completion) {
    AnimationRecord rec;
    rec.kind = AnimationKind::Transition;
    rec.duration = duration;
    rec.options = options;
    rec.transitionType = transitionName(options);
    // Entered up front, so the record names the view even when the changes set no property on it.
    rec.changes.push_back({&view, "transition"});
    auto id = run(std::move(rec), changes);
    finish(id, duration, std::move(completion));
}

void transitionFromView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to, double duration,
                        unsigned options, AnimationCompletion completion) {
    AnimationRecord rec;
    rec.kind = AnimationKind::Transition;
    rec.duration = duration;
    rec.options = options;
    rec.transitionType = transitionName(options);
    if (from) rec.changes.push_back({from.get(), "transition"});
    if (to) rec.changes.push_back({to.get(), "transition"});
    // Capturing by reference works because run() calls this before it returns. With a view missing
    // nothing is swapped, yet the record and the completion still go through.
    auto id = run(std::move(rec), [&] {
        if (!from || !to) return;
        // With this flag both views stay in the tree and only their visibility is swapped.
        if (options & AnimationOption::ShowHideTransitionViews) {
            from->setHidden(true);
            to->setHidden(false);
            return;
        }
        if (auto sup = from->superview()) {
            // Inserted before the old view is removed, since that view marks the position.
            sup->insertSubviewAbove(to, from.get());
            from->removeFromSuperview();
        }
    });
    finish(id, duration, std::move(completion));
}

bool areAnimationsEnabled() { return gEnabled; }
void setAnimationsEnabled(bool enabled) { gEnabled = enabled; }

// Sets the open records aside as well as the flag, so insideAnimation() is false while the changes
// run and nothing is noted. The former flag is put back rather than true, so nested calls leave
// animations off for the outer one.
void performWithoutAnimation(const AnimationChanges& changes) {
    bool was = gEnabled;
    gEnabled = false;
    auto open = std::move(tOpen);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
    tOpen.clear();
    if (changes) changes();
    tOpen = std::move(open);
    gEnabled = was;
}

bool insideAnimation() { return !tOpen.empty(); }

void noteAnimatedChange(const View* view, const char* property) {
    if (tOpen.empty() || !gEnabled) return;
    AnimationRecord* rec = AnimationLog::shared().find(tOpen.back());
    if (!rec) return;
    AnimatedChange change{view, property};
    // Setting the same property of a view twice in one animation leaves a single entry.
    if (std::find(rec->changes.begin(), rec->changes.end(), change) == rec->changes.end())
        rec->changes.push_back(change);
}

}  // namespace ui
