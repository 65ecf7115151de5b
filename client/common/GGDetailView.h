#pragma once
// One piece of user content laid out as a column: an optional title (two lines at most),
// an optional view under the title, the text with tappable web links, and up to seven
// pictures as wide as the column. The owner sizes itself (and its cell or header) to
// contentHeight() after each setTitle().
//
// Use: viewWithFrame(frame); optional looks, insets, middle view and callbacks;
// prepared(); then setTitle() as often as the content changes.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GGImageItem.h"
#include "foundation/ValueDecl.h"
#include "kit/QVBaseView.h"
#include "ui/GestureRecognizerDelegate.h"
#include "ui/ScrollView.h"
#include "widgets/LinkLabel.h"
#include "widgets/LinkLabelDelegate.h"

class GGDetailView : public QVBaseView, public widgets::LinkLabelDelegate, public ui::GestureRecognizerDelegate {
  public:
    static constexpr const char* kImagePlaceholder = "placeholder_topic_photo_detail";
    // Pictures beyond this many are not shown.
    static constexpr int kMaxImages = 7;

    using LinkAction = std::function<void(const std::string&)>;
    using ImageAction = std::function<void(int)>;

    ~GGDetailView() override;

    void initParams() override;
    void paramsPrepared() override;
    void prepared() override;
    void initScrollView();
    void initTitleLabel();
    void initContentLabel();
    void nonLinkedPartOfLabelWasTapped(ui::GestureRecognizer& recognizer);
    std::optional<bool> gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer,
                                                            const ui::Touch& touch) override;
    // Rebuilds the column. A blank title (nil, null, spaces and tabs only) hides the title
    // and the middle view.
    void setTitle(const foundation::Value& title, const foundation::Value& content,
                  const std::vector<std::shared_ptr<GGImageItem>>& imagesGroup);
    // The height the column needs; 0 before the first setTitle().
    double contentHeight() const;
    void didSelectLinkWithURL(widgets::LinkLabel& label, const std::string& url) override;

    // --- Accessors ---
    const ui::EdgeInsets& edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(const ui::EdgeInsets& insets) { edgeInsets_ = insets; }
    double titleHeight() const { return titleHeight_; }
    void setTitleHeight(double height) { titleHeight_ = height; }
    double imageGap() const { return imageGap_; }
    void setImageGap(double gap) { imageGap_ = gap; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<widgets::LinkLabel>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<widgets::LinkLabel>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::View>& midAttachView() const { return midAttachView_; }
    void setMidAttachView(std::shared_ptr<ui::View> view) { midAttachView_ = std::move(view); }
    bool isOpenCopy() const { return isOpenCopy_; }
    void setIsOpenCopy(bool on) { isOpenCopy_ = on; }
    // The owner keeps the callbacks alive: the view holds them weakly.
    void setDidClickLinkUrl(std::weak_ptr<LinkAction> action) { didClickLinkUrl_ = std::move(action); }
    void setDidClickImageBlock(std::weak_ptr<ImageAction> action) { didClickImageBlock_ = std::move(action); }
    // The picture views of the last setTitle(), in order.
    std::vector<std::shared_ptr<ui::ImageView>> imageViews() const;

  private:
    std::shared_ptr<GGDetailView> selfDetail() { return std::static_pointer_cast<GGDetailView>(self()); }
    void runImageAction(int index);

    ui::EdgeInsets edgeInsets_{0, 10, 10, 10};
    double titleHeight_ = 45;
    double imageGap_ = 10;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<widgets::LinkLabel> titleLabel_;
    std::shared_ptr<widgets::LinkLabel> contentLabel_;
    std::shared_ptr<ui::View> midAttachView_;
    std::shared_ptr<ui::GestureRecognizer> copyRecognizer_;
    bool isOpenCopy_ = false;
    std::weak_ptr<LinkAction> didClickLinkUrl_;
    std::weak_ptr<ImageAction> didClickImageBlock_;
};
