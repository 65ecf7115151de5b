#include "shell/GGAppDelegate.h"

#include <mutex>

#include "core/SessionStore.h"
#include "foundation/RunLoop.h"
#include "sharing/AGViewDelegate.h"
#include "shell/ZJLaunchProgress.h"

namespace {

std::shared_ptr<GGAppDelegate>& instance() {
    static std::shared_ptr<GGAppDelegate> shared;
    return shared;
}

}  // namespace

std::shared_ptr<GGAppDelegate> GGAppDelegate::sharedDelegate() {
    static std::once_flag registered;
    std::call_once(registered, [] { foundation::registerTestReset([] { instance().reset(); }); });
    auto& shared = instance();
    if (!shared) shared = std::make_shared<GGAppDelegate>();
    return shared;
}

std::shared_ptr<GGUserItem> GGAppDelegate::currentUser() {
    const foundation::Value stored = SessionStore::storedUser();
    if (!stored.isNil()) heldUser_ = GGUserItem::createByParamters(stored);
    return heldUser_;
}

void GGAppDelegate::setCurrentUser(std::shared_ptr<GGUserItem> user) {
    if (user != heldUser_) heldUser_ = user;
    if (!user) return;
    if (auto avatar = user->getImageUrl()) {
        ZJLaunchProgress::saveUserImageByUrlStirng(foundation::Value(*avatar), user->userId);
    }
}

std::shared_ptr<AGViewDelegate> GGAppDelegate::agViewDelegte() {
    if (!agViewDelegate_) agViewDelegate_ = std::make_shared<AGViewDelegate>();
    return agViewDelegate_;
}
