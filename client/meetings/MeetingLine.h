#pragma once
// The thin grey line the meeting lists draw under their rows and between blocks.

#include <memory>

#include "ui/Color.h"
#include "ui/View.h"

inline std::shared_ptr<ui::View> addMeetingLine(ui::View& parent, const ui::Rect& frame) {
    auto line = ui::make<ui::View>(frame);
    line->setBackgroundColor(ui::Color::rgb255(225, 225, 225));
    parent.addSubview(line);
    return line;
}
