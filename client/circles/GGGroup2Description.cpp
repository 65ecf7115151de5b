/*
 * Shows a circle's description as a pager with a single page, and acts as the pager's delegate
 * itself. viewWithFrame registers and loads the view, initParams creates the pager inside it, and
 * the pager then asks the two qvSwipe methods for its page count and page view.
 */
#include "circles/GGGroup2Description.h"

#include <mutex>

#include "circles/GGDetailSwipeCell.h"
#include "ui/NibRegistry.h"

namespace {

void buildDescription(ui::NibContext& nib) {
    auto view = ui::make<GGGroup2Description>(ui::Rect{0, 0, 320, 300});
    view->setBackgroundColor(ui::Color::rgb255(246, 246, 246));
    nib.addTopLevel(view);
}

}  // namespace

void GGGroup2Description::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, buildDescription);
    });
}

std::shared_ptr<GGGroup2Description> GGGroup2Description::viewWithFrame(const ui::Rect& frame) {
    registerNib();
    auto view = ui::NibRegistry::loadAs<GGGroup2Description>(kNibName);
    // The interface builds the view at 320 by 300, so the caller's frame replaces that after
    // loading. A failed load gives null.
    if (view) view->setFrame(frame);
    return view;
}

GGGroup2Description::~GGGroup2Description() = default;

void GGGroup2Description::initParams() {
    QVBaseView::initParams();
    swipe_ = QVBaseView::viewWithFrame<QVSwipe>(ui::Rect{0, 0, bounds().width(), kSwipeHeight});
    swipe_->setAutoresizingMask(ui::Autoresizing::FlexibleHeight | ui::Autoresizing::FlexibleBottomMargin);
    // The delegate is in place before prepared() is called. The inner cast gets from the base view
    // to this class, as the delegate interface is a separate base.
    swipe_->setDelegate(
        std::static_pointer_cast<QVSwipeDelegate>(std::static_pointer_cast<GGGroup2Description>(self())));
    swipe_->prepared();
    addSubview(swipe_);
}

long GGGroup2Description::qvSwipeNumberOfItemsInSwipe(QVSwipe&) { return 1; }

std::shared_ptr<ui::View> GGGroup2Description::qvSwipe(QVSwipe&, long, std::shared_ptr<ui::View> reusingView) {
    // With just one page, a view offered for reuse is already the right one and goes back
    // untouched.
    if (reusingView) return reusingView;
    return GGDetailSwipeCell::cell();
}
