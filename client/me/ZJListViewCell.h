#pragma once
// One entry row of the personal page: an icon, a title and an arrow. Made from the
// interface "ZJListViewCell", whose size it keeps whatever frame it is made with.

#include <memory>

#include "kit/QVBaseView.h"
#include "ui/AttributedString.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

class ZJListViewCell : public QVBaseView {
  public:
    static constexpr const char* kNibName = "ZJListViewCell";

    // A row from the interface, placed at the frame's origin with the interface's size.
    static std::shared_ptr<ZJListViewCell> cellWithFrame(const ui::Rect& frame);
    ~ZJListViewCell() override;

    void awakeFromNib() {}
    void setImage(const ui::Image& image, const ui::AttributedString& title, bool arrowHidden);

    std::shared_ptr<ui::ImageView> imageView() const { return imageView_.lock(); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::ImageView> arrowView() const { return arrowView_.lock(); }
    void connect(std::weak_ptr<ui::ImageView> image, std::weak_ptr<ui::Label> title,
                 std::weak_ptr<ui::ImageView> arrow);

  private:
    std::weak_ptr<ui::ImageView> imageView_;
    std::weak_ptr<ui::Label> titleLabel_;
    std::weak_ptr<ui::ImageView> arrowView_;
};
