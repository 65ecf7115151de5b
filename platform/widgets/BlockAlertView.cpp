/*
 * An alert that is its own delegate and runs the block stored under the tapped button's index. The
 * static show assigns the blocks before presenting the alert, translating system indexes into
 * positions among the other buttons. Buttons without a block, or with an empty one, do nothing of
 * their own when tapped.
 */
#include "widgets/BlockAlertView.h"

namespace widgets {

BlockAlertView::BlockAlertView(std::string title, std::string message, std::optional<std::string> cancelButtonTitle,
                               std::vector<std::string> otherButtonTitles)
    : ui::AlertView(std::move(title), std::move(message), {}, std::move(cancelButtonTitle),
                    std::move(otherButtonTitles)) {}

void BlockAlertView::setUp() {
    AlertView::setUp();
    // Done here and not in the constructor, where no shared pointer to the object exists yet.
    setDelegate(std::static_pointer_cast<BlockAlertView>(self()));
}

long BlockAlertView::addButton(const std::string& title, Block action) {
    const long index = addButtonWithTitle(title);
    actions_[index] = std::move(action);
    return index;
}

long BlockAlertView::setCancelButton(const std::string& title, Block action) {
    const long index = addButton(title, std::move(action));
    setCancelButtonIndex(index);
    return index;
}

void BlockAlertView::setActionForButton(long index, Block action) {
    // Out-of-range indexes are dropped; a valid one replaces the block already stored.
    if (index < 0 || index >= numberOfButtons()) return;
    actions_[index] = std::move(action);
}

std::shared_ptr<BlockAlertView> BlockAlertView::show(const std::string& title, const std::string& message,
                                                     std::optional<std::string> cancelButtonTitle,
                                                     std::vector<std::string> otherButtonTitles,
                                                     std::function<void(long)> onDismiss, Block onCancel) {
    auto alert = ui::make<BlockAlertView>(ui::Rect{}, title, message, std::move(cancelButtonTitle),
                                          std::move(otherButtonTitles));
    const long first = alert->firstOtherButtonIndex();
    for (long i = 0; i < alert->numberOfButtons(); ++i) {
        if (i == alert->cancelButtonIndex()) {
            // `onCancel` may be empty; it is stored all the same, and clickedButtonAtIndex skips
            // it.
            alert->setActionForButton(i, onCancel);
        } else if (onDismiss) {
            // A negative `first` counts as 0. With cancel at 0 and the others from 1, button 2
            // reports 1; without a cancel button `first` is 0 and button 2 reports 2.
            const long other = i - (first < 0 ? 0 : first);
            alert->setActionForButton(i, [onDismiss, other] { onDismiss(other); });
        }
    }
    alert->AlertView::show();
    return alert;
}

void BlockAlertView::clickedButtonAtIndex(ui::AlertView&, long buttonIndex) {
    auto it = actions_.find(buttonIndex);
    if (it == actions_.end() || !it->second) return;
    // A copy: the block may drop this alert.
    Block action = it->second;
    // Holds the alert until the block has returned, even if the block releases the last outside
    // reference.
    auto keep = self();
    action();
}

}  // namespace widgets
