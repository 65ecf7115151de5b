#pragma once
// The photo lists of a screen that attaches photos (the photo album screen base and the
// photo screen), and the photo-library work they share.
//
// A photo is the URL of its library asset. Beside each URL, at the same position, the
// screen keeps the photo's place in the picker's grid, handed back to the picker as its
// preselection. Both lists come into being with the first pick; a removal or replacement
// at a position is done in both, and every access is bounds-checked, because the position
// list can fall behind (a captured photo whose grid place was not found).
//
// The images of the photos are derived data, rebuilt from the URLs after every change.
// A rebuild looks every URL up in the library and hands each image over with its
// position, so an image always goes with its own URL whatever order the lookups answer in;
// the answers of an earlier rebuild are dropped. Work waiting for the images (a post) runs
// once the latest rebuild has heard from every lookup.
//
// Everything runs on the main loop; the library answers there too. Lookups hold the
// model's state weakly: a screen that has gone hears nothing.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ValueDecl.h"
#include "services/Asset.h"
#include "services/ImagePickerController.h"
#include "sharing/CTAssetsPickerController.h"
#include "sharing/CTAssetsPickerControllerDelegate.h"
#include "ui/GestureRecognizer.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/IndexPath.h"
#include "ui/NavigationController.h"

class PhotoAlbumModel {
  public:
    using Urls = std::vector<std::string>;
    using IndexPaths = std::vector<ui::IndexPath>;
    enum class ImageKind { FullScreen, Thumbnail };
    using ImageHandler = std::function<void(const ui::Image& image, int index)>;
    using DoneHandler = std::function<void()>;

    static constexpr const char* kSaveFailedText = "保存照片失败";
    static constexpr const char* kLookupFailedText = "获取照片信息失败";
    // The shortest video the callers' pickers let the user tick, in seconds.
    static constexpr double kShortestVideo = 5.0;

    PhotoAlbumModel();

    // --- Lists ---
    const std::optional<Urls>& photos() const { return photos_; }
    void setPhotos(std::optional<Urls> photos) { photos_ = std::move(photos); }
    const std::optional<IndexPaths>& positions() const { return positions_; }
    void setPositions(std::optional<IndexPaths> positions) { positions_ = std::move(positions); }
    // 0 while the list is absent.
    std::size_t photoCount() const { return photos_ ? photos_->size() : 0; }

    // The picker's answer: non-empty positions replace the stored ones (none: the user kept
    // the preselection as it was); the photos become the picked assets' URLs in order.
    void takePickerResult(const CTAssetsPickerControllerDelegate::Assets& assets,
                          const std::optional<IndexPaths>& indexPaths);
    // Removes position `index` from both lists; false when it is past the photos.
    bool removeAt(std::size_t index);
    // The URL at `index` replaced; false when it is past the photos.
    bool replacePhoto(std::size_t index, const std::string& url);
    // The grid place at `index` replaced when the position list has it.
    void replacePosition(std::size_t index, const ui::IndexPath& position);
    void appendPhoto(const std::string& url);
    void appendPosition(const ui::IndexPath& position);
    // Makes the position list (empty) when it is absent.
    void ensurePositions();

    // --- Images ---
    // Starts a rebuild of the images of the current photos: `onImage` with each image
    // and its position as it arrives (a photo that cannot be found gets none), then
    // `onDone` once every lookup has answered (at once for no photos), then the waiting
    // work. Answers of earlier rebuilds are dropped.
    void rebuild(ImageKind kind, ImageHandler onImage, DoneHandler onDone);
    // A rebuild is waiting for lookups.
    bool isLoading() const;
    // Runs `work` once the latest rebuild is complete (now when none is running).
    void whenLoaded(std::function<void()> work);

    // --- Library work ---
    // The grid place of the newest photo of the camera roll (filtered to photos); nothing
    // is reported when the album cannot be read or holds no photo.
    static void findNewestCameraRollPosition(std::function<void(const ui::IndexPath&)> found);
    // The callers' selection filter: everything but a video shorter than 5 seconds.
    static bool acceptsAsset(const services::Asset& asset);
    // A photo picker as the screens open it: their maximum, photos only, their positions
    // as preselection, no empty albums, the callers' filter, and the delegate.
    static std::shared_ptr<CTAssetsPickerController> makePicker(
        long maximum, const std::optional<IndexPaths>& preselection,
        std::weak_ptr<CTAssetsPickerControllerDelegate> delegate);
    // The camera's shot written to the camera roll with its own orientation, then looked
    // up: `added` hears the new asset's URL, with the camera still up (its spinner gone).
    // The camera shows a spinner meanwhile; a failed write warns "保存照片失败", a failed
    // lookup (or an asset gone meanwhile) "获取照片信息失败", and closes the camera.
    // Nothing happens once `screen` is gone.
    static void saveCapturedImage(const ui::Image& image, services::ImagePickerController& camera,
                                  std::weak_ptr<foundation::Object> screen,
                                  std::function<void(const std::string& url)> added);

    // --- Look of the screens while a picker is up ---
    // The pickers' screens wear the system screens' dress (sharing/SystemScreenDress.h).
    // Before a picker shows a screen: from system 7.0 its first screen under all bars and a
    // translucent bar with white tint and titles.
    static void stylePickerBeforeShowing(ui::NavigationController& picker);
    // Whenever a picker (the photo picker or the camera) finishes or is cancelled, the status
    // bar's style goes back to the default from system 7.0: called once the picker's
    // dismissal has put the opener's dress on.
    static void resetStatusBarStyle();

    // --- Image views ---
    // A tappable, aspect-filling image view of a photo, tagged with its position.
    static std::shared_ptr<ui::ImageView> makePhotoImageView(const ui::Image& image, int index,
                                                             ui::GestureRecognizer::Action onTap);
    // Puts the view and its image where the view's position (tag) belongs, so both lists
    // follow the order of the photos whatever order the images arrive in.
    static void insertInPhotoOrder(std::vector<std::shared_ptr<ui::ImageView>>& views, std::vector<ui::Image>& images,
                                   const std::shared_ptr<ui::ImageView>& view, const ui::Image& image);
    // Takes every view off whatever view holds it.
    static void detach(const std::vector<std::shared_ptr<ui::ImageView>>& views);

  private:
    struct State;
    std::optional<Urls> photos_;
    std::optional<IndexPaths> positions_;
    std::shared_ptr<State> state_;
};
