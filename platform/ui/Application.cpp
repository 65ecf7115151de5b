/*
 * Holds the app-wide state and plays the system's part towards the delegate: activity changes,
 * URLs, pushes, memory warnings and rotation. Moves between Active and Background pass through
 * Inactive, and each step sets state_ before it calls the delegate, so a callback that asks sees
 * the new state. Windows report themselves and are held weakly, while the delegate is owned.
 * Rotation asks the key window's top controller, tells the controllers, resizes the window and
 * leaves the last callback to an animation completion on the main loop.
 */
#include "ui/Application.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "net/NetworkActivity.h"
#include "ui/Animation.h"
#include "ui/ApplicationDelegate.h"
#include "ui/DesktopOpener.h"
#include "ui/Screen.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "ui/internal/PendingTransitions.h"

namespace ui {

namespace {

std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme;
}

// An empty scheme from schemeOf() equals none of the entries, so malformed URLs are refused here.
bool defaultCanOpen(const std::string& url) {
    static const char* const known[] = {"http", "https", "tel", "sms", "mailto", "itms-apps", "itms-services"};
    std::string scheme = schemeOf(url);
    return std::any_of(std::begin(known), std::end(known), [&](const char* k) { return scheme == k; });
}

URLOpener& desktopOpener() {
    static URLOpener opener;
    return opener;
}

// Adds a controller before its children, so callers that walk the list reach parents first. The
// shared pointers keep the controllers alive while callbacks run.
void collectForRotation(const std::shared_ptr<ViewController>& c, std::vector<std::shared_ptr<ViewController>>& out) {
    if (!c) return;
    out.push_back(c);
    for (const auto& child : c->childrenForRotation()) collectForRotation(child, out);
}

}  // namespace

Application& Application::shared() {
    static Application* app = [] {
        // The activity counter's own reset runs first (registered first), so the hook
        // can be put back after it.
        net::NetworkActivity::shared();
        auto* a = new Application;
        foundation::registerTestReset([] { shared().reset(); });
        return a;
    }();
    return *app;
}

Application::Application() { hookNetworkActivity(); }

// Besides setting the listener, reads the current state, so the flag is right before the next
// change is reported. The constructor and reset() both need this.
void Application::hookNetworkActivity() {
    auto& activity = net::NetworkActivity::shared();
    activity.setListener([](bool visible) { Application::shared().setNetworkActivityIndicatorVisible(visible); });
    networkActivityVisible_ = activity.isEnabled() && activity.isVisible();
}

void setDesktopURLOpener(URLOpener opener) { desktopOpener() = std::move(opener); }
bool hasDesktopURLOpener() { return static_cast<bool>(desktopOpener()); }

void Application::reset() {
    delegate_.reset();
    // The opener is a static of its own, not a member, so it has to be cleared separately.
    desktopOpener() = nullptr;
    canOpen_ = nullptr;
    openedURLs_.clear();
    registrationLog_.clear();
    keyWindow_.reset();
    windows_.clear();
    state_ = ApplicationState::Inactive;
    statusBarStyle_ = StatusBarStyle::Default;
    statusBarOrientation_ = InterfaceOrientation::Portrait;
    types_ = 0;
    badge_ = 0;
    statusBarHidden_ = false;
    registered_ = false;
    hookNetworkActivity();
}

// --- The system's side ---

bool Application::launch(const foundation::Value& options) {
    state_ = ApplicationState::Inactive;
    bool answer = true;
    // The local copy keeps the delegate alive during the call even if the callback replaces it;
    // the other delegate calls here do the same.
    if (auto d = delegate_) answer = d->didFinishLaunchingWithOptions(*this, options);
    // The app becomes active even when the delegate answered false; that answer only goes back to
    // the caller.
    becomeActive();
    return answer;
}

void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->applicationWillResignActive(*this);
}

void Application::enterBackground() {
    // Lets an active app's delegate hear the resign call before the background one. From Inactive
    // this does nothing, as the delegate was already past that step.
    resignActive();
    if (state_ == ApplicationState::Background) return;
    state_ = ApplicationState::Background;
    if (auto d = delegate_) d->applicationDidEnterBackground(*this);
}

void Application::enterForeground() {
    if (state_ != ApplicationState::Background) return;
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->applicationWillEnterForeground(*this);
}

