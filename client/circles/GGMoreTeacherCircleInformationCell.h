#pragma once
// A row of the teachers' section of the more-circles list: one circle with its cover, name,
// replies, members and the join-or-quit button, which parents may not use. Built from the
// interface "GGMoreTeacherCircleInformationCell".

#include <memory>
#include <string>

#include "circles/GGgetMoreCircleImformation.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGMoreTeacherCircleInformationCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGMoreTeacherCircleInformationCell";
    static constexpr double kHeight = 165;
    static constexpr double kLastHeight = 180;

    static void registerNib();

    using ui::TableViewCell::TableViewCell;
    ~GGMoreTeacherCircleInformationCell() override;

    void awakeFromNib();
    void setHighlighted(bool highlighted, bool animated = false) override;
    // Shows the row's record; the current user's role decides who may join.
    void layoutCellSubviews();
    void JoinButtonAction(ui::Control& sender);
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;

    // Outlets (weak: the content view owns them).
    std::shared_ptr<ui::ImageView> CircleCoverImage() const { return CircleCoverImage_.lock(); }
    std::shared_ptr<ui::Label> CircleTitleLabel() const { return CircleTitleLabel_.lock(); }
    std::shared_ptr<ui::Label> TodayNumLabel() const { return TodayNumLabel_.lock(); }
    std::shared_ptr<ui::Label> MemberNumLabel() const { return MemberNumLabel_.lock(); }
    std::shared_ptr<ui::Button> JoinButton() const { return JoinButton_.lock(); }
    std::shared_ptr<ui::ImageView> joinImage() const { return joinImage_.lock(); }

    const std::shared_ptr<GGgetMoreCircleImformation>& getMoreCircleImformation() const { return record_; }
    void setGetMoreCircleImformation(std::shared_ptr<GGgetMoreCircleImformation> record) {
        record_ = std::move(record);
    }
    const std::string& circleID() const { return circleID_; }
    const ui::Color& cellBackgroundColor() const { return cellBackgroundColor_; }
    bool isJoined() const { return isJoined_; }
    // The current user's role code; 0 (a parent) may not join.
    int isCanJoined() const { return isCanJoined_; }

  private:
    friend struct GGMoreTeacherCircleInformationCellNib;
    std::weak_ptr<ui::ImageView> CircleCoverImage_;
    std::weak_ptr<ui::Label> CircleTitleLabel_;
    std::weak_ptr<ui::Label> TodayNumLabel_;
    std::weak_ptr<ui::Label> MemberNumLabel_;
    std::weak_ptr<ui::Button> JoinButton_;
    std::weak_ptr<ui::ImageView> joinImage_;
    std::shared_ptr<GGgetMoreCircleImformation> record_;
    std::string circleID_;
    ui::Color cellBackgroundColor_ = ui::Color::white();
    bool isJoined_ = false;
    int isCanJoined_ = 0;
};
