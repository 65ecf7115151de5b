/*
 * Runs the registration screen, where the user picks a parent or teacher identity, enters a phone
 * number and a password and accepts the terms. The nib builder creates the controls and wires each
 * tap to a controller method; viewDidLoad then finishes the styling, sets the field delegates and
 * listens for the keyboard. Submitting validates the input, derives the role from the chosen
 * button and sends a request built by account_roads. confirmed() then signs in, shows the
 * invitation result or stores the session and opens the profile screen, depending on the mode
 * flags.
 */
#include "shell/GGSiginViewController.h"

#include "core/GGUtil.h"
#include "core/SessionStore.h"
#include "foundation/Strings.h"
#include "services/AnalyticsReporter.h"
#include "shell/AccountInput.h"
#include "shell/AccountRoads.h"
#include "shell/GGAgreementViewController.h"
#include "shell/GGLoginTypeViewController.h"
#include "shell/GGUserInfoViewController.h"
#include "shell/ProfileFields.h"
#include "shell/ScreenNib.h"
#include "shell/ZJRegisteringViewController.h"
#include "ui/AlertView.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Keyboard.h"
#include "ui/Layer.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "widgets/ModalPopup.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

constexpr ui::Color kSiginTeal = ui::Color::rgb255(0, 180, 213);

// Makes the small teal text buttons of this screen; the font is skipped if the button has no title
// label.
std::shared_ptr<ui::Button> link(const ui::Rect& frame, const std::string& title) {
    auto button = profile_fields::makeTitleButton(frame, title, false);
    button->setTitleColor(kSiginTeal, ui::ControlState::Normal);
    if (auto label = button->titleLabel()) label->setFont(ui::Font::systemFont(13));
    return button;
}

void buildGGSiginViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGSiginViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    const double w = screen.width();
    auto root = ui::make<ui::View>(ui::Rect{0, 0, w, screen.height()});
    auto back = ui::make<ui::ImageView>(ui::Rect{0, 0, w, 70});
    root->addSubview(back);
    // The two identity buttons share the width left after three gaps of 15. At a width of 320 each
    // is 137.5 wide, the first starting at 15 and the second at 167.5, which ends at 305 and
    // leaves 15 at the right.
    auto parent = profile_fields::makeTitleButton({15, 15, (w - 45) / 2, 40}, "我是家长", true);
    // The tag is how identifierButtonAction tells the two buttons apart, so it must stay different
    // from the teacher button's, which is one higher.
    parent->setTag(GGSiginViewController::kParentTag);
    auto staff = profile_fields::makeTitleButton({30 + (w - 45) / 2, 15, (w - 45) / 2, 40}, "我是老师", true);
    staff->setTag(GGSiginViewController::kParentTag + 1);
    root->addSubview(parent);
    root->addSubview(staff);
    auto ground = ui::make<ui::ImageView>(ui::Rect{0, 85, w, 50});
    root->addSubview(ground);
    auto phone = ui::make<ui::TextField>(ui::Rect{15, 85, w - 30, 50});
    phone->setPlaceholder(std::string("手机号码"));
    phone->setKeyboardType(ui::KeyboardType::NumberPad);
    root->addSubview(phone);
    auto separator = ui::make<ui::View>(ui::Rect{15, 135, w - 15, 1});
    separator->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
    root->addSubview(separator);
    // The y of 0 is not final: setupSubViews moves this background to the password field's row. It
    // is added before the field so that it lies behind it.
    auto passwordGround = ui::make<ui::ImageView>(ui::Rect{0, 0, w, 50});
    root->addSubview(passwordGround);
    auto password = ui::make<ui::TextField>(ui::Rect{15, 136, w - 30, 50});
    password->setPlaceholder(std::string("请设置6-30位登录密码"));
    password->setSecureTextEntry(true);
    root->addSubview(password);
    // Starts without text; identifierButtonAction fills it once an identity is picked.
    auto description = ui::make<ui::Label>(ui::Rect{15, 192, w - 30, 20});
    description->setFont(ui::Font::systemFont(12));
    description->setTextColor(ui::Color::rgb255(136, 136, 136));
    root->addSubview(description);
    auto check = profile_fields::makeTitleButton({15, 220, 22, 22}, "", true);
    // Normal counts as agreed, selected as not.
    check->setBackgroundImage(ui::Image::filled({1, 1}, kSiginTeal), ui::ControlState::Normal);
    check->setBackgroundImage(ui::Image::filled({1, 1}, ui::Color::white()), ui::ControlState::Selected);
    root->addSubview(check);
    auto agreement = link({42, 216, 150, 30}, "同意《用户使用协议》");
    root->addSubview(agreement);
    auto see = link({w - 125, 216, 110, 30}, "什么是校讯通？");
    root->addSubview(see);
    auto submit = profile_fields::makeTitleButton({15, 260, w - 30, 44}, "注册", false);
    submit->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    submit->setBackgroundColor(kSiginTeal);
    submit->layer().setCornerRadius(6);
    root->addSubview(submit);
    auto line = ui::make<ui::View>(ui::Rect{15, 325, w - 30, 1});
    line->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
    root->addSubview(line);
    auto haveAccount = link({(w - 160) / 2, 335, 160, 32}, "已有帐号，直接登录");
    root->addSubview(haveAccount);

    // The tips panel is not added to root, because it is shown in a popup. No parent view keeps it
    // alive, so the outlets have to hold it.
    auto tips = ui::make<ui::View>(ui::Rect{0, 0, w - 60, 170});
    tips->setBackgroundColor(ui::Color::white());
    auto tipsText = ui::make<ui::Label>(ui::Rect{15, 15, w - 90, 100});
    tipsText->setNumberOfLines(0);
    tipsText->setFont(ui::Font::systemFont(14));
    tipsText->setText("校讯通是学校与家长沟通的平台。已在校讯通登记的老师和家长，注册后可以直接使用登记的资料。");
    tips->addSubview(tipsText);
    auto ok = link({(w - 60 - 80) / 2, 125, 80, 34}, "知道了");
    tips->addSubview(ok);

    GGSiginViewController::Outlets o;
    o.inputBackgroundImageView = ground;
    o.passWordBackgroundImageView = passwordGround;
    o.getAuthCodeButton = submit;
    o.phoneTextField = phone;
    o.passWordTextFied = password;
    o.tipsView = tips;
    o.separatorView = separator;
    // The order matters: getAuthCodeButtonAction takes the first entry as the parent button when
    // it derives the role.
    o.identifierButton = {parent, staff};
    o.checkButton = check;
    o.backImageView = back;
    o.desciptionLabel = description;
    o.haveAccountButton = haveAccount;
    o.lineLabel = line;
    o.agreementButton = agreement;
    o.seeButton = see;
    if (owner) {
        std::weak_ptr<GGSiginViewController> weak = owner;
        // Turns a member function without arguments into a tap handler. The weak pointer avoids a
        // cycle between the controller and its buttons, and a tap that arrives after the
        // controller is gone does nothing.
        auto send = [weak](void (GGSiginViewController::*action)()) {
            return [weak, action](ui::Control&) {
                if (auto me = weak.lock()) ((*me).*action)();
            };
        };
        for (const auto& b : {parent, staff}) {
            // This handler needs the sender to know which button was tapped, so it cannot use the
            // helper above. The downcast holds because it is attached to these two buttons alone.
            b->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
                if (auto me = weak.lock()) me->identifierButtonAction(static_cast<ui::Button&>(sender));
            });
        }
        submit->addTarget(ui::ControlEvent::TouchUpInside, send(&GGSiginViewController::getAuthCodeButtonAction));
        check->addTarget(ui::ControlEvent::TouchUpInside, send(&GGSiginViewController::checkButtonAction));
        agreement->addTarget(ui::ControlEvent::TouchUpInside, send(&GGSiginViewController::areementButtonAction));
        see->addTarget(ui::ControlEvent::TouchUpInside, send(&GGSiginViewController::seeButtonAction));
        ok->addTarget(ui::ControlEvent::TouchUpInside, send(&GGSiginViewController::okButtonAction));
        haveAccount->addTarget(ui::ControlEvent::TouchUpInside, send(&GGSiginViewController::haveAccountButtonAction));
        owner->setOutlets(std::move(o));
        // Handing root to the controller keeps the controls alive that the outlets refer to
        // weakly.
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

