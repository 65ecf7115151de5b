/*
 * Picks alignment insets from alignment_, ignored before system 7.0; values run top, left, bottom,
 * right.
 */
#include "kit/GGView.h"

#include "ui/Device.h"

ui::EdgeInsets GGView::alignmentRectInsets() const {
    if (!ui::Device::current().systemVersionAtLeast("7.0")) return {};
    if (alignment_ == 1) return {0, 20, 0, 0};
    if (alignment_ == 2) return {0, 0, 0, 10};
    return {};
}
