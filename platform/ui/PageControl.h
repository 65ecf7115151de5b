#pragma once
// A row of page dots (the platform's page control). A tap on the left or right half moves
// one page back or forward and sends value-changed; with defersCurrentPageDisplay the dots
// keep showing the old page until updateCurrentPageDisplay(). Setting the page by code
// sends nothing. With hidesForSinglePage nothing is shown for one page or none.

#include <optional>

#include "ui/Control.h"

namespace ui {

class PageControl : public Control {
  public:
    static constexpr double kDotDiameter = 7;
    static constexpr double kDotSpacing = 9;
    static constexpr double kHeight = 37;

    PageControl();

    int numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(int n);
    // Limited to [0, numberOfPages - 1].
    int currentPage() const { return currentPage_; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool on);
    bool defersCurrentPageDisplay() const { return defersDisplay_; }
    void setDefersCurrentPageDisplay(bool on) { defersDisplay_ = on; }
    void updateCurrentPageDisplay();
    // The page whose dot is lit.
    int displayedPage() const { return displayedPage_; }
    // Whether any dot shows (not for a single page with hidesForSinglePage, nor for none).
    bool showsDots() const;

    std::optional<Color> pageIndicatorTintColor() const { return pageIndicatorTint_; }
    void setPageIndicatorTintColor(std::optional<Color> c);
    std::optional<Color> currentPageIndicatorTintColor() const { return currentPageIndicatorTint_; }
    void setCurrentPageIndicatorTintColor(std::optional<Color> c);

    // The size the dots of `pages` pages need.
    static Size sizeForNumberOfPages(int pages);
    // The dot of a page in the control's coordinates.
    Rect dotRect(int page) const;
    // What a tap at `p` (own coordinates) does: one page towards that side, value-changed.
    // False when the page does not change.
    bool tapAt(Point p);

    Size sizeThatFits(const Size& size) const override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

  protected:
    void endTracking(const Touch* touch, const Event* event) override;

  private:
    int numberOfPages_ = 0;
    int currentPage_ = 0;
    int displayedPage_ = 0;
    std::optional<Color> pageIndicatorTint_;
    std::optional<Color> currentPageIndicatorTint_;
    bool hidesForSinglePage_ = false;
    bool defersDisplay_ = false;
};

}  // namespace ui
