#pragma once
// The label most rows and cards make for themselves, and the height its text asks for.

#include <memory>

#include "ui/Color.h"
#include "ui/Label.h"
#include "ui/View.h"

// The system font at `size`, text in `color`, no background of its own.
std::shared_ptr<ui::Label> plainLabel(const ui::Rect& frame, double size, const ui::Color& color);
// The same, added to `parent` on top of its subviews.
std::shared_ptr<ui::Label> plainLabel(ui::View& parent, const ui::Rect& frame, double size, const ui::Color& color);
// The height, rounded up to a whole point, that the label's text needs at the label's width.
double fittingHeight(const ui::Label& label);
