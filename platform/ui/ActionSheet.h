#pragma once
// The system action sheet: an optional title and a column of buttons that slides up at the
// bottom of the window over a dimmed cover. Buttons are counted as the platform counts
// them: the destructive button first, then the other buttons in order, then the cancel
// button, then buttons added later. Subclasses may add their own subviews and change the
// sheet's bounds after show(). The keyboard goes down as the sheet opens (nothing is typed
// under it, and it would cover the sheet), and the Escape key does what the cancel button
// does (nothing when there is none).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/EscapeKey.h"
#include "ui/View.h"

namespace ui {

class ActionSheetDelegate;
class Button;
class Label;

// Raw values as the platform's.
enum class ActionSheetStyle { Automatic = -1, Default = 0, BlackTranslucent = 2, BlackOpaque = 1 };

class ActionSheet : public View, public EscapeKeyTaker {
  public:
    static constexpr double kShowDuration = 0.3;
    static constexpr double kDismissDuration = 0.25;
    static constexpr double kButtonHeight = 44;

    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate,
                std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                std::vector<std::string> otherButtonTitles);
    ~ActionSheet() override;
    void setUp() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { delegate_ = std::move(d); }
    ActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(ActionSheetStyle s) { style_ = s; }

    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return static_cast<long>(titles_.size()); }
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index);
    long destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(long index);
    long firstOtherButtonIndex() const;
    std::optional<std::string> buttonTitleAtIndex(long index) const;
    std::shared_ptr<Button> buttonAtIndex(long index) const;

    // Shows the sheet at the bottom of the view's window (the key window when the view has
    // none); willPresent, slide-up, didPresent.
    void showInView(const std::shared_ptr<View>& view);
    bool isVisible() const { return visible_; }
    bool isModal() const override { return visible_; }
    void dismissWithClickedButtonIndex(long index, bool animated);
    void tapButton(long index);
    bool escapeKeyPressed() override;
    // The dimmed cover behind the sheet while it is shown.
    std::shared_ptr<View> dimView() const { return dim_; }

    // The height the title and buttons need.
    double contentHeight() const;
    void layoutSubviews() override;

  private:
    void rebuildButtons();
    double titleHeight(double groupWidth) const;
    // Clear around the groups; a sheet with no title and no buttons is a plain panel.
    void updateGround();
    std::string title_;
    std::weak_ptr<ActionSheetDelegate> delegate_;
    std::vector<std::string> titles_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<View> group_;
    std::vector<std::shared_ptr<View>> hairlines_;
    std::shared_ptr<View> dim_;
    ActionSheetStyle style_ = ActionSheetStyle::Automatic;
    long cancelIndex_ = -1;
    long destructiveIndex_ = -1;
    bool visible_ = false;
    bool dismissing_ = false;
};

}  // namespace ui
