#pragma once
// The active keyboard's input mode. Its primary language comes from the device settings
// (Device::textInputLanguage(), "zh-Hans" by default), so tests switch keyboards there.

#include <string>

namespace ui {

class TextInputMode {
  public:
    // The input mode of the keyboard now in use.
    static TextInputMode current();
    // "zh-Hans", "en-US" ...
    const std::string& primaryLanguage() const { return primaryLanguage_; }

  private:
    explicit TextInputMode(std::string language) : primaryLanguage_(std::move(language)) {}
    std::string primaryLanguage_;
};

}  // namespace ui
