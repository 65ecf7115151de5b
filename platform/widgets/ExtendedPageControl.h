#pragma once
// Page dots with more say over their look than the platform's page control: tint colours
// or images for the dots, dot diameter and spacing, and horizontal alignment. As the
// platform's, a tap left or right of the current dot moves one page back or forward and
// sends value-changed; with defersCurrentPageDisplay the dots keep showing the old page
// until updateCurrentPageDisplay(). Setting currentPage in code shows it at once.

#include <optional>

#include "ui/Control.h"
#include "ui/Image.h"

namespace widgets {

class ExtendedPageControl : public ui::Control {
  public:
    enum class Alignment { Left = 0, Center = 1, Right = 2 };

    ExtendedPageControl();

    long numberOfPages() const { return numberOfPages_; }
    void setNumberOfPages(long n);
    long currentPage() const { return currentPage_; }
    // Clamped to the pages there are; shown at once.
    void setCurrentPage(long page);
    // The page the dots show now.
    long displayedPage() const { return displayedPage_; }
    bool defersCurrentPageDisplay() const { return defers_; }
    void setDefersCurrentPageDisplay(bool on) { defers_ = on; }
    void updateCurrentPageDisplay();
    bool hidesForSinglePage() const { return hidesForSinglePage_; }
    void setHidesForSinglePage(bool on);

    // --- Looks ---
    ui::Color pageIndicatorTintColor() const { return pageTint_; }
    void setPageIndicatorTintColor(const ui::Color& c);
    ui::Color currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(const ui::Color& c);
    // A dot image replaces the tinted circle of its kind (drawn at its own size).
    const ui::Image& pageIndicatorImage() const { return pageImage_; }
    void setPageIndicatorImage(ui::Image image);
    const ui::Image& currentPageIndicatorImage() const { return currentImage_; }
    void setCurrentPageIndicatorImage(ui::Image image);
    // Space between two dots and the dots' diameter, in points.
    double indicatorMargin() const { return margin_; }
    void setIndicatorMargin(double m);
    double indicatorDiameter() const { return diameter_; }
    void setIndicatorDiameter(double d);
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a);

    // The width and height the dots of `pages` pages take.
    ui::Size sizeForNumberOfPages(long pages) const;
    // Where dot `page` is drawn (bounds coordinates).
    ui::Rect rectForPageIndicator(long page) const;

    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;
    ui::Size sizeThatFits(const ui::Size& size) const override;

  protected:
    void endTracking(const ui::Touch* touch, const ui::Event* event) override;

  private:
    double dotWidth() const;
    double dotHeight() const;

    long numberOfPages_ = 0;
    long currentPage_ = 0;
    long displayedPage_ = 0;
    bool defers_ = false;
    bool hidesForSinglePage_ = false;
    ui::Color pageTint_ = ui::Color::withWhite(1, 0.3);
    ui::Color currentTint_ = ui::Color::white();
    ui::Image pageImage_;
    ui::Image currentImage_;
    double margin_ = 10;
    double diameter_ = 6;
    Alignment alignment_ = Alignment::Center;
};

}  // namespace widgets
