#pragma once
// The inside of a circle page's section header: the three type buttons (tag 0 all, 1 seek
// help, 2 documents), and under them, for seek help, the caption of the invited experts
// with a fold button over the strip of their tiles. Object 0 of the interface
// "ZJCircleListSectionHeader" (object 1 is an expert tile).

#include <functional>
#include <memory>
#include <vector>

#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/ScrollViewDelegate.h"
#include "ui/View.h"

class ZJCircleListSectionHeaderContentView : public ui::View, public virtual ui::ScrollViewDelegate {
  public:
    static constexpr const char* kNibName = "ZJCircleListSectionHeader";
    static constexpr const char* kCaption = "本圈特邀专家";
    static constexpr const char* kSlideEvent = "theme_expert_slide";
    using ButtonAction = std::function<void(int)>;

    static void registerNib();
    // From the interface, prepared.
    static std::shared_ptr<ZJCircleListSectionHeaderContentView> ZJCircleListSectionHeaderContentViewMake();

    ~ZJCircleListSectionHeaderContentView() override;

    void prepared();
    // Only a button of the row that is not chosen yet acts, and only while the callback is
    // set.
    void didClickButtonAction(ui::Button& button);
    // Marks the button of `type` chosen (the others stay as they are).
    void setCurrentType(int type);
    // Lays the tiles out left to right; nullptr: an empty strip with the bare caption.
    void setScrollViewWithUserViews(const std::vector<std::shared_ptr<ui::View>>* views);
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
    void setButtons(std::vector<std::shared_ptr<ui::Button>> buttons) { buttons_ = std::move(buttons); }
    std::shared_ptr<ui::Button> closeAndOpenBtn() const { return closeAndOpenBtn_.lock(); }
    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_.lock(); }
    std::shared_ptr<ui::Label> messLabel() const { return messLabel_.lock(); }
    void setOutlets(std::weak_ptr<ui::Button> fold, std::weak_ptr<ui::ScrollView> strip,
                    std::weak_ptr<ui::Label> caption) {
        closeAndOpenBtn_ = std::move(fold);
        scrollView_ = std::move(strip);
        messLabel_ = std::move(caption);
    }
    // The header keeps the callback alive.
    void setDidClickButtonBlock(std::weak_ptr<ButtonAction> block) { didClickButtonBlock_ = std::move(block); }
    double offsetX() const { return offsetX_; }

  private:
    std::vector<std::shared_ptr<ui::Button>> buttons_;
    std::weak_ptr<ui::Button> closeAndOpenBtn_;
    std::weak_ptr<ui::ScrollView> scrollView_;
    std::weak_ptr<ui::Label> messLabel_;
    std::weak_ptr<ButtonAction> didClickButtonBlock_;
    double offsetX_ = 0;
};
