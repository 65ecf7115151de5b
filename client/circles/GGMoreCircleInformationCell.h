#pragma once
// A row of the more-circles list: one circle on a white card with its cover, name, total
// of posts and replies, members, latest activity with its time, member avatars and a
// button that joins or quits the circle at once. Built from the interface
// "GGMoreCircleInformationCell".

#include <memory>
#include <vector>

#include "circles/MoreCircleRow.h"
#include "ui/Font.h"
#include "widgets/LinkLabel.h"

class GGMoreCircleInformationCell : public MoreCircleRow {
  public:
    static constexpr const char* kNibName = "GGMoreCircleInformationCell";
    static constexpr double kHeight = 183;
    static constexpr std::size_t kMemberPhotos = 6;

    static void registerNib();

    using MoreCircleRow::MoreCircleRow;
    ~GGMoreCircleInformationCell() override;

    void awakeFromNib();
    void layoutCellSubviews() override;
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;

    std::shared_ptr<widgets::LinkLabel> NewCircleMessageLabel() const { return NewCircleMessageLabel_.lock(); }
    const std::vector<std::shared_ptr<ui::ImageView>>& MemberPhoto() const { return MemberPhoto_; }
    const ui::Font& articleFont() const { return articleFont_; }

  private:
    static void buildFromNib(ui::NibContext& nib);
    std::weak_ptr<widgets::LinkLabel> NewCircleMessageLabel_;
    std::vector<std::shared_ptr<ui::ImageView>> MemberPhoto_;
    ui::Font articleFont_ = ui::Font::systemFont(13);
};
