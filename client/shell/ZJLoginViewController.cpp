/*
 * Builds the sign-in form when the view loads, then runs one path from input to session. The login
 * button and the return key of the password field both end in didClickLoginBtnAction, which checks
 * the fields and hands their text to postLoginAction. The reply comes back through loginReply,
 * which stores the session, and loginActionSuccess then either announces the sign-in by
 * notification or pushes the profile form. The scroll view has to exist before the other controls,
 * as their widths are taken from it. The reply, reset and tap callbacks hold the screen weakly.
 */
#include "shell/ZJLoginViewController.h"

#include <cstdint>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "kit/ScreenRequest.h"
#include "kit/UIView+QVView.h"
#include "shell/AccountScreenParts.h"
#include "shell/GGAppDelegate.h"
#include "shell/PasswordRule.h"
#include "shell/ZJForgottenViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "shell/ZJUserInfoViewController.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/AttributedString.h"
#include "ui/Color.h"
#include "ui/Control.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/TextTypes.h"

namespace {

using foundation::Value;

using account_screen::kFontName;
constexpr ui::Color kRecoveryGrey = ui::Color::rgb255(153, 153, 153);
constexpr ui::Color kRecoveryLink = ui::Color::rgb255(29, 192, 139);
constexpr double kAccountTop = 15;
constexpr double kSecretTop = 77;
constexpr double kLoginTop = 155;
constexpr double kRecoveryTop = 222;
constexpr double kRecoveryHeight = 20;
// Added below the recovery label to get the scrollable height: 222 + 20 + 50 = 292.
constexpr double kContentBelowRecovery = 50;
constexpr int kLoginMobileLength = 11;
constexpr int kSingleUnderline = 1;
// The push kinds asked for: badge, sound and alert.
constexpr unsigned kPushTypes = 7;

// Asks for pushes again while no device token is stored, so that a later sign-in can give
// the server one.
void registerForPushes() {
    // postLoginAction calls this on every attempt, so while no token is stored each login asks
    // again; with one stored it does nothing.
    if (ZJLaunchProgress::isDeviceTokenAvaliable()) return;
    auto& app = ui::Application::shared();
    // From iOS 8 on, the kinds of alert and the remote registration are two separate calls;
    // earlier systems take both in one.
    if (ui::Device::current().systemVersionAtLeast("8.0")) {
        app.registerUserNotificationSettings(kPushTypes);
        app.registerForRemoteNotifications();
    } else {
        app.registerForRemoteNotificationTypes(kPushTypes);
    }
}

}  // namespace

ZJLoginViewController::~ZJLoginViewController() = default;

// initScrollView must come before the other init methods, which read scrollView_ without a null
// check. The controls also need shared_from_this(), so a shared_ptr must already own the screen;
// this cannot run from the constructor.
void ZJLoginViewController::initLoadedView() {
    QVAFViewController::initLoadedView();
    view()->setBackgroundColor(account_screen::kGround);
    initScrollView();
    initAccountTextField();
    initSecretTextField();
    initLoginButton();
    initForgottenLabel();
}

// --- Header bar ---

std::vector<std::shared_ptr<ui::View>> ZJLoginViewController::getQVHeaderLeftViewsGroup() {
    return {account_screen::backButton(std::static_pointer_cast<ZJLoginViewController>(shared_from_this()))};
}

std::vector<std::shared_ptr<ui::View>> ZJLoginViewController::getQVHeaderMidViewsGroup() {
    auto title = createNavLabelWithFont(ui::Font::withName(kFontName, 17));
    title->setText(kTitle);
    return {title};
}

void ZJLoginViewController::deployQVHeaderView(QVHeaderView& header) {
    header.setBackgroundColor(account_screen::kHeaderColor);
}

void ZJLoginViewController::didBackAction() {
    // Going through the navigation controller takes down its whole stack. The else branch covers a
    // screen shown without one.
    if (auto nav = navigationController()) nav->dismissViewController(true);
    else dismissViewController(true);
}

// --- Controls ---

void ZJLoginViewController::initScrollView() { scrollView_ = account_screen::addScrollView(*this); }

// Sets what both rows have in common; the callers add tag, limits, pattern and return key. The
// screen is the delegate of both rows, which is why textFieldShouldReturn tells them apart by tag.
std::shared_ptr<QVTextField> ZJLoginViewController::makeField(double top) {
    auto field = account_screen::inputRow(top, scrollView_->bounds().width());
    field->setKeyboardType(ui::KeyboardType::ASCIICapable);
    field->setIsOpenMatch(true);
    field->setDelegate(std::static_pointer_cast<ZJLoginViewController>(shared_from_this()));
    return field;
}

