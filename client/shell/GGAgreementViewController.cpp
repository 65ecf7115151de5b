/*
 * Shows the terms of use as one read-only text view that fills the screen. When the view is
 * needed, loadView has the builder below make the text view and hand it to the screen, both as its
 * root view and as its text view. viewDidLoad then adds only the title.
 */
#include "shell/GGAgreementViewController.h"

#include "shell/ScreenNib.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"

namespace {

constexpr const char* kTerms =
    "欢迎使用本应用。注册并使用本应用即表示您同意以下条款：\n\n"
    "一、您应提供真实的手机号码和身份信息，并妥善保管您的帐号和密码。\n\n"
    "二、您在班级、圈子中发布的内容应当合法、真实，不得侵害他人的合法权益。\n\n"
    "三、我们依法保护您的个人信息，未经您的同意不会向第三方提供，法律法规另有规定的除外。\n\n"
    "四、孩子的信息仅在其所在班级的老师和家长之间可见。\n\n"
    "五、我们可能根据需要修改本协议，修改后的协议在应用内公布后生效。";

void buildGGAgreementViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGAgreementViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto text = ui::make<ui::TextView>(ui::Rect{0, 0, screen.width(), screen.height()});
    text->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    text->setEditable(false);
    text->setFont(ui::Font::systemFont(14));
    text->setTextColor(ui::Color::rgb255(68, 68, 68));
    text->setText(kTerms);
    // Without an owner of the expected class nothing is connected, but the text view is still
    // handed to the context as a top-level object.
    if (owner) {
        owner->setTextView(text);
        // The screen's own pointer to the text view is weak, so being the root view is what ties
        // its life to the screen.
        owner->setView(text);
    }
    nib.addTopLevel(text);
}

}  // namespace

GGAgreementViewController::~GGAgreementViewController() = default;

void GGAgreementViewController::loadView() {
    screen_nib::load(*this, kNibName, buildGGAgreementViewControllerNib);
    // If the builder has set no view, the base class supplies one, so the screen does not go on
    // without a view.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGAgreementViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    configTitleViewWithText(kTitle);
}
