/*
 * A reusable table row with a title and a tagged button. setUp creates the subviews that setTitle
 * and layoutSubviews dereference without a check, so it has to run before either.
 */
#pragma once
// One ready-made topic in the list: a dot, the title cut at the tail, and a "+" button
// that stays hidden.

#include <functional>
#include <memory>
#include <string>

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGShareTopicsCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "GGSHARETOPICSCELLIDENTIFIER";
    using PlusBlock = std::function<void(long)>;

    GGShareTopicsCell();
    void setUp() override;
    static double cellHeight() { return 50; }

    void setTitle(const std::string& title, long tag);
    void setHighlighted(bool highlighted, bool animated = false) override;
    void layoutSubviews() override;
    void plusBtnClickAction();

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Button>& rightBtn() const { return rightBtn_; }
    // The cell does not own the block: the caller must keep its shared pointer, because once that
    // is released plusBtnClickAction does nothing.
    void setTopicsPlusBlock(std::weak_ptr<PlusBlock> block) { topicsPlusBlock_ = std::move(block); }

  private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> rightBtn_;
    std::shared_ptr<ui::ImageView> dotView_;
    // Held weakly, so a block that captures its screen is not kept alive by the row.
    std::weak_ptr<PlusBlock> topicsPlusBlock_;
};
