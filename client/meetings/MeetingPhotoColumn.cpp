/*
 * Rebuilds a view as a column of pictures, scaling each to the view's present width. That width
 * must therefore be final before the call.
 */
#include "meetings/MeetingPhotoColumn.h"

#include <algorithm>

#include "core/ViewImageLoader.h"
#include "kit/UIView+QVView.h"
#include "ui/ImageView.h"

namespace meeting_photos {

ui::Rect stack(ui::View& view, const MutableList<GGImageItem>& photos) {
    QVView::removeAllSubviews(view);
    const double width = view.frame().width();
    double y = 0;
    // A null list counts as empty. Null entries are skipped below but still use up one of the six
    // places.
    const std::size_t count = photos ? std::min(photos->size(), kMaxPhotos) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& photo = (*photos)[i];
        if (!photo) continue;
        const double w = photo->imageWidth.doubleValue();
        const double h = photo->imageHeight.doubleValue();
        // A picture without a usable size gets a 4:3 frame instead of a division by zero.
        const double height = w > 0 && h > 0 ? width * h / w : width * 3 / 4;
        auto image = ui::make<ui::ImageView>(ui::Rect(0, y, width, height));
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        view.addSubview(image);
        ViewImageLoader::setImageForView(image, photo->imageUrl, foundation::Value("placeholder_topic_photo_detail"));
        y += height + kPhotoGap;
    }
    // The last picture's gap is counted twice: at width 300, a 600 x 400 picture gives 200 + 4 + 4
    // = 208, and no pictures give 4.
    QVView::setHeight(view, y + kPhotoGap);
    return view.frame();
}

}  // namespace meeting_photos