// A missing field counts as empty text, which the validation then refuses.
std::string siginTextIn(const std::shared_ptr<ui::TextField>& field) { return field ? field->text() : std::string(); }

}  // namespace

GGSiginViewController::~GGSiginViewController() { removeObserverOfKeyEvent(); }

std::shared_ptr<GGSiginViewController> GGSiginViewController::self() {
    return std::static_pointer_cast<GGSiginViewController>(shared_from_this());
}

void GGSiginViewController::loadView() {
    screen_nib::load(*this, kNibName, buildGGSiginViewControllerNib);
    // Supplies the base class's view if the nib load set none; the later setup uses view() without
    // a null check.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGSiginViewController::viewWillAppear(bool animated) {
    // The bar belongs to the navigation controller and is shared with the other screens on the
    // stack, so its look is set again each time this screen appears.
    if (auto nav = navigationController()) {
        auto bar = nav->navigationBar();
        bar->setShadowImage(ui::Image::filled({1, 1}, ui::Color::clear()));
        bar->setBackgroundImage(GGUtil::imageWithColor(kSiginTeal), ui::BarMetrics::Default);
    }
    SubBaseViewController::viewWillAppear(animated);
}

void GGSiginViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    // Both steps rely on loadView having run: the first reads the outlets, the second attaches a
    // recognizer to the view.
    setupSubViews();
    setUpForDismissKeyboard();
}

void GGSiginViewController::setupSubViews() {
    configTitleViewWithText(kTitle);
    // The flag is read here, so the opener has to set it before the view loads. The line goes with
    // the login link, as it would otherwise divide off nothing.
    if (shouldHideLoginButton_) {
        if (auto b = haveAccountButton()) b->setHidden(true);
        if (auto l = outlets_.lineLabel.lock()) l->setHidden(true);
    }
    std::weak_ptr<GGSiginViewController> weak = self();
    // Weak, because the bar item that keeps this callback can live as long as the controller
    // itself.
    auto back = [weak] {
        if (auto me = weak.lock()) me->backBtnAction(nullptr);
    };
    // Opened first (the root of a modal stack) the button closes the stack, else it goes
    // back; both show the back chevron, the bundle having no separate close picture.
    configLeftItemWithImgNornalName(kBackNormalImage, kBackSelectedImage, back);
    view()->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    if (auto image = outlets_.backImageView.lock())
        image->setImage(ui::Image::filled({1, 1}, ui::Color::rgb255(23, 158, 190)));
    auto ground = outlets_.inputBackgroundImageView.lock();
    auto passwordGround = outlets_.passWordBackgroundImageView.lock();
    for (const auto& image : {ground, passwordGround})
        if (image) image->setImage(profile_fields::inputBackground());
    // Copies only the y position from the password field and keeps the background's own x and
    // size. With the frames from the nib, y goes from 0 to 136 while the size stays at the
    // screen's width by 50.
    if (auto password = passWordTextFied(); password && passwordGround) {
        ui::Rect f = passwordGround->frame();
        passwordGround->setFrame({f.origin.x, password->frame().origin.y, f.width(), f.height()});
    }
    if (const auto& tips = outlets_.tipsView) {
        tips->layer().setCornerRadius(4);
        // Clips the panel's content to the rounded corners set above.
        tips->layer().setMasksToBounds(true);
    }
    profile_fields::thinLines({outlets_.separatorView.lock()});
    // Both fields report to this controller, which is why shouldChangeCharactersInRange has to
    // compare the field it is given.
    auto asDelegate = std::static_pointer_cast<ui::TextFieldDelegate>(self());
    for (const auto& field : {phoneTextField(), passWordTextFied()})
        if (field) field->setDelegate(asDelegate);
}

