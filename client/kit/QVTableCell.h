#pragma once
// The kit's table cell: 44 points high, no selection colour, its own white background
// and a light separator inset 10 points on the left along the bottom edge. A subclass
// that draws its own separator answers true to defineSeparatorLineByOverwrite and draws
// in defineSeparatorLineIn.

#include <memory>
#include <string>

#include "ui/GraphicsContext.h"
#include "ui/TableViewCell.h"

class QVTableCell : public ui::TableViewCell {
  public:
    static double cellHeight() { return 44.0; }

    explicit QVTableCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                         std::string reuseIdentifier = {});
    ~QVTableCell() override;

    // The platform's set-up, then no selection style, clear backgrounds, then prepared().
    void setUp() override;
    // Hook for subclasses.
    virtual void prepared() {}

    // The platform's behaviour only.
    void setSelected(bool selected, bool animated = false) override;
    // Hooks for subclasses; the base never sends them.
    virtual void cellBehaviorsForSelectedAction() {}
    virtual void cellBehaviorsForDeselectedAction() {}

    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;
    virtual bool defineSeparatorLineByOverwrite() const { return false; }
    virtual void defineSeparatorLineIn(const ui::Rect& rect, ui::GraphicsContext& ctx) {
        (void)rect;
        (void)ctx;
    }
};
