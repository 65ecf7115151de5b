#pragma once
// One answered question of the expert list: a bordered card with the expert's avatar,
// name and the time of the answer on top and the question ("问: ...") below. Made from the
// interface "GGExpertsListCell"; the avatar opens the expert's page through the delegate.

#include <memory>

#include "campus/GGExpertsListCellDelegate.h"
#include "campus/GGReply.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGExpertsListCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGExpertsListCell";
    static constexpr const char* kReuseIdentifier = "GGExpertsListCell";

    using ui::TableViewCell::TableViewCell;
    ~GGExpertsListCell() override;

    static std::shared_ptr<GGExpertsListCell> cellFromNib();
    // The row's height for the reply, measured on a prototype kept after its first use.
    static double cellReplyHeightWith(const std::shared_ptr<GGReply>& reply);

    void awakeFromNib();
    void layoutSubviews() override;
    void tapHeaderImageView();

    const std::shared_ptr<GGReply>& reply() const { return reply_; }
    void setReply(std::shared_ptr<GGReply> reply);
    std::shared_ptr<GGExpertsListCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGExpertsListCellDelegate> d) { delegate_ = std::move(d); }

    struct Outlets {
        std::weak_ptr<ui::View> customContentView;
        std::weak_ptr<ui::View> headerView;
        std::weak_ptr<ui::Label> contentLabel;
        std::weak_ptr<ui::Label> teacherNameLabel;
        std::weak_ptr<ui::Label> timeLabel;
        std::weak_ptr<ui::ImageView> replyerIcon;
    };
    const Outlets& outlets() const { return outlets_; }
    void connect(Outlets outlets) { outlets_ = std::move(outlets); }

  private:
    std::shared_ptr<GGReply> reply_;
    std::weak_ptr<GGExpertsListCellDelegate> delegate_;
    Outlets outlets_;
};
