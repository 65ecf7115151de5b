/*
 * Compares the touched views with the first responder; a single touch inside it is enough to keep
 * editing.
 */
#include "kit/TouchesEndEditing.h"

#include "ui/Responder.h"
#include "ui/View.h"

bool touchesEndEditing(const ui::TouchSet& touches) {
    auto editing = std::dynamic_pointer_cast<ui::View>(ui::Responder::currentFirstResponder());
    // Also taken when the first responder is not a view.
    if (!editing) return true;
    for (const auto& touch : touches) {
        auto view = touch ? touch->view() : nullptr;
        if (view && view->isDescendantOf(editing.get())) return false;
    }
    return true;
}
