#pragma once
// A modal input box over a host view: a dimmed overlay, a white panel that drops in from
// above with a spring and a slight tilt, a title bar, one field with a pencil mark, a
// two-line description and two buttons side by side. It refuses a text with fewer than two
// characters besides spaces by shaking the field, and hides itself after a confirm or a
// cancel; hiding again while it hides ends in the same hidden state.
//
// Use: zjNicknameViewWithBind(host), then the delegate, the tag and the top offset, then
// prepared(), then setTitle(...), then show() as often as needed.

#include <memory>
#include <optional>
#include <string>

#include "kit/QVLockView.h"
#include "me/ZJNickNameViewDelegate.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"
#include "widgets/LinkLabel.h"

class ZJNickNameView : public QVLockView, public ui::TextFieldDelegate, public ui::EscapeKeyTaker {
  public:
    static constexpr double kDefaultTopOffset = 75;
    static constexpr ui::Size kPanelSize{265, 213};
    static constexpr long kTextLimit = 8;
    static constexpr double kTilt = -0.1;
    static constexpr double kShakeDistance = 5;

    static std::shared_ptr<ZJNickNameView> zjNicknameViewWithBind(const std::shared_ptr<ui::View>& host);
    ~ZJNickNameView() override;

    void initParams() override;
    void prepared() override;
    // The base's centring, then the panel's top edge at topOffset.
    void contentViewPrepared() override;
    void initTitleLabel();
    void initInputField();
    void initDescLabel();
    void initButtons();

    void didClickConfirmAction();
    void didClickCancelAction();
    // While it shows, Escape cancels as the cancel button does.
    bool escapeKeyPressed() override;
    // Two or more characters once every space is removed.
    bool isAvaliable() const;
    // A missing text takes its default: "设置", "", "", "", "确定", "忽略".
    void setTitle(std::optional<std::string> title, std::optional<std::string> text,
                  std::optional<std::string> placeHolder, std::optional<std::string> description,
                  std::optional<std::string> confirmText, std::optional<std::string> cancelText);
    std::string text() const;
    void setText(const std::string& text);
    std::string placeholder() const;
    void setPlaceholder(const std::string& placeholder);

    // One space alone is refused; the rest keeps the text within kTextLimit UTF-16 units.
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& replacement) override;

    void show();
    void hide();
    void showAnimation();
    void hideAnimation();
    void notAvaliableAnimation();

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::TextField>& inputTextField() const { return inputTextField_; }
    const std::shared_ptr<widgets::LinkLabel>& descLabel() const { return descLabel_; }
    const std::shared_ptr<ui::Button>& confirmBtn() const { return confirmBtn_; }
    const std::shared_ptr<ui::Button>& cancelBtn() const { return cancelBtn_; }
    std::shared_ptr<ZJNickNameViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZJNickNameViewDelegate> d) { delegate_ = std::move(d); }
    double topOffset() const { return topOffset_; }
    void setTopOffset(double offset) { topOffset_ = offset; }

  private:
    std::shared_ptr<ZJNickNameView> selfView();

    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::TextField> inputTextField_;
    std::shared_ptr<widgets::LinkLabel> descLabel_;
    std::shared_ptr<ui::Button> confirmBtn_;
    std::shared_ptr<ui::Button> cancelBtn_;
    std::weak_ptr<ZJNickNameViewDelegate> delegate_;
    double topOffset_ = kDefaultTopOffset;
};
