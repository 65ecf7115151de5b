/*
 * Splits the bubble into stored measures and one layout call. The setters just keep their value;
 * setUserName reads them to place the content, and reDrawLayer reads the arrow and edge measures
 * to shape the outline. Set the measures first, then the content. A caller that needs the height
 * beforehand passes the same insets, label heights and gap to responseHeightForEdgeInsets.
 */
#pragma once
// One reply drawn as a speech bubble whose arrow points left: the replier's name, a tips
// line, the text with tappable links, the reply's pictures at the full inner width and any
// further views, stacked; the view then takes the height of its content. The class
// operation gives the same height without a view.

#include <memory>
#include <string>
#include <vector>

#include "core/GGImageItem.h"
#include "kit/QVBaseView.h"
#include "ui/Label.h"
#include "ui/Path.h"
#include "ui/ShapeLayer.h"
#include "widgets/LinkLabel.h"

class GGResponseView : public QVBaseView {
  public:
    using Images = std::vector<std::shared_ptr<GGImageItem>>;
    using Views = std::vector<std::shared_ptr<ui::View>>;

    void initParams() override;

    // May be called again for another reply, as the previous subviews are removed first. The width
    // must be set beforehand, since the height is derived from it. Null images and views are
    // skipped, as are views with no area.
    void setUserName(const std::string& name, const std::string& tips, const std::string& content, const Images& images,
                     const Views& otherViews);
    // Enough after a change to the arrow or the size; the content is not moved.
    void reDrawLayer();
    ui::Path pathForLayer() const;
    static double responseHeightForEdgeInsets(const ui::EdgeInsets& edgeInsets, const ui::EdgeInsets& contentEdgeInsets,
                                              double width, double nameLabelHeight, double tipsLabelHeight,
                                              const std::string& content, double imageGap, const Images& images,
                                              const Views& otherViews);

    const std::shared_ptr<ui::Label>& userNameLabel() const { return userNameLabel_; }
    const std::shared_ptr<ui::Label>& userTipsLabel() const { return userTipsLabel_; }
    const std::shared_ptr<widgets::LinkLabel>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::ShapeLayer>& arrowLayer() const { return arrowLayer_; }
    const ui::EdgeInsets& edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(const ui::EdgeInsets& i) { edgeInsets_ = i; }
    const ui::EdgeInsets& contentInsets() const { return contentInsets_; }
    void setContentInsets(const ui::EdgeInsets& i) { contentInsets_ = i; }
    double nameLabelHeight() const { return nameLabelHeight_; }
    void setNameLabelHeight(double h) { nameLabelHeight_ = h; }
    double tipsLabelHeight() const { return tipsLabelHeight_; }
    void setTipsLabelHeight(double h) { tipsLabelHeight_ = h; }
    double imageGap() const { return imageGap_; }
    void setImageGap(double g) { imageGap_ = g; }
    double arrowY() const { return arrowY_; }
    void setArrowY(double y) { arrowY_ = y; }
    ui::Size arrowSize() const { return arrowSize_; }
    void setArrowSize(ui::Size s) { arrowSize_ = s; }
    double arrowRadius() const { return arrowRadius_; }
    void setArrowRadius(double r) { arrowRadius_ = r; }
    const ui::Image& placeHolderImage() const { return placeHolderImage_; }

  private:
    std::shared_ptr<ui::Label> userNameLabel_;
    std::shared_ptr<ui::Label> userTipsLabel_;
    ui::Image placeHolderImage_;
    ui::EdgeInsets edgeInsets_{7, 10, 10, 10};
    ui::EdgeInsets contentInsets_{5, 5, 0, 5};
    double nameLabelHeight_ = 25;
    double tipsLabelHeight_ = 20;
    double imageGap_ = 10;
    double arrowY_ = 20;
    // The body's left side is drawn at this width, while the text is placed from edgeInsets_.left,
    // so the two have to be kept in step.
    ui::Size arrowSize_{10, 10};
    double arrowRadius_ = 4;
    std::shared_ptr<widgets::LinkLabel> contentLabel_;
    // Added to the view's layer in initParams; later calls change its frame and path.
    std::shared_ptr<ui::ShapeLayer> arrowLayer_;
};
