/*
 * Keeps the shared edit menu's items, target and visibility, and sends a chosen action to a
 * responder. Which items show is worked out anew on each request by walking the responder chain,
 * so the answer follows the current first responder.
 */
#include "ui/MenuController.h"

#include "foundation/RunLoop.h"
#include "ui/EditActionTarget.h"
#include "ui/Responder.h"
#include "ui/View.h"

namespace ui {

MenuController& MenuController::shared() {
    static MenuController* menu = [] {
        auto* m = new MenuController;
        // Registered inside the one-time initializer, so the reset is added once.
        foundation::registerTestReset([] { shared().reset(); });
        return m;
    }();
    return *menu;
}

void MenuController::reset() {
    items_.clear();
    targetRect_ = {};
    targetView_.reset();
    visible_ = false;
}

void MenuController::setTargetRect(const Rect& rect, const std::shared_ptr<View>& view) {
    targetRect_ = rect;
    targetView_ = view;
}

// The responder nearest the first responder wins; null when none accepts the action.
std::shared_ptr<Responder> MenuController::targetFor(const std::string& action) const {
    for (auto r = Responder::currentFirstResponder(); r; r = r->nextResponder())
        if (r->canPerformAction(action)) return r;
    return nullptr;
}

std::vector<MenuItem> MenuController::performable() const {
    std::vector<MenuItem> out;
    for (const auto& item : items_)
        if (targetFor(item.action)) out.push_back(item);
    return out;
}

void MenuController::setMenuVisible(bool visible, bool) { visible_ = visible && !performable().empty(); }

void MenuController::update() {
    if (visible_ && performable().empty()) visible_ = false;
}

std::vector<MenuItem> MenuController::visibleItems() const {
    if (!visible_) return {};
    return performable();
}

bool MenuController::chooseItem(const std::string& title) {
    if (!visible_) return false;
    for (const auto& item : performable())
        if (item.title == title) return performAction(item.action);
    return false;
}

bool MenuController::performAction(const std::string& action) {
    // Hidden before the action runs, and hidden even if nobody performs it. An action that shows
    // the menu again therefore keeps it shown.
    visible_ = false;
    auto target = targetFor(action);
    // Accepting the action is not enough: the responder must also be an EditActionTarget.
    auto* performer = dynamic_cast<EditActionTarget*>(target.get());
    if (!performer) return false;
    performer->performEditAction(action);
    return true;
}

}  // namespace ui
