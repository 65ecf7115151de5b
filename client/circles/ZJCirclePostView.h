#pragma once
// The form of the circle post composer: a title (20 characters at most), a growing content
// box (1000 at most, with a counter of what is left), the photo thumbnails in rows of four,
// and the tool bar. It checks itself before sending.

#include <memory>
#include <string>
#include <vector>

#include "circles/ZJCirclePostToolView.h"
#include "circles/ZJCirclePostViewDelegate.h"
#include "kit/QVBaseView.h"
#include "ui/GestureRecognizerDelegate.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"
#include "widgets/GrowingTextView.h"
#include "widgets/GrowingTextViewDelegate.h"

class ZJCirclePostView : public QVBaseView, public ui::TextFieldDelegate, public widgets::GrowingTextViewDelegate {
  public:
    static constexpr long kTitleLimit = 20;
    static constexpr long kContentLimit = 1000;
    static constexpr const char* kEmptyTitle = "标题不能为空哦";
    static constexpr const char* kEmptyContent = "内容不能为空哦";
    static constexpr double kThumb = 70;
    static constexpr double kThumbStep = 80;

    ~ZJCirclePostView() override;

    void initParams() override;
    void prepared() override;
    void initScrollerView();
    void initTitleTextField();
    void initContentTextView();
    void initPhotosView();
    void initToolView();
    void initNumLabel();
    void preparedToolView();
    void preparedScrollerView();
    void growingTextViewWillChangeHeight(widgets::GrowingTextView& view, double height) override;
    std::optional<bool> growingTextViewShouldChangeTextInRange(widgets::GrowingTextView& view, ui::Range range,
                                                               const std::string& text) override;
    void growingTextViewDidChange(widgets::GrowingTextView& view) override;
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& text) override;
    void didClickPhotoBtn();
    void didClickSinaBtn();
    void didClickTxBtn();
    void setPhotos(const std::vector<std::shared_ptr<ui::ImageView>>& photos);
    bool isNeedShareToSinaWeibo() const;
    bool isNeedShareToTencentWeibo() const;
    std::string topicTitle() const;
    std::string topicContent() const;
    // Resizes the form for the keyboard; the content box may grow to 8 lines while the
    // keyboard shows, to 99 while it is hidden.
    void animatingFitHeight(double height, double duration, bool isKeyboardShow);
    bool avaliableCheck();
    void showWarningMess(const std::string& mess);
    bool checkAvaliableTitle() const;
    bool checkAvaliableContent() const;
    void shareAnimationForView(ui::View& view);
    void setPlaceholderForTitle(const std::string& title, const std::string& content);

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ZJCirclePostToolView>& toolView() const { return toolView_; }
    const std::shared_ptr<ui::TextField>& titleField() const { return titleField_; }
    const std::shared_ptr<widgets::GrowingTextView>& contentTextView() const { return contentTextView_; }
    const std::shared_ptr<ui::Label>& numLabel() const { return numLabel_; }
    const std::shared_ptr<ui::View>& photosView() const { return photosView_; }
    double verticalGap() const { return verticalGap_; }
    std::shared_ptr<ZJCirclePostViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZJCirclePostViewDelegate> d) { delegate_ = std::move(d); }

  private:
    void showCount(std::size_t length);
    void toggleThrough(const std::shared_ptr<ui::Button>& button, bool sina);

    std::shared_ptr<ui::ScrollView> scrollView_;
    // Hands taps on the blank under the content box to the box.
    std::shared_ptr<ui::GestureRecognizerDelegate> blankTaps_;
    std::shared_ptr<ZJCirclePostToolView> toolView_;
    std::shared_ptr<ui::TextField> titleField_;
    std::shared_ptr<widgets::GrowingTextView> contentTextView_;
    std::shared_ptr<ui::Label> numLabel_;
    std::shared_ptr<ui::View> photosView_;
    double verticalGap_ = 10;
    std::weak_ptr<ZJCirclePostViewDelegate> delegate_;
};
