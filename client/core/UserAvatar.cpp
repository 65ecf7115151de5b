/*
 * Turns a picture into a round avatar file and reads it back by the same key. A download is
 * resized and passed to saveUserImage, which works out the file name, then leaves the cropping,
 * encoding and writing to a background task that finally posts the saved handler to the main loop.
 * Reading hashes the key to the same name, so a file is found only under the key text it was saved
 * with.
 */
#include "core/UserAvatar.h"

#include "core/NSString+MD5.h"
#include "core/QVOperation.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "ui/GraphicsContext.h"
#include "ui/RemoteImage.h"

using foundation::Value;

namespace {

std::function<void()>& savedHandler() {
    static std::function<void()> handler;
    return handler;
}

// JPEG keeps no alpha, so what lies outside the round avatar would come back black: it is
// laid on the white of the tab bar that shows it.
ui::Image onWhite(const ui::Image& image) {
    ui::ImageContext bitmap(image.size(), true, image.scale());
    ui::GraphicsContext& ctx = bitmap.context();
    ctx.setFillColor(ui::Color::white());
    ctx.fillRect({0, 0, image.size().width, image.size().height});
    ctx.drawImage(image, {0, 0, image.size().width, image.size().height});
    return bitmap.image();
}

}  // namespace

void UserAvatar::setSavedHandler(std::function<void()> handler) { savedHandler() = std::move(handler); }

std::optional<std::string> UserAvatar::userImageFileName(const Value& key) {
    if (key.isNilOrNull()) return std::nullopt;
    // A numeric id names the same file as its text form.
    return MD5Hash(key.description()) + "@2x";
}

void UserAvatar::saveUserImageByUrlStirng(const Value& url, const Value& key) {
    const Value address = url.stringValue();
    if (!address.isString() || address.str().empty()) return;
    ui::loadRemoteImage(address.str(), ui::Size{60, 60}, [key](const net::ImageCache::Result&, const ui::Image& image) {
        if (image) saveUserImage(reSizeImage(image, {60, 60}), key);
    });
}

void UserAvatar::saveUserImage(const ui::Image& image, const Value& key) {
    if (!image) return;
    auto fileName = userImageFileName(key);
    if (!fileName) return;
    // The image and the finished name are captured by value, because the caller's references may
    // be gone when the task runs.
    foundation::dispatchAsyncGlobal([image, name = *fileName] {
        const ui::Image round = circleImage(image, {});
        const ui::Image::Bytes jpeg = onWhite(round).jpegData(1.0);
        // An empty encoding is not written, so an avatar saved earlier under this name stays.
        if (!jpeg.empty()) QVOperation::createFileInDocumentsDirectoryPath("", name, jpeg);
        // Posted whether or not a file was written. The handler is looked up when the main loop
        // gets here, so one installed in the meantime is the one that runs.
        foundation::dispatchAsyncMain([] {
            if (const auto& handler = savedHandler()) handler();
        });
    });
}

ui::Image UserAvatar::userImageWithKey(const Value& key) {
    auto fileName = userImageFileName(key);
    if (!fileName) return {};
    auto path = QVOperation::getFilePathInDocumentsWithFileName(*fileName);
    if (!path || !QVOperation::isFileExistsWithPath(*path)) return {};
    return ui::Image::fromFile(path->string());
}

ui::Image UserAvatar::circleImage(const ui::Image& image, const ui::EdgeInsets& insets) {
    if (!image) return {};
    const ui::Size size = image.size();
    // For a 60 x 60 image with insets of 2 on each side this is the rect at (2, 2), 56 x 56.
    const ui::Rect inner{insets.left, insets.top, size.width - insets.left - insets.right,
                         size.height - insets.top - insets.bottom};
    ui::ImageContext bitmap(size, false, 1);
    ui::GraphicsContext& ctx = bitmap.context();
    // The clip belongs to the saved state: restoring lifts it before the outline is stroked, half
    // of whose width falls outside the ellipse.
    ctx.saveGState();
    ctx.beginPath();
    ctx.addEllipseInRect(inner);
    ctx.clip();
    // The whole picture is scaled into the inset rect, so insets shrink it instead of cutting its
    // edges away.
    ctx.drawImage(image, inner);
    ctx.restoreGState();
    // The platform's version strokes the outline in the clear colour: invisible, kept so
    // the edge pixels match.
    ctx.setLineWidth(1);
    ctx.setStrokeColor(ui::Color::clear());
    ctx.strokeEllipseInRect(inner);
    return bitmap.image();
}

ui::Image UserAvatar::reSizeImage(const ui::Image& image, ui::Size size) {
    // A size without area gives a null image, which saveUserImage ignores.
    if (size.width <= 0 || size.height <= 0) return {};
    ui::ImageContext bitmap(size, false, 1);
    bitmap.context().drawImage(image, ui::Rect{0, 0, size.width, size.height});
    return bitmap.image();
}
