/*
 * Switches the background between two fixed greys, replacing whatever colour was set before.
 */
#include "kit/GGBaseCell.h"

void GGBaseCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    setBackgroundColor(highlighted ? kHighlightedColor : kNormalColor);
}
