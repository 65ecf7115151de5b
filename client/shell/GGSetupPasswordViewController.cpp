/*
 * Takes a code and a new password for a known phone number, sends them and routes on by mode.
 * Loading builds the controls, hands them over as weak outlets and starts the countdown that keeps
 * the resend button disabled. Confirming runs from validation through a request built by
 * account_roads to confirmed(), where the reset and invite flags pick the next step. The opener
 * must set the phone number, role and flags before the user confirms, since they are read at that
 * moment and the flags again when the reply arrives.
 */
#include "shell/GGSetupPasswordViewController.h"

#include <fmt/format.h>

#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "foundation/Strings.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "services/AnalyticsReporter.h"
#include "shell/AccountRoads.h"
#include "shell/GGAppDelegate.h"
#include "shell/GGUserInfoViewController.h"
#include "shell/GGXXTViewController.h"
#include "shell/ProfileFields.h"
#include "shell/ScreenNib.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

void buildGGSetupPasswordViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGSetupPasswordViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect{0, 0, screen.width(), screen.height()});
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto ground = ui::make<ui::ImageView>(ui::Rect{0, 20, screen.width(), 100});
    root->addSubview(ground);
    auto code = ui::make<ui::TextField>(ui::Rect{15, 20, screen.width() - 145, 50});
    code->setPlaceholder(std::string("短信验证码"));
    code->setKeyboardType(ui::KeyboardType::NumberPad);
    root->addSubview(code);
    auto resend = ui::Button::withType(ui::ButtonType::Custom);
    // On a screen 320 wide the button spans 195 to 305 and the code field 15 to 190, which leaves
    // a gap of 5 between them and a margin of 15 at the right edge.
    resend->setFrame({screen.width() - 125, 28, 110, 34});
    resend->setTitle(std::string(GGSetupPasswordViewController::kResendTitle), ui::ControlState::Normal);
    resend->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    resend->setBackgroundImage(ui::Image::filled({1, 1}, ui::Color::rgb255(56, 204, 158)), ui::ControlState::Normal);
    // The grey picture belongs to the Disabled state, so the countdown changes the button's look
    // just by disabling it.
    resend->setBackgroundImage(ui::Image::filled({1, 1}, ui::Color::rgb255(200, 200, 200)), ui::ControlState::Disabled);
    if (auto label = resend->titleLabel()) label->setFont(ui::Font::systemFont(13));
    profile_fields::frameField(*resend);
    root->addSubview(resend);
    auto line = ui::make<ui::View>(ui::Rect{15, 70, screen.width() - 15, 1});
    line->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
    root->addSubview(line);
    auto password = ui::make<ui::TextField>(ui::Rect{15, 70, screen.width() - 30, 50});
    password->setPlaceholder(std::string("请设置6-30位登录密码"));
    password->setSecureTextEntry(true);
    root->addSubview(password);
    auto done = profile_fields::makeTitleButton({15, 145, screen.width() - 30, 44}, "完成", false);
    done->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    done->setBackgroundColor(ui::Color::rgb255(56, 204, 158));
    profile_fields::frameField(*done);
    root->addSubview(done);
    if (owner) {
        // The buttons hang in the view that the controller holds, so their handlers take a weak
        // pointer to avoid an ownership cycle.
        std::weak_ptr<GGSetupPasswordViewController> weak = owner;
        resend->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto me = weak.lock()) me->resendButtonAction();
        });
        done->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto me = weak.lock()) me->doneButtonAction();
        });
        owner->setOutlets(ground, line, code, password, resend, done);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

// Treats a missing field as empty text, so the length checks refuse it without a null test of
// their own.
std::string setupPasswordTextIn(const std::shared_ptr<ui::TextField>& field) {
    return field ? field->text() : std::string();
}

}  // namespace

GGSetupPasswordViewController::~GGSetupPasswordViewController() {
    if (timer_) timer_->invalidate();
}

std::shared_ptr<GGSetupPasswordViewController> GGSetupPasswordViewController::self() {
    return std::static_pointer_cast<GGSetupPasswordViewController>(shared_from_this());
}

void GGSetupPasswordViewController::setOutlets(std::weak_ptr<ui::ImageView> background,
                                               std::weak_ptr<ui::View> separator, std::weak_ptr<ui::TextField> code,
                                               std::weak_ptr<ui::TextField> password, std::weak_ptr<ui::Button> resend,
                                               std::weak_ptr<ui::Button> done) {
    inputBackground_ = std::move(background);
    spearatorView_ = std::move(separator);
    authCodeTextField_ = std::move(code);
    passwordTextField_ = std::move(password);
    resendButton_ = std::move(resend);
    doneButton_ = std::move(done);
}

void GGSetupPasswordViewController::loadView() {
    screen_nib::load(*this, kNibName, buildGGSetupPasswordViewControllerNib);
    // Supplies the base class's view if the nib load did not set one; viewDidLoad and
    // setupSubViews use view() without a null check.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGSetupPasswordViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setupSubViews();
}

void GGSetupPasswordViewController::setupSubViews() {
    // Needs the outlets from loadView: the first tick writes the button's title at once.
    startTimer();
    profile_fields::thinLines({spearatorView_.lock()});
    view()->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    configTitleViewWithText(kTitle);
    if (auto ground = inputBackground_.lock()) ground->setImage(profile_fields::inputBackground());
}

// --- The countdown ---

