#pragma once
// A numbered one-line quote: a round badge with a number on a thin vertical line, and up to
// two lines of text to its right, on a light grey card.

#include <memory>
#include <optional>
#include <string>

#include "kit/QVBaseView.h"
#include "ui/Label.h"
#include "widgets/LinkLabel.h"

class GGR2ResponseView : public QVBaseView {
  public:
    static constexpr ui::Rect kDefaultFrame{0, 0, 207, 50};
    // Shown in the badge when the quote has no number.
    static constexpr const char* kMissingIndex = "?";

    // A card of the default size, not yet prepared.
    static std::shared_ptr<GGR2ResponseView> r2ResponseView();
    // A card of the default size, prepared and filled.
    static std::shared_ptr<GGR2ResponseView> r2ResponseViewWithIndex(const std::optional<std::string>& index,
                                                                     const std::string& content);

    ~GGR2ResponseView() override;

    void initParams() override;
    void prepared() override;
    // The badge takes the number and grows to a circle around it; the text takes the rest.
    void setIndex(const std::optional<std::string>& index, const std::string& content);

    const std::shared_ptr<ui::Label>& indexLabel() const { return indexLabel_; }
    const std::shared_ptr<ui::View>& indexBgView() const { return indexBgView_; }
    const std::shared_ptr<ui::View>& lineView() const { return lineView_; }
    const std::shared_ptr<widgets::LinkLabel>& contentLabel() const { return contentLabel_; }
    ui::EdgeInsets edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(const ui::EdgeInsets& insets) { edgeInsets_ = insets; }

  private:
    std::shared_ptr<ui::Label> indexLabel_;
    std::shared_ptr<ui::View> indexBgView_;
    std::shared_ptr<ui::View> lineView_;
    std::shared_ptr<widgets::LinkLabel> contentLabel_;
    ui::EdgeInsets edgeInsets_{5, 5, 5, 5};
};
