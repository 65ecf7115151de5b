#pragma once
// A row of the drop-down list: white title, a light ground while touched, a mark on the
// chosen row (kept across reloads through mSelected) and a red dot for a class with news.
// Made from the interface "MenuCell".

#include <memory>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class MenuCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "MenuCell";
    static constexpr const char* kReuseIdentifier = "MenuCell";

    using ui::TableViewCell::TableViewCell;
    ~MenuCell() override;

    static std::shared_ptr<MenuCell> cellFromNib();

    void awakeFromNib();
    void setHighlighted(bool highlighted, bool animated = false) override;
    void setSelected(bool selected, bool animated = false) override;
    void layoutSubviews() override;

    bool mSelected() const { return mSelected_; }
    void setMSelected(bool on) {
        mSelected_ = on;
        setNeedsLayout();
    }

    std::shared_ptr<ui::ImageView> highlightImageView() const { return highlightImageView_.lock(); }
    std::shared_ptr<ui::Label> menuLabel() const { return menuLabel_.lock(); }
    std::shared_ptr<ui::ImageView> selectedIamgeView() const { return selectedIamgeView_.lock(); }
    std::shared_ptr<ui::ImageView> badgeImageView() const { return badgeImageView_.lock(); }
    void setHighlightImageView(std::weak_ptr<ui::ImageView> v) { highlightImageView_ = std::move(v); }
    void setMenuLabel(std::weak_ptr<ui::Label> v) { menuLabel_ = std::move(v); }
    void setSelectedIamgeView(std::weak_ptr<ui::ImageView> v) { selectedIamgeView_ = std::move(v); }
    void setBadgeImageView(std::weak_ptr<ui::ImageView> v) { badgeImageView_ = std::move(v); }

  private:
    std::weak_ptr<ui::ImageView> highlightImageView_;
    std::weak_ptr<ui::Label> menuLabel_;
    std::weak_ptr<ui::ImageView> selectedIamgeView_;
    std::weak_ptr<ui::ImageView> badgeImageView_;
    bool mSelected_ = false;
};
