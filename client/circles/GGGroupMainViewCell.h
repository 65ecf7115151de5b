#pragma once
// A row of the circles tab: one joined circle on a white card with its picture, name,
// teachers-only mark, latest activity with its time, the count of posts and replies, the
// member count and a strip of member avatars. Built from the interface "GGGroupMainViewCell".

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TableViewCell.h"
#include "widgets/LinkLabel.h"

class GGGroupMainViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGGroupMainViewCell";
    static constexpr const char* kCircleImagePlaceholder = "placeholder_circle_main";
    static constexpr const char* kMemberImagePlaceholder = "placeholder_new_user";
    static constexpr const char* kOnlyTeacherText = "仅限老师";

    static double cellHeight() { return 150; }
    // Registers the interface builder (once).
    static void registerNib();

    using ui::TableViewCell::TableViewCell;
    ~GGGroupMainViewCell() override;

    void awakeFromNib();
    // Fills the row. `timeString` absent counts as an empty text.
    void setImageWithImageUrlString(const std::string& imageUrl, const std::string& title,
                                    const std::string& shortTitle, const std::optional<std::string>& timeString,
                                    const std::string& todayCount, const std::string& memberCount, bool onlyTeacher,
                                    const std::vector<std::string>& imagesUrlsArray);
    void setHighlighted(bool highlighted, bool animated = false) override;
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;

    // Outlets (weak: the content view owns them).
    std::shared_ptr<ui::ImageView> groupImageView() const { return groupImageView_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::Label> jurisdictionLabel() const { return jurisdictionLabel_.lock(); }
    std::shared_ptr<ui::Label> todayLabel() const { return todayLabel_.lock(); }
    std::shared_ptr<ui::Label> memberLabel() const { return memberLabel_.lock(); }
    std::shared_ptr<ui::ScrollView> imagesGroupScroller() const { return imagesGroupScroller_.lock(); }
    std::shared_ptr<widgets::LinkLabel> shortArticleTitleLabel() const { return shortArticleTitleLabel_.lock(); }
    const ui::Font& articleFont() const { return articleFont_; }
    const ui::Color& cellBackgroundColor() const { return cellBackgroundColor_; }

  private:
    friend struct GGGroupMainViewCellNib;
    std::weak_ptr<ui::ImageView> groupImageView_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::Label> jurisdictionLabel_;
    std::weak_ptr<ui::Label> todayLabel_;
    std::weak_ptr<ui::Label> memberLabel_;
    std::weak_ptr<ui::ScrollView> imagesGroupScroller_;
    std::weak_ptr<widgets::LinkLabel> shortArticleTitleLabel_;
    ui::Font articleFont_ = ui::Font::systemFont(13);
    ui::Color cellBackgroundColor_ = ui::Color::white();
};
