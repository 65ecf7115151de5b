/*
 * Takes a mobile number and password, checks them, posts them and routes the user by the state of
 * the account that comes back. The login button and the keyboard's Done key both lead to
 * postUserInformation, which validates, sends the request and passes the reply to loggedIn. There
 * the session is stored first, and only then is the current user read to choose between announcing
 * the login and pushing a further screen. Recovery and registration are pushed on the same
 * navigation stack, while cancel dismisses that stack as a whole.
 */
#include "shell/GGLoginTypeViewController.h"

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Strings.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "services/AnalyticsReporter.h"
#include "shell/AccountInput.h"
#include "shell/AccountRoads.h"
#include "shell/GGAppDelegate.h"
#include "shell/GGSendCodeViewController.h"
#include "shell/GGSiginViewController.h"
#include "shell/GGUserInfoViewController.h"
#include "shell/GGXXTViewController.h"
#include "shell/ProfileFields.h"
#include "shell/ScreenNib.h"
#include "shell/ZJLaunchProgress.h"
#include "ui/BackKey.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/KeyboardManager.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

constexpr ui::Color kTeal = ui::Color::rgb255(0, 180, 213);

void buildGGLoginTypeViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGLoginTypeViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    const double w = screen.width();
    auto root = ui::make<ui::View>(ui::Rect{0, 0, w, screen.height()});
    root->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    auto top = ui::make<ui::View>(ui::Rect{0, 0, w, 150});
    top->setBackgroundColor(kTeal);
    root->addSubview(top);
    auto close = profile_fields::makeTitleButton({10, 26, 50, 32}, "取消", false);
    close->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    ui::markAsBackControl(close);
    root->addSubview(close);
    auto title = ui::make<ui::Label>(ui::Rect{0, 70, w, 40});
    title->setText("登录");
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setFont(ui::Font::boldSystemFont(24));
    title->setTextColor(ui::Color::white());
    root->addSubview(title);
    auto input = ui::make<ui::View>(ui::Rect{0, 170, w, 100});
    input->setBackgroundColor(ui::Color::white());
    root->addSubview(input);
    auto phone = ui::make<ui::TextField>(ui::Rect{15, 0, w - 30, 50});
    phone->setPlaceholder(std::string("手机号码"));
    phone->setKeyboardType(ui::KeyboardType::NumberPad);
    input->addSubview(phone);
    // The separator shares the fields' container, so its y of 50 is the seam between the two
    // 50-point rows.
    auto line = ui::make<ui::View>(ui::Rect{15, 50, w - 15, 1});
    line->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
    input->addSubview(line);
    auto password = ui::make<ui::TextField>(ui::Rect{15, 50, w - 30, 50});
    password->setPlaceholder(std::string("密码"));
    password->setSecureTextEntry(true);
    password->setReturnKeyType(ui::ReturnKeyType::Done);
    input->addSubview(password);
    auto login = profile_fields::makeTitleButton({15, 295, w - 30, 44}, "登录", false);
    login->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    login->setBackgroundColor(kTeal);
    login->layer().setCornerRadius(6);
    root->addSubview(login);
    auto find = profile_fields::makeTitleButton({15, 355, 100, 32}, "忘记密码", false);
    auto sigin = profile_fields::makeTitleButton({w - 115, 355, 100, 32}, "注册帐号", false);
    for (const auto& b : {find, sigin}) {
        b->setTitleColor(kTeal, ui::ControlState::Normal);
        root->addSubview(b);
    }
    // Filled by name, since several outlets share a type and a positional list could swap two
    // buttons unnoticed.
    GGLoginTypeViewController::Outlets o;
    o.phoneText = phone;
    o.passwordText = password;
    o.separatorViews = {line};
    o.findPasswordButton = find;
    o.siginButton = sigin;
    o.loginButton = login;
    o.closeButton = close;
    o.inputView = input;
    if (owner) {
        std::weak_ptr<GGLoginTypeViewController> weak = owner;
        // Turns a member function into a tap handler. The controller is captured weakly, as its
        // own view tree holds the handlers; a tap after it has gone does nothing.
        auto send = [weak](void (GGLoginTypeViewController::*action)()) {
            return [weak, action](ui::Control&) {
                if (auto me = weak.lock()) ((*me).*action)();
            };
        };
        login->addTarget(ui::ControlEvent::TouchUpInside, send(&GGLoginTypeViewController::loginButtonAction));
        find->addTarget(ui::ControlEvent::TouchUpInside, send(&GGLoginTypeViewController::findPasswordButtonAction));
        sigin->addTarget(ui::ControlEvent::TouchUpInside, send(&GGLoginTypeViewController::sininButtonAction));
        close->addTarget(ui::ControlEvent::TouchUpInside, send(&GGLoginTypeViewController::loginViewAskPopAction));
        owner->setOutlets(std::move(o));
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

// A field that is gone reads as empty text, so callers need no null check of their own.
std::string textIn(const std::shared_ptr<ui::TextField>& field) { return field ? field->text() : std::string(); }

}  // namespace

