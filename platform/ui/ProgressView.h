#pragma once
// A thin bar that fills from the left (the platform's progress view): progress 0...1,
// track and progress colours or images, 2 points high.

#include <optional>

#include "ui/Image.h"
#include "ui/View.h"

namespace ui {

enum class ProgressViewStyle { Default = 0, Bar = 1 };

class ProgressView : public View {
  public:
    static constexpr double kHeight = 2;

    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);

    ProgressViewStyle progressViewStyle() const { return style_; }
    void setProgressViewStyle(ProgressViewStyle s);
    double progress() const { return progress_; }
    // Limited to 0...1.
    void setProgress(double progress, bool animated = false);
    std::optional<Color> progressTintColor() const { return progressTint_; }
    void setProgressTintColor(std::optional<Color> c);
    std::optional<Color> trackTintColor() const { return trackTint_; }
    void setTrackTintColor(std::optional<Color> c);
    const Image& progressImage() const { return progressImage_; }
    void setProgressImage(Image image);
    const Image& trackImage() const { return trackImage_; }
    void setTrackImage(Image image);

    // The height stays 2 points.
    void setFrame(const Rect& frame) override;
    Size sizeThatFits(const Size& size) const override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

  private:
    ProgressViewStyle style_;
    double progress_ = 0;
    std::optional<Color> progressTint_;
    std::optional<Color> trackTint_;
    Image progressImage_;
    Image trackImage_;
};

}  // namespace ui
