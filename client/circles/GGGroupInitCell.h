#pragma once
// One page of the join-circles grid: up to rows x columns tiles laid out inside the
// margins, row by row. Built from the interface "GGGroupInitCell".

#include <memory>
#include <vector>

#include "circles/GGGroupInitBehaviorItem.h"
#include "circles/GGGroupInitItem.h"
#include "kit/QVSwipeCell.h"
#include "ui/Geometry.h"

class GGGroupInitCell : public QVSwipeCell {
  public:
    static constexpr const char* kNibName = "GGGroupInitCell";
    static constexpr const char* kIdentifier = "GGGROUPINITCELLIDENTIFIER";

    static void registerNib();

    ~GGGroupInitCell() override;

    std::string cellIdentifier() const override { return kIdentifier; }
    void initParams() override;
    // A column or row count below 1 puts both back to 3.
    void paramsPrepared() override;
    void prepared() override;
    // Rebuilds the page's tiles from `items`, stopping at the first empty entry.
    void setInitArrays(const std::vector<std::shared_ptr<GGGroupInitBehaviorItem>>& items);

    // --- Properties ---
    const ui::EdgeInsets& edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(const ui::EdgeInsets& insets) { edgeInsets_ = insets; }
    double verticalGap() const { return verticalGap_; }
    void setVerticalGap(double gap) { verticalGap_ = gap; }
    double horizontalGap() const { return horizontalGap_; }
    void setHorizontalGap(double gap) { horizontalGap_ = gap; }
    int columns() const { return columns_; }
    void setColumns(int columns) { columns_ = columns; }
    int rows() const { return rows_; }
    void setRows(int rows) { rows_ = rows; }
    void setClickBlock(std::weak_ptr<GGGroupInitItem::ClickBlock> block) { clickBlock_ = std::move(block); }
    std::shared_ptr<GGGroupInitItem::ClickBlock> clickBlock() const { return clickBlock_.lock(); }

  private:
    ui::EdgeInsets edgeInsets_{15, 15, 20, 15};
    double verticalGap_ = 10;
    double horizontalGap_ = 10;
    int columns_ = 3;
    int rows_ = 3;
    std::weak_ptr<GGGroupInitItem::ClickBlock> clickBlock_;
};
