#include "shell/ZJLaunchProgress.h"

#include <map>
#include <mutex>

#include "core/NSString+MD5.h"
#include "core/QVOperation.h"
#include "core/ServerAddress.h"
#include "core/SessionStore.h"
#include "foundation/Config.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "net/ImageCache.h"
#include "ui/GraphicsContext.h"
#include "shell/GGAppDelegate.h"

using foundation::Value;

namespace {

std::shared_ptr<ZJLaunchProgress>& instance() {
    static std::shared_ptr<ZJLaunchProgress> shared;
    return shared;
}

// The address each image view was last asked to show: a load that finishes after a newer
// ask for the same view must not replace the newer picture.
std::map<const ui::ImageView*, std::string>& pendingLoads() {
    static std::map<const ui::ImageView*, std::string> loads;
    return loads;
}

void registerReset() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        foundation::registerTestReset([] {
            instance().reset();
            pendingLoads().clear();
        });
    });
}

ui::Image placeholderImage(const Value& name) {
    const Value text = name.stringValue();
    if (!text.isString() || text.str().empty()) return {};
    return ui::Image::named(text.str());
}

}  // namespace

std::shared_ptr<ZJLaunchProgress> ZJLaunchProgress::sharedInstance() {
    registerReset();
    auto& shared = instance();
    if (!shared) shared = std::make_shared<ZJLaunchProgress>();
    return shared;
}

std::string ZJLaunchProgress::currentChannel() {
    return foundation::Config::channel();
}

void ZJLaunchProgress::setImageForView(const std::shared_ptr<ui::ImageView>& view, const Value& url,
                                       const Value& placeHolderImageName) {
    if (!view) return;
    registerReset();
    view->setImage(placeholderImage(placeHolderImageName));
    auto& loads = pendingLoads();
    const Value address = url.stringValue();
    if (!address.isString() || address.str().empty()) {
        loads.erase(view.get());
        return;
    }
    const std::string absolute = ServerAddress::resolve(address.str());
    loads[view.get()] = absolute;
    std::weak_ptr<ui::ImageView> weak = view;
    const ui::ImageView* key = view.get();
    net::ImageCache::shared().fetch(absolute,
                                    [weak, key, absolute](const net::ImageCache::Result& result) {
                                        auto& pending = pendingLoads();
                                        auto it = pending.find(key);
                                        if (it == pending.end() || it->second != absolute)
                                            return;  // a newer ask owns the view
                                        pending.erase(it);
                                        auto strong = weak.lock();
                                        if (!strong || !result.bytes) return;
                                        ui::Image image = ui::Image::fromData(*result.bytes);
                                        if (image) strong->setImage(std::move(image));
                                    });
}

std::optional<std::string> ZJLaunchProgress::userImageFileName(const Value& key) {
    if (key.isNilOrNull()) return std::nullopt;
    // A numeric id names the same file as its text form.
    return MD5Hash(key.description()) + "@2x";
}

void ZJLaunchProgress::saveUserImageByUrlStirng(const Value& url, const Value& key) {
    const Value address = url.stringValue();
    if (!address.isString() || address.str().empty()) return;
    net::ImageCache::shared().fetch(address.str(), [key](const net::ImageCache::Result& result) {
        if (!result.bytes) return;
        ui::Image image = ui::Image::fromData(*result.bytes);
        if (!image) return;
        saveUserImage(reSizeImage(image, {60, 60}), key);
    });
}

void ZJLaunchProgress::saveUserImage(const ui::Image& image, const Value& key) {
    if (!image) return;
    auto fileName = userImageFileName(key);
    if (!fileName) return;
    foundation::dispatchAsyncGlobal([image, name = *fileName] {
        const ui::Image round = circleImage(image, {});
        const ui::Image::Bytes jpeg = round.jpegData(1.0);
        if (!jpeg.empty()) QVOperation::createFileInDocumentsDirectoryPath("", name, jpeg);
        foundation::dispatchAsyncMain([] { sharedInstance()->resetTabbarImage(); });
    });
}

ui::Image ZJLaunchProgress::userImage() {
    auto user = GGAppDelegate::sharedDelegate()->currentUser();
    return userImageWithKey(user ? user->userId : Value());
}

ui::Image ZJLaunchProgress::userImageWithKey(const Value& key) {
    auto fileName = userImageFileName(key);
    if (!fileName) return {};
    auto path = QVOperation::getFilePathInDocumentsWithFileName(*fileName);
    if (!path || !QVOperation::isFileExistsWithPath(*path)) return {};
    return ui::Image::fromFile(path->string());
}

ui::Image ZJLaunchProgress::circleImage(const ui::Image& image, const ui::EdgeInsets& insets) {
    if (!image) return {};
    const ui::Size size = image.size();
    const ui::Rect inner{insets.left, insets.top, size.width - insets.left - insets.right,
                         size.height - insets.top - insets.bottom};
    ui::ImageContext bitmap(size, false, 1);
    ui::GraphicsContext& ctx = bitmap.context();
    ctx.saveGState();
    ctx.beginPath();
    ctx.addEllipseInRect(inner);
    ctx.clip();
    ctx.drawImage(image, inner);
    ctx.restoreGState();
    // The platform's version strokes the outline in the clear colour: invisible, kept so
    // the edge pixels match.
    ctx.setLineWidth(1);
    ctx.setStrokeColor(ui::Color::clear());
    ctx.strokeEllipseInRect(inner);
    return bitmap.image();
}

ui::Image ZJLaunchProgress::reSizeImage(const ui::Image& image, ui::Size size) {
    if (size.width <= 0 || size.height <= 0) return {};
    ui::ImageContext bitmap(size, false, 1);
    bitmap.context().drawImage(image, ui::Rect{0, 0, size.width, size.height});
    return bitmap.image();
}

void ZJLaunchProgress::resetTabbarImage() {
    auto item = meTabItem_.lock();
    if (!item) return;
    ui::Image avatar = userImage();
    if (!avatar) return;
    avatar = avatar.withRenderingMode(ui::ImageRenderingMode::AlwaysOriginal);
    item->setImage(avatar);
    item->setSelectedImage(avatar);
}

std::shared_ptr<AppDatabase> ZJLaunchProgress::setUpDatabase() {
    return AppDatabase::initWithMigrations();
}

void ZJLaunchProgress::setCurrentUserHadSetNickname(const Value& nickName) {
    if (auto user = GGAppDelegate::sharedDelegate()->currentUser()) user->nickName = nickName;
    Value stored = SessionStore::storedUser();
    if (!stored.isDictionary()) return;
    stored.set("nickName", nickName);
    SessionStore::setStoredUser(stored);
    foundation::UserDefaults::standard().synchronize();
}

bool ZJLaunchProgress::newVersionTasted() {
    auto& defaults = foundation::UserDefaults::standard();
    const std::string version = foundation::Config::version();
    const Value seen = defaults.objectForKey(SessionStore::kNewVersionTasteKey);
    if (seen.isNil()) {
        defaults.setObject(SessionStore::kNewVersionTasteKey, version);
        return false;
    }
    if (seen.isEqualToString(version)) return false;
    // A different version: remember it; only a registered user sees the intro again.
    defaults.setObject(SessionStore::kNewVersionTasteKey, version);
    const Value stored = SessionStore::storedUser();
    return stored.isDictionary() && GGUserItem::createByParamters(stored)->isRegist.boolValue();
}
