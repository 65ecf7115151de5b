#pragma once
// The reply bar at the bottom of a detail screen: a growing text box (one to three lines)
// with a placeholder, and a send button beside it, on a grey strip. It rides up with the
// keyboard, grows upwards as the text wraps (never below its prepared height) and, by
// default, enables the send button only while there is text. The host adds its own
// action to sendBtn() and reads the text from textView().
//
//   auto bar = QVBaseView::viewWithFrame<GGRTextView>({0, H - 44, W, 44});
//   ... optional: setBtnWidth, setTextViewWidth, setIsSendBtnDefault, restyle sendBtn ...
//   bar->prepared();
//   host->addSubview(bar);
//
// A host that makes itself the text box's delegate takes over the two callbacks: the bar
// then neither grows nor updates its send button by itself.

#include <memory>

#include "foundation/NotificationCenter.h"
#include "kit/QVBaseView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "widgets/GrowingTextView.h"
#include "widgets/GrowingTextViewDelegate.h"

class GGRTextView : public QVBaseView, public widgets::GrowingTextViewDelegate {
  public:
    static constexpr const char* kPlaceholder = "回复是一种鼓励";
    static constexpr const char* kFrameImageName = "bg_group_chat_input";

    GGRTextView() = default;
    ~GGRTextView() override;

    // Defaults, then the parts (frame picture, text box, send button, in that order) and
    // the keyboard observation.
    void initParams() override;
    void paramsPrepared() override;
    // Lays out the parts from the bar's size and insets; fixes originalH.
    void prepared() override;

    void initSelfBehaviors();
    void initTextView();
    void initTextBgView();
    void initSendBtn();
    void setUpKeyboardAction();
    // Stops observing the keyboard.
    void dissmisskeyboardAction();
    // The keyboard: the bar's bottom rises by the keyboard's height above where it was
    // first recorded, and comes back down.
    void handleKeyboardWillShow(const foundation::Notification& notification);
    void handleKeyboardWillHide(const foundation::Notification& notification);

    // --- The text box's delegate ---
    void growingTextViewDidChange(widgets::GrowingTextView& textView) override;
    void growingTextViewWillChangeHeight(widgets::GrowingTextView& textView, double height) override;

    // Grows or shrinks the bar (bottom edge fixed) with the text box's new height.
    void textViewWillChangeHeight(double height);
    // Updates the send button.
    void textViewDidChanged();

    // --- Accessors ---
    const ui::EdgeInsets& edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(const ui::EdgeInsets& insets) { edgeInsets_ = insets; }
    double btnWidth() const { return btnWidth_; }
    void setBtnWidth(double w) { btnWidth_ = w; }
    double textViewWidth() const { return textViewWidth_; }
    void setTextViewWidth(double w) { textViewWidth_ = w; }
    const std::shared_ptr<widgets::GrowingTextView>& textView() const { return textView_; }
    void setTextView(std::shared_ptr<widgets::GrowingTextView> v) { textView_ = std::move(v); }
    const std::shared_ptr<ui::Button>& sendBtn() const { return sendBtn_; }
    void setSendBtn(std::shared_ptr<ui::Button> b) { sendBtn_ = std::move(b); }
    double originalY() const { return originalY_; }
    void setOriginalY(double y) { originalY_ = y; }
    const std::shared_ptr<ui::ImageView>& textBgView() const { return textBgView_; }
    void setTextBgView(std::shared_ptr<ui::ImageView> v) { textBgView_ = std::move(v); }
    bool isSendBtnDefault() const { return isSendBtnDefault_; }
    void setIsSendBtnDefault(bool on) { isSendBtnDefault_ = on; }
    double originalH() const { return originalH_; }
    void setOriginalH(double h) { originalH_ = h; }

  private:
    void moveWithKeyboard(const foundation::Notification& notification, double keyboardHeight);

    bool isSendBtnDefault_ = true;
    double btnWidth_ = 50;
    double textViewWidth_ = 245;
    std::shared_ptr<widgets::GrowingTextView> textView_;
    std::shared_ptr<ui::Button> sendBtn_;
    double originalY_ = 0;
    std::shared_ptr<ui::ImageView> textBgView_;
    double originalH_ = 0;
    ui::EdgeInsets edgeInsets_{5, 7, 5, 7};
    foundation::ObserverToken keyboardWillShowToken_;
    foundation::ObserverToken keyboardWillHideToken_;
};
