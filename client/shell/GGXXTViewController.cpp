/*
 * Shows a one-field name form and sends the typed name together with phone_ to be checked. An
 * accepted reply goes to checked(), which stores the sign-in and opens the profile form; a refused
 * one goes to refused(), which warns and, on the second failure of the same kind, opens the
 * profile form without the platform flag. The two failure counters live in the controller and are
 * reset whenever they trigger that move.
 */
#include "shell/GGXXTViewController.h"

#include "core/GGUtil.h"
#include "core/SessionStore.h"
#include "kit/ScreenRequest.h"
#include "shell/GGUserInfoViewController.h"
#include "shell/ProfileFields.h"
#include "shell/ScreenNib.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

constexpr ui::Color kXXTBorder = ui::Color::rgb255(214, 214, 214);

void buildGGXXTViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGXXTViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect{0, 0, screen.width(), screen.height()});
    auto content = ui::make<ui::View>(ui::Rect{15, 20, screen.width() - 30, 130});
    content->setBackgroundColor(ui::Color::white());
    root->addSubview(content);
    auto tips = ui::make<ui::Label>(ui::Rect{12, 10, content->bounds().width() - 24, 44});
    tips->setNumberOfLines(0);
    tips->setFont(ui::Font::systemFont(14));
    tips->setTextColor(ui::Color::rgb255(102, 102, 102));
    content->addSubview(tips);
    auto name = ui::make<ui::TextField>(ui::Rect{12, 64, content->bounds().width() - 24, 44});
    name->setFont(ui::Font::systemFont(15));
    name->setLeftView(ui::make<ui::View>(ui::Rect{0, 0, 8, 44}));
    name->setLeftViewMode(ui::TextFieldViewMode::Always);
    content->addSubview(name);
    // The content box ends at 20 + 130 = 150, so a top of 170 leaves a gap of 20. Changing the
    // box's height means moving the button as well.
    auto submit = profile_fields::makeTitleButton({15, 170, screen.width() - 30, 44}, "提交", false);
    submit->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    submit->setBackgroundColor(ui::Color::rgb255(56, 204, 158));
    submit->layer().setCornerRadius(6);
    root->addSubview(submit);
    if (owner) {
        // The controller owns the root view, which owns the button and its handler. A strong
        // capture would close that circle and keep the screen alive for good.
        std::weak_ptr<GGXXTViewController> weak = owner;
        submit->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto me = weak.lock()) me->sumitButtonAction();
        });
        // The controller keeps these as weak pointers, so they last as long as the tree under root
        // does.
        owner->setOutlets(content, name, tips);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGXXTViewController::~GGXXTViewController() = default;

std::shared_ptr<GGXXTViewController> GGXXTViewController::self() {
    return std::static_pointer_cast<GGXXTViewController>(shared_from_this());
}

void GGXXTViewController::setOutlets(std::weak_ptr<ui::View> content, std::weak_ptr<ui::TextField> name,
                                     std::weak_ptr<ui::Label> tips) {
    contentView_ = std::move(content);
    childNameTextFiled_ = std::move(name);
    tipsLabel_ = std::move(tips);
}

void GGXXTViewController::loadView() {
    screen_nib::load(*this, kNibName, buildGGXXTViewControllerNib);
    // If the nib left no view behind, the base class gets its turn to provide one.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGXXTViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setupSubViews();
}

void GGXXTViewController::setupSubViews() {
    configTitleViewWithText(kTitle);
    // The cast gives both entries the same type, which the braced list needs. A missing view stays
    // null through it and is skipped.
    for (const auto& framed : {contentView(), std::static_pointer_cast<ui::View>(childNameTextFiled())}) {
        if (!framed) continue;
        framed->layer().setBorderWidth(0.5);
        framed->layer().setBorderColor(kXXTBorder);
    }
    const bool isStaff = Value(role_).boolValue();
    if (auto name = childNameTextFiled())
        name->setPlaceholder(std::string(isStaff ? kTeacherPlaceholder : kParentPlaceholder));
    if (auto tips = tipsLabel()) tips->setText(isStaff ? kTeacherTips : kParentTips);
}

void GGXXTViewController::sumitButtonAction() {
    auto field = childNameTextFiled();
    const std::string name = field ? field->text() : std::string();
    // An empty name ends here, before a request is made, so it does not count as a failure.
    if (GGUtil::stringIsEmpty(Value(name))) {
        widgets::ProgressPrompt::showWarning(kEmptyName);
        return;
    }
    // The reply may come after the screen has gone. lock() then gives null and the reply is
    // dropped, with no session stored and no page pushed.
    std::weak_ptr<GGXXTViewController> weak = self();
    // A refusal says nothing of its own: the screen counts the failures and tells them itself.
    ScreenRequest::get(kPath, Value{{"phone", phone_}, {"name", name}})
        .spinner()
        .quietRefusal()
        .onRefusal([weak](const ReplyEnvelope& reply) {
            if (auto me = weak.lock()) me->refused(reply);
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            if (auto me = weak.lock()) me->checked(reply.reply());
        });
}

void GGXXTViewController::checked(const Value& reply) {
    // A user dictionary takes precedence over a token in the same reply, and the profile form
    // opens only when storeSignIn() reports success. A reply with just a token updates the token
    // and leaves the screen in place.
    if (reply["user"].isDictionary()) {
        if (SessionStore::storeSignIn(reply)) pushToUserControllerisZEZ(true);
    } else if (reply["accessToken"].isString()) {
        SessionStore::setAccessToken(reply["accessToken"].str());
    }
}

void GGXXTViewController::refused(const ReplyEnvelope& reply) {
    if (reply.hasCode(kMismatchCode)) {
        // The first mismatch makes the count 1 and just warns; the second makes it 2, resets it to
        // 0 and moves on. Because of the reset, a user who comes back has two tries again.
        if (++failureCount_ == 2) {
            failureCount_ = 0;
            widgets::ProgressPrompt::showWarning(kNameMismatchAgain);
            pushToUserControllerisZEZ(false);
        } else {
            widgets::ProgressPrompt::showWarning(kNameMismatch);
        }
        return;
    }
    // Other refusals have their own count. One mismatch followed by one other refusal leaves both
    // at 1, so the user stays here.
    if (++phoneErrorCount_ == 2) {
        phoneErrorCount_ = 0;
        widgets::ProgressPrompt::showWarning(kFailedAgain);
        pushToUserControllerisZEZ(false);
    } else {
        widgets::ProgressPrompt::showWarning(kFailed);
    }
}

void GGXXTViewController::pushToUserControllerisZEZ(bool isZEZ) {
    auto profile = ui::make<GGUserInfoViewController>();
    // Set before the push, so the flag is already in place when the form loads its view. Without a
    // navigation controller nothing is shown and the new form is released on return.
    profile->setIsZEZ(isZEZ);
    if (auto nav = navigationController()) nav->pushViewController(profile, true);
}
