/*
 * Lets a user who forgot the password set a new one with a code sent to the phone. The controls
 * are stacked in a scroll view, each placed from the bottom of the one above. Asking for a code
 * turns the send button off; a sent code starts a countdown that keeps it off, while a refusal or
 * failure turns it on again. Confirming checks the three fields in order and posts them together,
 * and success reports the phone number and goes back. The countdown lives in timer_ and
 * currentTime_, which stopTimer resets together.
 */
#include "shell/ZJForgottenViewController.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/GGUtil.h"
#include "kit/QVHeaderView.h"
#include "kit/ScreenRequest.h"
#include "kit/UIView+QVView.h"
#include "services/AnalyticsReporter.h"
#include "shell/AccountScreenParts.h"
#include "shell/PasswordRule.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/Control.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/TextTypes.h"

namespace {

using foundation::Value;

using account_screen::kButtonColor;
using account_screen::kFieldInsets;
using account_screen::kFontName;
constexpr ui::Color kForgottenGrey = ui::Color::rgb255(153, 153, 153);
constexpr ui::EdgeInsets kCodeInsets{0.5, 15, 0.5, 0};
constexpr double kForgottenHintHeight = 26;
constexpr ui::Size kSendSize{110, 51};
constexpr int kMobileLength = 11;
constexpr int kCodeLength = 6;

}  // namespace

ZJForgottenViewController::~ZJForgottenViewController() {
    // The last stop for a countdown that viewDidDisappear did not end.
    if (timer_) timer_->invalidate();
}

std::shared_ptr<ZJForgottenViewController> ZJForgottenViewController::self() {
    return std::static_pointer_cast<ZJForgottenViewController>(shared_from_this());
}

void ZJForgottenViewController::initParams() {
    QVAFViewController::initParams();
    timer_.reset();
}

void ZJForgottenViewController::initLoadedView() {
    QVAFViewController::initLoadedView();
    view()->setBackgroundColor(account_screen::kGround);
    // The order matters: the rows go into the scroll view and read the frame of the row before
    // them, so an earlier call would meet a null pointer.
    initScrollView();
    initPhoneTextField();
    initVerifyTextField();
    initPasswordTextField();
    initComfirmButton();
}

void ZJForgottenViewController::viewDidDisappear(bool animated) {
    QVAFViewController::viewDidDisappear(animated);
    auto nav = navigationController();
    // The view also disappears when another screen covers it. The countdown goes on then and stops
    // only once this screen has left the navigation stack.
    const bool onStack =
        nav && std::ranges::any_of(nav->viewControllers(), [this](const auto& c) { return c.get() == this; });
    if (!onStack) stopTimer();
}

// --- Header bar ---

std::vector<std::shared_ptr<ui::View>> ZJForgottenViewController::getQVHeaderLeftViewsGroup() {
    return {account_screen::backButton(self())};
}

std::vector<std::shared_ptr<ui::View>> ZJForgottenViewController::getQVHeaderMidViewsGroup() {
    auto title = createNavLabelWithFont(ui::Font::withName(kFontName, 17));
    title->setText(kTitle);
    return {title};
}

void ZJForgottenViewController::deployQVHeaderView(QVHeaderView& header) {
    header.setBackgroundColor(account_screen::kHeaderColor);
}

// --- Controls ---

void ZJForgottenViewController::initScrollView() { scrollView_ = account_screen::addScrollView(*this); }

// Needs scrollView_ for the width. The screen becomes the field's delegate, which is how
// textFieldShouldReturn hears of the return key.
std::shared_ptr<QVTextField> ZJForgottenViewController::makeField(double top, const ui::EdgeInsets& insets) {
    auto field = account_screen::inputRow(top, scrollView_->bounds().width(), insets);
    field->setIsOpenMatch(true);
    field->setDelegate(std::static_pointer_cast<QVTextFieldDelegate>(self()));
    return field;
}

void ZJForgottenViewController::initPhoneTextField() {
    phoneTextField_ = makeField(15, kFieldInsets);
    // textFieldShouldReturn tells the three fields apart by these tags.
    phoneTextField_->setTag(kPhoneTag);
    phoneTextField_->setMatchExp(std::string(GGUtil::kMobilePattern));
    phoneTextField_->setMaxInputTextLength(kMobileLength);
    phoneTextField_->setPlaceholder(std::string("手机号码"));
    phoneTextField_->setKeyboardType(ui::KeyboardType::NumbersAndPunctuation);
    phoneTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    phoneTextField_->setReturnKeyType(ui::ReturnKeyType::Next);
    // Called after the pattern, limits and keyboard are set, in each of the three fields; a new
    // setting belongs above it.
    phoneTextField_->prepared();
    scrollView_->addSubview(phoneTextField_);

    // The hint is 26 points high and sits in the 40-point gap above the code field, which leaves
    // 14 points free below it.
    auto hint = ui::make<ui::Label>(
        ui::Rect{0, QVView::bottom(*phoneTextField_), scrollView_->bounds().width(), kForgottenHintHeight});
    hint->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    hint->setText("  输入注册的手机号码，找回密码");
    hint->setFont(ui::Font::withName(kFontName, 13));
    hint->setTextAlignment(ui::TextAlignment::Left);
    hint->setTextColor(kForgottenGrey);
    hint->setBackgroundColor(ui::Color::clear());
    scrollView_->addSubview(hint);
}

