#pragma once
// The row of the school and class choosers: one label on a grey ground that darkens while
// the row is touched or chosen. Made from the interface "GGClassCell".

#include <memory>

#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGClassCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGClassCell";
    static constexpr const char* kReuseIdentifier = "GGClassCell";
    static constexpr double kRowHeight = 50;

    using ui::TableViewCell::TableViewCell;
    ~GGClassCell() override;

    // The interface's first top-level object: a fresh cell with the reuse identifier.
    static std::shared_ptr<GGClassCell> cellFromNib();

    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted, bool animated = false) override;

    std::shared_ptr<ui::Label> classNameLabel() const { return classNameLabel_.lock(); }
    void setClassNameLabel(std::weak_ptr<ui::Label> label) { classNameLabel_ = std::move(label); }

  private:
    void applyGround();

    std::weak_ptr<ui::Label> classNameLabel_;
};
