#pragma once
// A second share sheet built on the platform's action sheet: the platform supplies the
// darkened background, the sliding and the text buttons ("取消", and "删除" and
// "查看未签到" when asked for); the sheet puts the title "分享到" and a row of icon items
// into the room that a title of six line breaks reserves at its top. It serves the same
// delegate and items as AWAction2Sheet and reports the same callbacks.
//
// The tag tells which text buttons it has (the platform numbers the others from 0):
//   1000 "删除", "查看未签到"   1001 "删除"   1002 "查看未签到"   1003 none.
//
// An item tap records the item's position and closes the sheet; the position reaches the
// delegate once the platform reports the dismissal. A text-button tap goes to the
// delegate at once and reports no item.

#include <memory>
#include <vector>

#include "sharing/AWActionSheetDelegate.h"
#include "ui/ActionSheet.h"
#include "ui/ActionSheetDelegate.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/ScrollView.h"
#include "ui/ScrollViewDelegate.h"

namespace ui {
class GestureRecognizer;
}

class AWActionSheet : public ui::ActionSheet, public ui::ActionSheetDelegate, public ui::ScrollViewDelegate {
  public:
    static constexpr int kTagDeleteAndUnSigin = 1000;
    static constexpr int kTagDelete = 1001;
    static constexpr int kTagUnSigin = 1002;
    static constexpr int kTagNone = 1003;

    // Items sit 57 points apart from x = 25; nine fit on one 320-point page.
    static constexpr double kItemStartX = 25;
    static constexpr double kItemSpacing = 57;
    static constexpr double kRowTop = 45;

    static std::shared_ptr<AWActionSheet> initWithIconSheetDelegate(std::weak_ptr<AWActionSheetDelegate> delegate,
                                                                    int itemCount, bool showDelete,
                                                                    bool showUnSiginList);

    AWActionSheet(std::weak_ptr<AWActionSheetDelegate> delegate, int itemCount, bool showDelete, bool showUnSiginList);
    ~AWActionSheet() override;
    void setUp() override;

    // The platform's showing, then reloadData().
    void showInView(const std::shared_ptr<ui::View>& view);
    // Rebuilds the row from the delegate's items.
    void reloadData();
    // An item was tapped: records its index and closes the sheet as if button 0 was tapped.
    void actionForItem(ui::GestureRecognizer& recognizer);
    void changePage(ui::View* sender);

    // --- Delegates ---
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void clickedButtonAtIndex(ui::ActionSheet& sheet, long buttonIndex) override;
    void didDismissWithButtonIndex(ui::ActionSheet& sheet, long buttonIndex) override;

    // --- Accessors ---
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    void setScrollView(std::shared_ptr<ui::ScrollView> v) { scrollView_ = std::move(v); }
    // The sheet makes no page control; while none is set, the page operations skip it.
    const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
    void setPageControl(std::shared_ptr<ui::PageControl> v) { pageControl_ = std::move(v); }
    const std::vector<std::shared_ptr<ui::View>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<ui::View>> v) { items_ = std::move(v); }
    std::shared_ptr<AWActionSheetDelegate> IconDelegate() const { return iconDelegate_.lock(); }
    void setIconDelegate(std::weak_ptr<AWActionSheetDelegate> d) { iconDelegate_ = std::move(d); }
    double startX() const { return startX_; }
    void setStartX(double v) { startX_ = v; }
    double scrollWidth() const { return scrollWidth_; }
    void setScrollWidth(double v) { scrollWidth_ = v; }
    double paddingValue() const { return paddingValue_; }
    void setPaddingValue(double v) { paddingValue_ = v; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return iconTitleLabel_; }
    void setTitleLabel(std::shared_ptr<ui::Label> v) { iconTitleLabel_ = std::move(v); }
    int currentIndex() const { return currentIndex_; }
    void setCurrentIndex(int v) { currentIndex_ = v; }

  private:
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::PageControl> pageControl_;
    std::vector<std::shared_ptr<ui::View>> items_;
    std::weak_ptr<AWActionSheetDelegate> iconDelegate_;
    double startX_ = 0;
    double scrollWidth_ = 320;
    double paddingValue_ = 70;
    std::shared_ptr<ui::Label> iconTitleLabel_;
    int currentIndex_ = -1;
    int itemCount_ = 0;
};
