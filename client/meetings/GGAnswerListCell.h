#pragma once
// One staff answer to a meeting question: avatar, name with the title mark, time and the
// text (at most 10 lines). A tap on the avatar posts "PushMyViewControllerNotification"
// with the answerer's id. Made from the interface "GGAnswerListCell".

#include <memory>

#include "core/GGReplyMsgItem.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGAnswerListCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGAnswerListCell";
    static constexpr const char* kReuseIdentifier = "GGAnswerListCell";
    static constexpr const char* kPushUserNotification = "PushMyViewControllerNotification";

    using ui::TableViewCell::TableViewCell;
    ~GGAnswerListCell() override;

    static std::shared_ptr<GGAnswerListCell> cellFromNib();
    // The row height for an answer, measured on a prototype kept for the rest of the run.
    static double cellHeightWith(const GGReplyMsgItem& answer);

    void awakeFromNib() {}
    void layoutCellSubviews();
    void postViewController();

    const std::shared_ptr<GGReplyMsgItem>& question() const { return question_; }
    void setQuestion(std::shared_ptr<GGReplyMsgItem> answer) { question_ = std::move(answer); }

    std::shared_ptr<ui::ImageView> teacherPhotos() const { return teacherPhotos_; }
    std::shared_ptr<ui::Label> teacherName() const { return teacherName_; }
    std::shared_ptr<ui::Label> answerTime() const { return answerTime_; }
    std::shared_ptr<ui::Label> answerContent() const { return answerContent_; }
    std::shared_ptr<ui::Label> markLabel() const { return markLabel_; }

    void connect(std::shared_ptr<ui::ImageView> photo, std::shared_ptr<ui::Label> name, std::shared_ptr<ui::Label> time,
                 std::shared_ptr<ui::Label> content, std::shared_ptr<ui::Label> mark);

  private:
    std::shared_ptr<ui::ImageView> teacherPhotos_;
    std::shared_ptr<ui::Label> teacherName_;
    std::shared_ptr<ui::Label> answerTime_;
    std::shared_ptr<ui::Label> answerContent_;
    std::shared_ptr<ui::Label> markLabel_;
    std::shared_ptr<GGReplyMsgItem> question_;
};