GGLoginTypeViewController::~GGLoginTypeViewController() = default;

std::shared_ptr<GGLoginTypeViewController> GGLoginTypeViewController::self() {
    // shared_from_this needs a shared owner, so this must not be called from the constructor or on
    // an instance made outside a shared_ptr.
    return std::static_pointer_cast<GGLoginTypeViewController>(shared_from_this());
}

void GGLoginTypeViewController::loadView() {
    screen_nib::load(*this, kNibName, buildGGLoginTypeViewControllerNib);
    if (!isViewLoaded()) ui::ViewController::loadView();
}

void GGLoginTypeViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    services::AnalyticsReporter::shared().beginLogPageView(kPage);
    // The manager is shared by the whole app, so it is enabled only while this screen shows;
    // viewDidDisappear must switch it off again.
    widgets::KeyboardManager::shared().setEnable(true);
}

void GGLoginTypeViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    // Closes the page view opened in viewDidAppear, and must use the same page name for the two to
    // match.
    services::AnalyticsReporter::shared().endLogPageView(kPage);
    widgets::KeyboardManager::shared().setEnable(false);
}

void GGLoginTypeViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupSubViews();
}

// Needs the outlets in place, so it runs from viewDidLoad, after loadView has built the interface.
void GGLoginTypeViewController::setupSubViews() {
    std::vector<std::shared_ptr<ui::View>> lines;
    for (const auto& weak : outlets_.separatorViews) lines.push_back(weak.lock());
    profile_fields::thinLines(lines);
    // A background image can be set for one control state, so a filled 1 by 1 image provides the
    // grey shown during a touch.
    for (const auto& button : {findPasswordButton(), siginButton()})
        if (button)
            button->setBackgroundImage(ui::Image::filled({1, 1}, ui::Color::rgb255(230, 230, 230)),
                                       ui::ControlState::Highlighted);
    // As delegate of both fields, the screen receives their edits and the return key in the two
    // methods below.
    auto asDelegate = std::static_pointer_cast<ui::TextFieldDelegate>(self());
    for (const auto& field : {phoneText(), passwordText()})
        if (field) field->setDelegate(asDelegate);
}

void GGLoginTypeViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event* event) {
    ui::ViewController::touchesBegan(touches, event);
    view()->endEditing(true);
}

std::optional<bool> GGLoginTypeViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                             const std::string& text) {
    // The fields are told apart by address. The phone number is limited to 11, the length of a
    // mainland mobile number, and the password to 30, the upper bound that
    // validateInputInformation also checks.
    return account_input::allowsChange(field, range, text, &field == phoneText().get() ? 11 : 30);
}

std::optional<bool> GGLoginTypeViewController::textFieldShouldReturn(ui::TextField& field) {
    // Return in the password field submits as the login button does, but without logging the
    // button's event.
    if (&field == passwordText().get()) textFieldFinished();
    return true;
}

void GGLoginTypeViewController::textFieldFinished() { postUserInformation(); }

