#pragma once
// The microblog share editor: the user sees and changes the text before it goes to Sina
// Weibo or Tencent Weibo. Openers make it with ui::make, set shareType and defaultText,
// present it inside a navigation controller and then load the picture into shareImage.
// The text view shows a live count of the characters left out of 140 (UTF-16 units);
// "分享" authorises the account when needed, posts text and picture through the
// social-sharing kit and closes at once: the result shows on the status bar.
//
// Edits never take the text past 140: a paste or a composed candidate that does not fit
// is cut to what fits (never inside a surrogate pair), and a text the opener made longer
// may only get shorter. An empty text is not posted.
//
// The view comes from the interface "ShareEditViewController" (panel, text view, its
// background, picture, counter and send button), built on first load.

#include <memory>
#include <optional>
#include <string>

#include "foundation/NotificationCenter.h"
#include "kit/SubBaseViewController.h"
#include "sharing/ShareType.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextView.h"
#include "ui/TextViewDelegate.h"

class ShareEditViewController : public SubBaseViewController, public ui::TextViewDelegate {
  public:
    static constexpr const char* kNibName = "ShareEditViewController";
    static constexpr std::size_t kCharacterLimit = 140;

    ShareEditViewController() = default;
    ~ShareEditViewController() override;

    // Builds the view from the interface of the same name.
    void loadView() override;
    // The panel's look, the bar items, the text observer, the text, and the keyboard.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Puts defaultText into the text view and announces it, so counter and button match.
    void setUpTextForShare();
    // "分享" on the right; the title of the microblog.
    void configNavigationItem();
    void didReceiveMemoryWarning() override;
    // Closes the editor (it is presented, not pushed).
    void backBtnAction(ui::Control* sender) override;
    // Posts when the account is authorised, else authorises first.
    void onClickCompose();
    void showAuthView();
    // Posts the text (and picture) and closes.
    void startToShare();

    std::optional<bool> shouldChangeTextInRange(ui::TextView& textView, ui::Range range,
                                                const std::string& text) override;

    // --- Accessors ---
    ShareType shareType() const { return shareType_; }
    void setShareType(ShareType type) { shareType_ = type; }
    const std::string& defaultText() const { return defaultText_; }
    void setDefaultText(std::string text) { defaultText_ = std::move(text); }
    // The outlets (held weakly; the view tree owns them). nullptr before the view loads.
    std::shared_ptr<ui::ImageView> shareImage() const { return shareImage_.lock(); }
    void setShareImage(const std::shared_ptr<ui::ImageView>& v) { shareImage_ = v; }
    std::shared_ptr<ui::ImageView> textBgImage() const { return textBgImage_.lock(); }
    void setTextBgImage(const std::shared_ptr<ui::ImageView>& v) { textBgImage_ = v; }
    std::shared_ptr<ui::Label> inputCountLabel() const { return inputCountLabel_.lock(); }
    void setInputCountLabel(const std::shared_ptr<ui::Label>& v) { inputCountLabel_ = v; }
    std::shared_ptr<ui::View> shareContentView() const { return shareContentView_.lock(); }
    void setShareContentView(const std::shared_ptr<ui::View>& v) { shareContentView_ = v; }
    std::shared_ptr<ui::TextView> textView() const { return textView_.lock(); }
    void setTextView(const std::shared_ptr<ui::TextView>& v) { textView_ = v; }
    std::shared_ptr<ui::Button> rightButton() const { return rightButton_.lock(); }
    void setRightButton(const std::shared_ptr<ui::Button>& v) { rightButton_ = v; }

  private:
    // The edit last let through that may take the text past the limit: where its new
    // text starts and how long the text is without it. A composition's marked text is
    // provisional, so its edits are cut only once it has ended.
    struct PendingEdit {
        std::size_t location = 0;
        std::size_t lengthWithout = 0;
    };

    void textDidChange(const foundation::Notification& note);
    void clampPendingEdit(ui::TextView& textView);
    void updateCounter(const ui::TextView& textView);
    std::shared_ptr<ShareEditViewController> selfEditor();

    ShareType shareType_ = 0;
    std::string defaultText_;
    std::weak_ptr<ui::ImageView> shareImage_;
    std::weak_ptr<ui::ImageView> textBgImage_;
    std::weak_ptr<ui::Label> inputCountLabel_;
    std::weak_ptr<ui::View> shareContentView_;
    std::weak_ptr<ui::TextView> textView_;
    std::weak_ptr<ui::Button> rightButton_;
    foundation::ObserverToken textObserver_;
    std::optional<PendingEdit> pendingEdit_;
    bool keyboardPending_ = false;
};
