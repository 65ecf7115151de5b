/*
 * Disables a control or bar item and hands back a closure that enables it again, with one template
 * serving both kinds.
 */
#include "kit/SubmitGuard.h"

#include "ui/NavigationItem.h"

namespace SubmitGuard {

namespace {

template <class Item>
Release holdItem(const std::shared_ptr<Item>& item) {
    // Still a callable release, so callers need no check before calling it.
    if (!item) return [] {};
    item->setEnabled(false);
    // Shared, since copying a std::function copies its captures and each copy must see the same
    // flag.
    auto released = std::make_shared<bool>(false);
    return [weak = std::weak_ptr<Item>(item), released] {
        if (*released) return;
        *released = true;
        if (auto strong = weak.lock()) strong->setEnabled(true);
    };
}

}  // namespace

Release hold(const std::shared_ptr<ui::Control>& control) { return holdItem(control); }

Release hold(const std::shared_ptr<ui::BarButtonItem>& item) { return holdItem(item); }

Release holdSubmitItem(ui::ViewController& screen) {
    auto navigationItem = screen.navigationItem();
    return hold(navigationItem ? navigationItem->rightBarButtonItem() : nullptr);
}

}  // namespace SubmitGuard
