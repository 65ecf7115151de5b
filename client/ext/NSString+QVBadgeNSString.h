#pragma once
// Trimming and measuring the text of a count badge.

#include <string>
#include <string_view>

#include "ui/Font.h"
#include "ui/Geometry.h"

// The text without leading and trailing white space and line breaks.
std::string trim(std::string_view text);

// The size the text takes in the font within `fieldSize` (wrapping at words), each side
// rounded up to a whole point; zero when the trimmed text is empty.
ui::Size textSizeWithFont(std::string_view text, const ui::Font& font, ui::Size fieldSize);
