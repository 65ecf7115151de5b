#pragma once
// "修改姓名": one labelled field whose text the header's "修改" sends as the signed-in
// user's `name`. The server's user is stored and the screen closes. Presented modally by
// the profile editor; it knows nothing of who opened it beyond the label and placeholder.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/QVAFViewController.h"
#include "ui/Label.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"
#include "ui/View.h"

class ZJModifyNameViewController : public QVAFViewController, public ui::TextFieldDelegate {
  public:
    static constexpr const char* kTitle = "修改姓名";
    static constexpr const char* kPath = "user/baseInfo/update.do";
    static constexpr const char* kEmptyName = "请输入姓名";
    static constexpr long kNameLimit = 8;

    ~ZJModifyNameViewController() override;

    std::vector<std::shared_ptr<ui::View>> getQVHeaderLeftViewsGroup() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderRightViewsGroup() override;
    void deployQVHeaderView(QVHeaderView& header) override;
    // Ends editing and dismisses the screen.
    void didBackAction() override;
    void initLoadedView() override;
    void willAppear() override;
    void viewDidAppear(bool animated) override;

    void initInputView();
    void initSignLabel();
    void initNameField();
    // The header's "修改": sends the typed name.
    void editAction();

    // One space alone is refused; the rest keeps the name within kNameLimit UTF-16 units.
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& replacement) override;

    const std::shared_ptr<ui::View>& inputView() const { return inputView_; }
    const std::shared_ptr<ui::TextField>& nameField() const { return nameField_; }
    const std::shared_ptr<ui::Label>& signLabel() const { return signLabel_; }
    const std::string& placeHolder() const { return placeHolder_; }
    void setPlaceHolder(std::string text) { placeHolder_ = std::move(text); }
    const std::string& defaultString() const { return defaultString_; }
    void setDefaultString(std::string text) { defaultString_ = std::move(text); }
    const std::string& signString() const { return signString_; }
    void setSignString(std::string text) { signString_ = std::move(text); }

  private:
    std::shared_ptr<ZJModifyNameViewController> selfScreen();

    std::shared_ptr<ui::View> inputView_;
    std::shared_ptr<ui::TextField> nameField_;
    std::shared_ptr<ui::Label> signLabel_;
    std::string placeHolder_;
    std::string defaultString_;
    std::string signString_;
};
