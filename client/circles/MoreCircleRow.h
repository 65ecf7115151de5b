#pragma once
// What the two rows of the more-circles lists share: the card with its cover, name and
// counts, the join button with its two looks, the highlight, and the join-or-quit request
// the row sends by itself.

#include <memory>
#include <string>

#include "circles/GGgetMoreCircleImformation.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NibContext.h"
#include "ui/TableViewCell.h"

class MoreCircleRow : public ui::TableViewCell {
  public:
    using ui::TableViewCell::TableViewCell;
    ~MoreCircleRow() override;

    void awakeFromNib();
    void setHighlighted(bool highlighted, bool animated = false) override;
    // Shows the row's record.
    virtual void layoutCellSubviews() = 0;
    // Joins or quits the row's circle at once; the row shows the new state after a success.
    virtual void JoinButtonAction(ui::Control& sender);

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

  protected:
    // The looks of a card that differ between the two rows.
    struct Card {
        ui::Rect titleFrame;
        const char* countCaption;
        ui::Rect joinFrame;
        ui::Rect joinImageFrame;
        double joinFontSize;
        ui::EdgeInsets joinTitleInsets;
    };
    // Adds the cover, the name, the counts and the join button to the content view and
    // connects them.
    void buildCard(const Card& card);
    // The join state, name, member count, id and cover of the record; false without one.
    bool showRecord();
    // The card's background from the cover's corner, `height` high.
    void fillCard(ui::GraphicsContext& ctx, double height) const;

  private:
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
};
