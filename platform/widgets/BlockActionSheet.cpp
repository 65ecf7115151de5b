/*
 * An action sheet that is its own delegate and keeps a map from button index to block. Buttons get
 * their blocks through addButton or setActionForButton, and a tap comes back through
 * clickedButtonAtIndex, which looks the index up. The static showInView builds a sheet, gives its
 * buttons blocks that report to one callback, and shows it.
 */
#include "widgets/BlockActionSheet.h"

#include "ui/Window.h"

namespace widgets {

// The delegate is left empty because the object has no shared pointer to itself during
// construction; setUp fills it in.
BlockActionSheet::BlockActionSheet(std::string title, std::optional<std::string> cancelButtonTitle,
                                   std::optional<std::string> destructiveButtonTitle,
                                   std::vector<std::string> otherButtonTitles)
    : ui::ActionSheet(std::move(title), {}, std::move(cancelButtonTitle), std::move(destructiveButtonTitle),
                      std::move(otherButtonTitles)) {}

void BlockActionSheet::setUp() {
    ActionSheet::setUp();
    setDelegate(std::static_pointer_cast<BlockActionSheet>(self()));
}

long BlockActionSheet::addButton(const std::string& title, Block action) {
    const long index = addButtonWithTitle(title);
    // Keyed by the index the base class returned, the same number a tap reports.
    actions_[index] = std::move(action);
    return index;
}

long BlockActionSheet::setCancelButton(const std::string& title, Block action) {
    const long index = addButton(title, std::move(action));
    // Marks the button just added as the cancel button; its block still runs through the same map.
    setCancelButtonIndex(index);
    return index;
}

long BlockActionSheet::setDestructiveButton(const std::string& title, Block action) {
    const long index = addButton(title, std::move(action));
    setDestructiveButtonIndex(index);
    return index;
}

void BlockActionSheet::setActionForButton(long index, Block action) {
    // An unknown index is ignored, so no block waits for a button that does not exist yet.
    if (index < 0 || index >= numberOfButtons()) return;
    actions_[index] = std::move(action);
}

std::shared_ptr<BlockActionSheet> BlockActionSheet::showInView(const std::shared_ptr<ui::View>& view,
                                                               const std::string& title,
                                                               std::optional<std::string> cancelButtonTitle,
                                                               std::optional<std::string> destructiveButtonTitle,
                                                               std::vector<std::string> otherButtonTitles,
                                                               std::function<void(long)> onClick) {
    auto sheet = ui::make<BlockActionSheet>(ui::Rect{}, title, std::move(cancelButtonTitle),
                                            std::move(destructiveButtonTitle), std::move(otherButtonTitles));
    if (onClick) {
        // `i` is captured by value, so each block keeps its own index. With a destructive button,
        // two others and a cancel button, cancel reports 3.
        for (long i = 0; i < sheet->numberOfButtons(); ++i) sheet->setActionForButton(i, [onClick, i] { onClick(i); });
    }
    std::shared_ptr<ui::View> host = view ? view : std::static_pointer_cast<ui::View>(ui::Window::keyWindow());
    // The qualified name calls the base's member function that presents the sheet, not this static
    // one.
    sheet->ActionSheet::showInView(host);
    return sheet;
}

void BlockActionSheet::clickedButtonAtIndex(ui::ActionSheet&, long buttonIndex) {
    auto it = actions_.find(buttonIndex);
    if (it == actions_.end() || !it->second) return;
    // A copy, because the block may replace its own entry in the map or drop the sheet while it
    // runs.
    Block action = it->second;
    auto keep = self();
    action();
}

}  // namespace widgets