void ZJForgottenViewController::initVerifyTextField() {
    sendBtn_ = ui::Button::withType(ui::ButtonType::Custom);
    sendBtn_->setFrame({0, 0, kSendSize.width, kSendSize.height});
    sendBtn_->setBackgroundColor(kButtonColor);
    sendBtn_->setTitle(kSendTitle, ui::ControlState::Normal);
    // The title for the time between the tap and the server's answer, when the button is off but
    // no countdown has replaced the text yet.
    sendBtn_->setTitle(kSendingTitle, ui::ControlState::Disabled);
    sendBtn_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    sendBtn_->titleLabel()->setFont(ui::Font::withName(kFontName, 20));
    sendBtn_->addTarget<ZJForgottenViewController>(
        self(), ui::ControlEvent::TouchUpInside,
        [](ZJForgottenViewController& me, ui::Control&) { me.didClickSendVerifyCodeAction(); });

    verifyTextField_ = makeField(QVView::bottom(*phoneTextField_) + 40, kCodeInsets);
    verifyTextField_->setTag(kCodeTag);
    // Exactly six digits, so a code that begins with 0 is taken as well.
    verifyTextField_->setMatchExp(std::string(kCodePattern));
    verifyTextField_->setMinInputTextLength(kCodeLength);
    verifyTextField_->setMaxInputTextLength(kCodeLength);
    // The button sits inside the code row as its right view, so it has to be made before the
    // field.
    verifyTextField_->setRightView(sendBtn_);
    verifyTextField_->setRightViewMode(QVTextField::kModeAlways);
    verifyTextField_->setPlaceholder(std::string("六位身份验证码"));
    verifyTextField_->setKeyboardType(ui::KeyboardType::NumbersAndPunctuation);
    verifyTextField_->setClearButtonMode(ui::TextFieldViewMode::UnlessEditing);
    verifyTextField_->setReturnKeyType(ui::ReturnKeyType::Next);
    verifyTextField_->prepared();
    scrollView_->addSubview(verifyTextField_);
}

void ZJForgottenViewController::initPasswordTextField() {
    secretTextField_ = makeField(QVView::bottom(*verifyTextField_) + 10, kFieldInsets);
    secretTextField_->setTag(kSecretTag);
    // Limits and pattern come from the shared rule, so a password set here is one that login
    // accepts.
    secretTextField_->setMinInputTextLength(PasswordRule::kMinLength);
    secretTextField_->setMaxInputTextLength(PasswordRule::kMaxLength);
    secretTextField_->setMatchExp(std::string(PasswordRule::kPattern));
    secretTextField_->setPlaceholder(std::string("设置新的登录密码"));
    secretTextField_->setKeyboardType(ui::KeyboardType::ASCIICapable);
    secretTextField_->setSecureTextEntry(true);
    secretTextField_->setReturnKeyType(ui::ReturnKeyType::Done);
    secretTextField_->prepared();
    scrollView_->addSubview(secretTextField_);
}

void ZJForgottenViewController::initComfirmButton() {
    comfirmBtn_ =
        account_screen::wideButton("确 定", QVView::bottom(*secretTextField_) + 30, scrollView_->bounds().width());
    comfirmBtn_->addTarget<ZJForgottenViewController>(
        self(), ui::ControlEvent::TouchUpInside,
        [](ZJForgottenViewController& me, ui::Control&) { me.didClickComfirmButtonAction(); });
    scrollView_->addSubview(comfirmBtn_);
    // The content ends 50 points below the button, so it can be scrolled clear of the edge when
    // the keyboard shrinks the scroll view.
    scrollView_->setContentSize({scrollView_->bounds().width(), QVView::bottom(*comfirmBtn_) + 50});
}

// --- The code and its countdown ---

void ZJForgottenViewController::sendReady() {
    // While a countdown runs, it alone decides when the button comes back.
    if (!timer_ && sendBtn_) sendBtn_->setEnabled(true);
}

void ZJForgottenViewController::didClickSendVerifyCodeAction() {
    if (!phoneTextField_->avaliableChecker()) return;
    // Counted once the number is valid, so taps made offline are included.
    services::AnalyticsReporter::shared().event(kSendEvent);
    view()->endEditing(true);
    // Offline nothing is sent and neither block would run: the button stays ready.
    if (!checkNetWorkAvaliabel()) return;
    sendBtn_->setEnabled(false);
    // Weak, so a request still under way does not keep a closed screen alive.
    std::weak_ptr<ZJForgottenViewController> weak = self();
    // Only a code the server has sent is worth waiting for.
    ScreenRequest::get(kSendCodePath, Value{{"phone", phoneTextField_->text()}})
        .onRefusal([weak](const ReplyEnvelope&) {
            if (auto me = weak.lock()) me->sendReady();
        })
        .onFailure([weak] {
            if (auto me = weak.lock()) me->sendReady();
        })
        .send(*this, [weak](ReplyEnvelope&) {
            if (auto me = weak.lock()) me->didSendVerifyCode();
        });
}

