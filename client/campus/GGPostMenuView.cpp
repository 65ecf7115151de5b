/*
 * Builds a modal menu in code, registers the builder under an interface name and keeps the single
 * view it yields for reuse. shareInstance makes the view on first need, and the static calls go
 * through it. Showing puts that view on the application's window, and a choice tells the delegate
 * and then takes the view off again. Hiding does not destroy it, which is how state set on it
 * outlasts a showing.
 */
#include "campus/GGPostMenuView.h"

#include <mutex>

#include "foundation/RunLoop.h"
#include "ui/Application.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "ui/Window.h"

namespace {

// The two choices side by side over the lower half of a dimmed screen, each a round
// picture with its title under it; the close button below them.
void buildGGPostMenuViewNib(ui::NibContext& nib) {
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<GGPostMenuView>(screen);
    root->setBackgroundColor(ui::Color::rgb255(0, 0, 0, 0.6));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // Positions are computed from the screen. At 320 by 568, mid is 160 and top 348, so the
    // pictures are centred at 90 and 230, the titles start at 416 and the close button at 488.
    const double mid = screen.width() / 2;
    const double top = screen.height() - 220;
    // Adds both buttons to the root before returning them. The root's subview list has to own
    // them, since the menu's own fields are weak.
    auto choice = [&](double centerX, const char* image, const char* title) {
        auto button = ui::make<ui::Button>(ui::Rect(centerX - 30, top, 60, 60));
        button->setImage(ui::Image::named(image), ui::ControlState::Normal);
        auto text = ui::make<ui::Button>(ui::Rect(centerX - 45, top + 68, 90, 30));
        text->setTitle(std::string(title), ui::ControlState::Normal);
        text->setTitleColor(ui::Color::rgb255(68, 68, 68), ui::ControlState::Normal);
        if (auto label = text->titleLabel()) label->setFont(ui::Font::systemFont(14));
        root->addSubview(button);
        root->addSubview(text);
        return std::pair{button, text};
    };
    auto [meeting, meetingText] = choice(mid - 70, "icon_post_meeting", GGPostMenuView::kMeetingTitle);
    auto [share, shareText] = choice(mid + 70, "icon_post_share", GGPostMenuView::kShareTitle);
    // Sits near the upper right corner of the meeting picture: with mid at 160 the picture spans x
    // 60 to 120 and the badge 110 to 120. It starts hidden.
    auto badge = ui::make<ui::ImageView>(ui::Rect(mid - 70 + 20, top + 2, 10, 10));
    badge->setImage(ui::Image::named("icon_message_bottom"));
    badge->setHidden(true);
    root->addSubview(badge);
    auto close = ui::make<ui::Button>(ui::Rect(mid - 15, screen.height() - 80, 30, 30));
    close->setImage(ui::Image::named("btn_post_close"), ui::ControlState::Normal);
    root->addSubview(close);

    // The root owns the buttons and the buttons own these handlers, so a strong pointer to the
    // root would close a cycle and the menu could never be freed.
    std::weak_ptr<GGPostMenuView> weak = root;
    meeting->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto menu = weak.lock()) menu->meetingButtonAction();
    });
    share->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto menu = weak.lock()) menu->shareButtonAction();
    });
    close->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto menu = weak.lock()) menu->closeButtonAction();
    });
    root->setMeetingButton(meeting);
    root->setShareButton(share);
    root->setMeetingTextButton(meetingText);
    root->setShareTextButton(shareText);
    root->setBadeImageView(badge);
    root->setCloseButton(close);
    nib.addTopLevel(root);
}

// Kept in a function so that the view's slot is created on first use and can be emptied by the
// reset hook.
std::shared_ptr<GGPostMenuView>& held() {
    static std::shared_ptr<GGPostMenuView> view;
    return view;
}

}  // namespace

GGPostMenuView::~GGPostMenuView() = default;

std::shared_ptr<GGPostMenuView> GGPostMenuView::shareInstance() {
    static std::once_flag once;
    // Registration happens once per process, while the view is made whenever the slot is empty.
    // Keeping the two apart lets a reset be followed by a new view without registering twice.
    std::call_once(once, [] {
        ui::NibRegistry::registerNib(kNibName, buildGGPostMenuViewNib);
        foundation::registerTestReset([] { held().reset(); });
    });
    auto& view = held();
    if (!view) {
        view = ui::NibRegistry::loadAs<GGPostMenuView>(kNibName);
        const ui::Image ground =
            ui::Image::named("bg_post_text").resizable({7, 9, 7, 9}, ui::ImageResizingMode::Stretch);
        for (auto button : {view->meetingTextButton(), view->shareTextButton()}) {
            if (!button) continue;
            // The titles are buttons only for their background and text; with interaction off they
            // do not react, and the round pictures carry the actions.
            button->setUserInteractionEnabled(false);
            button->setBackgroundImage(ground, ui::ControlState::Normal);
        }
    }
    return view;
}

void GGPostMenuView::showWithDelegate(std::weak_ptr<GGPostMenuViewDelegate> delegate) {
    auto view = shareInstance();
    // The delegate is replaced before the window is looked up, so the shared view never answers to
    // the previous opener.
    view->setDelegate(std::move(delegate));
    auto window = ui::Application::shared().delegateWindow();
    if (!window) return;
    if (view->superview().get() == window.get()) {
        window->bringSubviewToFront(view.get());
    } else {
        view->removeFromSuperview();
        // The frame is taken afresh at each showing, because the view may have been laid out for
        // other window bounds.
        view->setFrame(window->bounds());
        window->addSubview(view);
    }
}

void GGPostMenuView::setBadeImageViewHidden(bool hidden) {
    // Goes through shareInstance, so the badge can be set before the menu was ever shown; the view
    // is then made here.
    if (auto badge = shareInstance()->badeImageView()) badge->setHidden(hidden);
}

void GGPostMenuView::hide() { removeFromSuperview(); }

void GGPostMenuView::closeButtonAction() { hide(); }

bool GGPostMenuView::escapeKeyPressed() {
    // False means the key was not used. The view lives on after hiding, so a missing superview is
    // the sign that it is not showing.
    if (!superview()) return false;
    closeButtonAction();
    return true;
}

void GGPostMenuView::meetingButtonAction() {
    // The delegate is held weakly and may be gone; the menu then just closes.
    if (auto d = delegate()) d->didClickMeetingButton();
    hide();
}

void GGPostMenuView::shareButtonAction() {
    if (auto d = delegate()) d->didClickShareButton();
    hide();
}
