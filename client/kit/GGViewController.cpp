/*
 * Sets up a screen under the platform's navigation bar and builds the buttons for that bar. The
 * bar and the swipe-back recogniser belong to the navigation controller, so they are set again
 * each time the screen appears, not once at load. The header's templates turn a member function
 * into a weakly bound action, which imageItem() and titleItem() attach to a button before wrapping
 * it as a bar item.
 */
#include "kit/GGViewController.h"

#include <utility>

#include "core/GGUtil.h"
#include "kit/QVBarItemSupport.h"
#include "ui/AttributedString.h"
#include "ui/BackKey.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/GestureRecognizer.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/View.h"

namespace bars = QVBarItemSupport;

GGViewController::~GGViewController() = default;

void GGViewController::viewDidLoad() {
    QVScreenViewController::viewDidLoad();
    if (bars::isRelease7()) {
        // Keeps the content from extending under the bars, so no automatic scroll inset is needed
        // to make up for it.
        setEdgesForExtendedLayout(ui::RectEdge::None);
        setAutomaticallyAdjustsScrollViewInsets(false);
    }
    view()->setBackgroundColor(bars::kBackgroundGrey);
    preparedPromt();
}

void GGViewController::viewDidAppear(bool animated) {
    QVScreenViewController::viewDidAppear(animated);
    auto nav = navigationController();
    if (!nav) return;
    if (auto pop = nav->interactivePopGestureRecognizer()) {
        pop->setEnabled(true);
        // The recogniser is shared by the screens of the stack, so the one now visible has to take
        // over as its delegate.
        pop->setDelegate(std::static_pointer_cast<GGViewController>(shared_from_this()));
    }
}

void GGViewController::willAppear() { initNavigationBar(); }

void GGViewController::initNavigationBar() {
    auto nav = navigationController();
    if (!nav) return;
    auto bar = nav->navigationBar();
    bar->setBackgroundImage(GGUtil::imageWithColor(navigationBarBackgroundColor()), ui::BarMetrics::Default);
    ui::TextAttributes attributes;
    attributes.foregroundColor = kNavigationTitleColor;
    attributes.shadowColor = ui::Color::clear();
    attributes.font = ui::Font::boldSystemFont(17);
    bar->setTitleTextAttributes(attributes);
}

void GGViewController::backBtnAction(ui::Control*) {
    if (auto nav = navigationController()) nav->popViewController(true);
}

// Call it after initNavigationBar(), which sets the dark title style again and would undo the
// white one.
void GGViewController::setNavigationBarTitle(const std::string& title) {
    bars::setTitleAttributes(*this, ui::Color::white());
    navigationItem()->setTitle(title);
}

ui::Image GGViewController::loadImage(const std::string& name) {
    // An empty name gives an empty image, and for the normal picture that makes imageItem() answer
    // nullptr.
    return name.empty() ? ui::Image() : ui::Image::named(name);
}

std::shared_ptr<ui::BarButtonItem> GGViewController::imageItem(const ui::Image& normal, const ui::Image& highlight,
                                                               BoundAction action, bool isLeft) {
    if (!normal) return nullptr;
    auto button = bars::imageButton(normal, highlight);
    const bool release7 = bars::isRelease7();
    if (isLeft) {
        // A negative inset stretches the picture's area past the button's edge, pulling the
        // picture towards the screen's side; a centred one moves by half the value, so -33 shifts
        // it 16.5 points left.
        button->setImageEdgeInsets({0, release7 ? -33.0 : -9.0, 0, 0});
    } else {
        button->setImageEdgeInsets({0, 0, 0, release7 ? -30.0 : -8.0});
    }
    // bind() answers an empty function when there is nothing to call, and invoking that would
    // throw, so no target is added then.
    if (action) {
        button->addTarget(ui::ControlEvent::TouchUpInside,
                          [action = std::move(action)](ui::Control& sender) { action(&sender); });
        // These screens' left picture (a chevron, a close cross) is their way out.
        if (isLeft) ui::markAsBackControl(button);
    }
    return bars::barItem(button);
}

std::shared_ptr<ui::BarButtonItem> GGViewController::titleItem(const std::optional<std::string>& title,
                                                               BoundAction action) {
    if (!title) return nullptr;
    auto button = bars::titleButton(*title, ui::Font::systemFont(15), bars::kTitleItemColor);
    const bool isShort = bars::isShortTitle(*title);
    // The more negative the inset, the further right the title sits: -40 for a short and -20 for a
    // longer title from release 7 on, -20 and 0 before it.
    const double right = bars::isRelease7() ? (isShort ? -40.0 : -20.0) : (isShort ? -20.0 : 0.0);
    button->setTitleEdgeInsets({0, 0, 0, right});
    if (action) {
        button->addTarget(ui::ControlEvent::TouchUpInside,
                          [action = std::move(action)](ui::Control& sender) { action(&sender); });
    }
    return bars::barItem(button);
}
