/*
 * Makes labels of one plain style, on their own or inside a parent, and measures the height their
 * text needs.
 */
#include "kit/PlainLabel.h"

#include <cmath>
#include <limits>

#include "ui/Font.h"

std::shared_ptr<ui::Label> plainLabel(const ui::Rect& frame, double size, const ui::Color& color) {
    auto label = ui::make<ui::Label>(frame);
    label->setFont(ui::Font::systemFont(size));
    label->setTextColor(color);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

std::shared_ptr<ui::Label> plainLabel(ui::View& parent, const ui::Rect& frame, double size, const ui::Color& color) {
    auto label = plainLabel(frame, size, color);
    parent.addSubview(label);
    return label;
}

double fittingHeight(const ui::Label& label) {
    return std::ceil(label.sizeThatFits({label.frame().width(), std::numeric_limits<double>::max()}).height);
}
