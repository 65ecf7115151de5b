#pragma once
// The launch object of the app shell. What the rest of the client uses of it: the channel
// of the build, image loading into image views, the avatar file of the signed-in user and
// the me tab's picture, the local database, the nickname change and the new-version test.
// The launch sequence itself belongs to the app shell. The channel is the configuration's
// (APIClient reads it there itself); image loading and the avatar files are core's work
// (core/ViewImageLoader, core/UserAvatar), and the operations named here forward to it.

#include <memory>

#include "core/AppDatabase.h"
#include "foundation/Value.h"
#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/TabBarItem.h"

class ZJLaunchProgress : public foundation::Object {
  public:
    static std::shared_ptr<ZJLaunchProgress> sharedInstance();

    // The build's distribution channel ("elseiOS", foundation::Config::channel): the
    // `channel` header of every request.
    static std::string currentChannel();

    // Shows the named bundle image (none without a name) in the view, then the picture at
    // `url` once it has loaded (a failed load leaves the placeholder). A relative address
    // is joined to the server base; one with a scheme is used as it is. A nil or empty
    // address shows only the placeholder. The view is held weakly; a later call for the
    // same view wins over a load still under way.
    static void setImageForView(const std::shared_ptr<ui::ImageView>& view, const foundation::Value& url,
                                const foundation::Value& placeHolderImageName);

    // --- The avatar file: documents/<MD5 of the key's text>@2x, a 60 x 60 round JPEG ---
    // Downloads the picture through the image cache, resizes it to 60 x 60 and saves it
    // under the key. Nothing for a nil address; a failed download does nothing.
    static void saveUserImageByUrlStirng(const foundation::Value& url, const foundation::Value& key);
    // Crops, encodes and writes the file on the background queue, then puts the avatar on
    // the me tab on the main loop. Nothing for a null image or a nil key.
    static void saveUserImage(const ui::Image& image, const foundation::Value& key);
    // The avatar file of the current user's id (SessionStore::currentUser, which the app
    // delegate's current user is).
    static ui::Image userImage();
    // The avatar file of the key; a null image for a nil key or when no file loads.
    static ui::Image userImageWithKey(const foundation::Value& key);
    // The image clipped to the ellipse inscribed in its bounds inset by `insets`, in a
    // bitmap of its size at scale 1.
    static ui::Image circleImage(const ui::Image& image, const ui::EdgeInsets& insets);
    // The image drawn to fill `size` at scale 1 (aspect not kept).
    static ui::Image reSizeImage(const ui::Image& image, ui::Size size);
    // The file name of a key's avatar; nullopt for a nil or null key.
    static std::optional<std::string> userImageFileName(const foundation::Value& key);

    // Shows userImage() (when there is one) as both images of the me tab's item, in its
    // original colours.
    void resetTabbarImage();
    // The root screen hands over the me tab's item when it builds the tab bar.
    void setMeTabBarItem(std::weak_ptr<ui::TabBarItem> item) { meTabItem_ = std::move(item); }

    // Opens the local database with its migrations (AppDatabase::initWithMigrations).
    static std::shared_ptr<AppDatabase> setUpDatabase();
    std::shared_ptr<AppDatabase> myDatabase;

    // Sets the current user's nickname and rewrites only `nickName` in the stored user
    // dictionary, then writes user defaults.
    static void setCurrentUserHadSetNickname(const foundation::Value& nickName);

    // Whether the intro must be shown again because a registered user runs a new version;
    // records the version seen (see the implementation for the cases).
    static bool newVersionTasted();

    // --- Push device token ---
    // Whether a device token is stored (SessionStore::kDeviceTokenKey).
    static bool isDeviceTokenAvaliable();
    // The device-token text the server expects: the stored token (or nothing) followed by
    // "&&2" in an enterprise build, "&&1" in an app-store build.
    static std::string deviceToken();
    // An in-house build: the bundle identifier is missing or does not begin with "cn.".
    static bool isEnterpriseApp();

  private:
    std::weak_ptr<ui::TabBarItem> meTabItem_;
};
