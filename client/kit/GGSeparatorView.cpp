/*
 * The colour must be read before the background is cleared; at scale 2 the border is 0.25 points
 * wide.
 */
#include "kit/GGSeparatorView.h"

#include "ui/Layer.h"
#include "ui/Screen.h"

void GGSeparatorView::awakeFromNib() {
    layer().setBorderColor(backgroundColor().value_or(ui::Color::clear()));
    layer().setBorderWidth(1.0 / ui::Screen::main().scale() * 0.5);
    setBackgroundColor(ui::Color::clear());
}
