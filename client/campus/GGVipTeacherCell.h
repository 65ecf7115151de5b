#pragma once
// One row of the teacher choice: a teacher's name on grey, darker while touched.

#include "ui/TableViewCell.h"

class GGVipTeacherCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "GGVipTeacherCell";
    GGVipTeacherCell();
    void setUp() override;
    void setHighlighted(bool highlighted, bool animated = false) override;
};
