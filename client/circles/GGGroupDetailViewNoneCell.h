#pragma once
// The row that stands in for the replies of a post when there are none. Built from the
// interface "GGGroupDetailViewNoneCell".

#include <memory>
#include <optional>
#include <string>

#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGGroupDetailViewNoneCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGGroupDetailViewNoneCell";
    static constexpr const char* kDefaultText = "暂无数据";

    static double cellHeight() { return 130; }
    static void registerNib();
    // A new row from the interface.
    static std::shared_ptr<GGGroupDetailViewNoneCell> cell();

    using ui::TableViewCell::TableViewCell;
    ~GGGroupDetailViewNoneCell() override;

    void awakeFromNib() {}
    // The text, or "暂无数据" without one.
    void setNoneMess(const std::optional<std::string>& text);

    std::shared_ptr<ui::Label> noneLabel() const { return noneLabel_.lock(); }
    void setNoneLabel(std::weak_ptr<ui::Label> label) { noneLabel_ = std::move(label); }

  private:
    std::weak_ptr<ui::Label> noneLabel_;
};
