#pragma once
// The system alert: a title, a message and buttons, shown on top of the key window as a
// dimmed cover with a panel in the middle (so snapshots and finders see it). Buttons are
// counted as the platform counts them: the cancel button is 0 when there is one, then the
// other buttons in order, then buttons added later. The Escape key does what the cancel
// button does (nothing when there is none).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/EscapeKey.h"
#include "ui/View.h"

namespace ui {

class AlertViewDelegate;
class Button;
class Label;

class AlertView : public View, public EscapeKeyTaker {
  public:
    // How long the fade-out of a dismissal takes; didDismiss runs after it.
    static constexpr double kDismissDuration = 0.2;

    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles);
    ~AlertView() override;
    void setUp() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& message() const { return message_; }
    void setMessage(std::string message);
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }

    // Returns the new button's index.
    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return static_cast<long>(titles_.size()); }
    // -1 when none.
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index);
    long firstOtherButtonIndex() const;
    std::optional<std::string> buttonTitleAtIndex(long index) const;
    // The button shown for an index (nullptr before show or out of range).
    std::shared_ptr<Button> buttonAtIndex(long index) const;

    // willPresent, added on top of the key window, didPresent. No key window: nothing.
    void show();
    bool isVisible() const { return visible_; }
    bool isModal() const override { return visible_; }
    // willDismiss, then (after the fade when animated) removal and didDismiss.
    void dismissWithClickedButtonIndex(long index, bool animated);
    // What a tap on a button does: clickedButtonAtIndex, then the animated dismissal.
    void tapButton(long index);
    bool escapeKeyPressed() override;

    std::shared_ptr<View> panel() const { return panel_; }
    void layoutSubviews() override;

  private:
    void rebuildButtons();
    std::string title_;
    std::string message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> titles_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::vector<std::shared_ptr<View>> hairlines_;
    std::shared_ptr<View> panel_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    long cancelIndex_ = -1;
    bool visible_ = false;
    bool dismissing_ = false;
};

}  // namespace ui
