#pragma once
// The kit's single-line input: a kit view around one platform text field, between an
// optional left and right view inside fixed insets. The side views slide in and out as
// editing starts and ends (by their modes), the maximum length is enforced while the user
// types (an unconfirmed Chinese composition is left alone until it is confirmed), and
// avaliableChecker() checks the text against a minimum length and a regular expression,
// signalling the result with a glow around the field and, on failure, a shake.
//
// The field is its inner field's delegate and passes every call on to its own delegate.
// Lengths count UTF-16 units; a cut never splits a surrogate pair. Text set through
// setText() is not cut.

#include <memory>
#include <optional>
#include <string>

#include "foundation/NotificationCenter.h"
#include "kit/QVBaseView.h"
#include "kit/QVTextFieldDelegate.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"
#include "ui/TextInputTypes.h"
#include "ui/TextTypes.h"

class QVTextField : public QVBaseView, public ui::TextFieldDelegate {
  public:
    // Side-view modes (the platform's view modes).
    static constexpr int kModeNever = 0;
    static constexpr int kModeWhileEditing = 1;
    static constexpr int kModeUnlessEditing = 2;
    static constexpr int kModeAlways = 3;
    // currentStatus values.
    static constexpr int kStatusEditing = 1;
    static constexpr int kStatusNotEditing = 2;

    static constexpr double kSlideDuration = 0.15;
    static constexpr double kValidGlowDuration = 1.5;
    static constexpr double kShakeDistance = 5;
    static constexpr double kShakeLegDuration = 0.07;
    static constexpr ui::Color kValidGlowColor = ui::Color::rgb255(55, 154, 255);
    static constexpr ui::Color kInvalidGlowColor = ui::Color::rgb255(255, 204, 204);
    static constexpr ui::Color kGlowBorderColor = ui::Color::withWhite(235.0 / 255.0);
    static constexpr ui::Color kTextColor = ui::Color::withWhite(100.0 / 255.0);

    ~QVTextField() override;

    void initParams() override;
    void paramsPrepared() override;
    // The superclass's, then the delegate's behaviours hook.
    void prepared() override;

    // Makes the inner field (not yet a subview), grey text, this view as its delegate,
    // and watches its text changes.
    void initTextField();
    // The first pass (or one after isFirstLayoutSubviews was set again) places the side
    // views and the inner field and caches the four frames; every pass then shows or hides
    // the side views for the current status.
    void layoutSubviews() override;
    void userDefinitionForBehaviors();
    void updateTextField();
    void animationForTextFieldViewRelayout(bool isLeftHidden, bool isRightHidden);
    // Cuts the text to maxInputTextLength units, unless a "zh-Hans" composition is open.
    void validateMaxInputText(ui::TextField& textField);
    void autoFixScrollViewPosition();

    // --- Checks ---
    // minLengthChecker, then (only when that passes) regularMatcher, shown by the glow.
    bool avaliableChecker();
    bool minLengthChecker(const std::string& text) const;
    // True when matching is off; else whether matchExp is found anywhere in the text (a
    // pattern for the whole text carries its own anchors). Matching on without a valid
    // expression fails.
    bool regularMatcher(const std::string& text) const;
    // Blue glow, cleared after 1.5 s.
    void setAvaliable();
    void cancelAvaliableBehaviors();
    // Red glow (until the next setAvaliable) and the shake.
    void setNotAvaliable();
    // Two moves of 5 points along x, 0.07 s each way, reversing, twice ("transform"; the
    // key frames are the x offsets).
    void notAvaliableAnimation();

    // --- Forwarders to the inner field ---
    void setText(const std::string& text) { textField_->setText(text); }
    const std::string& text() const { return textField_->text(); }
    void setPlaceholder(std::optional<std::string> p) { textField_->setPlaceholder(std::move(p)); }
    const std::optional<std::string>& placeholder() const { return textField_->placeholder(); }
    void setFont(const ui::Font& font) { textField_->setFont(font); }
    const ui::Font& font() const { return textField_->font(); }
    void setKeyboardType(ui::KeyboardType t) { textField_->setKeyboardType(t); }
    ui::KeyboardType keyboardType() const { return textField_->keyboardType(); }
    void setSecureTextEntry(bool on) { textField_->setSecureTextEntry(on); }
    bool secureTextEntry() const { return textField_->isSecureTextEntry(); }
    void setClearButtonMode(ui::TextFieldViewMode mode) { textField_->setClearButtonMode(mode); }
    ui::TextFieldViewMode clearButtonMode() const { return textField_->clearButtonMode(); }
    void setReturnKeyType(ui::ReturnKeyType t) { textField_->setReturnKeyType(t); }
    ui::ReturnKeyType returnKeyType() const { return textField_->returnKeyType(); }
    bool becomeFirstResponder() override { return textField_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return textField_->resignFirstResponder(); }
    // Both tags; tag() reads the inner field's.
    void setTag(int tag);
    int tag() const { return textField_->tag(); }

