#pragma once
// An action sheet of our own look: a panel of rounded button groups that slides up at the
// bottom of the view it is shown in, over a dimming cover. Buttons are counted in display
// order: the destructive button first (when there is one), then the other buttons in the
// given order, then the cancel button, which sits apart at the bottom. The sheet's tag is
// free for the caller (the kit uses it as the sheet's identity).
//
// Looks are settable (title background, font and colour, button background and text
// colour) and a pressed button responds by fading, inverting, shrinking or highlighting.
// With cancelOnTapOutside a touch on the cover cancels the sheet: the delegate hears the
// cancel button's index (when there is one) and the sheet goes. The keyboard goes down as
// the sheet opens, and the Escape key does what the cancel button does (nothing when there
// is none).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Font.h"
#include "ui/View.h"
#include "widgets/StyledActionSheetDelegate.h"

namespace ui {
class Label;
}

namespace widgets {

class StyledActionSheet : public ui::View, public ui::EscapeKeyTaker {
  public:
    // Raw values as the kit passes them.
    enum class ButtonResponse {
        FadesOnPress = 0,
        ReversesColorsOnPress = 1,
        ShrinksOnPress = 2,
        HighlightsOnPress = 3
    };

    static constexpr double kShowDuration = 0.3;
    static constexpr double kDismissDuration = 0.25;
    static constexpr double kButtonHeight = 44;
    static constexpr double kMargin = 8;
    static constexpr double kCornerRadius = 4;
    static constexpr double kShrinkScale = 0.95;

    StyledActionSheet(std::string title, std::weak_ptr<StyledActionSheetDelegate> delegate,
                      std::optional<std::string> cancelButtonTitle, std::optional<std::string> destructiveButtonTitle,
                      std::vector<std::string> otherButtonTitles);
    ~StyledActionSheet() override;
    void setUp() override;

    const std::string& title() const { return title_; }
    std::shared_ptr<StyledActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<StyledActionSheetDelegate> d) { delegate_ = std::move(d); }

    long numberOfButtons() const { return static_cast<long>(titles_.size()); }
    long cancelButtonIndex() const { return cancelIndex_; }
    long destructiveButtonIndex() const { return destructiveIndex_; }
    std::optional<std::string> buttonTitleAtIndex(long index) const;
    std::shared_ptr<ui::Button> buttonAtIndex(long index) const;
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    // The panel of title and buttons (what slides up).
    std::shared_ptr<ui::View> panel() const { return panel_; }

    // --- Looks ---
    bool cancelOnTapOutside() const { return cancelOnTapOutside_; }
    void setCancelOnTapOutside(bool on) { cancelOnTapOutside_ = on; }
    ui::Color titleBackgroundColor() const { return titleBackgroundColor_; }
    void setTitleBackgroundColor(const ui::Color& c);
    const ui::Font& titleFont() const { return titleFont_; }
    void setTitleFont(const ui::Font& f);
    ui::Color titleTextColor() const { return titleTextColor_; }
    void setTitleTextColor(const ui::Color& c);
    // For every button.
    ui::Color buttonBackgroundColor() const { return buttonBackgroundColor_; }
    void setButtonBackgroundColor(const ui::Color& c);
    ui::Color buttonTextColor() const { return buttonTextColor_; }
    void setButtonTextColor(const ui::Color& c);
    ButtonResponse buttonResponse() const { return buttonResponse_; }
    void setButtonResponse(ButtonResponse r) { buttonResponse_ = r; }

    // --- Showing ---
    // Covers the view (a window, usually) and slides the panel up at its bottom.
    void showInView(const std::shared_ptr<ui::View>& view);
    bool isVisible() const { return visible_; }
    bool isModal() const override { return visible_; }
    // Slides the panel away and removes the sheet; the delegate is not told.
    void dismissWithClickedButtonIndex(long index, bool animated);
    // What a tap on a button does: the delegate's clickedButtonAtIndex, then the animated
    // dismissal. Out of range or while not shown: nothing.
    void tapButton(long index);
    // What a touch on the cover outside the panel does.
    void tapOutside();
    bool escapeKeyPressed() override;
    // The front-most sheet shown in `view` (the key window when null), or nullptr.
    static std::shared_ptr<StyledActionSheet> topSheet(const std::shared_ptr<ui::View>& view = nullptr);

    void layoutSubviews() override;

  private:
    void buildViews();
    void styleButtons();
    double panelHeight() const;

    std::string title_;
    std::weak_ptr<StyledActionSheetDelegate> delegate_;
    std::vector<std::string> titles_;
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::shared_ptr<ui::View> panel_;
    std::shared_ptr<ui::View> group_;
    std::vector<std::shared_ptr<ui::View>> hairlines_;
    std::shared_ptr<ui::View> titleView_;
    std::shared_ptr<ui::Label> titleLabel_;
    long cancelIndex_ = -1;
    long destructiveIndex_ = -1;
    bool cancelOnTapOutside_ = false;
    ui::Color titleBackgroundColor_ = ui::Color::withWhite(1, 0.95);
    ui::Font titleFont_ = ui::Font::systemFont(13);
    ui::Color titleTextColor_ = ui::Color::gray();
    ui::Color buttonBackgroundColor_ = ui::Color::withWhite(1, 0.95);
    ui::Color buttonTextColor_ = ui::Color::systemBlue();
    ButtonResponse buttonResponse_ = ButtonResponse::HighlightsOnPress;
    bool visible_ = false;
    bool dismissing_ = false;
};

}  // namespace widgets
