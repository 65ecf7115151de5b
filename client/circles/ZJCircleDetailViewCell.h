#pragma once
// One reply of a circle post: the author's avatar, name (with the expert mark), school
// and send time, the floor, the reply's text and pictures, the bubble quoting the reply it
// answers, and a reply button. Built from the interface "ZJCircleDetailViewCell"; the post
// detail screen fills it and measures its height with cellHeightForContent().
//
// The row lives in the reply button's tag; every callback reports it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "circles/ZJCircleDetailViewResponsedView.h"
#include "common/GGDetailView.h"
#include "core/GGImageItem.h"
#include "core/ViewPictureLoad.h"
#include "foundation/ValueDecl.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class ZJCircleDetailViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "ZJCircleDetailViewCell";
    static constexpr const char* kAvatarPlaceholder = "placeholder_header_teacher";
    static constexpr const char* kReplyEvent = "content_replylist_reply";
    static constexpr const char* kAvatarEvent = "content_replyuserhead";
    // The interface's height and that of its middle area, which the text grows from.
    static constexpr double kLayoutHeight = 222;
    static constexpr double kMiddleHeight = 125;

    using RowAction = std::function<void(int)>;
    using RowImageAction = std::function<void(int, int)>;
    using ImageLoaded = std::function<void(const ui::Image&)>;

    static void registerNib();
    static std::shared_ptr<ZJCircleDetailViewCell> cell();
    // The row's height for a reply: its text and pictures in a 310-point column, the quote
    // bubble when it answers a reply (the same height whatever the quoted text) and the
    // fixed parts of the row.
    static double cellHeightForContent(const foundation::Value& content,
                                       const std::vector<std::shared_ptr<GGImageItem>>& contentImages,
                                       bool hasResponsed, const std::optional<std::string>& responseContent);
    // Whether a row quoting a reply by `responsedName` draws the quote bubble: only for a
    // quoted author with a name. The height is asked with this, so the row is measured as
    // it is drawn.
    static bool showsResponsedBubble(const std::optional<std::string>& responsedName);

    using ui::TableViewCell::TableViewCell;
    ~ZJCircleDetailViewCell() override;

    void awakeFromNib();
    // Fills and lays the row out. A quoted author's name that is missing or empty shows no
    // bubble.
    void setName(const std::string& name, bool isTeacher, int index, const std::string& tips,
                 const std::string& timeStr, int tagIndex, const foundation::Value& content,
                 const std::vector<std::shared_ptr<GGImageItem>>& contentImages,
                 const std::optional<std::string>& responsedName, int responsedIndex,
                 const std::optional<std::string>& responsedContent);
    // Loads the avatar from the address as it is, with the placeholder until it arrives;
    // `completeBlock` gets the picture before the avatar shows it. A later call or setImage
    // wins over a load still under way.
    void setImageWithUrl(const std::optional<std::string>& url, ImageLoaded completeBlock);
    void setImage(const ui::Image& image);
    void didClickReplyBtn();
    void didClickUserHeaderImage();
    void didClickCellContentImageAtIndex(int index);
    void setClickUrlBlock(std::weak_ptr<GGDetailView::LinkAction> block);

    // --- Callbacks (the owner keeps them alive) ---
    std::shared_ptr<RowAction> clickBlock() const { return clickBlock_.lock(); }
    void setClickBlock(std::weak_ptr<RowAction> block) { clickBlock_ = std::move(block); }
    void setUserClickBlock(std::weak_ptr<RowAction> block) { userClickBlock_ = std::move(block); }
    void setClickContentImageBlock(std::weak_ptr<RowImageAction> block) { clickContentImageBlock_ = std::move(block); }
    bool hasClickBlock() const { return !clickBlock_.expired(); }

    // --- Outlets ---
    struct Outlets {
        std::weak_ptr<ui::View> topView;
        std::weak_ptr<ui::ImageView> topImageView;
        std::weak_ptr<ui::Label> topNameLabel;
        std::weak_ptr<ui::ImageView> symbolImageView;
        std::weak_ptr<ui::Label> topTipsLabel;
        std::weak_ptr<ui::Label> topIndexLabel;
        std::weak_ptr<ui::Label> topTimeLabel;
        std::weak_ptr<ui::View> midView;
        std::weak_ptr<ui::View> bottomView;
        std::weak_ptr<ui::Button> bottomBtn;
    };
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    std::shared_ptr<ui::View> topView() const { return outlets_.topView.lock(); }
    std::shared_ptr<ui::ImageView> topImageView() const { return outlets_.topImageView.lock(); }
    std::shared_ptr<ui::Label> topNameLabel() const { return outlets_.topNameLabel.lock(); }
    std::shared_ptr<ui::ImageView> symbolImageView() const { return outlets_.symbolImageView.lock(); }
    std::shared_ptr<ui::Label> topTipsLabel() const { return outlets_.topTipsLabel.lock(); }
    std::shared_ptr<ui::Label> topIndexLabel() const { return outlets_.topIndexLabel.lock(); }
    std::shared_ptr<ui::Label> topTimeLabel() const { return outlets_.topTimeLabel.lock(); }
    std::shared_ptr<ui::View> midView() const { return outlets_.midView.lock(); }
    std::shared_ptr<ui::View> bottomView() const { return outlets_.bottomView.lock(); }
    std::shared_ptr<ui::Button> bottomBtn() const { return outlets_.bottomBtn.lock(); }
    const std::shared_ptr<ZJCircleDetailViewResponsedView>& responsedView() const { return responsedView_; }
    const std::shared_ptr<GGDetailView>& textView() const { return textView_; }

  private:
    int row() const;
    std::shared_ptr<ZJCircleDetailViewCell> selfCell() {
        return std::static_pointer_cast<ZJCircleDetailViewCell>(self());
    }

    Outlets outlets_;
    std::shared_ptr<ZJCircleDetailViewResponsedView> responsedView_;
    std::shared_ptr<GGDetailView> textView_;
    std::shared_ptr<GGDetailView::ImageAction> didClickImageBlock_;
    std::weak_ptr<RowAction> clickBlock_;
    std::weak_ptr<RowAction> userClickBlock_;
    std::weak_ptr<RowImageAction> clickContentImageBlock_;
    ViewPictureLoad picture_;
};