    // --- Properties ---
    ui::EdgeInsets edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(const ui::EdgeInsets& insets) { edgeInsets_ = insets; }
    double leftHorizontalGap() const { return leftHorizontalGap_; }
    void setLeftHorizontalGap(double gap) { leftHorizontalGap_ = gap; }
    double rightHorizontalGap() const { return rightHorizontalGap_; }
    void setRightHorizontalGap(double gap) { rightHorizontalGap_ = gap; }
    int leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(int mode) { leftViewMode_ = mode; }
    int rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(int mode) { rightViewMode_ = mode; }
    const std::shared_ptr<ui::View>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<ui::View> view) { leftView_ = std::move(view); }
    const std::shared_ptr<ui::View>& rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<ui::View> view) { rightView_ = std::move(view); }
    const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
    std::shared_ptr<QVTextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QVTextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    int currentStatus() const { return currentStatus_; }
    bool isOpenMatch() const { return isOpenMatch_; }
    void setIsOpenMatch(bool on) { isOpenMatch_ = on; }
    const std::optional<std::string>& matchExp() const { return matchExp_; }
    void setMatchExp(std::optional<std::string> exp) { matchExp_ = std::move(exp); }
    int maxInputTextLength() const { return maxInputTextLength_; }
    void setMaxInputTextLength(int length) { maxInputTextLength_ = length; }
    int minInputTextLength() const { return minInputTextLength_; }
    void setMinInputTextLength(int length) { minInputTextLength_ = length; }
    bool isOpenAvaliableAnimation() const { return isOpenAvaliableAnimation_; }
    void setIsOpenAvaliableAnimation(bool on) { isOpenAvaliableAnimation_ = on; }
    bool isAvaliabel() const { return isAvaliabel_; }
    bool isFixScrollViewAutoPrint() const { return isFixScrollViewAutoPrint_; }
    void setIsFixScrollViewAutoPrint(bool on) { isFixScrollViewAutoPrint_ = on; }
    bool isFirstLayoutSubviews() const { return isFirstLayoutSubviews_; }
    void setIsFirstLayoutSubviews(bool on) { isFirstLayoutSubviews_ = on; }
    ui::Rect textFieldWithBoth() const { return textFieldWithBoth_; }
    ui::Rect textFieldWithLeftNorRight() const { return textFieldWithLeftNorRight_; }
    ui::Rect textFieldWithRightNorLeft() const { return textFieldWithRightNorLeft_; }
    ui::Rect textFieldWithNor() const { return textFieldWithNor_; }

    // --- As the inner field's delegate ---
    std::optional<bool> textFieldShouldBeginEditing(ui::TextField& textField) override;
    void textFieldDidBeginEditing(ui::TextField& textField) override;
    std::optional<bool> textFieldShouldEndEditing(ui::TextField& textField) override;
    void textFieldDidEndEditing(ui::TextField& textField) override;
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& textField, ui::Range range,
                                                      const std::string& replacement) override;
    std::optional<bool> textFieldShouldClear(ui::TextField& textField) override;
    std::optional<bool> textFieldShouldReturn(ui::TextField& textField) override;

  private:
    void textFieldEditChanged(const foundation::Notification& notification);
    bool isSideViewHidden(const std::shared_ptr<ui::View>& view, int mode) const;

    ui::EdgeInsets edgeInsets_{5, 5, 5, 5};
    double leftHorizontalGap_ = 5;
    double rightHorizontalGap_ = 5;
    int leftViewMode_ = kModeAlways;
    int rightViewMode_ = kModeAlways;
    std::shared_ptr<ui::View> leftView_;
    std::shared_ptr<ui::View> rightView_;
    std::shared_ptr<ui::TextField> textField_;
    std::weak_ptr<QVTextFieldDelegate> delegate_;
    int currentStatus_ = kStatusNotEditing;
    bool isOpenMatch_ = false;
    std::optional<std::string> matchExp_;
    int maxInputTextLength_ = 0;
    int minInputTextLength_ = 0;
    bool isOpenAvaliableAnimation_ = true;
    bool isAvaliabel_ = true;
    bool isFixScrollViewAutoPrint_ = true;
    bool isFirstLayoutSubviews_ = true;
    ui::Rect textFieldWithBoth_;
    ui::Rect textFieldWithLeftNorRight_;
    ui::Rect textFieldWithRightNorLeft_;
    ui::Rect textFieldWithNor_;
    foundation::ObserverToken textChangeObserver_;
};
