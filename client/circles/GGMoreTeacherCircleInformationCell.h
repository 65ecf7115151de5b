#pragma once
// A row of the teachers' section of the more-circles list: one circle with its cover, name,
// replies, members and the join-or-quit button, which parents may not use. Built from the
// interface "GGMoreTeacherCircleInformationCell".

#include "circles/MoreCircleRow.h"

class GGMoreTeacherCircleInformationCell : public MoreCircleRow {
  public:
    static constexpr const char* kNibName = "GGMoreTeacherCircleInformationCell";
    static constexpr double kHeight = 165;
    static constexpr double kLastHeight = 180;

    static void registerNib();

    using MoreCircleRow::MoreCircleRow;
    ~GGMoreTeacherCircleInformationCell() override;

    // Shows the row's record; the current user's role decides who may join.
    void layoutCellSubviews() override;
    // Parents are refused before anything is sent.
    void JoinButtonAction(ui::Control& sender) override;
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;

    // The current user's role code; 0 (a parent) may not join.
    int isCanJoined() const { return isCanJoined_; }

  private:
    static void buildFromNib(ui::NibContext& nib);
    int isCanJoined_ = 0;
};
