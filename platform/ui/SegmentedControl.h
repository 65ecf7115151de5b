#pragma once
// A row of segments (the platform's segmented control), each a title or an image. A tap
// on an enabled segment other than the selected one selects it and sends value-changed
// (a momentary control sends it without keeping a selection). Selecting by code sends
// nothing. Segments share the width equally unless given their own width.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/AttributedString.h"
#include "ui/Control.h"
#include "ui/Image.h"

namespace ui {

class SegmentedControl : public Control {
  public:
    static constexpr int kNoSegment = -1;
    static constexpr double kHeight = 29;

    SegmentedControl();
    explicit SegmentedControl(const std::vector<std::string>& titles);

    int numberOfSegments() const { return static_cast<int>(segments_.size()); }
    void insertSegmentWithTitle(const std::string& title, int index, bool animated = false);
    void insertSegmentWithImage(Image image, int index, bool animated = false);
    void removeSegmentAtIndex(int index, bool animated = false);
    void removeAllSegments();
    void setTitle(std::optional<std::string> title, int segment);
    std::optional<std::string> titleForSegmentAtIndex(int segment) const;
    void setImage(Image image, int segment);
    Image imageForSegmentAtIndex(int segment) const;
    // 0: an equal share of the width.
    void setWidth(double width, int segment);
    double widthForSegmentAtIndex(int segment) const;
    void setEnabled(bool enabled, int segment);
    bool isEnabledForSegmentAtIndex(int segment) const;
    using Control::setEnabled;

    int selectedSegmentIndex() const { return selected_; }
    // kNoSegment or a segment; no event.
    void setSelectedSegmentIndex(int index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool on) { momentary_ = on; }
    bool apportionsSegmentWidthsByContent() const { return apportionsByContent_; }
    void setApportionsSegmentWidthsByContent(bool on);
    void setTitleTextAttributes(const TextAttributes& attributes, unsigned state);
    std::optional<TextAttributes> titleTextAttributesForState(unsigned state) const;

    // The segment's rectangle in the control's coordinates.
    Rect rectForSegment(int segment) const;
    int segmentAtPoint(Point p) const;
    // What a tap on a segment does. True when value-changed was sent.
    bool userSelectSegment(int segment);

    Size sizeThatFits(const Size& size) const override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

  protected:
    void endTracking(const Touch* touch, const Event* event) override;

  private:
    struct Segment {
        std::optional<std::string> title;
        Image image;
        double width = 0;
        bool enabled = true;
    };
    std::vector<double> segmentWidths() const;
    Size contentSize(const Segment& s) const;
    std::vector<Segment> segments_;
    std::map<unsigned, TextAttributes> titleAttributes_;
    int selected_ = kNoSegment;
    bool momentary_ = false;
    bool apportionsByContent_ = false;
};

}  // namespace ui
