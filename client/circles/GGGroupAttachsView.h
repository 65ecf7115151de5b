#pragma once
// The attachments panel under a post that carries files: one coloured button per file on a
// grey card, a wide button that shares the files to one's child, and the line that counts
// the children who received them. The panel grows with its files; it sends no request.
//
// Use: viewWithFrame (0, 0, 320, 75), set both actions, prepared(); then per refresh
// cleanAttachs(), addAttachByType() per file, updateAttachs(), setAttachCount().

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/QVBaseView.h"
#include "kit/QVButton.h"
#include "ui/AttributedString.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/Label.h"

class GGGroupAttachsView : public QVBaseView {
  public:
    static constexpr const char* kShareTitle = "抢先发给孩子,让孩子与名校看齐";
    static constexpr const char* kFaceColorKey = "GGGroupAttachsTypeKeyFACECOLOR";
    static constexpr const char* kSideColorKey = "GGGroupAttachsTypeKeySIDECOLOR";
    static constexpr const char* kImageKey = "GGGroupAttachsTypeKeyIMAGE";
    static constexpr double kButtonHeight = 46;
    static constexpr double kShareButtonHeight = 40;
    static constexpr double kCountLineHeight = 25;

    struct TypeConfig {
        ui::Color faceColor;
        ui::Color sideColor;
        std::string imageName;
    };

    ~GGGroupAttachsView() override;

    void initParams() override;
    void paramsPrepared() override;
    void prepared() override;
    void initContentView();
    void initBottomBtn();
    void initBottomLabel();
    void layoutSubviews() override;
    void setAttributeString(const ui::AttributedString& text);
    void setAttachCount(long count);
    void cleanAttachs();
    // Nothing for a file without an address.
    void addAttachByType(int kind, const std::string& title, const std::optional<std::string>& info);
    void updateAttachs();
    std::shared_ptr<QVButton> createButtonByType(int kind, const std::string& title);
    void bottomButtonAction();
    void attachButtonAction(const ui::View& button);

    // prefix + mid + suffix: the middle part darker, all in "MicrosoftYaHei" 11.
    static ui::AttributedString createAttributedStringByPrefix(const std::string& prefix, const std::string& mid,
                                                               const std::string& suffix);
    static TypeConfig configForType(int kind);

    // --- Accessors ---
    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    const std::shared_ptr<QVButton>& bottomBtn() const { return bottomBtn_; }
    const std::shared_ptr<ui::Label>& bottomLabel() const { return bottomLabel_; }
    const std::vector<std::string>& itemInfos() const { return itemInfos_; }
    const ui::EdgeInsets& edgeInsets() const { return edgeInsets_; }
    const ui::EdgeInsets& contentEdgeInsets() const { return contentEdgeInsets_; }
    double contentVerticalGap() const { return contentVerticalGap_; }
    // The owner keeps the actions alive: the panel holds them weakly.
    void setDidClickBottomButtonAction(std::weak_ptr<std::function<void()>> action) {
        didClickBottomButtonAction_ = std::move(action);
    }
    void setDidClickAttachButtonAction(std::weak_ptr<std::function<void(const std::string&)>> action) {
        didClickAttachButtonAction_ = std::move(action);
    }

  private:
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<QVButton> bottomBtn_;
    std::shared_ptr<ui::Label> bottomLabel_;
    std::vector<std::string> itemInfos_;
    std::vector<std::shared_ptr<QVButton>> itemsArray_;
    ui::EdgeInsets edgeInsets_{0, 25, 0, 25};
    ui::EdgeInsets contentEdgeInsets_{8, 10, 8, 10};
    double contentVerticalGap_ = 10;
    std::weak_ptr<std::function<void()>> didClickBottomButtonAction_;
    std::weak_ptr<std::function<void(const std::string&)>> didClickAttachButtonAction_;
};
