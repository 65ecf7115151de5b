#pragma once
// One answer of an expert question: the answering user's avatar, name and company, the
// time and the answer ("答: ..."). The last row of the list takes the bottom background
// and no separator line.

#include <memory>

#include "campus/GGExpertsCellDelegate.h"
#include "campus/GGReply.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGExpertsCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "GGExpertsCell";

    GGExpertsCell();
    void setUp() override;
    static double cellHeightWith(const std::shared_ptr<GGReply>& reply);

    void layoutCellSubviews();
    void setIsLast(bool last);
    void tapHeaderImageView();

    void setReply(std::shared_ptr<GGReply> reply) { reply_ = std::move(reply); }
    const std::shared_ptr<GGReply>& reply() const { return reply_; }
    void setDelegate(std::weak_ptr<GGExpertsCellDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<ui::ImageView>& headerImageView() const { return headerImageView_; }
    const std::shared_ptr<ui::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::View>& separatorLine() const { return separatorLine_; }

  private:
    std::shared_ptr<GGReply> reply_;
    std::weak_ptr<GGExpertsCellDelegate> delegate_;
    std::shared_ptr<ui::ImageView> backgroudImageView_;
    std::shared_ptr<ui::ImageView> headerImageView_;
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::Label> subTitleLabel_;
    std::shared_ptr<ui::Label> timeLabel_;
    std::shared_ptr<ui::Label> contentLabel_;
    std::shared_ptr<ui::View> separatorLine_;
};
