#pragma once
// A text box that grows with its text: between a minimum and a maximum number of lines its
// height follows the number of lines its text takes (laid out with Pango at the inner
// text view's width); past the maximum it stays and its inner text view scrolls. Before
// its frame changes the delegate hears growingTextViewWillChangeHeight (inside the resize
// animation), after it growingTextViewDidChangeHeight.
//
// The view hosts a platform text view (internalTextView()) placed by contentInset: x by
// the left inset, y by top - bottom, narrower by left + right, as high as the box.

#include <memory>
#include <optional>
#include <string>

#include "ui/TextViewDelegate.h"
#include "ui/View.h"
#include "widgets/GrowingTextViewDelegate.h"
#include "widgets/GrowingTextViewInternal.h"

namespace widgets {

class GrowingTextView : public ui::View, public ui::TextViewDelegate {
  public:
    static constexpr double kAnimationDuration = 0.1;

    GrowingTextView();
    ~GrowingTextView() override;
    void setUp() override;

    std::shared_ptr<GrowingTextViewInternal> internalTextView() const { return internal_; }
    std::shared_ptr<GrowingTextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GrowingTextViewDelegate> d) { delegate_ = std::move(d); }

    // --- Lines and heights ---
    int minNumberOfLines() const { return minLines_; }
    void setMinNumberOfLines(int n);
    // 0 or less: no maximum.
    int maxNumberOfLines() const { return maxLines_; }
    void setMaxNumberOfLines(int n);
    // The box's height for `lines` lines of the current font at the current width.
    double heightForLines(int lines) const;
    double minHeight() const { return heightForLines(minLines_); }
    // Unbounded when there is no maximum.
    double maxHeight() const;
    // The lines the current text takes (at least 1).
    int measuredLineCount() const;
    // Recomputes the height from the text (what every change of the text does).
    void refreshHeight();
    bool animateHeightChange() const { return animateHeightChange_; }
    void setAnimateHeightChange(bool on) { animateHeightChange_ = on; }

    // --- The text box ---
    const std::string& text() const;
    // Also recomputes the height and tells the delegate growingTextViewDidChange.
    void setText(const std::string& text);
    const ui::Font& font() const;
    void setFont(const ui::Font& font);
    ui::Color textColor() const;
    void setTextColor(const ui::Color& c);
    ui::TextAlignment textAlignment() const;
    void setTextAlignment(ui::TextAlignment a);
    const std::string& placeholder() const;
    void setPlaceholder(const std::string& p);
    ui::Color placeholderColor() const;
    void setPlaceholderColor(const ui::Color& c);
    bool isScrollable() const { return scrollable_; }
    void setScrollable(bool on);
    ui::EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const ui::EdgeInsets& inset);
    ui::ReturnKeyType returnKeyType() const;
    void setReturnKeyType(ui::ReturnKeyType t);
    bool enablesReturnKeyAutomatically() const;
    void setEnablesReturnKeyAutomatically(bool on);
    bool isEditable() const;
    void setEditable(bool on);
    bool hasText() const;

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const;

    void setBackgroundColor(std::optional<ui::Color> color) override;
    void layoutSubviews() override;
    void setFrame(const ui::Rect& frame) override;
    ui::Size sizeThatFits(const ui::Size& size) const override;

    // --- As the inner text view's delegate ---
    std::optional<bool> textViewShouldBeginEditing(ui::TextView&) override;
    std::optional<bool> textViewShouldEndEditing(ui::TextView&) override;
    void textViewDidBeginEditing(ui::TextView&) override;
    void textViewDidEndEditing(ui::TextView&) override;
    std::optional<bool> shouldChangeTextInRange(ui::TextView&, ui::Range range, const std::string& text) override;
    void textViewDidChange(ui::TextView&) override;
    void textViewDidChangeSelection(ui::TextView&) override;

  private:
    void placeInternal();
    void resizeTo(double height);
    double currentHeight() const { return bounds().height(); }

    std::shared_ptr<GrowingTextViewInternal> internal_;
    std::weak_ptr<GrowingTextViewDelegate> delegate_;
    ui::EdgeInsets contentInset_;
    int minLines_ = 1;
    int maxLines_ = 3;
    bool scrollable_ = false;
    bool animateHeightChange_ = true;
};

}  // namespace widgets