void GGSiginViewController::backBtnAction(ui::Control*) {
    auto nav = navigationController();
    if (!nav) return;
    // With a single controller on the stack there is nothing to pop to, so the whole stack is
    // dismissed. fisrtLaunch_ forces the same even when more screens are stacked.
    if (fisrtLaunch_ || nav->viewControllers().size() <= 1) nav->dismissViewController(true);
    else nav->popViewController(true);
}

void GGSiginViewController::identifierButtonAction(ui::Button& sender) {
    profile_fields::choose(outlets_.identifierButton, &sender);
    // Any tag other than kParentTag gets the teacher's text.
    if (auto label = desciptionLabel())
        label->setText(sender.tag() == kParentTag ? kParentDescription : kStaffDescription);
}

void GGSiginViewController::checkButtonAction() {
    // Selected means not agreed, so the first tap on a fresh box withdraws the agreement.
    if (auto check = checkButton()) check->setSelected(!check->isSelected());
}

void GGSiginViewController::areementButtonAction() {
    if (auto nav = navigationController()) nav->pushViewController(ui::make<GGAgreementViewController>(), true);
}

void GGSiginViewController::seeButtonAction() {
    services::AnalyticsReporter::shared().event("register_aboutxxt");
    if (outlets_.tipsView) widgets::ModalPopup::sharedInstance()->showWithContentView(outlets_.tipsView);
}

void GGSiginViewController::okButtonAction() { widgets::ModalPopup::sharedInstance()->hide(); }

void GGSiginViewController::haveAccountButtonAction() {
    services::AnalyticsReporter::shared().event("register_login");
    if (auto nav = navigationController()) nav->pushViewController(ui::make<GGLoginTypeViewController>(), true);
}

// Stops at the first failure, in the order identity, phone present, phone valid, password length,
// terms. An empty form with no identity picked therefore shows just the identity warning.
bool GGSiginViewController::validInputInforMation() {
    bool chosen = false;
    for (const auto& b : outlets_.identifierButton) chosen = chosen || (b && b->isSelected());
    const std::string phone = siginTextIn(phoneTextField());
    // Counted in UTF-16 units, with both limits inclusive: 6 and 30 pass, 5 and 31 are refused.
    const std::size_t length = foundation::utf16Length(siginTextIn(passWordTextFied()));
    const char* warning = nullptr;
    if (!chosen) warning = kNoIdentity;
    else if (phone.empty()) warning = kNoPhone;
    else if (!GGUtil::validateMobile(phone)) warning = kBadPhone;
    else if (length < 6 || length > 30) warning = kBadPassword;
    if (warning) {
        widgets::ProgressPrompt::showWarning(warning);
        return false;
    }
    // The terms come last and raise an alert instead of a short prompt. The test looks for the
    // selected state, so an untouched box passes, and so does a missing one.
    if (auto check = checkButton(); check && check->isSelected()) {
        auto alert = ui::make<ui::AlertView>(ui::Rect{}, std::string(kTermsTitle), std::string(kTermsNeeded),
                                             std::weak_ptr<ui::AlertViewDelegate>(), std::string("确定"),
                                             std::vector<std::string>{});
        alert->show();
        return false;
    }
    return true;
}

void GGSiginViewController::getAuthCodeButtonAction() {
    if (!validInputInforMation()) return;
    services::AnalyticsReporter::shared().event("setpsw_verification");
    view()->endEditing(true);
    const auto& buttons = outlets_.identifierButton;
    // Gives "0" for the parent button and "1" otherwise. Validation has already made sure that
    // some button is selected, so "1" stands for the teacher button here, not for a missing
    // choice. The role must be set before passwordRequest reads it.
    role_ = !buttons.empty() && buttons[0] && buttons[0]->isSelected() ? "0" : "1";
    const std::string phone = siginTextIn(phoneTextField());
    const std::string password = siginTextIn(passWordTextFied());
    const auto [path, parameters] = account_roads::passwordRequest(
        isReset_, isInvite_, phone, ZJRegisteringViewController::fixedValidCode(), password, role_);
    std::weak_ptr<GGSiginViewController> weak = self();
    // Phone and password travel with the handler as copies, so confirmed() works with the values
    // that were sent even if the fields change before the reply.
    account_roads::sendPasswordRequest(*this, path, parameters, [weak, phone, password](const Value& reply) {
        if (auto me = weak.lock()) me->confirmed(reply, phone, password);
    });
}

