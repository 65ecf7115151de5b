#pragma once
// Loads a picture from the server into an image view. The launch object's image loading
// forwards here.

#include <memory>

#include "foundation/ValueDecl.h"
#include "ui/ImageView.h"

class ViewImageLoader {
  public:
    // Shows the named bundle image (none without a name) in the view, then the picture at
    // `url` once it has loaded, decoded to the size the view draws (its bounds at the
    // screen's scale; the screen's for a view not laid out yet). A failed load, or a picture
    // refused by its bounds, leaves the placeholder. A picture kept decoded
    // from the bytes the image cache holds shows at once, in place of the placeholder. A
    // relative address is joined to the server base; one with a scheme is used as it is. A nil or empty
    // address shows only the placeholder. The view is held weakly; a later call for the
    // same view wins over a load still under way.
    static void setImageForView(const std::shared_ptr<ui::ImageView>& view, const foundation::Value& url,
                                const foundation::Value& placeHolderImageName);
    // Whether a picture asked for a view that still waits for it is on its way (a failed
    // load ends the wait as a landed one does), so that whoever photographs a screen can
    // wait for its pictures.
    static bool hasLoadsUnderWay();
};
