#pragma once
// One wheel of a picker as a finger, a mouse wheel or a tap turns it: where it stands (in
// rows, between two while it moves), how it follows a drag, how far it coasts after a flick,
// and its settling on a row, animated on the main loop. Its owner says which rows it may rest
// on, redraws on every change and hears the row it came to rest on.

#include <functional>
#include <memory>
#include <vector>

namespace foundation {
class Timer;
}

namespace ui::internal {

class WheelMotion {
  public:
    // How far a finger must move before a press is a drag and not a tap, in points.
    static constexpr double kTapSlop = 6;

    WheelMotion() = default;
    WheelMotion(const WheelMotion&) = delete;
    WheelMotion& operator=(const WheelMotion&) = delete;
    ~WheelMotion();

    // The rows it may rest on; a settle is kept within them.
    void setRange(int first, int last);
    // Where it stands: a row while at rest, between two while it moves.
    double position() const { return position_; }
    // The row it rests on, or will rest on when its motion ends.
    int restingRow() const;
    bool isMoving() const { return timer_ != nullptr || dragging_; }
    // Set by code: stops any motion, no settle is heard.
    void jumpTo(int row);

    // A finger at `y` (points, growing downwards) at time `t` (seconds).
    void beginDrag(double y, double t);
    void dragTo(double y, double t);
    // The finger lifts: a flick coasts on by its speed; it then settles on a row.
    void endDrag(double y, double t);
    // A finger that only touched, or the view went away under it: settle where it stands.
    void cancelDrag();
    bool isDragging() const { return dragging_; }
    // Turns `rows` from where it rests (or will rest): a tap above or below, a notch.
    void turnBy(int rows);
    // The finger lifts at `y` at time `t`: a drag ends (and coasts); a press that never
    // became a drag is a tap, which turns to the row it touched (`middleY`: the middle row's
    // centre).
    void lift(double y, double middleY, double t);
    // `notches` of a mouse wheel; a notch up shows the row above. False for no notch.
    bool turnByNotches(double notches);

    void setRowHeight(double height) { rowHeight_ = height > 0 ? height : 1; }

    std::function<void()> onChange;
    std::function<void(int row)> onSettle;

  private:
    struct Sample {
        double y;
        double t;
    };
    double clampedPosition(double p) const;
    int clampedRow(long row) const;
    void animateTo(int row, double duration);
    void step();
    void stop();
    void changed();

    int first_ = 0;
    int last_ = 0;
    double rowHeight_ = 32;
    double position_ = 0;
    bool dragging_ = false;
    bool passedSlop_ = false;
    double dragStartY_ = 0;
    double dragStartPosition_ = 0;
    std::vector<Sample> samples_;
    // The settling animation.
    std::shared_ptr<foundation::Timer> timer_;
    double from_ = 0;
    int target_ = 0;
    double startTime_ = 0;
    double duration_ = 0;
};

}  // namespace ui::internal