void Application::becomeActive() {
    // Coming from Background, the delegate first hears that the app enters the foreground; in
    // other states this returns at once.
    enterForeground();
    if (state_ == ApplicationState::Active) return;
    state_ = ApplicationState::Active;
    if (auto d = delegate_) d->applicationDidBecomeActive(*this);
    // Screens that refresh on activation listen for this, as on the phone.
    foundation::NotificationCenter::defaultCenter().post(kDidBecomeActiveNotification);
}

void Application::terminate() {
    if (auto d = delegate_) d->applicationWillTerminate(*this);
}

bool Application::deliverOpenURL(const std::string& url, const std::string& sourceApplication,
                                 const foundation::Value& annotation) {
    auto d = delegate_;
    if (!d) return false;
    // An answer of false is still an answer and ends the search; only nullopt moves on to
    // handleOpenURL().
    if (auto answer = d->openURL(*this, url, sourceApplication, annotation)) return *answer;
    if (auto answer = d->handleOpenURL(*this, url)) return *answer;
    return false;
}

void Application::deliverDeviceToken(const foundation::Bytes& token) {
    if (auto d = delegate_) d->didRegisterForRemoteNotificationsWithDeviceToken(*this, token);
}

void Application::deliverRegistrationError(const foundation::Error& error) {
    if (auto d = delegate_) d->didFailToRegisterForRemoteNotificationsWithError(*this, error);
}

void Application::deliverRemoteNotification(const foundation::Value& userInfo) {
    if (auto d = delegate_) d->didReceiveRemoteNotification(*this, userInfo);
}

void Application::deliverMemoryWarning() {
    if (auto d = delegate_) d->applicationDidReceiveMemoryWarning(*this);
    // The whole list is gathered before a controller is told, so handlers may change the hierarchy
    // without disturbing the walk.
    std::vector<std::shared_ptr<ViewController>> controllers;
    for (const auto& w : windows()) {
        if (auto root = w->rootViewController()) {
            collectForRotation(root, controllers);
            // Presented controllers are followed link by link from the root, each with its own
            // children.
            for (auto p = root->presentedViewController(); p; p = p->presentedViewController())
                collectForRotation(p, controllers);
        }
    }
    for (auto& c : controllers) c->didReceiveMemoryWarning();
}

// --- Opening URLs ---

bool Application::openURL(const std::string& url) {
    // Recorded before the check, so refused URLs appear in openedURLs() too.
    openedURLs_.push_back(url);
    if (!canOpenURL(url)) return false;
    if (const auto& opener = desktopOpener()) return opener(url);
    return true;
}

bool Application::canOpenURL(const std::string& url) const {
    // With a desktop opener set, other schemes are refused outright, and http and https must still
    // pass the predicate or the default list.
    if (desktopOpener()) {
        const std::string scheme = schemeOf(url);
        if (scheme != "http" && scheme != "https") return false;
    }
    return canOpen_ ? canOpen_(url) : defaultCanOpen(url);
}

// --- Remote notifications ---

void Application::registerForRemoteNotificationTypes(unsigned types) {
    registrationLog_.push_back(fmt::format("types:{}", types));
    types_ = types;
    registered_ = true;
}

// Leaves registered_ alone, so for an app not yet registered enabledRemoteNotificationTypes()
// stays 0 until registerForRemoteNotifications() is called.
void Application::registerUserNotificationSettings(unsigned types) {
    registrationLog_.push_back(fmt::format("settings:{}", types));
    types_ = types;
    // The system answers after the user was asked: on the main loop's next turn.
    foundation::dispatchAsyncMain([types] {
        // The delegate is looked up when the block runs, so one set in the meantime gets the
        // answer.
        auto& app = Application::shared();
        if (auto d = app.delegate_) d->didRegisterUserNotificationSettings(app, types);
    });
}

void Application::registerForRemoteNotifications() {
    registrationLog_.push_back("register");
    registered_ = true;
}

void Application::unregisterForRemoteNotifications() {
    registrationLog_.push_back("unregister");
    registered_ = false;
}

// --- Status bar ---

void Application::setStatusBarStyle(StatusBarStyle style, bool) { statusBarStyle_ = style; }

void Application::setStatusBarHidden(bool hidden, StatusBarAnimation) { statusBarHidden_ = hidden; }

