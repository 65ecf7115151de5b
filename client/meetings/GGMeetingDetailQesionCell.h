#pragma once
// One question put to a meeting theme, with its also-ask button. The rank mark and the
// number belong to the row's place in the list: the screen fills them. Made from the
// interface "GGMeetingDetailQesionCell".

#include <memory>

#include "core/GGQuestionItem.h"
#include "meetings/GGMeetingDetailQesionCellDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/IndexPath.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGMeetingDetailQesionCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGMeetingDetailQesionCell";
    static constexpr const char* kReuseIdentifier = "GGMeetingDetailQesionCell";
    static constexpr double kRowHeight = 42;
    static constexpr const char* kAskedFormat = "已问{}";
    static constexpr const char* kAlsoAskFormat = "+同问{}";

    using ui::TableViewCell::TableViewCell;
    ~GGMeetingDetailQesionCell() override;

    static std::shared_ptr<GGMeetingDetailQesionCell> cellFromNib();

    void awakeFromNib() {}
    // The question's text and the button by the viewer: staff and parents who asked see
    // "已问N" without taps, other parents "+同问N".
    void layoutCellSubviews();
    void sameQuestionButtonAction(ui::Control* sender);

    const std::shared_ptr<GGQuestionItem>& question() const { return question_; }
    void setQuestion(std::shared_ptr<GGQuestionItem> q) { question_ = std::move(q); }
    const ui::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const ui::IndexPath& path) { indexPath_ = path; }
    std::shared_ptr<GGMeetingDetailQesionCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGMeetingDetailQesionCellDelegate> d) { delegate_ = std::move(d); }

    std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_; }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::Button> sameQuetionButton() const { return sameQuetionButton_; }
    std::shared_ptr<ui::Label> numberLabel() const { return numberLabel_; }

    void connect(std::shared_ptr<ui::ImageView> icon, std::shared_ptr<ui::Label> title,
                 std::shared_ptr<ui::Button> button, std::shared_ptr<ui::Label> number);

  private:
    std::shared_ptr<ui::ImageView> iconImageView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> sameQuetionButton_;
    std::shared_ptr<ui::Label> numberLabel_;
    std::shared_ptr<GGQuestionItem> question_;
    ui::IndexPath indexPath_;
    std::weak_ptr<GGMeetingDetailQesionCellDelegate> delegate_;
};
