#pragma once
// The kit's alert: a title, an indented message, a close button in the panel's top-right
// corner and item buttons side by side (up to maxHorizontalBtns) or stacked. It drops in
// on show and falls out on hide, and reports taps to its delegate with the identifier the
// screen gave it.
//
// One alert serves all the alerts of a screen:
//   auto alert = QVAlertView::lockViewWithBindView<QVAlertView>(host);  // sizes, delegate
//   alert->preparedWithTitle(title, mess, {"取消", "确定"});
//   alert->setIdentifier("delete");
//   alert->show();
// Each preparation replaces texts and buttons. The bands and the panel height are fitted
// to the texts and only ever grow on the same alert, so a later alert with shorter texts
// keeps the larger panel.

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/QVAlertViewDelegate.h"
#include "kit/QVLockView.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/Label.h"

class QVAlertView : public QVLockView, public ui::EscapeKeyTaker {
  public:
    using Text = std::optional<std::string>;
    using ClickBlock = std::function<void(long index)>;

    static constexpr const char* kCloseNormalImage = "qvlock_close_normal.png";
    static constexpr const char* kCloseHighlightImage = "qvlock_close_highlight.png";
    static constexpr double kCloseSide = 32;
    static constexpr double kTitleInset = 16;
    // The panel's tilt (radians about the axis out of the screen) while it drops or falls.
    static constexpr double kTilt = -0.1;
    static constexpr double kShowDuration = 0.35;
    static constexpr double kTiltDuration = 0.15;
    static constexpr double kStartAlpha = 0.2;

    ~QVAlertView() override;

    // One alert for the whole process over the main window's root screen, made on first
    // use. Screens use their own alert.
    static std::shared_ptr<QVAlertView> sharedInstance();

    void initParams() override;
    virtual void initCancelBtn();
    virtual void initTitleLabel();
    virtual void initMessLabel();
    // Joins the host, then fits the bands and the panel to the texts.
    void paramsPrepared() override;
    virtual void contentSizePrepared();
    // Places overlay and panel, then the parts; the prepared alert stays hidden until show.
    void prepared() override;
    virtual void preparedCancelBtn();
    virtual void preparedTitleLabel();
    virtual void preparedMessLabel();
    virtual void preparedButtons();
    virtual void preparedOver();

    // Replaces title, message and item buttons and lays the alert out. A nil title or
    // message shows an empty label; the message is indented by four spaces.
    bool preparedWithTitle(Text title, Text mess, std::initializer_list<std::string> buttonsTitle);
    bool preparedWithTitle(Text title, Text mess, const std::vector<std::string>& buttonsTitleArray);

    // The size `text` takes in `font` within `width` (unlimited height), wrapped by lines.
    static ui::Size calculateStringSize(const Text& text, double width, const ui::Font& font);
    // An item button for `title` whose tag is `index`.
    std::shared_ptr<ui::Button> createItemButtonByTitle(const std::string& title, long index);

    // Close button: the delegate's cancel call, then hide.
    void cancelAction();
    // The Escape key does what the close button does while the alert shows.
    bool escapeKeyPressed() override;
    // Item button: the delegate's call with the identifier and index, the click block, then
    // hide.
    void itemButtonClickAction(ui::Button& button);

    // Shows and keeps `block` as the click block until the next showWithBlock.
    void showWithBlock(ClickBlock block);
    void show();
    void hide();
    virtual void alertViewShowAnimation();
    virtual void alertViewHideAnimation();

    // --- Accessors ---
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    void setTitleLabel(std::shared_ptr<ui::Label> label) { titleLabel_ = std::move(label); }
    const std::shared_ptr<ui::Label>& messLabel() const { return messLabel_; }
    void setMessLabel(std::shared_ptr<ui::Label> label) { messLabel_ = std::move(label); }
    const std::vector<std::string>& buttonsArray() const { return buttonsArray_; }
    const std::vector<std::shared_ptr<ui::Button>>& buttonsInView() const { return buttonsInView_; }
    void setButtonsInView(std::vector<std::shared_ptr<ui::Button>> buttons) { buttonsInView_ = std::move(buttons); }
    const std::shared_ptr<ui::Button>& cancelBtn() const { return cancelBtn_; }
    void setCancelBtn(std::shared_ptr<ui::Button> button) { cancelBtn_ = std::move(button); }
    const ClickBlock& clickBlock() const { return clickBlock_; }
    void setClickBlock(ClickBlock block) { clickBlock_ = std::move(block); }
    double titleHeight() const { return titleHeight_; }
    void setTitleHeight(double h) { titleHeight_ = h; }
    double messHeight() const { return messHeight_; }
    void setMessHeight(double h) { messHeight_ = h; }
    double verticalGap() const { return verticalGap_; }
    void setVerticalGap(double gap) { verticalGap_ = gap; }
    long maxHorizontalBtns() const { return maxHorizontalBtns_; }
    void setMaxHorizontalBtns(long n) { maxHorizontalBtns_ = n; }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    std::shared_ptr<QVAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QVAlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
    ui::Size buttonSize() const { return buttonSize_; }
    void setButtonSize(ui::Size size) { buttonSize_ = size; }
    ui::EdgeInsets edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(ui::EdgeInsets insets) { edgeInsets_ = insets; }

  private:
    std::shared_ptr<QVAlertView> selfAlert();

    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> messLabel_;
    std::vector<std::string> buttonsArray_;
    std::vector<std::shared_ptr<ui::Button>> buttonsInView_;
    std::shared_ptr<ui::Button> cancelBtn_;
    ClickBlock clickBlock_;
    double titleHeight_ = 30;
    double messHeight_ = 60;
    double verticalGap_ = 18;
    long maxHorizontalBtns_ = 2;
    std::string identifier_;
    std::weak_ptr<QVAlertViewDelegate> delegate_;
    ui::Size buttonSize_{80, 37};
    ui::EdgeInsets edgeInsets_{10, 10, 10, 10};
};
