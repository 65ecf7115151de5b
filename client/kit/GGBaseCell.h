#pragma once
// A table cell that turns a darker grey while a finger rests on it.

#include <string>

#include "ui/TableViewCell.h"

class GGBaseCell : public ui::TableViewCell {
  public:
    static constexpr ui::Color kHighlightedColor = ui::Color::rgb255(231, 231, 231);
    static constexpr ui::Color kNormalColor = ui::Color::rgb255(242, 242, 242);

    explicit GGBaseCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                        std::string reuseIdentifier = {})
        : ui::TableViewCell(style, std::move(reuseIdentifier)) {}

    // The platform's handling, then grey 231 while highlighted, grey 242 otherwise.
    void setHighlighted(bool highlighted, bool animated = false) override;
};