// Stops at the first failure, so the user sees one warning at a time, the phone number's before
// the password's.
bool GGLoginTypeViewController::validateInputInformation(const std::string& phone, const std::string& password) {
    if (!GGUtil::validateMobile(phone)) {
        widgets::ProgressPrompt::showWarning(kBadPhone);
        return false;
    }
    // Length is counted in UTF-16 units, not bytes. With a valid number, an empty password gets
    // its own message, "abc12" with 5 units gets the range message, and lengths of 6 and 30 both
    // pass.
    const std::size_t length = foundation::utf16Length(password);
    if (length == 0) {
        widgets::ProgressPrompt::showWarning(kNoPassword);
        return false;
    }
    if (length < 6 || length > 30) {
        widgets::ProgressPrompt::showWarning(kBadPassword);
        return false;
    }
    return true;
}

void GGLoginTypeViewController::loginButtonAction() {
    services::AnalyticsReporter::shared().event("login_login");
    postUserInformation();
}

void GGLoginTypeViewController::postUserInformation() {
    const std::string phone = textIn(phoneText());
    const std::string password = textIn(passwordText());
    if (!validateInputInformation(phone, password)) return;
    // Done only after validation, so a refused entry leaves the keyboard up for correction.
    view()->endEditing(true);
    // The reply can arrive after the screen has been closed; the weak pointer then fails to lock
    // and the reply is dropped.
    std::weak_ptr<GGLoginTypeViewController> weak = self();
    ScreenRequest::post(account_roads::kLoginPath, account_roads::loginParameters(phone, password))
        .spinner()
        .send(*this, [weak](ReplyEnvelope& reply) {
            if (auto me = weak.lock()) me->loggedIn(reply.reply());
        });
}

void GGLoginTypeViewController::loggedIn(const Value& reply) {
    ZJLaunchProgress::registPushNotificationServer();
    // Everything below depends on a stored session. If storing fails, the user stays on this
    // screen with a warning, and neither the delegate nor the observers hear of a login.
    if (!SessionStore::storeSignIn(reply)) {
        widgets::ProgressPrompt::showWarning(account_roads::kSignInFailed);
        return;
    }
    // The delegate is told before the next screen is chosen, whichever of the three branches
    // follows.
    if (auto d = delegate()) d->didSuccessLogin();
    auto& center = foundation::NotificationCenter::defaultCenter();
    auto user = GGAppDelegate::sharedDelegate()->currentUser();
    // The order of the tests matters: a user with both flags set counts as registered and gets
    // only the notification. A user with neither flag, or no current user at all, goes to the
    // profile screen.
    if (user && user->isRegist.boolValue()) {
        center.post(NOTI_LOGIN_SUCCESS);
    } else if (user && user->isZEZUser.boolValue()) {
        auto check = ui::make<GGXXTViewController>();
        // Phone and role are handed over before the push, so the next screen has them by the time
        // its view loads.
        check->setPhone(outside_text::text(user->phone));
        check->setRole(outside_text::text(user->role));
        pushToController(check);
    } else {
        pushToController(ui::make<GGUserInfoViewController>());
    }
    // Posted after all three branches, not just for registered users, with this screen as the
    // notification's object.
    center.post(NOII_RELOAD_USER_INFO, Value(std::static_pointer_cast<foundation::Object>(self())));
}

void GGLoginTypeViewController::pushToController(const std::shared_ptr<ui::ViewController>& screen) {
    // Without a navigation controller the request is silently ignored.
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

void GGLoginTypeViewController::findPasswordButtonAction() {
    services::AnalyticsReporter::shared().event("login_resetpsw");
    auto recovery = ui::make<GGSendCodeViewController>();
    // Carries over whatever has been typed so far, without validating it; the text may be empty or
    // incomplete.
    recovery->setPhoneNumberString(textIn(phoneText()));
    pushToController(recovery);
}

void GGLoginTypeViewController::sininButtonAction() {
    services::AnalyticsReporter::shared().event("login_reg");
    auto registration = ui::make<GGSiginViewController>();
    // Set before the push. This registration lies on top of the login in the same stack, unlike
    // the one the intro screen presents as a root.
    registration->setShouldHideLoginButton(true);
    pushToController(registration);
}

void GGLoginTypeViewController::loginViewAskPopAction() {
    // Dismisses the whole modal stack instead of popping, because the intro screen presents this
    // screen as the stack's root and there is nothing beneath it to pop to.
    if (auto nav = navigationController()) nav->dismissViewController(true);
}