void GGSetupPasswordViewController::startTimer() {
    // Ends an earlier countdown first; otherwise two timers would both advance times_ and the
    // seconds would run down too fast.
    stopTimer();
    times_ = 0;
    timer_ = foundation::Timer::scheduled(
        1, true, self(), [](GGSetupPasswordViewController& me, foundation::Timer&) { me.makeResendButtonTitle(); });
    // Makes the first tick now, so the button is disabled and shows 60 without waiting a second
    // for the timer.
    timer_->fire();
}

void GGSetupPasswordViewController::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

// One tick of the countdown, with times_ counting the ticks already made. At times_ 0 the title
// shows 60, at 59 it shows 1, and at 60 the button is enabled, so the wait covers 60 intervals of
// a second.
void GGSetupPasswordViewController::makeResendButtonTitle() {
    if (times_ != kCountdownTicks)
        setResendButtonTitileWith(fmt::format(kCountdownFormat, kCountdownTicks - times_), false);
    else setResendButtonTitileWith(kResendTitle, true);
    // Also runs after the tick that ends the countdown and leaves times_ at 61; startTimer sets it
    // back to 0.
    ++times_;
}

void GGSetupPasswordViewController::setResendButtonTitileWith(const std::string& title, bool enable) {
    auto button = resendButton();
    if (!button) return;
    button->setEnabled(enable);
    // Enabling the button is what ends the countdown, so the timer stops here. Each state keeps
    // its own title: the running seconds go to Disabled and leave the Normal title alone.
    if (enable) {
        button->setTitle(title, ui::ControlState::Normal);
        stopTimer();
    } else {
        button->setTitle(title, ui::ControlState::Disabled);
    }
}

void GGSetupPasswordViewController::resendButtonAction() {
    services::AnalyticsReporter::shared().event("setpsw_retryverify");
    std::weak_ptr<GGSetupPasswordViewController> weak = self();
    ScreenRequest::get(kResendPath, Value{{"phone", phoneNumber_}}).spinner().send(*this, [weak](ReplyEnvelope&) {
        auto me = weak.lock();
        if (!me) return;
        widgets::ProgressPrompt::showSuccess(kCodeSent);
        // The countdown restarts from the reply handler, not from the tap, so the button is not
        // locked by the tap itself.
        me->startTimer();
    });
}

// --- Confirming ---

bool GGSetupPasswordViewController::validInputInforMation() {
    // The condition groups as (isReset_ || isInvite_), so either flag asks for six characters and
    // plain registration for four. A six-digit code is therefore refused when neither flag is set.
    const std::size_t codeLength = isReset_ || isInvite_ ? kCodeLength : kRegistrationCodeLength;
    if (foundation::utf16Length(setupPasswordTextIn(authCodeTextField())) != codeLength) {
        widgets::ProgressPrompt::showWarning(kBadCode);
        return false;
    }
    // Length is counted in UTF-16 units, so a character outside the basic plane counts as two.
    // Both limits are inclusive: 6 and 30 pass, 5 and 31 are refused.
    const std::size_t length = foundation::utf16Length(setupPasswordTextIn(passwordTextField()));
    if (length < kMinPassword || length > kMaxPassword) {
        widgets::ProgressPrompt::showWarning(kBadPassword);
        return false;
    }
    return true;
}

void GGSetupPasswordViewController::doneButtonAction() {
    if (!validInputInforMation()) return;
    services::AnalyticsReporter::shared().event("setpsw_verification");
    view()->endEditing(true);
    const std::string code = setupPasswordTextIn(authCodeTextField());
    const std::string password = setupPasswordTextIn(passwordTextField());
    const auto [path, parameters] =
        account_roads::passwordRequest(isReset_, isInvite_, phoneNumber_, code, password, role_);
    std::weak_ptr<GGSetupPasswordViewController> weak = self();
    // The password is copied into the handler because the reset and invite routes need it after
    // the reply, when the field may hold something else.
    account_roads::sendPasswordRequest(*this, path, parameters, [weak, password](const Value& reply) {
        if (auto me = weak.lock()) me->confirmed(reply, password);
    });
}

// The order of the tests gives reset precedence over invite. Those two routes return before
// storeSignIn, so the reply is stored as a session only in the plain set mode.
void GGSetupPasswordViewController::confirmed(const Value& reply, const std::string& password) {
    if (isReset_) {
        widgets::ProgressPrompt::showSuccess(kPasswordSet);
        loginToServerWithPhone(phoneNumber_, password);
        return;
    }
    if (isInvite_) {
        pushToSccussfullControllerWithPhone(phoneNumber_, password);
        return;
    }
    // Without a user nothing was signed in and the screen stays.
    if (!SessionStore::storeSignIn(reply)) return;
    // The session is already stored at this point; without a navigation controller only the move
    // to the next screen is skipped.
    auto nav = navigationController();
    if (!nav) return;
    // Must follow storeSignIn, so that the choice of the next screen can rest on the user just
    // signed in.
    auto user = GGAppDelegate::sharedDelegate()->currentUser();
    if (user && user->isZEZUser.boolValue()) {
        auto check = ui::make<GGXXTViewController>();
        check->setPhone(outside_text::text(user->phone));
        check->setRole(outside_text::text(user->role));
        nav->pushViewController(check, true);
        return;
    }
    nav->pushViewController(ui::make<GGUserInfoViewController>(), true);
}

void GGSetupPasswordViewController::pushToSccussfullControllerWithPhone(const std::string& phone,
                                                                        const std::string& password) {
    account_roads::pushInviteResult(*this, phone, password);
}

void GGSetupPasswordViewController::loginToServerWithPhone(const std::string& phone, const std::string& password) {
    account_roads::signInWithPassword(*this, phone, password);
}
