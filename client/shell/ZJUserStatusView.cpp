/*
 * Builds the role-choice overlay in code and runs its life on screen. statusViewWithFrame
 * registers the builder under the interface's name, loads an overlay, gives it the frame and calls
 * prepared(), which makes the background close it on a tap. showInView then attaches it and fades
 * the dimming in, and hide() fades the dimming out before detaching. The overlay's own background
 * colour is the state both fades share: its alpha tells a finished fade-out whether the overlay
 * was shown again meanwhile.
 */
#include "shell/ZJUserStatusView.h"

#include "kit/UIView+QVView.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"
#include "ui/TextTypes.h"

namespace {

constexpr double kUserStatusViewPanelWidth = 260;
constexpr double kUserStatusViewPanelHeight = 160;
constexpr double kButtonInset = 20;
constexpr double kUserStatusViewButtonHeight = 40;
constexpr const char* kUserStatusViewFontName = "MicrosoftYaHei";

std::shared_ptr<ui::Button> roleButton(const char* title, const ui::Color& color, double y) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setFrame({kButtonInset, y, kUserStatusViewPanelWidth - 2 * kButtonInset, kUserStatusViewButtonHeight});
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    button->setTitleColor(ui::Color::withWhite(1, 0.6), ui::ControlState::Highlighted);
    button->titleLabel()->setFont(ui::Font::withName(kUserStatusViewFontName, 17));
    button->setBackgroundColor(color);
    button->layer().setCornerRadius(4);
    return button;
}

void buildZJUserStatusViewNib(ui::NibContext& nib) {
    // The frame is the overlay's creator's; the panel stays centred in whatever it gets.
    const ui::Rect screen{0, 0, 320, 568};
    auto overlay = ui::make<ZJUserStatusView>(screen);
    overlay->setBackgroundColor(ui::Color::clear());

    // Centred in the 320 by 568 design frame, at x = (320 - 260) / 2 = 30 and y = (568 - 160) / 2
    // = 204. With all four margins flexible and a fixed size, it stays in the middle when
    // statusViewWithFrame sets another frame.
    auto panel = ui::make<ui::View>(ui::Rect{(screen.width() - kUserStatusViewPanelWidth) / 2,
                                             (screen.height() - kUserStatusViewPanelHeight) / 2,
                                             kUserStatusViewPanelWidth, kUserStatusViewPanelHeight});
    panel->setBackgroundColor(ui::Color::white());
    panel->layer().setCornerRadius(6);
    panel->setClipsToBounds(true);
    panel->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin |
                               ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    overlay->addSubview(panel);

    auto title = ui::make<ui::Label>(ui::Rect{0, 15, kUserStatusViewPanelWidth, 24});
    title->setText("请选择您的身份");
    title->setFont(ui::Font::withName(kUserStatusViewFontName, 17));
    title->setTextColor(ui::Color::rgb255(51, 51, 51));
    title->setTextAlignment(ui::TextAlignment::Center);
    panel->addSubview(title);

    // With a height of 40 the buttons cover 55 to 95 and 105 to 145, which leaves 10 between them
    // and 15 below in the panel of 160.
    auto teacher = roleButton("我是老师", ui::Color::rgb255(56, 204, 158), 55);
    auto parents = roleButton("我是家长", ui::Color::rgb255(121, 181, 228), 105);
    panel->addSubview(teacher);
    panel->addSubview(parents);
    // The outlets are weak, so the panel's subview list has to hold the buttons for teacherBtn()
    // and parentsBtn() to find them.
    overlay->setTeacherBtn(teacher);
    overlay->setParentsBtn(parents);
    nib.addTopLevel(overlay);
}

}  // namespace

ZJUserStatusView::~ZJUserStatusView() = default;

std::shared_ptr<ZJUserStatusView> ZJUserStatusView::statusViewWithFrame(const ui::Rect& frame) {
    if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, buildZJUserStatusViewNib);
    auto overlay = ui::NibRegistry::loadAs<ZJUserStatusView>(kNibName);
    if (!overlay) return nullptr;
    overlay->setFrame(frame);
    overlay->prepared();
    return overlay;
}

void ZJUserStatusView::prepared() {
    QVBaseView::prepared();
    const auto& background = backgroundImageView();
    if (!background) return;
    background->setUserInteractionEnabled(true);
    // Weak, because the action is stored with a view that belongs to the overlay; a strong pointer
    // there would keep the overlay alive through itself.
    std::weak_ptr<ZJUserStatusView> weak = std::static_pointer_cast<ZJUserStatusView>(self());
    QVView::setTapActionWithBlock(*background, [weak] {
        if (auto overlay = weak.lock()) overlay->hide();
    });
}

void ZJUserStatusView::showInView(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    view->addSubview(self());
    showInViewAnimation();
}

void ZJUserStatusView::hide() {
    if (!superview()) return;
    hideAnimation();
}

// Starts from clear so that the dimming grows from alpha 0 to 0.8 over 0.15 seconds. The panel is
// not animated and stands there at once.
void ZJUserStatusView::showInViewAnimation() {
    setBackgroundColor(ui::Color::clear());
    ui::animate(kFadeDuration, [this] { setBackgroundColor(ui::Color::black().withAlpha(kDimAlpha)); });
}

// The completion holds the overlay strongly, so it lives until the fade ends even if its owner
// lets go. Showing it again during the fade sets the alpha back to 0.8, and the completion then
// leaves it in place; otherwise the alpha is 0 and it is removed.
void ZJUserStatusView::hideAnimation() {
    auto overlay = std::static_pointer_cast<ZJUserStatusView>(self());
    ui::animate(
        kFadeDuration, [this] { setBackgroundColor(ui::Color::clear()); },
        [overlay](bool) {
            // Shown again while it faded out: it stays.
            if (overlay->backgroundColor() && overlay->backgroundColor()->a > 0) return;
            overlay->removeFromSuperview();
        });
}
