#pragma once
// Gesture recognisers attached to views. Touches reach them through the delivery in
// TouchDelivery.h: every enabled recogniser of the hit view and of its ancestors sees the
// touches (unless its delegate refuses one); actions run on every state change to began,
// changed, ended (recognised) or cancelled.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/ValueDecl.h"
#include "ui/Geometry.h"
#include "ui/Touch.h"

namespace ui {

class GestureRecognizerDelegate;
class View;

enum class GestureState { Possible = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4, Failed = 5 };
inline constexpr GestureState GestureRecognized = GestureState::Ended;

class GestureRecognizer : public foundation::Object {
  public:
    using Action = std::function<void(GestureRecognizer&)>;
    using ActionId = std::uint64_t;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action);
    ~GestureRecognizer() override;

    ActionId addTarget(Action action);
    // With a weak target: nothing runs once it is gone.
    template <class T>
    ActionId addTarget(const std::shared_ptr<T>& target, std::function<void(T&, GestureRecognizer&)> fn) {
        std::weak_ptr<T> weak = target;
        return addTarget([weak, fn = std::move(fn)](GestureRecognizer& g) {
            if (auto strong = weak.lock()) fn(*strong, g);
        });
    }
    void removeTarget(ActionId id);
    void removeAllTargets();

    GestureState state() const { return state_; }
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    // Disabling cancels a gesture in progress.
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool on) { cancelsTouchesInView_ = on; }
    bool delaysTouchesBegan() const { return delaysTouchesBegan_; }
    void setDelaysTouchesBegan(bool on) { delaysTouchesBegan_ = on; }
    bool delaysTouchesEnded() const { return delaysTouchesEnded_; }
    void setDelaysTouchesEnded(bool on) { delaysTouchesEnded_ = on; }
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> d) { delegate_ = std::move(d); }

    // Where the gesture is (the centroid of its touches), in `view`'s coordinates
    // (nullptr: the window's).
    Point locationInView(const View* view) const;
    std::size_t numberOfTouches() const { return touches_.size(); }

    // --- Driven by the touch delivery ---
    virtual void touchesBegan(const TouchSet& touches, const Event* event);
    virtual void touchesMoved(const TouchSet& touches, const Event* event);
    virtual void touchesEnded(const TouchSet& touches, const Event* event);
    virtual void touchesCancelled(const TouchSet& touches, const Event* event);
    // Back to Possible after a gesture ends or fails.
    virtual void reset();
    // Set by View::addGestureRecognizer.
    void attachTo(const std::shared_ptr<View>& view) { view_ = view; }
    void detach() { view_.reset(); }
    // A single-tap recogniser (what controls keep from beginning over them).
    virtual bool isSingleTap() const { return false; }

  protected:
    // Moves to a state: asks the view and the delegate before beginning or recognising;
    // runs the actions on began/changed/ended/cancelled.
    void setState(GestureState s);
    bool shouldBegin();
    const TouchSet& touches() const { return touches_; }
    Point startLocation() const { return start_; }  // window coordinates

  private:
    struct Entry {
        ActionId id;
        Action action;
    };
    void runActions();
    std::vector<Entry> actions_;
    ActionId nextId_ = 1;
    std::weak_ptr<View> view_;
    std::weak_ptr<GestureRecognizerDelegate> delegate_;
    TouchSet touches_;
    Point start_;
    GestureState state_ = GestureState::Possible;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    bool delaysTouchesBegan_ = false;
    bool delaysTouchesEnded_ = true;
};

}  // namespace ui
