#include "core/ViewImageLoader.h"

#include <map>
#include <mutex>
#include <string>

#include "core/ServerAddress.h"
#include "foundation/RunLoop.h"
#include "ui/RemoteImage.h"

using foundation::Value;

namespace {

// The address each image view was last asked to show: a load that finishes after a newer
// ask for the same view must not replace the newer picture.
std::map<const ui::ImageView*, std::string>& pendingLoads() {
    static std::map<const ui::ImageView*, std::string> loads;
    static std::once_flag registered;
    std::call_once(registered, [] { foundation::registerTestReset([] { loads.clear(); }); });
    return loads;
}

ui::Image placeholderImage(const Value& name) {
    const Value text = name.stringValue();
    if (!text.isString() || text.view().empty()) return {};
    return ui::Image::named(text.view());
}

}  // namespace

void ViewImageLoader::setImageForView(const std::shared_ptr<ui::ImageView>& view, const Value& url,
                                      const Value& placeHolderImageName) {
    if (!view) return;
    auto& loads = pendingLoads();
    const Value address = url.stringValue();
    if (!address.isString() || address.view().empty()) {
        view->setImage(placeholderImage(placeHolderImageName));
        loads.erase(view.get());
        return;
    }
    const std::string absolute = ServerAddress::resolve(address.view());
    const ui::Size drawn = ui::drawnPixels(*view);
    // A picture decoded already (an author seen in another row) shows at once.
    if (ui::Image remembered = ui::rememberedRemoteImage(absolute, drawn)) {
        view->setImage(std::move(remembered));
        loads.erase(view.get());
        return;
    }
    view->setImage(placeholderImage(placeHolderImageName));
    loads[view.get()] = absolute;
    std::weak_ptr<ui::ImageView> weak = view;
    const ui::ImageView* key = view.get();
    ui::loadRemoteImage(absolute, drawn, [weak, key, absolute](const net::ImageCache::Result&, const ui::Image& image) {
        auto& pending = pendingLoads();
        auto it = pending.find(key);
        if (it == pending.end() || it->second != absolute) return;  // a newer ask owns the view
        pending.erase(it);
        auto strong = weak.lock();
        if (strong && image) strong->setImage(image);
    });
}

bool ViewImageLoader::hasLoadsUnderWay() { return !pendingLoads().empty(); }
