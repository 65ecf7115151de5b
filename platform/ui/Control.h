#pragma once
// A view that sends actions for control events (the platform's UIControl). Touch tracking
// highlights on touch down and sends touch-down / touch-up-inside / touch-up-outside /
// touch-cancel; subclasses add value-changed and editing events.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "ui/View.h"

namespace ui {

// Control state bits (combine with |).
namespace ControlState {
enum : unsigned { Normal = 0, Highlighted = 1 << 0, Disabled = 1 << 1, Selected = 1 << 2 };
}

// Control event bits (combine with |), raw values as the platform's.
namespace ControlEvent {
enum : unsigned {
    TouchDown = 1u << 0,
    TouchDownRepeat = 1u << 1,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchDragEnter = 1u << 4,
    TouchDragExit = 1u << 5,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
    AllTouchEvents = 0x00000FFFu,
    AllEditingEvents = 0x000F0000u,
    AllEvents = 0xFFFFFFFFu,
};
}

enum class ContentHorizontalAlignment { Center = 0, Left = 1, Right = 2, Fill = 3 };
enum class ContentVerticalAlignment { Center = 0, Top = 1, Bottom = 2, Fill = 3 };

class Control : public View {
  public:
    using Action = std::function<void(Control& sender)>;
    using ActionId = std::uint64_t;

    Control();

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // ControlState bits of the flags above.
    unsigned state() const;

    ContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    virtual void setContentHorizontalAlignment(ContentHorizontalAlignment a);
    ContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    virtual void setContentVerticalAlignment(ContentVerticalAlignment a);

    // Target-action: the callable runs for each of the events. Returns an id to remove it.
    ActionId addTarget(unsigned events, Action action);
    // With a weak target: nothing runs once the target is gone.
    template <class T>
    ActionId addTarget(const std::shared_ptr<T>& target, unsigned events, std::function<void(T&, Control&)> fn) {
        std::weak_ptr<T> weak = target;
        return addTarget(events, [weak, fn = std::move(fn)](Control& sender) {
            if (auto strong = weak.lock()) fn(*strong, sender);
        });
    }
    void removeTarget(ActionId id);
    // Removes every action for any of these events (removeTarget:nil action:NULL ...).
    void removeActions(unsigned events);
    bool hasActions(unsigned events) const;
    // Runs the actions registered for these events, in the order they were added.
    virtual void sendActionsForControlEvents(unsigned events);

    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    // Disabled controls take no touches (the touch goes to the view behind).
    bool acceptsTouches() const override;
    // Single-tap recognisers of views above the control do not begin over it.
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

  protected:
    // Tracking hooks: return false from begin/continue to stop tracking.
    virtual bool beginTracking(const Touch& touch, const Event* event);
    virtual bool continueTracking(const Touch& touch, const Event* event);
    virtual void endTracking(const Touch* touch, const Event* event);
    virtual void cancelTracking(const Event* event);
    // Called when enabled/selected/highlighted change.
    virtual void stateDidChange() {}

  private:
    struct Entry {
        ActionId id;
        unsigned events;
        Action action;
    };
    std::vector<Entry> actions_;
    ActionId nextId_ = 1;
    ContentHorizontalAlignment hAlign_ = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment vAlign_ = ContentVerticalAlignment::Center;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
};

}  // namespace ui
