#pragma once
// The general pasteboard, in process: text (one or several strings) and an image. Every
// write counts up changeCount.

#include <optional>
#include <string>
#include <vector>

#include "ui/Image.h"

namespace ui {

class Pasteboard {
  public:
    static Pasteboard& general();

    // The first string, or nullopt.
    std::optional<std::string> string() const;
    void setString(std::string s);
    const std::vector<std::string>& strings() const { return strings_; }
    void setStrings(std::vector<std::string> s);
    const Image& image() const { return image_; }
    void setImage(Image image);
    long changeCount() const { return changeCount_; }
    // Empties it (the count still goes up).
    void clear();

  private:
    Pasteboard() = default;
    // The shared reset: empty, count back to 0.
    void reset();
    std::vector<std::string> strings_;
    Image image_;
    long changeCount_ = 0;
};

}  // namespace ui
