#pragma once
// The base of every screen that lets the user attach photos to what they write, and of the
// table screen. On top of the request methods it carries the whole photo road of
// PhotoAlbumScreen (chooser, pickers, camera, editor), loading full-screen images, and:
//
// - postToUrl() posts a JSON form with the photos in the upload form, with a progress
//   ring on the screen's prompt. A post waits for the images still loading; if a photo
//   could not be loaded it is not sent at all: the prompt "获取照片信息失败" shows and
//   the failure block hears a refusal.
//
// Everything runs on the main loop; the library's and the camera's answers hold the
// screen weakly.

#include <memory>
#include <string>
#include <string_view>

#include "foundation/ValueDecl.h"
#include "kit/QVAFViewController.h"
#include "sharing/PhotoAlbumScreen.h"

class QVPhotoAlbumViewController : public QVAFViewController, public PhotoAlbumScreen {
  public:
    // The photo editor takes the status bar away: the dress brings it back.
    QVPhotoAlbumViewController() { setDressParts({std::nullopt, std::nullopt, false}); }
    explicit QVPhotoAlbumViewController(std::string nibName) : QVAFViewController(std::move(nibName)) {
        setDressParts({std::nullopt, std::nullopt, false});
    }
    ~QVPhotoAlbumViewController() override;

    // Then the two image lists, empty.
    void initParams() override;

    // Closes the chooser (its popup container).
    void hidenSelectedView();

    // --- Posting ---
    // Posts `bodyParameters` as plain fields, then one "images" part per photo, then the
    // parameters' JSON text under `parameterKey`, through the multipart post of this
    // screen (network check, headers, envelope check).
    void postToUrl(std::string_view path, const foundation::Value& bodyParameters, std::string_view parameterKey,
                   SuccessBlock success, FailureBlock failure);

  protected:
    ui::ViewController& photoHost() override { return *this; }
    PhotoAlbumModel::ImageKind photoImageKind() const override { return PhotoAlbumModel::ImageKind::FullScreen; }

  private:
    std::shared_ptr<QVPhotoAlbumViewController> selfAlbum();
    void sendPostWithPhotos(const std::string& path, const foundation::Value& bodyParameters,
                            const std::string& parameterKey, const SuccessBlock& success, const FailureBlock& failure);
    void refusePost(const FailureBlock& failure, const std::string& reason);
};
