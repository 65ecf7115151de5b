#pragma once
// The section index along a table's right edge: the titles stacked top to bottom; a touch
// on a title asks the table to jump to its section.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/View.h"

namespace ui {

class TableViewIndex : public View {
  public:
    static constexpr double kWidth = 15;

    TableViewIndex();

    const std::vector<std::string>& titles() const { return titles_; }
    void setTitles(std::vector<std::string> titles);
    // nullopt: the tint colour.
    std::optional<Color> color() const { return color_; }
    void setColor(std::optional<Color> c);
    std::optional<Color> trackingBackgroundColor() const { return trackingBackgroundColor_; }
    void setTrackingBackgroundColor(std::optional<Color> c);

    // The title under `p` (own coordinates), or -1.
    int indexAtPoint(Point p) const;
    // Runs when a touch lands on or moves to a title (set by the table).
    void setOnSelect(std::function<void(int index)> fn) { onSelect_ = std::move(fn); }
    // What a touch on the title at `index` does.
    void selectIndex(int index);

    void drawRect(GraphicsContext& ctx, const Rect& rect) override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

  private:
    // Height of one title's band and where the first one starts.
    double rowHeight() const;
    double firstY() const;
    std::vector<std::string> titles_;
    std::optional<Color> color_;
    std::optional<Color> trackingBackgroundColor_;
    std::function<void(int)> onSelect_;
    int lastIndex_ = -1;
    bool tracking_ = false;
};

}  // namespace ui
