/*
 * Joins title and suffix into one attributed string, colours the two parts and fits the bar to the
 * measured width. setTitle() does all the work and title() reads the joined text back from the
 * label, so passing title() to setTitle() would append the suffix a second time.
 */
#include "kit/ZJPageMenuTitle.h"

#include <fmt/format.h>

#include "foundation/Strings.h"
#include "ui/AttributedString.h"
#include "ui/Font.h"

namespace {

constexpr double kMinimumWidth = 55;
constexpr double kPadding = 10;

// The UTF-16 range of the first occurrence of `part` in `text` (nullopt when absent).
std::optional<ui::Range> firstRange(const std::string& text, const std::string& part) {
    // find() counts bytes while the range counts UTF-16 units: after "三年级" the byte offset is 9
    // but the location is 3.
    std::size_t at = text.find(part);
    if (at == std::string::npos) return std::nullopt;
    return ui::Range{foundation::utf16Length(std::string_view(text).substr(0, at)), foundation::utf16Length(part)};
}

}  // namespace

void ZJPageMenuTitle::prepared() { QVMenuTitle::prepared(); }

std::string ZJPageMenuTitle::title() const {
    const auto& attributed = titleLabel()->attributedText();
    return attributed ? attributed->string() : titleLabel()->text();
}

void ZJPageMenuTitle::setTitle(std::optional<std::string> title) {
    std::string t = title.value_or("1");
    // The default is stored, so suffixString() returns "1" from here on.
    if (!suffixString_) suffixString_ = "1";
    const std::string& suffix = *suffixString_;
    std::string whole = fmt::format("{}{}", t, suffix);

    ui::AttributedString text(whole);
    ui::Range all{0, text.length()};
    text.addFont(ui::Font::withName("MicrosoftYaHei", 20), all);
    if (auto range = firstRange(whole, t)) text.addForegroundColor(ui::Color::rgb255(56, 204, 158), *range);
    if (auto range = firstRange(whole, suffix)) text.addForegroundColor(ui::Color::white(), *range);

    auto label = titleLabel();
    label->setAttributedText(text);
    double needed = label->sizeThatFits({0, bounds().height()}).width;
    ui::Rect bar = frame();
    ui::Rect labelFrame = label->frame();
    // A needed width of 80 gives a bar of 90 and a label of 80; at 55 or less both are 55, without
    // padding.
    if (needed > kMinimumWidth) {
        bar.size.width = needed + kPadding;
        labelFrame.size.width = needed;
    } else {
        bar.size.width = kMinimumWidth;
        labelFrame.size.width = kMinimumWidth;
    }
    setFrame(bar);
    // Set after the bar's frame, so the label ends at this width even if resizing the bar moved
    // it.
    label->setFrame(labelFrame);
}
