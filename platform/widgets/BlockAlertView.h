#pragma once
// The system alert with a block for each button instead of a delegate. Buttons are counted
// as the system counts them (the cancel button given at creation first); a tap runs the
// button's block, then the alert fades out.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/AlertView.h"
#include "ui/AlertViewDelegate.h"

namespace widgets {

class BlockAlertView : public ui::AlertView, public ui::AlertViewDelegate {
  public:
    using Block = std::function<void()>;

    BlockAlertView(std::string title, std::string message, std::optional<std::string> cancelButtonTitle = std::nullopt,
                   std::vector<std::string> otherButtonTitles = {});
    void setUp() override;
    using ui::AlertView::show;

    // Adds a button with its action; returns its index.
    long addButton(const std::string& title, Block action);
    // Adds the cancel button with its action; returns its index.
    long setCancelButton(const std::string& title, Block action);
    // The action of a button made at creation (nothing for an unknown index).
    void setActionForButton(long index, Block action);

    // The common form: an alert with an optional cancel button and other buttons, shown
    // at once in the key window. `onDismiss` gets the index among the other buttons (0 is
    // the first other button); `onCancel` runs for the cancel button. Either may be empty.
    static std::shared_ptr<BlockAlertView> show(const std::string& title, const std::string& message,
                                                std::optional<std::string> cancelButtonTitle,
                                                std::vector<std::string> otherButtonTitles,
                                                std::function<void(long otherIndex)> onDismiss, Block onCancel);

    void clickedButtonAtIndex(ui::AlertView& alert, long buttonIndex) override;

  private:
    std::map<long, Block> actions_;
};

}  // namespace widgets
