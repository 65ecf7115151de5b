/*
 * Measures badge text by laying it out in a bounding box, with blank text short-circuited to a
 * zero size.
 */
#include <cmath>

#include "ext/NSString+QVBadgeNSString.h"
#include "foundation/Strings.h"
#include "ui/TextLayout.h"
#include "ui/TextTypes.h"

std::string trim(std::string_view text) { return foundation::trim(text); }

ui::Size textSizeWithFont(std::string_view text, const ui::Font& font, ui::Size fieldSize) {
    // Trimming only decides emptiness; the untrimmed text is what gets measured.
    if (trim(text).empty()) return {};
    const ui::Rect box =
        ui::boundingRect(std::string(text), fieldSize, ui::DrawingOptions::UsesLineFragmentOrigin, font);
    return {std::ceil(box.width()), std::ceil(box.height())};
}
