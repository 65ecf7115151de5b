/*
 * Registers a code-built banner page under its nib name, and fills the page's background image
 * view through the shared image loader.
 */
#include "circles/GGSwipeCell.h"

#include <mutex>

#include "core/ViewImageLoader.h"
#include "foundation/Value.h"
#include "ui/NibRegistry.h"

namespace {

void buildSwipeCell(ui::NibContext& nib) {
    auto page = QVBaseView::viewWithFrame<GGSwipeCell>(ui::Rect{0, 0, 320, 120});
    page->setClipsToBounds(true);
    nib.addTopLevel(page);
}

}  // namespace

// Repeated or concurrent calls register once, and a builder already held under this name is kept.
void GGSwipeCell::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, buildSwipeCell);
    });
}

GGSwipeCell::~GGSwipeCell() = default;

void GGSwipeCell::initParams() {
    QVSwipeCell::initParams();
    // Stretches the picture to the page's bounds without keeping its proportions.
    if (const auto& image = backgroundImageView()) image->setContentMode(ui::ContentMode::ScaleToFill);
}

// Without an address the loader gets an empty value, and still the placeholder's name.
void GGSwipeCell::setImageWithUrlString(const std::optional<std::string>& url) {
    ViewImageLoader::setImageForView(backgroundImageView(), url ? foundation::Value(*url) : foundation::Value(),
                                     foundation::Value(kPlaceholder));
}
