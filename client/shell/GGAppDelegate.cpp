#include "shell/GGAppDelegate.h"

#include <mutex>

#include "core/SessionStore.h"
#include "foundation/RunLoop.h"
#include "sharing/AGViewDelegate.h"
#include "ui/Application.h"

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
    if (!shared) {
        shared = std::make_shared<GGAppDelegate>();
        ui::Application::shared().setDelegate(shared);
    }
    return shared;
}

std::shared_ptr<GGUserItem> GGAppDelegate::currentUser() { return SessionStore::currentUser(); }

void GGAppDelegate::setCurrentUser(std::shared_ptr<GGUserItem> user) { SessionStore::setCurrentUser(std::move(user)); }

std::shared_ptr<AGViewDelegate> GGAppDelegate::agViewDelegte() { return AGViewDelegate::sharedInstance(); }
