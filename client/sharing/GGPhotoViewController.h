#pragma once
// The photo road of the photo album screen base on the screens that keep the platform's
// navigation bar: the same PhotoAlbumScreen (chooser, camera gate, photo picker, camera
// capture, grid places, editor and status-bar styling, up to maxNumberOfPhotos() (6)
// photos). Its images are the library's small square thumbnails, and it posts its form on
// the shared client itself: no network check, no envelope check (the success block gets
// the parsed reply as it is), the session headers of the moment (no "accessToken" when
// signed out).
//
// Like the album base, a post waits for the images still loading, and a photo that could
// not be loaded stops the post: the prompt "获取照片信息失败" shows and the failure block
// hears a refusal.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"
#include "kit/GGViewController.h"
#include "sharing/PhotoAlbumScreen.h"

class GGPhotoViewController : public GGViewController, public PhotoAlbumScreen {
  public:
    // The parsed reply, whatever it holds (nil when the body is not JSON).
    using SuccessBlock = std::function<void(const foundation::Value& reply)>;
    using FailureBlock = std::function<void(const foundation::Error& error)>;

    // The photo editor takes the status bar away: the dress brings it back.
    GGPhotoViewController() { setDressParts({std::nullopt, std::nullopt, false}); }
    explicit GGPhotoViewController(std::string nibName) : GGViewController(std::move(nibName)) {
        setDressParts({std::nullopt, std::nullopt, false});
    }
    ~GGPhotoViewController() override;

    // Then the two image lists, empty.
    void initParams() override;

    // --- Posting ---
    // A multipart POST on the shared client: `parameters` as plain fields, one "images"
    // part per photo (JPEG at 0.5), then the parameters' JSON text under `parameterKey`.
    // Every spinner overlay of this screen's view goes when it ends; a failure (other than
    // a cancelled one) shows the error's description as a warning first.
    void postToUrl(std::string_view path, const foundation::Value& parameters, std::string_view parameterKey,
                   SuccessBlock success, FailureBlock failure);

  protected:
    ui::ViewController& photoHost() override { return *this; }
    PhotoAlbumModel::ImageKind photoImageKind() const override { return PhotoAlbumModel::ImageKind::Thumbnail; }

  private:
    std::shared_ptr<GGPhotoViewController> selfPhoto();
    void sendPostWithPhotos(const std::string& path, const foundation::Value& parameters,
                            const std::string& parameterKey, const SuccessBlock& success, const FailureBlock& failure);
    void removeSpinnerOverlays();
};
