/*
 * Asks for a mobile number, requests a code for it and moves on to the set-password screen.
 * Loading runs the nib builder, which hands the controller its field and button; viewDidLoad then
 * styles the field and fills in a number set beforehand. A tap on the button checks the text,
 * sends the request and, from the reply handler, pushes GGSetupPasswordViewController in reset
 * mode with the same number.
 */
#include "shell/GGSendCodeViewController.h"

#include "core/GGUtil.h"
#include "kit/ScreenRequest.h"
#include "shell/AccountInput.h"
#include "shell/GGSetupPasswordViewController.h"
#include "shell/ProfileFields.h"
#include "shell/ScreenNib.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

void buildGGSendCodeViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGSendCodeViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect{0, 0, screen.width(), screen.height()});
    auto phone = ui::make<ui::TextField>(ui::Rect{15, 25, screen.width() - 30, 46});
    phone->setPlaceholder(std::string("请输入注册的手机号码"));
    phone->setKeyboardType(ui::KeyboardType::NumberPad);
    phone->setBackgroundColor(ui::Color::white());
    root->addSubview(phone);
    auto send = profile_fields::makeTitleButton({15, 95, screen.width() - 30, 44}, "获取验证码", false);
    send->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    send->setBackgroundColor(ui::Color::rgb255(0, 180, 213));
    send->layer().setCornerRadius(6);
    root->addSubview(send);
    if (owner) {
        // The handler lives in the view tree that the controller holds, so it keeps a weak
        // pointer; a strong one would form a cycle and keep both alive.
        std::weak_ptr<GGSendCodeViewController> weak = owner;
        send->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto me = weak.lock()) me->sendButtonAction();
        });
        owner->setOutlets(phone, send);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGSendCodeViewController::~GGSendCodeViewController() = default;

void GGSendCodeViewController::loadView() {
    screen_nib::load(*this, kNibName, buildGGSendCodeViewControllerNib);
    // Falls back to the base class's view when the nib load leaves the controller without one.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGSendCodeViewController::viewWillAppear(bool animated) {
    if (auto nav = navigationController())
        nav->navigationBar()->setShadowImage(ui::Image::filled({1, 1}, ui::Color::clear()));
    SubBaseViewController::viewWillAppear(animated);
}

void GGSendCodeViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setupSubViews();
}

void GGSendCodeViewController::setupSubViews() {
    configTitleViewWithText(kTitle);
    auto phone = phoneTextField();
    if (!phone) return;
    phone->layer().setBorderWidth(0.5);
    phone->layer().setBorderColor(ui::Color::rgb255(180, 180, 180));
    // A blank view 10 wide keeps the typed text off the border drawn above.
    phone->setLeftView(ui::make<ui::View>(ui::Rect{0, 0, 10, phone->bounds().height()}));
    phone->setLeftViewMode(ui::TextFieldViewMode::Always);
    // TextFieldDelegate is a separate base, so the cast first goes down to the concrete class and
    // then across.
    phone->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(
        std::static_pointer_cast<GGSendCodeViewController>(shared_from_this())));
    if (!phoneNumberString_.empty()) phone->setText(phoneNumberString_);
}

std::optional<bool> GGSendCodeViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                            const std::string& text) {
    return account_input::allowsChange(field, range, text, 11);
}

void GGSendCodeViewController::sendButtonAction() {
    auto field = phoneTextField();
    // A missing field reads as empty text and goes through the same check as an unfilled one.
    const std::string phone = field ? field->text() : std::string();
    if (!GGUtil::validateMobile(phone)) {
        widgets::ProgressPrompt::showWarning(kBadPhone);
        return;
    }
    std::weak_ptr<GGSendCodeViewController> weak =
        std::static_pointer_cast<GGSendCodeViewController>(shared_from_this());
    // The handler keeps its own copy of the number, so the next screen gets the one the request
    // was sent for even if the field has been edited meanwhile. If the controller is gone by then,
    // nothing is pushed.
    ScreenRequest::get(kPath, Value{{"phone", phone}}).spinner().send(*this, [weak, phone](ReplyEnvelope&) {
        auto me = weak.lock();
        if (!me) return;
        auto reset = ui::make<GGSetupPasswordViewController>();
        reset->setPhoneNumber(phone);
        reset->setIsReset(true);
        if (auto nav = me->navigationController()) nav->pushViewController(reset, true);
    });
}
