#include "me/ZJModifyNameViewController.h"

#include <cstdint>

#include "core/GGUtil.h"
#include "core/SessionStore.h"
#include "foundation/Value.h"
#include "kit/QVHeaderView.h"
#include "kit/ScreenRequest.h"
#include "me/MeUserReply.h"
#include "ui/BackKey.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Layer.h"
#include "widgets/ProgressPrompt.h"

namespace {

constexpr ui::Size kHeaderButtonSize{50, 21};

}  // namespace

ZJModifyNameViewController::~ZJModifyNameViewController() = default;

std::shared_ptr<ZJModifyNameViewController> ZJModifyNameViewController::selfScreen() {
    return std::static_pointer_cast<ZJModifyNameViewController>(shared_from_this());
}

// --- Header bar ---

std::vector<std::shared_ptr<ui::View>> ZJModifyNameViewController::getQVHeaderLeftViewsGroup() {
    auto back = ui::Button::withType(ui::ButtonType::Custom);
    back->setFrame({0, 0, kHeaderButtonSize.width, kHeaderButtonSize.height});
    back->setImage(ui::Image::named("icon_back"), ui::ControlState::Normal);
    back->setImage(ui::Image::named("icon_back_highlight"), ui::ControlState::Highlighted);
    back->addTarget<ZJModifyNameViewController>(
        selfScreen(), ui::ControlEvent::TouchUpInside,
        [](ZJModifyNameViewController& me, ui::Control&) { me.didBackAction(); });
    ui::markAsBackControl(back);
    return {back};
}

std::vector<std::shared_ptr<ui::View>> ZJModifyNameViewController::getQVHeaderMidViewsGroup() {
    auto title = createNavLabelWithFont(ui::Font::withName("MicrosoftYaHei", 17));
    title->setText(kTitle);
    return {title};
}

std::vector<std::shared_ptr<ui::View>> ZJModifyNameViewController::getQVHeaderRightViewsGroup() {
    auto edit = ui::Button::withType(ui::ButtonType::Custom);
    edit->setFrame({0, 0, kHeaderButtonSize.width, kHeaderButtonSize.height});
    edit->setTitle("修改", ui::ControlState::Normal);
    edit->addTarget<ZJModifyNameViewController>(selfScreen(), ui::ControlEvent::TouchUpInside,
                                                [](ZJModifyNameViewController& me, ui::Control&) { me.editAction(); });
    return {edit};
}

void ZJModifyNameViewController::deployQVHeaderView(QVHeaderView& header) {
    header.setBackgroundColor(ui::Color::rgb255(92, 211, 174));
}

void ZJModifyNameViewController::didBackAction() {
    if (auto v = view()) v->endEditing(true);
    dismissViewController(true);
}

// --- Form ---

void ZJModifyNameViewController::initLoadedView() {
    QVAFViewController::initLoadedView();
    initInputView();
    view()->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
}

void ZJModifyNameViewController::initInputView() {
    inputView_ = ui::make<ui::View>(ui::Rect{8, 74, 305, 40});
    inputView_->setBackgroundColor(ui::Color::white());
    inputView_->layer().setBorderWidth(1);
    inputView_->layer().setBorderColor(ui::Color::rgb255(233, 233, 233));
    inputView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    view()->addSubview(inputView_);
    initSignLabel();
    initNameField();
}

void ZJModifyNameViewController::initSignLabel() {
    signLabel_ = ui::make<ui::Label>(ui::Rect{8, 0, 40, 40});
    signLabel_->setFont(ui::Font::systemFont(15));
    inputView_->addSubview(signLabel_);
}

void ZJModifyNameViewController::initNameField() {
    nameField_ = ui::make<ui::TextField>(ui::Rect{49, 0, 251, 40});
    nameField_->setBackgroundColor(ui::Color::clear());
    nameField_->setFont(ui::Font::systemFont(14));
    nameField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(selfScreen()));
    inputView_->addSubview(nameField_);
    nameField_->becomeFirstResponder();
}

void ZJModifyNameViewController::willAppear() {
    QVAFViewController::willAppear();
    if (signLabel_) signLabel_->setText(signString_);
    if (nameField_) {
        nameField_->setText(defaultString_);
        nameField_->setPlaceholder(placeHolder_);
    }
}

void ZJModifyNameViewController::viewDidAppear(bool animated) {
    QVAFViewController::viewDidAppear(animated);
    // The field could not take the keyboard before the screen was on the window.
    if (nameField_ && !nameField_->isFirstResponder()) nameField_->becomeFirstResponder();
}

std::optional<bool> ZJModifyNameViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                              const std::string& replacement) {
    if (replacement == " ") return false;
    return GGUtil::textField(field, range, replacement, kNameLimit);
}

void ZJModifyNameViewController::editAction() {
    const std::string name = nameField_ ? nameField_->text() : std::string();
    if (GGUtil::stringIsEmpty(foundation::Value(name))) {
        widgets::ProgressPrompt::showWarning(kEmptyName);
        return;
    }
    if (auto v = view()) v->endEditing(true);
    const std::uint64_t generation = SessionStore::generation();
    std::weak_ptr<ZJModifyNameViewController> weak = selfScreen();
    auto leave = [weak] {
        if (auto self = weak.lock()) self->didBackAction();
    };
    // The kit's road shows the refusal's `desc` itself; the screen leaves either way.
    ScreenRequest::get(kPath, foundation::Value(foundation::Dictionary{{"name", foundation::Value(name)}}))
        .heardAfterClose()
        .onRefusal([leave](const ReplyEnvelope&) { leave(); })
        // The server renamed the user: the stored user follows even when the screen has
        // closed before the reply.
        .send(*this, [generation, leave](ReplyEnvelope& reply) {
            MeUserReply::storeUser(generation, reply.payload("user"));
            leave();
        });
}
