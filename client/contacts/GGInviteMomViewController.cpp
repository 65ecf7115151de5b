/*
 * Collects a phone number, asks the server to text a code to it and passes the same number to the
 * password screen. sending_ covers a request in flight and cooldownLeft_ the seconds after a
 * reply; a tap goes through only while the first is false and the second zero. updateSendButton
 * turns both into the button's state and title, so it has to follow a change to either.
 * setIsMother belongs before the view loads, since viewDidLoad runs configUI, which reads the
 * flag.
 */
#include "contacts/GGInviteMomViewController.h"

#include <fmt/format.h>

#include "common/FeatureRoutes.h"
#include "core/GGUtil.h"
#include "foundation/Strings.h"
#include "kit/ScreenRequest.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "widgets/ProgressPrompt.h"

// tickCooldown stops the repeating timer only when the count reaches zero, so a screen that goes
// away in mid-countdown has to stop it here.
GGInviteMomViewController::~GGInviteMomViewController() {
    if (cooldownTimer_) cooldownTimer_->invalidate();
}

std::shared_ptr<GGInviteMomViewController> GGInviteMomViewController::selfScreen() {
    return std::static_pointer_cast<GGInviteMomViewController>(shared_from_this());
}

void GGInviteMomViewController::buildViews() {
    auto root = view();
    const double width = root->bounds().width();
    titleLabel_ = ui::make<ui::Label>(ui::Rect(15, 20, width - 30, 22));
    titleLabel_->setFont(ui::Font::systemFont(16));
    titleLabel_->setTextColor(ui::Color::rgb255(51, 51, 51));
    phoneNumView_ = ui::make<ui::View>(ui::Rect(15, 55, width - 30, 44));
    phoneNumView_->setBackgroundColor(ui::Color::white());
    phoneTextField_ = ui::make<ui::TextField>(ui::Rect(10, 0, width - 50, 44));
    phoneTextField_->setFont(ui::Font::systemFont(15));
    phoneTextField_->setKeyboardType(ui::KeyboardType::NumberPad);
    phoneNumView_->addSubview(phoneTextField_);
    sendButton_ = ui::make<ui::Button>(ui::Rect(15, 119, width - 30, 44));
    sendButton_->setBackgroundColor(ui::Color::rgb255(87, 163, 221));
    sendButton_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    sendButton_->setTitleColor(ui::Color::rgb255(220, 230, 240), ui::ControlState::Disabled);
    // Weak, because the screen owns the button and the button keeps this handler: a shared pointer
    // in it would close a ring and the screen would not be freed.
    std::weak_ptr<GGInviteMomViewController> weak = selfScreen();
    sendButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->sendMessageAction();
    });
    root->addSubview(titleLabel_);
    root->addSubview(phoneNumView_);
    root->addSubview(sendButton_);
    updateSendButton();
}

void GGInviteMomViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    buildViews();
    configUI();
}

void GGInviteMomViewController::configUI() {
    configTitleViewWithText(isMother_ ? "邀请妈妈" : "邀请爸爸");
    titleLabel_->setText(isMother_ ? "为孩子妈妈创建账号" : "为孩子爸爸创建账号");
    phoneTextField_->setPlaceholder(std::string(isMother_ ? "请输入孩子妈妈的手机号码" : "请输入孩子爸爸的手机号码"));
    phoneTextField_->setDelegate(selfScreen());
    phoneNumView_->layer().setBorderWidth(0.5);
    phoneNumView_->layer().setBorderColor(ui::Color::rgb255(206, 206, 206));
}

// Judges the length the field would have after the edit. With 11 characters in it, one more typed
// gives 11 - 0 + 1 = 12 and is refused, while pasting 3 over a selection of 3 gives 11 and passes.
// Only the length is checked here; sendMessageAction checks the number itself.
std::optional<bool> GGInviteMomViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                             const std::string& text) {
    if (&field != phoneTextField_.get()) return std::nullopt;
    if (text == "\n") return true;
    const std::size_t current = foundation::utf16Length(field.text());
    // Capping the replaced length at the current one keeps the unsigned subtraction below from
    // wrapping to a huge value.
    const std::size_t replaced = std::min<std::size_t>(range.length, current);
    return current - replaced + foundation::utf16Length(text) <= static_cast<std::size_t>(kMaxLength);
}

void GGInviteMomViewController::updateSendButton() {
    if (!sendButton_) return;
    sendButton_->setEnabled(!sending_ && cooldownLeft_ == 0);
    sendButton_->setTitle(cooldownLeft_ > 0 ? fmt::format("{}秒后可重新发送", cooldownLeft_) : std::string(kSendTitle),
                          ui::ControlState::Normal);
}

void GGInviteMomViewController::startCooldown() {
    cooldownLeft_ = kResendCooldown;
    // A timer left running beside the new one would take two seconds off the count for each that
    // passes.
    if (cooldownTimer_) cooldownTimer_->invalidate();
    cooldownTimer_ = foundation::Timer::scheduled<GGInviteMomViewController>(
        1.0, true, selfScreen(), [](GGInviteMomViewController& self, foundation::Timer&) { self.tickCooldown(); });
    updateSendButton();
}

void GGInviteMomViewController::tickCooldown() {
    if (cooldownLeft_ > 0) --cooldownLeft_;
    if (cooldownLeft_ == 0 && cooldownTimer_) {
        cooldownTimer_->invalidate();
        cooldownTimer_.reset();
    }
    updateSendButton();
}

void GGInviteMomViewController::sendMessageAction() {
    if (sending_ || cooldownLeft_ > 0) return;
    // A copy taken now, so the number validated, sent and handed on stays the same even if the
    // field is edited while the request runs.
    const std::string phone = phoneTextField_->text();
    if (!GGUtil::validateMobile(phone)) {
        widgets::ProgressPrompt::showWarning(kBadNumberWarning);
        return;
    }
    sending_ = true;
    updateSendButton();
    std::weak_ptr<GGInviteMomViewController> weak = selfScreen();
    ScreenRequest::get(kSendCodePath, foundation::Value{{"phone", phone}})
        .spinner()
        .onEnd([weak] {
            auto self = weak.lock();
            if (!self) return;
            self->sending_ = false;
            self->updateSendButton();
        })
        .send(*this, [weak, phone](ReplyEnvelope&) {
            auto self = weak.lock();
            if (!self) return;
            self->startCooldown();
            self->handedOverPhone_ = phone;
            self->openSetupPassword(phone);
        });
}

void GGInviteMomViewController::openSetupPassword(const std::string& phone) {
    // The account screens' password screen takes over in its invitation mode.
    if (auto nav = navigationController()) nav->pushViewController(FeatureRoutes::invitationPassword(phone), true);
}
