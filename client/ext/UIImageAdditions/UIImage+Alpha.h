#pragma once
// The two alpha operations the resizing and rounding categories build on.

#include "ui/Image.h"

// An image whose bitmap has an alpha channel. Every bitmap of this platform is stored as
// 32-bit ARGB, so that is the image itself.
ui::Image imageWithAlpha(const ui::Image& image);
// An upright copy (scale 1) surrounded by a transparent border `borderSize` pixels wide,
// so it is 2 x borderSize larger each way. A border of 0 or less adds nothing.
ui::Image transparentBorderImage(const ui::Image& image, int borderSize);