// Reset is tested before invite and so wins if both flags are set. Neither route stores the reply;
// reset signs in with a separate call, and the plain route is the one that takes its session from
// this reply.
void GGSiginViewController::confirmed(const Value& reply, const std::string& phone, const std::string& password) {
    if (isReset_) {
        widgets::ProgressPrompt::showSuccess(kPasswordSet);
        loginToServerWithPhone(phone, password);
        return;
    }
    if (isInvite_) {
        widgets::ProgressPrompt::showSuccess(kRegistered);
        pushToSccussfullControllerWithPhone(phone, password);
        return;
    }
    // A reply without a user signed nobody in: the screen stays.
    if (!SessionStore::storeSignIn(reply)) return;
    // Reached once the session is stored, so a missing navigation controller skips only the push.
    if (auto nav = navigationController()) nav->pushViewController(ui::make<GGUserInfoViewController>(), true);
}

void GGSiginViewController::loginToServerWithPhone(const std::string& phone, const std::string& password) {
    account_roads::signInWithPassword(*this, phone, password);
}

void GGSiginViewController::pushToSccussfullControllerWithPhone(const std::string& phone, const std::string& password) {
    account_roads::pushInviteResult(*this, phone, password);
}

std::optional<bool> GGSiginViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                         const std::string& text) {
    // The limit is meant for the phone number alone; without this line the password field would go
    // through the same filter.
    if (&field != phoneTextField().get()) return true;
    return account_input::allowsChange(field, range, text, 11);
}

// --- Keyboard ---

void GGSiginViewController::setUpForDismissKeyboard() {
    // Runs once, from viewDidLoad; a second call would add another pair of observers and another
    // recognizer. The callbacks hold weak pointers, so the notification center does not keep the
    // controller alive.
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<GGSiginViewController> weak = self();
    keyboardObservers_.push_back(
        center.addObserver(ui::kKeyboardWillShowNotification, [weak](const foundation::Notification&) {
            if (auto me = weak.lock()) me->handleKeyboardWillShow();
        }));
    keyboardObservers_.push_back(
        center.addObserver(ui::kKeyboardWillHideNotification, [weak](const foundation::Notification&) {
            if (auto me = weak.lock()) me->handleKeyboardWillHide();
        }));
    // Taps on the view end editing. That gives the number pad, which has no return key, a way to
    // be dismissed.
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget([weak](ui::GestureRecognizer&) {
        if (auto me = weak.lock()) me->tapAnyWhereToDismissKeyboard();
    });
    view()->addGestureRecognizer(tap);
}

void GGSiginViewController::handleKeyboardWillShow() {
    auto v = view();
    ui::animate(0.2, 0, ui::AnimationOption::CurveEaseInOut, [&] {
        const ui::Rect f = v->frame();
        v->setFrame({f.origin.x, -kKeyboardShift, f.width(), f.height()});
    });
}

void GGSiginViewController::handleKeyboardWillHide() {
    auto v = view();
    ui::animate(0.2, 0, ui::AnimationOption::CurveEaseInOut, [&] {
        const ui::Rect f = v->frame();
        v->setFrame({f.origin.x, kKeyboardShift, f.width(), f.height()});
    });
}

void GGSiginViewController::tapAnyWhereToDismissKeyboard() { view()->endEditing(true); }

// Drops the tokens kept by setUpForDismissKeyboard. The destructor calls this, and on an empty
// list it does nothing.
void GGSiginViewController::removeObserverOfKeyEvent() { keyboardObservers_.clear(); }
