#pragma once
// Text layout enumerations with the platform's raw values.

namespace ui {

enum class TextAlignment { Left = 0, Center = 1, Right = 2, Justified = 3, Natural = 4 };

enum class LineBreakMode {
    WordWrap = 0,
    CharWrap = 1,
    Clip = 2,
    TruncateHead = 3,
    TruncateTail = 4,
    TruncateMiddle = 5,
};

// Options of the bounding-rect measurement (the platform's string drawing options).
namespace DrawingOptions {
enum : unsigned {
    None = 0,
    TruncatesLastVisibleLine = 1 << 5,
    UsesLineFragmentOrigin = 1 << 0,
    UsesFontLeading = 1 << 1,
};
}

}  // namespace ui
