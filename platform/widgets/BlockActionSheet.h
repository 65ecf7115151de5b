#pragma once
// The system action sheet with a block for each button instead of a delegate. Buttons are
// counted as the system counts them: the destructive button first, then the others, then
// the cancel button, then buttons added later. A tap runs the button's block, then the
// sheet slides away.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/ActionSheet.h"
#include "ui/ActionSheetDelegate.h"

namespace widgets {

class BlockActionSheet : public ui::ActionSheet, public ui::ActionSheetDelegate {
  public:
    using Block = std::function<void()>;

    explicit BlockActionSheet(std::string title, std::optional<std::string> cancelButtonTitle = std::nullopt,
                              std::optional<std::string> destructiveButtonTitle = std::nullopt,
                              std::vector<std::string> otherButtonTitles = {});
    void setUp() override;
    using ui::ActionSheet::showInView;

    long addButton(const std::string& title, Block action);
    long setCancelButton(const std::string& title, Block action);
    long setDestructiveButton(const std::string& title, Block action);
    void setActionForButton(long index, Block action);

    // The common form: shown at once in `view`'s window (the key window when null);
    // `onClick` gets the tapped button's index as counted above, cancel included.
    static std::shared_ptr<BlockActionSheet> showInView(const std::shared_ptr<ui::View>& view, const std::string& title,
                                                        std::optional<std::string> cancelButtonTitle,
                                                        std::optional<std::string> destructiveButtonTitle,
                                                        std::vector<std::string> otherButtonTitles,
                                                        std::function<void(long buttonIndex)> onClick);

    void clickedButtonAtIndex(ui::ActionSheet& sheet, long buttonIndex) override;

  private:
    std::map<long, Block> actions_;
};

}  // namespace widgets