void ZJForgottenViewController::didSendVerifyCode() {
    // A running countdown goes on as it is; a second timer would make it count twice as fast.
    if (timer_) return;
    timer_ = foundation::Timer::scheduled(1, true, self(),
                                          [](ZJForgottenViewController& me, foundation::Timer&) { me.timerChanged(); });
    // The first tick runs at once; otherwise the button would show the sending title for another
    // second.
    timer_->fire();
}

// With N for kCountdownTicks, the ticks show N, N-1 and so on down to 1, and the tick after that,
// about N seconds from the start, frees the button.
void ZJForgottenViewController::timerChanged() {
    if (currentTime_ < kCountdownTicks) {
        sendBtn_->setEnabled(false);
        sendBtn_->setTitle(fmt::format(kCountdownFormat, kCountdownTicks - currentTime_), ui::ControlState::Disabled);
        ++currentTime_;
        return;
    }
    sendBtn_->setEnabled(true);
    sendBtn_->setTitle(kResendTitle, ui::ControlState::Normal);
    // The disabled title still holds the last countdown text, which would otherwise show during
    // the next request.
    sendBtn_->setTitle(kSendingTitle, ui::ControlState::Disabled);
    stopTimer();
}

// Clears the timer and the count together, so that the next code starts from the full number; a
// timer_ left set would keep didSendVerifyCode from starting at all. The button is not touched:
// timerChanged has already turned it on.
void ZJForgottenViewController::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    currentTime_ = 0;
}

// --- Reset ---

void ZJForgottenViewController::didClickComfirmButtonAction() {
    // The checks run from top to bottom and stop at the first field that fails, so nothing is
    // posted unless all three hold.
    if (!phoneTextField_->avaliableChecker()) return;
    if (!verifyTextField_->avaliableChecker()) {
        // A tinted field alone does not say what is wrong with a code one digit short.
        showPromtWithTitle(std::string(kCodeLengthTitle), std::nullopt, kRefusalDuration);
        return;
    }
    if (!secretTextField_->avaliableChecker()) return;
    std::weak_ptr<ZJForgottenViewController> weak = self();
    ScreenRequest::post(kResetPath, Value{{"phone", phoneTextField_->text()},
                                          {"validCode", verifyTextField_->text()},
                                          {"password", secretTextField_->text()}})
        .onRefusal([weak](const ReplyEnvelope& reply) {
            // The server's own words are shown, and the fields stay filled for another try.
            if (auto me = weak.lock()) me->showPromtWithTitle(reply.refusalText(), std::nullopt, kRefusalDuration);
        })
        .send(*this, [weak](ReplyEnvelope&) {
            if (auto me = weak.lock()) me->didSuccessChangePassword();
        });
}

void ZJForgottenViewController::didSuccessChangePassword() {
    // The opener may leave this callback unset. It gets the number before the screen goes back,
    // while the field still holds it.
    if (onPasswordReset) onPasswordReset(phoneTextField_->text());
    showPromtWithCompleteTitle(std::string(kChangedTitle), std::nullopt, {}, kBackDelay);
    // The same delay as the prompt's, so the user can read it before the screen leaves.
    foundation::performAfterDelay<ZJForgottenViewController>(self(), kBackDelay,
                                                             [](ZJForgottenViewController& me) { me.didBackAction(); });
}

// --- Fields and keyboard ---

std::optional<bool> ZJForgottenViewController::textFieldShouldReturn(ui::TextField& textField) {
    // Return moves from phone to code to password; on the password it closes the keyboard and
    // confirms as the button would, after a short delay.
    if (textField.tag() == kPhoneTag) {
        verifyTextField_->becomeFirstResponder();
    } else if (textField.tag() == kCodeTag) {
        secretTextField_->becomeFirstResponder();
    } else if (textField.tag() == kSecretTag) {
        view()->endEditing(true);
        foundation::performAfterDelay<ZJForgottenViewController>(
            self(), kReturnDelay, [](ZJForgottenViewController& me) { me.didClickComfirmButtonAction(); });
    }
    return true;
}

void ZJForgottenViewController::keyboardWillShowWithSize(ui::Size size, double duration) {
    // The scroll view shrinks to what the keyboard leaves: a view 600 high with a keyboard of 250
    // gives 350. Using the keyboard's duration keeps both movements together.
    account_screen::fitScrollView(*scrollView_, view()->bounds().height() - size.height, duration);
}

void ZJForgottenViewController::keyboardWillHideWithSize(ui::Size, double duration) {
    // Back to the full height of the view, whatever size the keyboard had.
    account_screen::fitScrollView(*scrollView_, view()->bounds().height(), duration);
}
