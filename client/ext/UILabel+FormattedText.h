#pragma once
// Colouring, re-fonting and line spacing of parts of a label's text. Each call rebuilds
// the label's attributed text from what it shows now and sets it back. Ranges are in
// UTF-16 units; a range reaching past the end is cut at the end.

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/Range.h"

void setTextColor(ui::Label& label, const ui::Color& color, ui::Range range);
void setFont(ui::Label& label, const ui::Font& font, ui::Range range);
// Line spacing over the whole text (the default paragraph style with that spacing).
void setLineSpace(ui::Label& label, double spacing);