void ZJLoginViewController::initAccountTextField() {
    accountTextField_ = makeField(kAccountTop);
    accountTextField_->setTag(kAccountTag);
    // The lower limit is 0, so a number that is too short is left to the pattern to refuse.
    accountTextField_->setMinInputTextLength(0);
    accountTextField_->setMaxInputTextLength(kLoginMobileLength);
    accountTextField_->setMatchExp(std::string(GGUtil::kMobilePattern));
    accountTextField_->setPlaceholder(std::string("手机号码/登录账号"));
    accountTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    accountTextField_->setReturnKeyType(ui::ReturnKeyType::Next);
    accountTextField_->prepared();
    scrollView_->addSubview(accountTextField_);
}

void ZJLoginViewController::initSecretTextField() {
    secretTextField_ = makeField(kSecretTop);
    secretTextField_->setTag(kSecretTag);
    // Both limits and the pattern come from PasswordRule, so a change of the rule reaches this
    // field without an edit here.
    secretTextField_->setMinInputTextLength(PasswordRule::kMinLength);
    secretTextField_->setMaxInputTextLength(PasswordRule::kMaxLength);
    secretTextField_->setMatchExp(std::string(PasswordRule::kPattern));
    secretTextField_->setPlaceholder(std::string("密码"));
    secretTextField_->setSecureTextEntry(true);
    secretTextField_->setReturnKeyType(ui::ReturnKeyType::Done);
    secretTextField_->prepared();
    scrollView_->addSubview(secretTextField_);
}

void ZJLoginViewController::initLoginButton() {
    loginBtn_ = account_screen::wideButton("登 录", kLoginTop, scrollView_->bounds().width());
    loginBtn_->addTarget<ZJLoginViewController>(
        std::static_pointer_cast<ZJLoginViewController>(shared_from_this()), ui::ControlEvent::TouchUpInside,
        [](ZJLoginViewController& me, ui::Control&) { me.didClickLoginBtnAction(); });
    scrollView_->addSubview(loginBtn_);
}

void ZJLoginViewController::initForgottenLabel() {
    const ui::Font font = ui::Font::withName(kFontName, 15);
    // One label carries two runs in the same font, grey words and then green underlined ones. Only
    // the look differs: the tap action below belongs to the whole label, so a tap on the grey part
    // opens the recovery too.
    ui::AttributedString text;
    ui::TextAttributes plain;
    plain.font = font;
    plain.foregroundColor = kRecoveryGrey;
    text.append("忘记密码，", plain);
    ui::TextAttributes link;
    link.font = font;
    link.foregroundColor = kRecoveryLink;
    link.underlineStyle = kSingleUnderline;
    text.append("点击找回", link);

    forgottenLabel_ = ui::make<ui::Label>(ui::Rect{0, kRecoveryTop, scrollView_->bounds().width(), kRecoveryHeight});
    forgottenLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    forgottenLabel_->setBackgroundColor(ui::Color::clear());
    forgottenLabel_->setTextAlignment(ui::TextAlignment::Center);
    forgottenLabel_->setAttributedText(text);
    forgottenLabel_->setUserInteractionEnabled(true);
    // The screen owns the label and the label keeps the block, so a strong capture would close a
    // cycle and the screen would not be freed.
    std::weak_ptr<ZJLoginViewController> weak = std::static_pointer_cast<ZJLoginViewController>(shared_from_this());
    QVView::setTapActionWithBlock(*forgottenLabel_, [weak] {
        if (auto me = weak.lock()) me->didClickForgottenPasswordAction();
    });
    scrollView_->addSubview(forgottenLabel_);
    // Measured from the label's bottom edge, so it has to follow the label's creation. A control
    // added further down must be counted in here, or the user may be unable to scroll to it.
    scrollView_->setContentSize(
        {scrollView_->bounds().width(), QVView::bottom(*forgottenLabel_) + kContentBelowRecovery});
}

// --- Login ---

void ZJLoginViewController::didClickLoginBtnAction() {
    // The button and the delayed return key share this method and so get the same checks. An early
    // return sends nothing and shows no waiting prompt. With both fields wrong, only the account
    // is checked on that attempt.
    if (!accountTextField_ || !secretTextField_) return;
    if (!accountTextField_->avaliableChecker()) return;
    if (!secretTextField_->avaliableChecker()) return;
    view()->endEditing(true);
    postLoginAction(accountTextField_->text(), secretTextField_->text());
}

