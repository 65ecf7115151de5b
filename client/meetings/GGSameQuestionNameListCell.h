/*
 * A cell is used in a fixed order: get one from the table's reuse queue or from cellFromNib, set
 * the user and the index path, then call layoutCellSubviews. The setters store their value without
 * redrawing, so the last call is what makes a new user visible.
 */
#pragma once
// One parent who asked a question: avatar, name and unit. Made from the interface
// "GGSameQuestionNameListCell".

#include <memory>

#include "ui/ImageView.h"
#include "ui/IndexPath.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGUserItem;

class GGSameQuestionNameListCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGSameQuestionNameListCell";
    // The nib builder gives this identifier to the cell and the list screen asks the table for it;
    // if the two differed, no cell would be found for reuse.
    static constexpr const char* kReuseIdentifier = "GGSameQuestionNameListCell";
    // Used both for the frame the builder gives the cell and for the height the list screen
    // reports, so the row and its layout stay in step.
    static constexpr double kRowHeight = 75;

    using ui::TableViewCell::TableViewCell;
    ~GGSameQuestionNameListCell() override;

    static std::shared_ptr<GGSameQuestionNameListCell> cellFromNib();

    void awakeFromNib();
    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted, bool animated = false) override;
    void layoutCellSubviews();

    const std::shared_ptr<GGUserItem>& Questioners() const { return questioners_; }
    void setQuestioners(std::shared_ptr<GGUserItem> user) { questioners_ = std::move(user); }
    const ui::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const ui::IndexPath& path) { indexPath_ = path; }

    std::shared_ptr<ui::ImageView> avatarImageView() const { return avatarImageView_; }
    std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_; }
    std::shared_ptr<ui::Label> discriptionLabel() const { return discriptionLabel_; }
    void connect(std::shared_ptr<ui::ImageView> avatar, std::shared_ptr<ui::Label> name,
                 std::shared_ptr<ui::Label> description);

  private:
    // Strong references, set by connect; the fill and styling code relies on them being non-null.
    std::shared_ptr<ui::ImageView> avatarImageView_;
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::Label> discriptionLabel_;
    std::shared_ptr<GGUserItem> questioners_;
    ui::IndexPath indexPath_;
};
