/*
 * Numbers the pictures asked for one view: load and show both advance a shared counter, and a
 * finished load is shown only if the counter still holds the number it started with.
 */
#include "core/ViewPictureLoad.h"

#include <utility>

#include "ui/RemoteImage.h"

void ViewPictureLoad::load(const std::shared_ptr<ui::ImageView>& view, const std::string& url, const char* placeholder,
                           Landed landed) {
    if (!view) return;
    // Advanced before the empty address is checked, so a load without a picture also ends the one
    // before it.
    const std::uint64_t generation = ++*generation_;
    view->setImage(ui::Image::named(placeholder));
    if (url.empty()) return;
    std::weak_ptr<ui::ImageView> weakView = view;
    std::weak_ptr<std::uint64_t> current = generation_;
    ui::loadRemoteImage(url, ui::drawnPixels(*view),
                        [weakView, current, generation, landed = std::move(landed)](const net::ImageCache::Result&,
                                                                                    const ui::Image& image) {
                            auto latest = current.lock();
                            auto shown = weakView.lock();
                            // A load numbered 3 is dropped once the counter stands at 4, before
                            // `landed` can hear of it.
                            if (!latest || !shown || image.isNull() || *latest != generation) return;
                            if (landed) landed(image);
                            shown->setImage(image);
                        });
}

void ViewPictureLoad::show(ui::ImageView* view, const ui::Image& image) {
    ++*generation_;
    if (view) view->setImage(image);
}
