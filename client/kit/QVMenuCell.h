#pragma once
// A row of the drop-down menu, built from the interface file "QVMenuCell" (registered
// with ui::NibRegistry) under the reuse identifier "QVMENUCELLIDENTIFIER": a title
// filling the row and a small mark at its right end shown on the chosen row. The chosen
// row's text is the kit blue, the others white; a touched row turns blue behind white
// text.

#include <memory>
#include <string>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class QVMenuCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "QVMenuCell";
    static constexpr const char* kReuseIdentifier = "QVMENUCELLIDENTIFIER";

    static double cellHeight() { return 35.0; }
    // Registers the "QVMenuCell" nib builder (once; later calls do nothing).
    static void registerNib();

    using ui::TableViewCell::TableViewCell;
    ~QVMenuCell() override;

    // The title in "MicrosoftYaHei" of 16 points.
    void awakeFromNib();

    std::string title() const;
    void setTitle(const std::string& title);
    bool isMenuItemSelected() const;
    void setIsMenuItemSelected(bool selected);

    void setSelected(bool selected, bool animated = false) override;
    void setHighlighted(bool highlighted, bool animated = false) override;

    // Outlets (held weakly; the cell's content view owns the views).
    std::shared_ptr<ui::ImageView> symbolImageView() const { return symbolImageView_.lock(); }
    void setSymbolImageView(std::weak_ptr<ui::ImageView> v) { symbolImageView_ = std::move(v); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    void setTitleLabel(std::weak_ptr<ui::Label> l) { titleLabel_ = std::move(l); }

  private:
    std::weak_ptr<ui::ImageView> symbolImageView_;
    std::weak_ptr<ui::Label> titleLabel_;
};
