/*
 * Declares a table row that is given everything it shows from outside and reaches its subviews
 * through weak outlets. The owner of the list registers the interface, asks cellHeightWithTitle
 * for the height, and then fills a dequeued cell with setArticletitle and one of the two picture
 * setters. Since cells are reused, a fill has to set the whole row again, marks included.
 */
#pragma once
// One post in a circle's list: the author's picture, the title (with a "求助" mark for a
// question to the experts), the author, school, time and reply count, the picture, video
// or attachment mark and one of the top, essence and hot marks. Built from the interface
// "GGGroup2ListCell"; one line of title gives a row of 78, two a row of 104.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/ViewPictureLoad.h"
#include "ui/Color.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"
#include "widgets/LinkLabel.h"

class GGGroup2ListCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGGroup2ListCell";
    static constexpr const char* kAvatarPlaceholder = "placeholder_new_user";
    static constexpr const char* kHelpMark = " 求助";
    static constexpr double kTitleWidth = 212;
    static constexpr double kAuthorMaxWidth = 90;
    static constexpr double kSchoolMaxWidth = 65;

    using ImageLoaded = std::function<void(const ui::Image&)>;

    static void registerNib();
    static std::shared_ptr<GGGroup2ListCell> cell();
    // Static, so that a table can measure a row it holds no cell for. The title must be the text
    // that setArticletitle gets, or the measured height and the drawn lines disagree.
    static double cellHeightWithTitle(const std::optional<std::string>& title);

    using ui::TableViewCell::TableViewCell;
    ~GGGroup2ListCell() override;

    void awakeFromNib();
    void setHighlighted(bool highlighted, bool animated = false) override;
    // Seven flags of one type stand in a row, so two of them swapped still compile; callers pass
    // them as photo, video, attachment, top, essence, hot, help.
    void setArticletitle(const std::string& title, const std::string& author, const std::string& school,
                         const std::string& time, const std::string& disscussCount, bool hasPhoto, bool hasVedio,
                         bool hasAttach, bool isTop, bool isEssence, bool isFire, bool isAskForHelp);
    // For a picture not at hand yet: completeBlock hands the image back, which lets the list's
    // owner cache it under its address and use setArticleImage the next time.
    void setArticleImageUrl(const std::string& url, ImageLoaded completeBlock);
    void setArticleImage(const ui::Image& image);
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;
    void setTitle(const std::string& title, bool isAskForHelp);

    // Weak, because the view tree owns the subviews; a strong pointer here would keep a removed
    // one alive.
    struct Outlets {
        std::weak_ptr<ui::ImageView> articleImageView;
        std::weak_ptr<ui::ImageView> photoSymbol;
        std::weak_ptr<ui::ImageView> topOrEssenceSymbol;
        std::weak_ptr<ui::ImageView> essenceSymbol;
        std::weak_ptr<ui::ImageView> fireSymbol;
        std::weak_ptr<widgets::LinkLabel> articleTitleLabel;
        std::weak_ptr<ui::Label> authorLabel;
        std::weak_ptr<ui::Label> schoolLabel;
        std::weak_ptr<ui::Label> timeLabel;
        std::weak_ptr<ui::Label> disscussLabel;
        std::weak_ptr<ui::ImageView> disscussSymbol;
    };
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    const Outlets& outlets() const { return outlets_; }
    // The accessors lock their outlet, so they give null before setOutlets has run and after the
    // view is gone; test the result before use.
    std::shared_ptr<widgets::LinkLabel> articleTitleLabel() const { return outlets_.articleTitleLabel.lock(); }
    std::shared_ptr<ui::Label> authorLabel() const { return outlets_.authorLabel.lock(); }
    std::shared_ptr<ui::Label> schoolLabel() const { return outlets_.schoolLabel.lock(); }
    std::shared_ptr<ui::Label> timeLabel() const { return outlets_.timeLabel.lock(); }
    std::shared_ptr<ui::Label> disscussLabel() const { return outlets_.disscussLabel.lock(); }
    std::shared_ptr<ui::ImageView> disscussSymbol() const { return outlets_.disscussSymbol.lock(); }
    std::shared_ptr<ui::ImageView> photoSymbol() const { return outlets_.photoSymbol.lock(); }
    std::shared_ptr<ui::ImageView> topOrEssenceSymbol() const { return outlets_.topOrEssenceSymbol.lock(); }
    std::shared_ptr<ui::ImageView> essenceSymbol() const { return outlets_.essenceSymbol.lock(); }
    std::shared_ptr<ui::ImageView> fireSymbol() const { return outlets_.fireSymbol.lock(); }
    std::shared_ptr<ui::ImageView> articleImageView() const { return outlets_.articleImageView.lock(); }
    const ui::Color& cellBackgroundColor() const { return cellBackgroundColor_; }

  private:
    Outlets outlets_;
    ui::Color cellBackgroundColor_ = ui::Color::white();
    ViewPictureLoad picture_;
};