Rect Application::statusBarFrame() const {
    if (statusBarHidden_) return {};
    Rect screen = Screen::main().bounds();
    // The screen bounds are taken as portrait, so a 320 by 568 screen gives a bar 568 wide in
    // landscape.
    double width = isLandscape(statusBarOrientation_) ? screen.height() : screen.width();
    return {0, 0, width, Device::current().statusBarHeight()};
}

// --- Windows ---

std::shared_ptr<Window> Application::keyWindow() const { return keyWindow_.lock(); }

std::shared_ptr<Window> Application::delegateWindow() const { return delegate_ ? delegate_->window() : nullptr; }

std::vector<std::shared_ptr<Window>> Application::windows() const {
    std::vector<std::shared_ptr<Window>> out;
    // Windows that no longer exist are skipped here; their entries are dropped at the next
    // visibility change.
    for (const auto& w : windows_)
        if (auto s = w.lock()) out.push_back(s);
    return out;
}

void Application::windowBecameKey(const std::shared_ptr<Window>& window) { keyWindow_ = window; }

void Application::windowVisibilityChanged(const std::shared_ptr<Window>& window, bool visible) {
    // Taking out the window's old entry first avoids duplicates, and a window shown again moves to
    // the end.
    std::erase_if(windows_, [&](const std::weak_ptr<Window>& w) {
        auto s = w.lock();
        return !s || s == window;
    });
    if (visible) windows_.push_back(window);
}

// --- Rotation ---

bool Application::rotateTo(InterfaceOrientation o) {
    // The device orientation changes even if the interface then refuses to rotate.
    Device::current().setOrientation(o);
    if (o == InterfaceOrientation::Unknown || o == statusBarOrientation_) return false;
    auto window = keyWindow();
    if (!window || !window->rootViewController()) return false;
    // Comes before the root and its top controller are read, so whatever it changes in them counts
    // in the decision.
    internal::finishPendingTransitions();
    auto root = window->rootViewController();
    auto top = root->topmostPresented();
    bool allowed = Device::current().systemVersionAtLeast("6.0")
                       ? top->shouldAutorotate() && (top->supportedInterfaceOrientations() & maskFor(o)) != 0
                       : top->shouldAutorotateToInterfaceOrientation(o);
    if (!allowed) return false;

    std::vector<std::shared_ptr<ViewController>> told;
    // Collected once, so the same controllers get the callbacks before and during the turn even if
    // a handler alters the hierarchy. Controllers below the top one are not told, though their
    // views may be resized.
    collectForRotation(top, told);
    // Saved before the status bar takes the new value, since the final callback reports the old
    // orientation.
    const auto from = statusBarOrientation_;
    for (auto& c : told) c->willRotateToInterfaceOrientation(o, kRotationDuration);
    statusBarOrientation_ = o;
    Size portrait = Screen::main().bounds().size;
    // For a 320 by 568 screen, landscape gives the window 568 by 320.
    Rect bounds =
        isLandscape(o) ? Rect{0, 0, portrait.height, portrait.width} : Rect{0, 0, portrait.width, portrait.height};
    window->setFrame(bounds);
    // Starts at the root, not the top, so covered screens get the new size too. Checking
    // isViewLoaded() first avoids asking a controller for a view it hasn't loaded, and views not
    // directly in the window are left alone.
    for (auto c = root; c; c = c->presentedViewController())
        if (c->isViewLoaded() && c->view()->superview() == window) c->view()->setFrame(window->bounds());
    // Layout is done by the time willAnimateRotation... runs, so handlers can work from the new
    // sizes.
    window->layoutIfNeeded();
    for (auto& c : told) c->willAnimateRotationToInterfaceOrientation(o, kRotationDuration);
    // Weak, so the waiting completion doesn't keep dismissed controllers alive; those gone by then
    // are skipped.
    std::vector<std::weak_ptr<ViewController>> weak(told.begin(), told.end());
    // The changes are empty because the frames are already set; the animation only supplies the
    // delay before the last callback.
    animate(
        kRotationDuration, [] {},
        [weak, from](bool) {
            for (auto& w : weak)
                if (auto c = w.lock()) c->didRotateFromInterfaceOrientation(from);
        });
    return true;
}

}  // namespace ui
