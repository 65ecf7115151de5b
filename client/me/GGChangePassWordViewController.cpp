/*
 * Shows a form for the old and new password, checks both lengths and posts them. loadView()
 * registers the view builder once and loads it with this screen as owner; the builder hands its
 * views over through connect(), and viewDidLoad() then styles them and adds the bar item. That
 * item runs updatePasswordAction(), whose reply handler closes the screen through backBtnAction().
 */
#include "me/GGChangePassWordViewController.h"

#include <mutex>

#include "foundation/Strings.h"
#include "foundation/Value.h"
#include "kit/ScreenRequest.h"
#include "kit/UIView+QVView.h"
#include "me/MeUserReply.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"

namespace {

// Counted in UTF-16 units: "12345" is refused and "123456" passes. A character outside the basic
// plane counts as two, so three of them are enough.
constexpr std::size_t kShortest = 6;

std::shared_ptr<ui::TextField> passwordField(const ui::Rect& frame, const std::string& placeholder) {
    auto field = ui::make<ui::TextField>(frame);
    field->setPlaceholder(placeholder);
    field->setSecureTextEntry(true);
    field->setFont(ui::Font::systemFont(15));
    return field;
}

// The box of the two fields with the line between them.
void buildGGChangePassWordViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGChangePassWordViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, screen.width(), screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // One point wider than the screen on each side, so the left and right borders added in
    // setupSubViews() fall outside it. The height is 44 + 1 + 44 for the two fields and the line.
    auto content = ui::make<ui::View>(ui::Rect(-1, 15, screen.width() + 2, 89));
    content->setBackgroundColor(ui::Color::white());
    root->addSubview(content);
    auto oldField = passwordField(ui::Rect(16, 0, screen.width() - 32, 44), "请输入旧密码");
    content->addSubview(oldField);
    auto separator = ui::make<ui::View>(ui::Rect(16, 44, screen.width() - 16, 1));
    separator->setBackgroundColor(ui::Color::rgb255(200, 200, 200));
    content->addSubview(separator);
    auto newField = passwordField(ui::Rect(16, 45, screen.width() - 32, 44), "请输入新密码");
    content->addSubview(newField);
    if (owner) {
        // The outlets are connected before the view is set, so code that runs once the view exists
        // finds them filled.
        owner->connect(content, separator, oldField, newField);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGChangePassWordViewController::~GGChangePassWordViewController() = default;

std::shared_ptr<GGChangePassWordViewController> GGChangePassWordViewController::selfScreen() {
    return std::static_pointer_cast<GGChangePassWordViewController>(shared_from_this());
}

void GGChangePassWordViewController::connect(std::weak_ptr<ui::View> content, std::weak_ptr<ui::View> separator,
                                             std::weak_ptr<ui::TextField> oldField,
                                             std::weak_ptr<ui::TextField> newField) {
    // The outlets are weak because the view tree owns these views, which is why the methods below
    // test each one for null before use.
    contentView_ = std::move(content);
    separatorView_ = std::move(separator);
    oldPassWordTextField_ = std::move(oldField);
    nPassWordTextField_ = std::move(newField);
}

void GGChangePassWordViewController::loadView() {
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGChangePassWordViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    // Falls back to the base class's view when the builder did not set one.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGChangePassWordViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setupSubViews();
}

void GGChangePassWordViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    // The field could not take the keyboard before the screen was on the window.
    if (auto field = oldPassWordTextField(); field && !field->isFirstResponder()) field->becomeFirstResponder();
}

void GGChangePassWordViewController::setupSubViews() {
    // An early request for the keyboard; viewDidAppear() asks again if the field did not become
    // first responder.
    if (auto field = oldPassWordTextField()) field->becomeFirstResponder();
    configTitleViewWithText(kTitle);
    // The bar item's action holds the screen weakly, so it does not keep the screen alive.
    std::weak_ptr<GGChangePassWordViewController> weak = selfScreen();
    configRightItemWithTitle("确定", [weak] {
        if (auto self = weak.lock()) self->updatePasswordAction();
    });
    if (auto content = contentView()) {
        content->layer().setBorderWidth(0.5);
        content->layer().setBorderColor(ui::Color::rgb255(200, 200, 200));
    }
    // The line was built 1 point high and is thinned here; the fields keep their positions.
    if (auto separator = separatorView()) QVView::setHeight(*separator, 0.5);
}

void GGChangePassWordViewController::updatePasswordAction() {
    auto oldField = oldPassWordTextField();
    auto newField = nPassWordTextField();
    // A missing field counts as empty text and so ends in the too-short warning.
    const std::string oldPassword = oldField ? oldField->text() : std::string();
    const std::string newPassword = newField ? newField->text() : std::string();
    // The old password is checked first, so when both are too short only its warning appears.
    // Either warning returns before editing ends, which leaves the keyboard up for a correction.
    if (foundation::utf16Length(oldPassword) < kShortest) {
        widgets::ProgressPrompt::showWarning(kOldTooShort);
        return;
    }
    if (foundation::utf16Length(newPassword) < kShortest) {
        widgets::ProgressPrompt::showWarning(kNewTooShort);
        return;
    }
    if (auto v = view()) v->endEditing(true);
    // Both texts go out exactly as typed, without trimming.
    foundation::Dictionary parameters{{"password", foundation::Value(oldPassword)},
                                      {"newPassword", foundation::Value(newPassword)}};
    // The reply can arrive after the screen has gone; then neither the success message nor the
    // dismissal happens.
    std::weak_ptr<GGChangePassWordViewController> weak = selfScreen();
    ScreenRequest::post(kPath, foundation::Value(std::move(parameters)))
        .spinner()
        .submitFromBarItem()
        .send(*this, [weak](ReplyEnvelope&) {
            auto self = weak.lock();
            if (!self) return;
            widgets::ProgressPrompt::showSuccess(kChanged);
            self->backBtnAction(nullptr);
        });
}

void GGChangePassWordViewController::backBtnAction(ui::Control*) {
    // The screen is the root of the navigation controller that was presented.
    if (auto nav = navigationController()) nav->dismissViewController(true);
    else dismissViewController(true);
}
