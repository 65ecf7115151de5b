#pragma once
// The reply composer's content: a large text area with a placeholder over the tool bar
// with the photo button and the reply button. The text stops at 1000 characters; the
// composer owns the reply, the photo and the sending.

#include <memory>
#include <string>

#include "circles/GGGroupReplyTool.h"
#include "circles/GGGroupReplyViewDelegate.h"
#include "foundation/NotificationCenter.h"
#include "kit/QVBaseView.h"
#include "kit/QVTextView.h"
#include "ui/Image.h"

class GGGroupReplyView : public QVBaseView {
  public:
    static constexpr const char* kPlaceholder = "发表回复...";
    static constexpr std::size_t kMaxLength = 1000;

    ~GGGroupReplyView() override;

    void initParams() override;
    void paramsPrepared() override;
    void prepared() override;
    void initToolView();
    void initTextView();
    void textFieldEditChanged(const foundation::Notification& notification);
    // Cuts the text to 1000 units; with the Chinese keyboard only once nothing is being
    // composed.
    void validateMaxInputText(ui::TextView& textView);
    void didClickSelectImageAction();
    void didClickAnonymousAction();
    void didClickReplyAction();
    std::string text() const;
    void setText(const std::string& text);
    std::string placeholder() const;
    void setPlaceholder(const std::string& placeholder);
    bool becomeFirstResponder() override;
    // Shows the photo on the photo button and selects it; nothing without an image.
    void setToolImage(const ui::Image& image);
    void reset();
    // Lays the view out again on a later turn of the main loop.
    void rePrepare();

    const ui::EdgeInsets& edgeInsets() const { return edgeInsets_; }
    std::shared_ptr<GGGroupReplyViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGGroupReplyViewDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<GGGroupReplyTool>& toolView() const { return toolView_; }
    const std::shared_ptr<QVTextView>& textView() const { return textView_; }

  private:
    ui::EdgeInsets edgeInsets_{2, 2, 0, 2};
    std::weak_ptr<GGGroupReplyViewDelegate> delegate_;
    std::shared_ptr<GGGroupReplyTool> toolView_;
    std::shared_ptr<QVTextView> textView_;
    foundation::ObserverToken textToken_;
};
