#pragma once
// A title bar that shows the title in green followed by a white suffix (a count) and
// sizes itself to its text, at least 55 points wide. It has no arrow to turn back.

#include <optional>
#include <string>

#include "kit/QVMenuTitle.h"

class ZJPageMenuTitle : public QVMenuTitle {
  public:
    void prepared() override;
    // The plain text shown, suffix included.
    std::string title() const override;
    // Title (default "1") followed by the suffix (default "1"); the bar is resized.
    void setTitle(std::optional<std::string> title) override;
    void resetAnimation() override {}

    const std::optional<std::string>& suffixString() const { return suffixString_; }
    // Stored only: the new suffix shows at the next setTitle.
    void setSuffixString(std::optional<std::string> suffix) { suffixString_ = std::move(suffix); }

  private:
    std::optional<std::string> suffixString_;
};
