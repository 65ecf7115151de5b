#pragma once
// The record of every animation (view, spring, key-frame, transition and layer
// animations), and the pending completions, for tests.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ui {

class View;

enum class AnimationKind { Plain, Spring, Keyframe, Transition, Layer };

struct AnimatedChange {
    const View* view;      // identity only; never dereferenced
    std::string property;  // "frame", "bounds", "center", "transform", "alpha", ...
    bool operator==(const AnimatedChange&) const = default;
};

struct AnimationRecord {
    std::uint64_t id = 0;
    AnimationKind kind = AnimationKind::Plain;
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
    double damping = 0;    // springs
    double velocity = 0;   // springs
    double startTime = 0;  // main loop clock
    std::vector<AnimatedChange> changes;
    // Layer animations and transitions: the key path or the transition's type/subtype.
    std::string keyPath;
    std::string transitionType;
    std::string transitionSubtype;
    bool completed = false;
    // Whether `view` had `property` touched by this animation.
    bool touched(const View* view, const std::string& property) const;
};

class AnimationLog {
  public:
    static AnimationLog& shared();

    const std::vector<AnimationRecord>& records() const { return records_; }
    std::size_t size() const { return records_.size(); }
    const AnimationRecord* last() const { return records_.empty() ? nullptr : &records_.back(); }
    std::vector<AnimationRecord> ofKind(AnimationKind kind) const;
    // Records whose changes touched this view.
    std::vector<AnimationRecord> forView(const View* view) const;
    void clear();

    // Completions not yet run.
    std::size_t pendingCount() const { return pending_.size(); }
    // Whether an animation that touched `view`'s `property` has yet to end (a view fading out
    // has its alpha 0 already, and is still on screen until then).
    bool running(const View* view, const std::string& property) const;
    // Runs every pending completion now (finished = true), in the order they were due,
    // including those that running ones add. Their scheduled runs then do nothing.
    void finishAll();

    // Used by the animation functions.
    std::uint64_t add(AnimationRecord record);
    AnimationRecord* find(std::uint64_t id);
    void schedule(std::uint64_t id, double dueIn, std::function<void(bool)> completion);

  private:
    // The shared reset: forgets records and pending completions.
    void reset();
    struct Pending {
        std::uint64_t id;
        double due;
        std::uint64_t seq;
        std::function<void(bool)> completion;
    };
    void complete(std::uint64_t id);
    std::vector<AnimationRecord> records_;
    std::vector<Pending> pending_;
    std::uint64_t nextId_ = 1;
    std::uint64_t nextSeq_ = 1;
};

}  // namespace ui
