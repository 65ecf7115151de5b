#pragma once
// The avatar files of the users: documents/<MD5 of the key's text>@2x, a 60 x 60 round
// JPEG. The launch object's and the session manager's avatar operations forward here.

#include <functional>
#include <optional>
#include <string>

#include "foundation/ValueDecl.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

class UserAvatar {
  public:
    // Downloads the picture through the image cache, resizes it to 60 x 60 and saves it
    // under the key. Nothing for a nil address; a failed download does nothing.
    static void saveUserImageByUrlStirng(const foundation::Value& url, const foundation::Value& key);
    // Crops, encodes and writes the file on the background queue, then runs the saved
    // handler on the main loop. Nothing for a null image or a nil key.
    static void saveUserImage(const ui::Image& image, const foundation::Value& key);
    // The avatar file of the key; a null image for a nil key or when no file loads.
    static ui::Image userImageWithKey(const foundation::Value& key);
    // The image clipped to the ellipse inscribed in its bounds inset by `insets`, in a
    // bitmap of its size at scale 1.
    static ui::Image circleImage(const ui::Image& image, const ui::EdgeInsets& insets);
    // The image drawn to fill `size` at scale 1 (aspect not kept).
    static ui::Image reSizeImage(const ui::Image& image, ui::Size size);
    // The file name of a key's avatar; nullopt for a nil or null key.
    static std::optional<std::string> userImageFileName(const foundation::Value& key);

    // Runs on the main loop after each save: the app shell puts the new avatar on the me
    // tab. Installed by the shell's launch object; empty until then.
    static void setSavedHandler(std::function<void()> handler);
};
