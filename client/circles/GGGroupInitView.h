#pragma once
// The join-circles grid the circles tab lays over its list on first use: a heading, the
// recommended circles as tiles, rows x columns to a page, paged sideways, and a bottom
// button. The tiles come from the delegate, which also keeps the choices; a tap on a tile
// flips its choice here and reports it with the tile's index over all pages.
//
// reloadData rebuilds the pages on a later turn of the main loop.

#include <memory>
#include <vector>

#include "circles/GGGroupInitBehaviorItem.h"
#include "circles/GGGroupInitItem.h"
#include "circles/GGGroupInitViewDelegate.h"
#include "kit/QVBaseView.h"
#include "kit/QVSwipe.h"
#include "kit/QVSwipeDelegate.h"
#include "ui/Button.h"
#include "ui/Label.h"

class GGGroupInitView : public QVBaseView, public QVSwipeDelegate {
  public:
    using Page = std::vector<std::shared_ptr<GGGroupInitBehaviorItem>>;

    static constexpr double kTitleHeight = 40;
    static constexpr double kButtonHeight = 40;
    static constexpr double kPageControlHeight = 30;

    ~GGGroupInitView() override;

    void initParams() override;
    void paramsPrepared() override;
    void prepared() override;
    void initClickBlock();
    void initTitleLabel();
    void initJoinBtn();
    void initSwipe();
    void preparedData();
    void preparedInitView();
    void preparedTitle();
    void preparedBottomButton();

    // --- The pager's data ---
    long qvSwipeNumberOfItemsInSwipe(QVSwipe& swipe) override;
    std::shared_ptr<ui::View> qvSwipe(QVSwipe& swipe, long index, std::shared_ptr<ui::View> reusingView) override;
    using QVSwipeDelegate::qvSwipe;

    // A tile of the current page was flipped.
    void didClickButtonIndexTarget(int index, bool isSelected);
    void joinBtnAction();
    void reloadData();

    // --- Accessors ---
    int rowsInPage() const { return rowsInPage_; }
    void setRowsInPage(int rows) { rowsInPage_ = rows; }
    int columnsInPage() const { return columnsInPage_; }
    void setColumnsInPage(int columns) { columnsInPage_ = columns; }
    std::shared_ptr<GGGroupInitViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGGroupInitViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<GGGroupInitItem::ClickBlock>& clickBlock() const { return clickBlock_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Button>& joinBtn() const { return joinBtn_; }
    const std::shared_ptr<QVSwipe>& swipe() const { return swipe_; }
    const std::vector<Page>& pagesArray() const { return pagesArray_; }

  private:
    std::shared_ptr<GGGroupInitView> selfView() { return std::static_pointer_cast<GGGroupInitView>(self()); }

    int rowsInPage_ = 3;
    int columnsInPage_ = 3;
    std::weak_ptr<GGGroupInitViewDelegate> delegate_;
    std::shared_ptr<GGGroupInitItem::ClickBlock> clickBlock_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> joinBtn_;
    std::shared_ptr<QVSwipe> swipe_;
    std::vector<Page> pagesArray_;
};
