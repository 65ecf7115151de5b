/*
 * Holds the chosen photos as asset URLs with their picker positions, and turns the URLs into
 * images through asynchronous library lookups. Each rebuild gets a generation number and a count
 * of open lookups; answers belonging to an older generation are ignored, and the last current
 * answer runs the done handler and then the work queued by whenLoaded. The remaining functions
 * serve the screens around that list: they set up the picker, save a camera shot and look up its
 * URL, style the bars, and keep image views and images in photo order.
 */
#include "sharing/PhotoAlbumModel.h"

#include <algorithm>
#include <cstdint>

#include "kit/QVCompoundViewController.h"
#include "services/AssetTypes.h"
#include "services/AssetsGroup.h"
#include "services/AssetsLibrary.h"
#include "sharing/ALAsset+isEqual.h"
#include "sharing/SystemScreenDress.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/NavigationBar.h"
#include "ui/TapGestureRecognizer.h"
#include "widgets/ProgressPrompt.h"

namespace {

bool release7() { return ui::Device::current().systemVersionAtLeast("7.0"); }

void removeSpinners(ui::View& view) {
    // A copy of the list, since removing a view changes the parent's own list during the loop.
    // Only direct children are looked at.
    auto subviews = view.subviews();
    for (const auto& v : subviews)
        if (std::dynamic_pointer_cast<ui::ActivityIndicatorView>(v)) v->removeFromSuperview();
}

void addSpinner(ui::View& view) {
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
    // A centre is given in the parent's coordinates, hence the bounds and not the frame.
    spinner->setCenter(view.bounds().center());
    spinner->startAnimating();
    view.addSubview(spinner);
}

}  // namespace

// Shared bookkeeping of the rebuilds. The model owns it and running lookups refer to it weakly, so
// an answer that arrives after the model is gone finds nothing to change. The model counts as
// loading while pending is not zero.
struct PhotoAlbumModel::State {
    std::uint64_t generation = 0;
    std::size_t pending = 0;
    std::vector<std::function<void()>> waiters;

    // Runs the waiting work of a completed rebuild (work queued meanwhile waits again).
    void completed(const DoneHandler& onDone) {
        // The done handler goes first, so queued work sees whatever the handler has set up.
        if (onDone) onDone();
        if (pending != 0) return;  // onDone started another rebuild
        auto work = std::move(waiters);
        // A moved-from vector has no guaranteed content, so it is emptied before the work can
        // queue anything new.
        waiters.clear();
        for (auto& w : work)
            if (w) w();
    }
};

PhotoAlbumModel::PhotoAlbumModel() : state_(std::make_shared<State>()) {}

void PhotoAlbumModel::takePickerResult(const CTAssetsPickerControllerDelegate::Assets& assets,
                                       const std::optional<IndexPaths>& indexPaths) {
    // A missing or empty path list leaves the earlier positions as they are, whereas the photo
    // list is always started anew. Null assets are skipped.
    if (indexPaths && !indexPaths->empty()) positions_ = *indexPaths;
    photos_.emplace();
    for (const auto& asset : assets)
        if (asset) photos_->push_back(defaultURL(*asset));
}

