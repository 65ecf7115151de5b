#pragma once
// Where a swipe panel gets its pages. Every call carries the panel's identifier first, so
// one screen can drive several panels. The count and the page views are required; the
// others are optional (their defaults do nothing).

#include <memory>

namespace ui {
class View;
}

class QVSwipeLockView;

class QVSwipeLockViewDelegate {
  public:
    virtual ~QVSwipeLockViewDelegate() = default;

    virtual long qvSwipeLockViewNumberOfSwipeCellByIdentifier(int identifier) = 0;
    // The view of page `index`; `swipeCell` is a page view offered for reuse (or nullptr).
    virtual std::shared_ptr<ui::View> qvSwipeLockView(int identifier, std::shared_ptr<ui::View> swipeCell,
                                                      long index) = 0;
    // At every reload of the panel, before its banner reloads: fill the card's other parts.
    virtual void qvSwipeLockView(int identifier, QVSwipeLockView& reloadAction) {
        (void)identifier;
        (void)reloadAction;
    }
    // Right after show() has started the entry animation.
    virtual void qvSwipeLockViewDidShow(int identifier) { (void)identifier; }
    // Right after hide() has started the exit animation.
    virtual void qvSwipeLockViewDidHidden(int identifier) { (void)identifier; }
};
