#pragma once
// What the circle composers share: the two-line title of the header bar and the multipart
// post of a JSON field with the screen's photos.

#include <memory>

#include "foundation/ValueDecl.h"
#include "kit/QVPhotoAlbumViewController.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace circle_composers {

struct Title {
    std::shared_ptr<ui::View> holder;
    std::shared_ptr<ui::Label> up;    // white, 18 points
    std::shared_ptr<ui::Label> down;  // black, 12 points
};
// Two centred lines, 160 points wide, in a holder `height` high.
Title makeTitle(double height);

// Sends `dictionary` as the JSON text of the form field `field`, after the screen's photos
// (JPEG at 0.8). When a photo's file is missing or the JSON cannot be written nothing is
// sent: the prompt hides, a warning says so, and the answer is false.
bool postWithPhotos(QVPhotoAlbumViewController& screen, std::string_view path, const char* field,
                    const foundation::Value& dictionary, QVAFViewController::SuccessBlock success,
                    QVAFViewController::FailureBlock failure, QVAFViewController::ProgressBlock uploadProgress);

}  // namespace circle_composers
