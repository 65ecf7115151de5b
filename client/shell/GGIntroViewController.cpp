/*
 * Lays out a paged scroll view of three images with two buttons over it, then fits both to the
 * screen's height. The interface builder places everything for the tall layout and wires the
 * buttons; viewDidLoad picks the images and, below 568 points, moves the controls up. Each button
 * logs its event, makes its screen and passes it to presentRoot, which wraps it in a new
 * navigation controller.
 */
#include "shell/GGIntroViewController.h"

#include "kit/QVNavigationController.h"
#include "services/AnalyticsReporter.h"
#include "shell/GGLoginTypeViewController.h"
#include "shell/GGSiginViewController.h"
#include "shell/ProfileFields.h"
#include "shell/ScreenNib.h"
#include "ui/Color.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"

namespace {

constexpr double kPageWidth = 320;
constexpr double kPages = 3;

void buildGGIntroViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGIntroViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect{0, 0, screen.width(), screen.height()});
    auto scroll = ui::make<ui::ScrollView>(root->bounds());
    scroll->setPagingEnabled(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    root->addSubview(scroll);
    std::vector<std::shared_ptr<ui::ImageView>> pages;
    for (int i = 0; i < 3; ++i) {
        // The pages start at 0, 320 and 640, one page width apart, so paging stops on whole
        // images.
        auto page = ui::make<ui::ImageView>(ui::Rect{kPageWidth * i, 0, kPageWidth, screen.height()});
        scroll->addSubview(page);
        pages.push_back(page);
    }
    const double w = screen.width();
    // Placed from the bottom edge: on a 568-point screen this button spans 418 to 462, the line
    // lies at 476 and the other button spans 488 to 532.
    auto sigin = profile_fields::makeTitleButton({40, screen.height() - 150, w - 80, 44}, "注册", false);
    sigin->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    sigin->setBackgroundColor(ui::Color::rgb255(0, 180, 213));
    root->addSubview(sigin);
    auto line = ui::make<ui::Label>(ui::Rect{40, screen.height() - 92, w - 80, 1});
    line->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
    root->addSubview(line);
    auto join = profile_fields::makeTitleButton({40, screen.height() - 80, w - 80, 44}, "登录", false);
    join->setTitleColor(ui::Color::rgb255(0, 180, 213), ui::ControlState::Normal);
    join->setBackgroundColor(ui::Color::white());
    root->addSubview(join);
    if (owner) {
        // The view tree holds the buttons and their handlers, so a strong pointer to the
        // controller here would keep both alive in a cycle.
        std::weak_ptr<GGIntroViewController> weak = owner;
        sigin->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto me = weak.lock()) me->siginButtonAction();
        });
        join->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto me = weak.lock()) me->joinButtonAction();
        });
        // The order must follow the Outlets struct. Both buttons have the same type, so swapping
        // them would still compile and viewDidLoad would move the wrong one.
        owner->setOutlets({scroll, pages[0], pages[1], pages[2], join, sigin, line});
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGIntroViewController::~GGIntroViewController() = default;

void GGIntroViewController::loadView() {
    screen_nib::load(*this, kNibName, buildGGIntroViewControllerNib);
    // If loading the interface set no view, the base class supplies one, since viewDidLoad uses
    // view() unchecked.
    if (!isViewLoaded()) ui::ViewController::loadView();
}

void GGIntroViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    auto scroll = outlets_.contentScrollView.lock();
    const double height = view()->bounds().height();
    // The landing view's pages serve here too, drawn for the tall and the 3.5-inch screens.
    const bool tall = height >= 568;
    const char* suffix = tall ? "_5" : "_4s";
    // Three pages of 320 give a content width of 960. On short screens the height is held at 480,
    // the same as the page frames set below.
    if (scroll) scroll->setContentSize({kPageWidth * kPages, tall ? height : 480});
    int index = 1;
    for (const auto& weak : {outlets_.introImageView1, outlets_.introImageView2, outlets_.introImageView3}) {
        if (auto page = weak.lock()) {
            // The names run from "intro1_5" to "intro3_5" on tall screens and from "intro1_4s" to
            // "intro3_4s" on short ones.
            page->setImage(ui::Image::named("intro" + std::to_string(index) + suffix));
            if (!tall) {
                const ui::Rect f = page->frame();
                page->setFrame({f.origin.x, f.origin.y, f.width(), 480});
            }
        }
        // Counted outside the check, so a missing page does not shift the image numbers of those
        // after it.
        ++index;
    }
    if (tall) return;
    auto join = outlets_.joinButton.lock();
    auto sigin = outlets_.siginButton.lock();
    auto line = outlets_.lineLable.lock();
    if (!join) return;
    ui::Rect f = join->frame();
    // The bottom edge goes to 400: a height of 44 gives a top of 356.
    join->setFrame({f.origin.x, 400 - f.height(), f.width(), f.height()});
    if (sigin) {
        const ui::Rect s = sigin->frame();
        // Measured from the button just moved, so that move must come first: 356 - 20 - 44 puts
        // the top at 292.
        sigin->setFrame({s.origin.x, join->frame().origin.y - 20 - s.height(), s.width(), s.height()});
    }
    if (line) {
        const ui::Rect l = line->frame();
        line->setFrame({l.origin.x, 400 - 20, l.width(), l.height()});
    }
}

// The login screen closes itself by dismissing its navigation controller, so it has to be
// presented inside one.
void GGIntroViewController::presentRoot(const std::shared_ptr<ui::ViewController>& root) {
    auto nav = ui::make<QVNavigationController>(root);
    presentViewController(nav, true);
}

void GGIntroViewController::siginButtonAction() {
    services::AnalyticsReporter::shared().event("newcomer_reg");
    auto registration = ui::make<GGSiginViewController>();
    registration->setFisrtLaunch(true);
    presentRoot(registration);
}

void GGIntroViewController::joinButtonAction() {
    services::AnalyticsReporter::shared().event("newcomer_login");
    auto login = ui::make<GGLoginTypeViewController>();
    login->setFirstLauch(true);
    presentRoot(login);
}