bool PhotoAlbumModel::removeAt(std::size_t index) {
    if (!photos_ || index >= photos_->size()) return false;
    photos_->erase(photos_->begin() + static_cast<std::ptrdiff_t>(index));
    // The positions may be absent or shorter than the photos. With 3 photos and 2 positions,
    // removing index 2 erases just the photo and still returns true.
    if (positions_ && index < positions_->size())
        positions_->erase(positions_->begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool PhotoAlbumModel::replacePhoto(std::size_t index, const std::string& url) {
    // An index outside the list changes nothing and returns false. The position is left alone;
    // replacePosition changes that.
    if (!photos_ || index >= photos_->size()) return false;
    (*photos_)[index] = url;
    return true;
}

void PhotoAlbumModel::replacePosition(std::size_t index, const ui::IndexPath& position) {
    if (positions_ && index < positions_->size()) (*positions_)[index] = position;
}

void PhotoAlbumModel::appendPhoto(const std::string& url) {
    // The list may be absent, which differs from being empty, so it is created on the first
    // append.
    if (!photos_) photos_.emplace();
    photos_->push_back(url);
}

void PhotoAlbumModel::appendPosition(const ui::IndexPath& position) {
    ensurePositions();
    positions_->push_back(position);
}

void PhotoAlbumModel::ensurePositions() {
    if (!positions_) positions_.emplace();
}

bool PhotoAlbumModel::isLoading() const { return state_->pending != 0; }

void PhotoAlbumModel::whenLoaded(std::function<void()> work) {
    // With nothing loading, the work runs at once, before this call returns. Otherwise it waits
    // for the end of the latest rebuild, even if further rebuilds start in between.
    if (!isLoading()) {
        if (work) work();
        return;
    }
    state_->waiters.push_back(std::move(work));
}

void PhotoAlbumModel::rebuild(ImageKind kind, ImageHandler onImage, DoneHandler onDone) {
    // Raising the number retires every earlier rebuild. If a rebuild of 3 photos is followed by
    // one of 2, pending becomes 2 and late answers of the first fail the generation check, so they
    // can neither deliver images nor lower the new count.
    const std::uint64_t generation = ++state_->generation;
    // A copy, because the handlers may change the photo list while the loop below is still
    // running.
    const Urls urls = photos_ ? *photos_ : Urls{};
    // The full count is set before the first lookup, so an early answer cannot bring it to zero
    // while others are still to be started.
    state_->pending = urls.size();
    // With no photos there is no answer to end the rebuild, so it completes right here, within the
    // call.
    if (urls.empty()) {
        state_->completed(onDone);
        return;
    }

    // One shared end for all the lookups of this rebuild.
    struct Rebuild {
        std::weak_ptr<State> state;
        std::uint64_t generation;
        ImageKind kind;
        ImageHandler onImage;
        DoneHandler onDone;
        // The state of this rebuild while it is the latest, else nullptr.
        std::shared_ptr<State> current() const {
            auto s = state.lock();
            return s && s->generation == generation ? s : nullptr;
        }
        void answered(const std::shared_ptr<State>& s) const {
            // The check above zero keeps the unsigned count from wrapping round. The answer that
            // takes it from 1 to 0 completes the rebuild.
            if (s->pending > 0 && --s->pending == 0) s->completed(onDone);
        }
    };
    auto shared = std::make_shared<Rebuild>(Rebuild{state_, generation, kind, std::move(onImage), std::move(onDone)});

    auto library = services::AssetsLibrary::create();
    for (std::size_t i = 0; i < urls.size(); ++i) {
        // The photo's place travels with its lookup, so an image can be put in the right place
        // whatever order the answers come in.
        const int index = static_cast<int>(i);
        library->assetForURL(
            urls[i],
            [shared, index](const std::shared_ptr<services::Asset>& asset) {
                auto s = shared->current();
                if (!s) return;
                if (asset && shared->onImage) {
                    const ui::Image image = shared->kind == ImageKind::Thumbnail
                                                ? asset->thumbnail()
                                                : asset->defaultRepresentation().fullScreenImage();
                    // A missing asset or a null image delivers nothing but still counts as
                    // answered below; otherwise the rebuild would never end.
                    if (!image.isNull()) shared->onImage(image, index);
                }
                // onImage may have started a newer rebuild.
                if (shared->current()) shared->answered(s);
            },
            [shared](const foundation::Error&) {
                // A failed lookup also counts, which leaves a photo without an image.
                if (auto s = shared->current()) shared->answered(s);
            });
    }
}

void PhotoAlbumModel::findNewestCameraRollPosition(std::function<void(const ui::IndexPath&)> found) {
    auto library = services::AssetsLibrary::create();
    library->enumerateGroupsWithTypes(
        services::AssetsGroupType::SavedPhotos,
        [found = std::move(found), library](const std::shared_ptr<services::AssetsGroup>& group, bool& stop) {
            // A null group marks the end of the enumeration and carries nothing to read.
            if (!group) return;
            group->setAssetsFilter(services::AssetsFilter::AllPhotos);
            std::optional<ui::IndexPath> newest;
            // The assets are walked from the end, and the first real one stops the walk. The
            // result is read straight after this call, so the callback must have run by then.
            group->enumerateAssets(
                services::EnumerationOptions::Reverse,
                [&newest](const std::shared_ptr<services::Asset>& asset, long index, bool& stopAssets) {
                    if (!asset) return;
                    newest = ui::IndexPath::forItem(static_cast<int>(index), 0);
                    stopAssets = true;
                });
            stop = true;
            // The first real group ends the search. If it has no photo, or the enumeration fails,
            // `found` is not called.
            if (newest && found) found(*newest);
        },
        [](const foundation::Error&) {});
}

bool PhotoAlbumModel::acceptsAsset(const services::Asset& asset) {
    // The length limit applies to videos alone; a video of exactly kShortestVideo is accepted.
    return asset.type() != services::AssetType::Video || asset.duration() >= kShortestVideo;
}

std::shared_ptr<CTAssetsPickerController> PhotoAlbumModel::makePicker(
    long maximum, const std::optional<IndexPaths>& preselection,
    std::weak_ptr<CTAssetsPickerControllerDelegate> delegate) {
    auto picker = ui::make<CTAssetsPickerController>();
    picker->setMaximumNumberOfSelections(maximum);
    picker->setAssetsFilter(services::AssetsFilter::AllPhotos);
    picker->setSelectedItems(preselection);
    picker->setShowsEmptyGroups(false);
    // Items that acceptsAsset turns down cannot be selected.
    picker->setSelectionFilter(&PhotoAlbumModel::acceptsAsset);
    picker->setDelegate(std::move(delegate));
    if (auto albums = picker->topViewController()) dressAsSystemScreen(*albums);
    return picker;
}

void PhotoAlbumModel::saveCapturedImage(const ui::Image& image, services::ImagePickerController& camera,
                                        std::weak_ptr<foundation::Object> screen,
                                        std::function<void(const std::string& url)> added) {
    // The steps run in a chain: spinner, write to the library, lookup of the new asset, then
    // `added`. Each callback first checks that the screen still exists and otherwise ends the
    // chain.
    addSpinner(*camera.view());
    // Weak, so that the pending callbacks do not keep a dismissed camera alive.
    std::weak_ptr<services::ImagePickerController> weakCamera =
        std::static_pointer_cast<services::ImagePickerController>(camera.shared_from_this());
    auto closeCamera = [weakCamera](const char* warning) {
        auto camera = weakCamera.lock();
        // Without the camera there is neither a warning nor a status bar change.
        if (!camera) return;
        removeSpinners(*camera->view());
        widgets::ProgressPrompt::showWarning(warning);
        camera->dismissViewController(true);
        resetStatusBarStyle();
    };
    // The shot leaves the camera only once the library has it: the camera stays up with
    // the spinner until then.
    services::AssetsLibrary::create()->writeImageToSavedPhotosAlbum(
        image, image.orientation(),
        [screen, weakCamera, closeCamera, added = std::move(added)](const std::string& url,
                                                                    const std::optional<foundation::Error>& error) {
            if (!screen.lock()) return;
            if (error) {
                closeCamera(kSaveFailedText);
                return;
            }
            // The lookup yields the asset whose default URL is stored, so a captured photo is
            // recorded in the same form as the ones takePickerResult adds.
            services::AssetsLibrary::create()->assetForURL(
                url,
                [screen, weakCamera, closeCamera, added](const std::shared_ptr<services::Asset>& asset) {
                    if (!screen.lock()) return;
                    // Found, but gone from the library meanwhile: nothing is added.
                    if (!asset) {
                        closeCamera(kLookupFailedText);
                        return;
                    }
                    // On success only the spinner goes. Unlike the failure paths, this one does
                    // not dismiss the camera, so closing it falls to `added`.
                    if (auto camera = weakCamera.lock()) removeSpinners(*camera->view());
                    if (added) added(defaultURL(*asset));
                },
                [screen, closeCamera](const foundation::Error&) {
                    if (screen.lock()) closeCamera(kLookupFailedText);
                });
        });
}

void PhotoAlbumModel::stylePickerBeforeShowing(ui::NavigationController& picker) {
    // The layout edges and bar tint used below came with system version 7, so older systems keep
    // their standard bar.
    if (!release7()) return;
    const auto& stack = picker.viewControllers();
    // The first screen extends under the bar, which is made translucent below.
    if (!stack.empty()) stack.front()->setEdgesForExtendedLayout(ui::RectEdge::All);
    if (auto bar = picker.navigationBar()) {
        bar->setTranslucent(true);
        // White items and title read only on a coloured bar: the picker's bar wears the
        // header colour of the screen that opened it.
        bar->setBarTintColor(QVCompoundViewController::kHeaderColor);
        bar->setTintColor(ui::Color::white());
        ui::TextAttributes attributes;
        attributes.foregroundColor = ui::Color::white();
        bar->setTitleTextAttributes(attributes);
    }
}

void PhotoAlbumModel::resetStatusBarStyle() {
    if (release7()) ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::Default);
}

std::shared_ptr<ui::ImageView> PhotoAlbumModel::makePhotoImageView(const ui::Image& image, int index,
                                                                   ui::GestureRecognizer::Action onTap) {
    auto imageView = std::make_shared<ui::ImageView>(image);
    // Image views ignore touches by default, so the tap recognizer would not fire without this.
    imageView->setUserInteractionEnabled(true);
    imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
    // The tag is the photo's index; insertInPhotoOrder sorts by it.
    imageView->setTag(index);
    imageView->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>(std::move(onTap)));
    return imageView;
}

void PhotoAlbumModel::insertInPhotoOrder(std::vector<std::shared_ptr<ui::ImageView>>& views,
                                         std::vector<ui::Image>& images, const std::shared_ptr<ui::ImageView>& view,
                                         const ui::Image& image) {
    const int index = view->tag();
    // Finds the first view with a higher tag. With tags 0 and 2 present, a view tagged 1 goes in
    // before the 2, at offset 1, giving 0, 1, 2. An equal tag stays ahead of the new view, and
    // null entries are passed over.
    const auto at = std::find_if(views.begin(), views.end(), [index](const auto& v) { return v && v->tag() > index; });
    // Worked out before the insertion, which invalidates the iterator. The cap keeps the offset
    // within the image list should it be shorter than the views.
    const auto offset = std::min(static_cast<std::size_t>(at - views.begin()), images.size());
    views.insert(at, view);
    images.insert(images.begin() + static_cast<std::ptrdiff_t>(offset), image);
}

void PhotoAlbumModel::detach(const std::vector<std::shared_ptr<ui::ImageView>>& views) {
    // Views without a parent are skipped, and the list itself keeps its entries.
    for (const auto& v : views)
        if (v && v->superview()) v->removeFromSuperview();
}
