#pragma once
// The application's delegate. What the rest of the client uses of it: the current user,
// rebuilt from the stored user dictionary on every ask, the one main window, and the
// view delegate of the social-sharing kit's screens.
// The launch itself (window, root screen, pushes, wake-up URLs) belongs to the app shell.
// The layers below reach none of this through the shell: the current user is core's
// (SessionStore), the window is found through the platform application (whose delegate
// this is), the view delegate is sharing's (AGViewDelegate::sharedInstance); the named
// operations here forward to them.

#include <memory>

#include "core/GGUserItem.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Window.h"

class AGViewDelegate;

class GGAppDelegate : public ui::ApplicationDelegate {
  public:
    // The app's one delegate, made on first use and then installed as the platform
    // application's delegate, so that lower layers find its window there. Tests get a
    // fresh one after the shared reset.
    static std::shared_ptr<GGAppDelegate> sharedDelegate();

    // SessionStore::currentUser: a user built anew from the stored user dictionary
    // whenever one is stored (and then held); otherwise the user held last: nil after a
    // fresh start, the former user after a logout in the same run. A change made on the
    // answer is lost at the next ask unless it is also written into the stored dictionary.
    std::shared_ptr<GGUserItem> currentUser();
    // SessionStore::setCurrentUser: holds `user` (unless it is the one held already); when
    // it has an avatar, starts saving it as the avatar file keyed by its user id.
    void setCurrentUser(std::shared_ptr<GGUserItem> user);

    // The main window, made once in the launch sequence and kept for the app's lifetime.
    std::shared_ptr<ui::Window> window() const override { return window_; }
    void setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }

    // The app's one view delegate for the social-sharing kit's screens
    // (AGViewDelegate::sharedInstance): made on the first ask, kept for the app's
    // lifetime, never null. Every share road puts it into the kit's authorisation options.
    std::shared_ptr<AGViewDelegate> agViewDelegte();

  private:
    std::shared_ptr<ui::Window> window_;
};
