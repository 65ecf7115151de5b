#pragma once
// A row of the me page: icon, title, count, the unread badge and the arrow, on white with
// a hairline that starts 50 points from the left. Made from the interface
// "GGMyProfileCell".

#include <memory>
#include <optional>
#include <string>

#include "foundation/ValueDecl.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGMyProfileCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGMyProfileCell";
    static constexpr const char* kReuseIdentifier = "GGMyProfileCell";

    using ui::TableViewCell::TableViewCell;
    ~GGMyProfileCell() override;

    static std::shared_ptr<GGMyProfileCell> cellFromNib();

    // Sets the icon when an image is given; the title (sized to fit within 180 points);
    // the badge 10 points right of the title; the three flags; the count's decimal text
    // or "0".
    void setProfileImage(const std::optional<ui::Image>& image, const std::string& title,
                         const foundation::Value& countLabelNumber, bool shouldCountHidden, bool shouldBadgeHidden,
                         bool shouldArrowHidden);

    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;

    std::shared_ptr<ui::ImageView> profileTypeImageView() const { return profileTypeImageView_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::Label> countLabel() const { return countLabel_.lock(); }
    std::shared_ptr<ui::ImageView> badgeImageView() const { return badgeImageView_.lock(); }
    std::shared_ptr<ui::ImageView> arrowRightImageView() const { return arrowRightImageView_.lock(); }
    void connect(std::weak_ptr<ui::ImageView> icon, std::weak_ptr<ui::Label> title, std::weak_ptr<ui::Label> count,
                 std::weak_ptr<ui::ImageView> badge, std::weak_ptr<ui::ImageView> arrow);

  private:
    std::weak_ptr<ui::ImageView> profileTypeImageView_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::Label> countLabel_;
    std::weak_ptr<ui::ImageView> badgeImageView_;
    std::weak_ptr<ui::ImageView> arrowRightImageView_;
};
