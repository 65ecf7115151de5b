#pragma once
// One person of the signers list: avatar, name, unit and, on the not-signed-in tab, the
// button that reminds a parent to sign in (selected once the reminder went out). Made
// from the interface "GGSiginUserListCell".

#include <memory>

#include "meetings/GGSiginUserListCellDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/IndexPath.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGUserItem;

class GGSiginUserListCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGSiginUserListCell";
    static constexpr const char* kReuseIdentifier = "GGSiginUserListCell";
    static constexpr double kRowHeight = 75;

    using ui::TableViewCell::TableViewCell;
    ~GGSiginUserListCell() override;

    static std::shared_ptr<GGSiginUserListCell> cellFromNib();

    void awakeFromNib();
    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted, bool animated = false) override;
    void layoutCellSubviews();
    void tipButtonAction(ui::Control* sender);
    // Whether the signed-in user may interact at all; a refusal shows its alert.
    bool isApproveToInterAction();

    const std::shared_ptr<GGUserItem>& user() const { return user_; }
    void setUser(std::shared_ptr<GGUserItem> user) { user_ = std::move(user); }
    std::shared_ptr<GGSiginUserListCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGSiginUserListCellDelegate> d) { delegate_ = std::move(d); }
    const ui::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const ui::IndexPath& path) { indexPath_ = path; }

    std::shared_ptr<ui::Button> tipButton() const { return tipButton_; }
    std::shared_ptr<ui::ImageView> avatarImageView() const { return avatarImageView_; }
    std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_; }
    std::shared_ptr<ui::Label> discriptionLabel() const { return discriptionLabel_; }

    void connect(std::shared_ptr<ui::Button> tip, std::shared_ptr<ui::ImageView> avatar,
                 std::shared_ptr<ui::Label> name, std::shared_ptr<ui::Label> description);

  private:
    std::shared_ptr<ui::Button> tipButton_;
    std::shared_ptr<ui::ImageView> avatarImageView_;
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::Label> discriptionLabel_;
    std::shared_ptr<GGUserItem> user_;
    std::weak_ptr<GGSiginUserListCellDelegate> delegate_;
    ui::IndexPath indexPath_;
};