void ZJLoginViewController::postLoginAction(const std::string& phone, const std::string& password) {
    // The waiting prompt goes up before the request. loginActionSuccess hides it; a refusal or a
    // session that could not be stored shows a timed text instead.
    showPromtWithMode(QVPromt::Mode::Indeterminate, std::string(kWaitingTitle), std::nullopt, false, 0);
    registerForPushes();

    Value parameters{{"phone", phone}, {"password", password}, {"imei", GGUtil::getOpenUDID()}, {"source", 1}};
    // Without a stored token the key is left out, not sent empty. registerForPushes above only
    // asks for one, so a first sign-in may well go without it.
    if (ZJLaunchProgress::isDeviceTokenAvaliable()) parameters.set("token", ZJLaunchProgress::deviceToken());

    // The request may outlast the screen, for example when the user goes back meanwhile; the
    // handlers then fail to lock and do nothing.
    std::weak_ptr<ZJLoginViewController> weak = std::static_pointer_cast<ZJLoginViewController>(shared_from_this());
    // A reply that lands after a logout signs nobody in: the request drops it.
    ScreenRequest::post(kLoginPath, parameters)
        .onRefusal([weak](const ReplyEnvelope& reply) {
            if (auto me = weak.lock()) me->showPromtWithTitle(reply.refusalText(), std::nullopt, kPromtDuration);
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            if (auto me = weak.lock()) me->loginReply(reply.reply());
        });
}

void ZJLoginViewController::loginReply(const Value& reply) {
    // A sign-in is kept whole or not at all (no user, or a token the keychain did not
    // keep): the user stays here and may try again.
    if (!SessionStore::storeSignIn(reply)) {
        showPromtWithTitle(std::string(kFailureTitle), std::nullopt, kPromtDuration);
        return;
    }
    // The session must be stored by now, because the next step reads the user from the app
    // delegate, not from the reply.
    loginActionSuccess();
}

void ZJLoginViewController::loginActionSuccess() {
    hiddenPromt();
    auto user = GGAppDelegate::sharedDelegate()->currentUser();
    // The screen does not dismiss itself here; that is left to the observers of
    // NOTI_LOGIN_SUCCESS. The reload notification is posted first, ahead of the change of screens.
    if (user && user->isRegist.boolValue()) {
        auto& center = foundation::NotificationCenter::defaultCenter();
        center.post(NOII_RELOAD_USER_INFO);
        center.post(NOTI_LOGIN_SUCCESS);
        return;
    }
    // The profile is not complete yet: the staff form for any role but a parent's.
    auto completion = QVViewController::controller<ZJUserInfoViewController>();
    // Role 0 gives false; role 2, say, gives true. A missing user also lands here and gives false,
    // the parent's form.
    completion->setIsTeacher(user && user->role.intValue() != 0);
    pushViewController(completion, 1);
}

void ZJLoginViewController::didClickForgottenPasswordAction() {
    auto recovery = QVViewController::controller<ZJForgottenViewController>();
    // Back from a reset, the phone just used is the one to sign in with.
    std::weak_ptr<ZJLoginViewController> weak = std::static_pointer_cast<ZJLoginViewController>(shared_from_this());
    // The password field is emptied because text typed before the reset may be the old password.
    // Nothing is sent: the user enters the new one and signs in by the usual path.
    recovery->onPasswordReset = [weak](const std::string& phone) {
        auto self = weak.lock();
        if (!self || !self->accountTextField_) return;
        self->accountTextField_->setText(phone);
        if (self->secretTextField_) self->secretTextField_->setText("");
    };
    pushViewController(recovery, 1);
}

// --- Fields ---

std::optional<bool> ZJLoginViewController::textFieldShouldReturn(ui::TextField& textField) {
    // The delayed call goes through didClickLoginBtnAction, so the fields are read and checked
    // when it fires, not when the key is pressed. A field with another tag triggers neither
    // action, but its return is still allowed.
    if (textField.tag() == kAccountTag) {
        if (secretTextField_) secretTextField_->becomeFirstResponder();
    } else if (textField.tag() == kSecretTag) {
        view()->endEditing(true);
        foundation::performAfterDelay<ZJLoginViewController>(
            std::static_pointer_cast<ZJLoginViewController>(shared_from_this()), kReturnLoginDelay,
            [](ZJLoginViewController& me) { me.didClickLoginBtnAction(); });
    }
    return true;
}

// --- Keyboard ---

void ZJLoginViewController::keyboardWillShowWithSize(ui::Size size, double duration) {
    // The height is worked out from the view, not from the scroll view's present height, so
    // repeated calls do not add up: a view 568 high gives 352 for a keyboard of 216, then 315 for
    // one of 253.
    account_screen::fitScrollView(*scrollView_, view()->bounds().height() - size.height, duration);
}

// Goes back to the view's full height, so the keyboard's size is not needed and no earlier height
// has to be remembered.
void ZJLoginViewController::keyboardWillHideWithSize(ui::Size, double duration) {
    account_screen::fitScrollView(*scrollView_, view()->bounds().height(), duration);
}
