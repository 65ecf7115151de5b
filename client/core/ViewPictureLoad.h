#pragma once
// One image view's road to a picture from the server, for a cell that shows a person's
// picture and hands it on to its screen's keep: the placeholder at once, then the picture
// decoded to the size the view draws. A later load or picture set for the same view wins
// over a load still under way (a reused cell shows its new row's picture, never a late
// one of the row it showed before).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/Image.h"
#include "ui/ImageView.h"

class ViewPictureLoad {
  public:
    using Landed = std::function<void(const ui::Image&)>;

    // Shows the bundle image `placeholder` in `view`, then the picture at `url` (an address
    // as the image cache takes it; an empty one shows only the placeholder), first handed to
    // `landed`. A failed load leaves the placeholder. The view is held weakly.
    void load(const std::shared_ptr<ui::ImageView>& view, const std::string& url, const char* placeholder,
              Landed landed);
    // Shows a picture at hand, ending any load under way.
    void show(ui::ImageView* view, const ui::Image& image);

  private:
    // Shared with the loads under way, which end silently once it is gone with its cell.
    std::shared_ptr<std::uint64_t> generation_ = std::make_shared<std::uint64_t>(0);
};
