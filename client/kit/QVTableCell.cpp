/*
 * Keeps the cell's own colours clear, so that the white ground and the separator painted in
 * drawRect() show behind its content.
 */
#include "kit/QVTableCell.h"

QVTableCell::QVTableCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

QVTableCell::~QVTableCell() = default;

void QVTableCell::setUp() {
    ui::TableViewCell::setUp();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    if (const auto& content = contentView()) content->setBackgroundColor(ui::Color::clear());
    // Runs last, so a subclass can replace the settings above.
    prepared();
}

void QVTableCell::setSelected(bool selected, bool animated) { ui::TableViewCell::setSelected(selected, animated); }

void QVTableCell::drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    if (defineSeparatorLineByOverwrite()) {
        // The subclass gets no white ground either and must paint its own.
        defineSeparatorLineIn(rect, ctx);
        return;
    }
    ctx.setFillColor(ui::Color::white());
    ctx.fillRect(rect);
    ctx.setLineWidth(1);
    ctx.setStrokeColor(ui::Color::rgb255(224, 224, 224));
    ctx.beginPath();
    // In a 44-point cell drawn whole, the line lies at y = 43.
    ctx.moveTo(10, frame().height() - 1);
    ctx.addLineTo(rect.width(), rect.height() - 1);
    ctx.strokePath();
}
