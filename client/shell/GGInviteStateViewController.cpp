/*
 * Shows an account's phone number and password in a bordered box, with the password masked until a
 * button is pressed. The caller sets both strings before the view loads; setup then writes the
 * labels. The reveal button flips one flag and has showPassword redraw the password label and its
 * own title from it. Back leads to the stack's root, by way of the user page if the stack holds
 * one.
 */
#include "shell/GGInviteStateViewController.h"

#include <fmt/format.h>

#include "common/FeatureRoutes.h"
#include "foundation/Strings.h"
#include "shell/ProfileFields.h"
#include "shell/ScreenNib.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"

namespace {

void buildGGInviteStateViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGInviteStateViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect{0, 0, screen.width(), screen.height()});
    root->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    auto box = ui::make<ui::View>(ui::Rect{15, 25, screen.width() - 30, 110});
    box->setBackgroundColor(ui::Color::white());
    root->addSubview(box);
    auto label = [](const ui::Rect& frame) {
        auto l = ui::make<ui::Label>(frame);
        l->setFont(ui::Font::systemFont(16));
        l->setTextColor(ui::Color::rgb255(51, 51, 51));
        return l;
    };
    auto phone = label({15, 15, box->bounds().width() - 30, 36});
    // Narrower than the phone label to leave room for the button. On a 320-point screen the box is
    // 290 wide: this label spans 15 to 210 and the button 215 to 275.
    auto password = label({15, 60, box->bounds().width() - 95, 36});
    box->addSubview(phone);
    box->addSubview(password);
    auto reveal = profile_fields::makeTitleButton({box->bounds().width() - 75, 63, 60, 30},
                                                  GGInviteStateViewController::kShow, false);
    box->addSubview(reveal);
    if (owner) {
        // Held weakly, because the controller owns the view tree whose button keeps this handler.
        std::weak_ptr<GGInviteStateViewController> weak = owner;
        reveal->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto me = weak.lock()) me->revealButtonAction();
        });
        owner->setOutlets(box, phone, password, reveal);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGInviteStateViewController::~GGInviteStateViewController() = default;

void GGInviteStateViewController::setOutlets(std::weak_ptr<ui::View> box, std::weak_ptr<ui::Label> phone,
                                             std::weak_ptr<ui::Label> password, std::weak_ptr<ui::Button> reveal) {
    // The controller keeps weak pointers and the view tree owns the views, so each accessor can
    // return null and callers check for it.
    containtView_ = std::move(box);
    phoneLabel_ = std::move(phone);
    passwordLabel_ = std::move(password);
    revealButton_ = std::move(reveal);
}

void GGInviteStateViewController::loadView() {
    screen_nib::load(*this, kNibName, buildGGInviteStateViewControllerNib);
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGInviteStateViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setup();
}

// The phone number is written to its label here only, so a setPhone after this does not show by
// itself. The password is read again at each redraw.
void GGInviteStateViewController::setup() {
    configTitleViewWithText(kTitle);
    if (auto box = containtView()) {
        box->layer().setBorderWidth(0.5);
        box->layer().setBorderColor(ui::Color::rgb255(149, 149, 149));
    }
    if (auto label = phoneLabel()) label->setText(fmt::format(kPhoneFormat, phone_));
    showPassword();
}

void GGInviteStateViewController::showPassword() {
    // Someone may be looking over the shoulder: the password shows only when asked for.
    const std::string shown = passwordShown_ ? password_ : std::string(foundation::utf16Length(password_), '*');
    if (auto label = passwordLabel()) label->setText(fmt::format(kPasswordFormat, shown));
    if (auto reveal = revealButton())
        reveal->setTitle(std::string(passwordShown_ ? kHide : kShow), ui::ControlState::Normal);
}

void GGInviteStateViewController::revealButtonAction() {
    // Flipped before the redraw, which takes both the text and the button's title from this flag.
    passwordShown_ = !passwordShown_;
    showPassword();
}

void GGInviteStateViewController::backBtnAction(ui::Control*) {
    auto nav = navigationController();
    if (!nav) return;
    for (const auto& screen : nav->viewControllers()) {
        // The first match from the bottom of the stack is taken, and the loop ends there because
        // the pop changes the stack being walked.
        if (screen && FeatureRoutes::isUserPage(*screen)) {
            nav->popToViewController(screen.get(), true);
            break;
        }
    }
    nav->popToRootViewController(true);
}
