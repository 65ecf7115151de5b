#pragma once
// The one section header of a circle page: the type buttons and, for the seek-help type,
// the strip of the circle's invited experts, which folds away. Its height follows the type
// and the fold.

#include <functional>
#include <memory>
#include <string>

#include "circles/ZJCircleListSectionHeaderContentView.h"
#include "circles/ZJCircleListSectionHeaderDelegate.h"
#include "circles/ZJCircleListSectionHeaderUserView.h"
#include "ui/TableViewHeaderFooterView.h"

class ZJCircleListSectionHeader : public ui::TableViewHeaderFooterView {
  public:
    static constexpr const char* kIdentifier = "ZJCIRCLELISTSECTIONHEADERIDENTIFIER";

    explicit ZJCircleListSectionHeader(std::string reuseIdentifier = {});
    ~ZJCircleListSectionHeader() override;

    void setUp() override;
    void initBlocks();
    void initRealContentView();
    void initParameters();
    void appearance();
    // 51; for seek help 78 with the strip folded and 138 with it open.
    double zjCircleListSectionHeaderHeight() const;
    void setCurrentType(int type);
    void didClickCloseAndOpenButtonAction();
    void reloadData();

    int currentType() const { return currentType_; }
    std::shared_ptr<ZJCircleListSectionHeaderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZJCircleListSectionHeaderDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<ZJCircleListSectionHeaderContentView>& rcontentView() const { return rcontentView_; }
    void layoutSubviews() override;

  private:
    void typeChosen(int type);

    int currentType_ = 0;
    std::weak_ptr<ZJCircleListSectionHeaderDelegate> delegate_;
    std::shared_ptr<ZJCircleListSectionHeaderContentView> rcontentView_;
    std::shared_ptr<ZJCircleListSectionHeaderContentView::ButtonAction> didClickButtonBlock_;
    std::shared_ptr<ZJCircleListSectionHeaderUserView::ImageAction> didClickImageBlock_;
};
