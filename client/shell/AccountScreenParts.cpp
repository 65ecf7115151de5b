/*
 * Builds the shared pieces of the account screens and hands each one back to the caller. The
 * scroll view is attached to the screen here, while the back button, input row and wide button
 * come back without a parent, so the screen has to add them itself. Rows, wide buttons and the
 * scroll view stretch with their parent, so the width passed in matters just for the first layout.
 */
#include "shell/AccountScreenParts.h"

#include "ui/Animation.h"
#include "ui/BackKey.h"
#include "ui/Font.h"
#include "ui/Image.h"

namespace account_screen {

std::shared_ptr<ui::Button> backButton() {
    auto back = ui::Button::withType(ui::ButtonType::Custom);
    back->setFrame({0, 0, 50, 21});
    back->setImage(ui::Image::named(QVCompoundViewController::kBackImageName), ui::ControlState::Normal);
    back->setImage(ui::Image::named("icon_back_highlight"), ui::ControlState::Highlighted);
    ui::markAsBackControl(back);
    return back;
}

std::shared_ptr<ui::ScrollView> addScrollView(QVCompoundViewController& screen) {
    auto root = screen.view();
    auto scroll = ui::make<ui::ScrollView>(root->bounds());
    scroll->setShowsVerticalScrollIndicator(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    scroll->setContentInset({screen.getQVHeaderHeight(), 0, 0, 0});
    // An inset by itself need not move content that already sits at offset 0, so the offset starts
    // at minus the header height: with a header of 64 the content begins 64 points down.
    scroll->setContentOffset({0, -screen.getQVHeaderHeight()});
    root->addSubview(scroll);
    // The scroll view was added last and so covers the header bar; raising the bar again lets
    // content pass beneath it. A screen without a header skips this.
    if (const auto& header = screen.getQVHeaderView()) root->bringSubviewToFront(header.get());
    return scroll;
}

std::shared_ptr<QVTextField> inputRow(double top, double width, const ui::EdgeInsets& insets) {
    auto field = QVBaseView::viewWithFrame<QVTextField>(ui::Rect{0, top, width, kFieldHeight});
    field->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    field->setEdgeInsets(insets);
    field->setBackgroundColor(ui::Color::white());
    field->setFont(ui::Font::withName(kFontName, 20));
    return field;
}

std::shared_ptr<ui::Button> wideButton(const std::string& title, double top, double width) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setFrame({0, top, width, kFieldHeight});
    button->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    button->titleLabel()->setFont(ui::Font::withName(kFontName, 20));
    button->setBackgroundColor(kButtonColor);
    return button;
}

void fitScrollView(ui::ScrollView& scroll, double height, double duration) {
    // Starting from the current state lets a second keyboard change take over from a running
    // animation. The block captures `height` by reference, so it must run before this function
    // returns.
    ui::animate(duration, 0, ui::AnimationOption::CurveEaseInOut | ui::AnimationOption::BeginFromCurrentState, [&] {
        const ui::Rect f = scroll.frame();
        scroll.setFrame({f.origin.x, f.origin.y, f.width(), height});
    });
}

}  // namespace account_screen
