#pragma once
// The column of pictures of a meeting, a theme or a ready-made subject: up to 6, each as
// wide as the column and as high as its proportions give (4:3 when it came without a
// usable size), 4 points apart; the column's height follows.

#include "core/GGImageItem.h"
#include "core/MutableList.h"
#include "ui/View.h"

namespace meeting_photos {

inline constexpr std::size_t kMaxPhotos = 6;
inline constexpr double kPhotoGap = 4;

// Replaces the view's subviews by the pictures and sets its height; returns its frame.
ui::Rect stack(ui::View& view, const MutableList<GGImageItem>& photos);

}  // namespace meeting_photos
