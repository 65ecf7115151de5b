#pragma once
// One question of the expert list: a bordered card with the asker, shown without a full
// name ("刘同学妈妈"), the day it was asked and the question ("问 ：..."). Made from the
// interface "GGQuestionListCell".

#include <memory>
#include <string>

#include "campus/GGAsk.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGQuestionListCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGQuestionListCell";
    static constexpr const char* kReuseIdentifier = "GGQuestionListCell";

    using ui::TableViewCell::TableViewCell;
    ~GGQuestionListCell() override;

    static std::shared_ptr<GGQuestionListCell> cellFromNib();
    // The row's height for the question, measured on a prototype kept after its first use.
    static double cellAskHeightWith(const std::shared_ptr<GGAsk>& ask);
    // The first character of the asker's name, "同学", then "妈妈" or "爸爸".
    static std::string askerText(const GGUserItem* asker);

    void awakeFromNib();
    void layoutSubviews() override;

    const std::shared_ptr<GGAsk>& ask() const { return ask_; }
    void setAsk(std::shared_ptr<GGAsk> ask);

    struct Outlets {
        std::weak_ptr<ui::View> customContentView;
        std::weak_ptr<ui::Label> nameLabel;
        std::weak_ptr<ui::Label> timeLabel;
        std::weak_ptr<ui::Label> contentLabel;
    };
    const Outlets& outlets() const { return outlets_; }
    void connect(Outlets outlets) { outlets_ = std::move(outlets); }

  private:
    std::shared_ptr<GGAsk> ask_;
    Outlets outlets_;
};
