#pragma once
// A row of the more-circles list: one circle on a white card with its cover, name, total
// of posts and replies, members, latest activity with its time, member avatars and a
// button that joins or quits the circle at once. Built from the interface
// "GGMoreCircleInformationCell".

#include <memory>
#include <string>
#include <vector>

#include "circles/GGgetMoreCircleImformation.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"
#include "widgets/LinkLabel.h"

class GGMoreCircleInformationCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGMoreCircleInformationCell";
    static constexpr double kHeight = 183;
    static constexpr std::size_t kMemberPhotos = 6;

    static void registerNib();

    using ui::TableViewCell::TableViewCell;
    ~GGMoreCircleInformationCell() override;

    void awakeFromNib();
    void setHighlighted(bool highlighted, bool animated = false) override;
    // Shows the row's record.
    void layoutCellSubviews();
    void JoinButtonAction(ui::Control& sender);
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;

    // Outlets (weak: the content view owns them).
    std::shared_ptr<ui::ImageView> CircleCoverImage() const { return CircleCoverImage_.lock(); }
    std::shared_ptr<ui::Label> TodayNumLabel() const { return TodayNumLabel_.lock(); }
    std::shared_ptr<ui::Label> MemberNumLabel() const { return MemberNumLabel_.lock(); }
    std::shared_ptr<ui::Label> CircleTitleLabel() const { return CircleTitleLabel_.lock(); }
    std::shared_ptr<widgets::LinkLabel> NewCircleMessageLabel() const { return NewCircleMessageLabel_.lock(); }
    std::shared_ptr<ui::Button> JoinButton() const { return JoinButton_.lock(); }
    std::shared_ptr<ui::ImageView> joinImage() const { return joinImage_.lock(); }
    const std::vector<std::shared_ptr<ui::ImageView>>& MemberPhoto() const { return MemberPhoto_; }

    const std::shared_ptr<GGgetMoreCircleImformation>& getMoreCircleImformation() const { return record_; }
    void setGetMoreCircleImformation(std::shared_ptr<GGgetMoreCircleImformation> record) {
        record_ = std::move(record);
    }
    const ui::Font& articleFont() const { return articleFont_; }
    const ui::Color& cellBackgroundColor() const { return cellBackgroundColor_; }
    const std::string& circleID() const { return circleID_; }
    bool isJoined() const { return isJoined_; }

  private:
    friend struct GGMoreCircleInformationCellNib;
    std::weak_ptr<ui::ImageView> CircleCoverImage_;
    std::weak_ptr<ui::Label> TodayNumLabel_;
    std::weak_ptr<ui::Label> MemberNumLabel_;
    std::weak_ptr<ui::Label> CircleTitleLabel_;
    std::weak_ptr<widgets::LinkLabel> NewCircleMessageLabel_;
    std::weak_ptr<ui::Button> JoinButton_;
    std::weak_ptr<ui::ImageView> joinImage_;
    std::vector<std::shared_ptr<ui::ImageView>> MemberPhoto_;
    std::shared_ptr<GGgetMoreCircleImformation> record_;
    ui::Font articleFont_ = ui::Font::systemFont(13);
    ui::Color cellBackgroundColor_ = ui::Color::white();
    std::string circleID_;
    bool isJoined_ = false;
};
