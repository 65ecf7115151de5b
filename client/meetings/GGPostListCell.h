/*
 * Declares a table row that stores one theme, its index path and a weak delegate, where the
 * setters only store and the title changes when layoutCellSubviews runs, so a data source sets the
 * item first and calls that last.
 */
#pragma once
// One theme of the meeting composer: its title and a delete button. Made from the
// interface "GGPostListCell".

#include <memory>

#include "common/GGPrePostMeetingItem.h"
#include "meetings/GGPostListCellDelegate.h"
#include "ui/Button.h"
#include "ui/IndexPath.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGPostListCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGPostListCell";
    static constexpr const char* kReuseIdentifier = "GGPostListCell";
    static constexpr double kRowHeight = 45;

    using ui::TableViewCell::TableViewCell;
    ~GGPostListCell() override;

    static std::shared_ptr<GGPostListCell> cellFromNib();

    void layoutCellSubviews();
    void deleteButtonAction(ui::Control* sender);

    const std::shared_ptr<GGPrePostMeetingItem>& prePostMeetingItem() const { return item_; }
    void setPrePostMeetingItem(std::shared_ptr<GGPrePostMeetingItem> item) { item_ = std::move(item); }
    const ui::IndexPath& indexPath() const { return indexPath_; }
    // The row's place when the cell was last filled. Deleting a row above shifts the others, so
    // the path must be set again before the button reports it.
    void setIndexPath(const ui::IndexPath& path) { indexPath_ = path; }
    // Held weakly: the composer owns the table that owns the cell.
    std::shared_ptr<GGPostListCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGPostListCellDelegate> d) { delegate_ = std::move(d); }

    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::Button> deleteButton() const { return deleteButton_; }
    void connect(std::shared_ptr<ui::Label> title, std::shared_ptr<ui::Button> deleteButton);

  private:
    std::shared_ptr<GGPrePostMeetingItem> item_;
    ui::IndexPath indexPath_;
    std::weak_ptr<GGPostListCellDelegate> delegate_;
    // Set by connect, which must run before layoutCellSubviews: that method uses the label without
    // a null test.
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> deleteButton_;
};
