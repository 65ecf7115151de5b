/*
 * Keeps a list of animation records and a separate list of completions still to run, linked by
 * record id. add() stores a record and hands out its id, and schedule() queues that id's
 * completion on the main run loop. Either the loop or finishAll() then ends it through complete(),
 * which takes out the pending entry first, so the entry's completion runs at most once.
 */
#include "ui/AnimationLog.h"

#include <algorithm>

#include "foundation/RunLoop.h"

namespace ui {

bool AnimationRecord::touched(const View* view, const std::string& property) const {
    return std::any_of(changes.begin(), changes.end(),
                       [&](const AnimatedChange& c) { return c.view == view && c.property == property; });
}

AnimationLog& AnimationLog::shared() {
    static AnimationLog* log = [] {
        auto* l = new AnimationLog;
        foundation::registerTestReset([] { AnimationLog::shared().reset(); });
        return l;
    }();
    return *log;
}

std::vector<AnimationRecord> AnimationLog::ofKind(AnimationKind kind) const {
    std::vector<AnimationRecord> out;
    for (const auto& r : records_)
        if (r.kind == kind) out.push_back(r);
    return out;
}

std::vector<AnimationRecord> AnimationLog::forView(const View* view) const {
    std::vector<AnimationRecord> out;
    for (const auto& r : records_)
        if (std::any_of(r.changes.begin(), r.changes.end(), [&](const AnimatedChange& c) { return c.view == view; }))
            out.push_back(r);
    return out;
}

// Pending completions stay and still run, but running() no longer finds their records and answers
// false for them.
void AnimationLog::clear() { records_.clear(); }

// With 20000 records held, the oldest 5000 go and the new one makes 15001. Adding can move the
// records, so pointers from find() or last() must not be kept across a call.
std::uint64_t AnimationLog::add(AnimationRecord record) {
    record.id = nextId_++;
    // A long-running app must not grow without bound: the oldest records go first.
    if (records_.size() >= 20000) records_.erase(records_.begin(), records_.begin() + 5000);
    records_.push_back(std::move(record));
    return records_.back().id;
}

AnimationRecord* AnimationLog::find(std::uint64_t id) {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if (it->id == id) return &*it;
    return nullptr;
}

void AnimationLog::schedule(std::uint64_t id, double dueIn, std::function<void(bool)> completion) {
    auto& loop = foundation::RunLoop::main();
    pending_.push_back({id, loop.now() + std::max(0.0, dueIn), nextSeq_++, std::move(completion)});
    loop.postAfter(dueIn, [id] { AnimationLog::shared().complete(id); });
}

bool AnimationLog::running(const View* view, const std::string& property) const {
    return std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) {
        const auto it =
            std::find_if(records_.rbegin(), records_.rend(), [&](const AnimationRecord& r) { return r.id == p.id; });
        return it != records_.rend() && it->touched(view, property);
    });
}

void AnimationLog::complete(std::uint64_t id) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.id == id; });
    if (it == pending_.end()) return;
    // Moved out and erased before it is called, because a completion may schedule another
    // animation and so invalidate the iterator.
    auto completion = std::move(it->completion);
    pending_.erase(it);
    if (auto* r = find(id)) r->completed = true;
    if (completion) completion(true);
}

void AnimationLog::finishAll() {
    for (int guard = 0; guard < 100000 && !pending_.empty(); ++guard) {
        // Searched afresh on each turn, since a completion may add entries; equal due times fall
        // back to scheduling order.
        auto it = std::min_element(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        complete(it->id);
    }
}

// The id counter goes on, so a callback posted before the reset can't match an animation added
// after it.
void AnimationLog::reset() {
    records_.clear();
    pending_.clear();
}

}  // namespace ui
