#pragma once
// One expert tile of a circle's experts strip: a round picture over the name and the
// expert's description line. A tap on the picture reports the tile's tag. Object 1 of the
// interface "ZJCircleListSectionHeader".

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/ValueDecl.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

class ZJCircleListSectionHeaderUserView : public ui::View {
  public:
    static constexpr const char* kPlaceholder = "teacher_header_default";
    using ImageAction = std::function<void(int)>;

    // From the interface, with appearance() run.
    static std::shared_ptr<ZJCircleListSectionHeaderUserView> ZJCircleListSectionHeaderUserViewMake();

    ~ZJCircleListSectionHeaderUserView() override;

    void appearance();
    void setImageUrl(const foundation::Value& url, const foundation::Value& name, const foundation::Value& description);
    void didClickImageViewAction();

    std::shared_ptr<ui::ImageView> imageView() const { return imageView_.lock(); }
    std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
    std::shared_ptr<ui::Label> descLabel() const { return descLabel_.lock(); }
    void setOutlets(std::weak_ptr<ui::ImageView> image, std::weak_ptr<ui::Label> name, std::weak_ptr<ui::Label> desc) {
        imageView_ = std::move(image);
        nameLabel_ = std::move(name);
        descLabel_ = std::move(desc);
    }
    // The owner keeps the callback alive.
    void setImageClickAction(std::weak_ptr<ImageAction> action) { imageClickAction_ = std::move(action); }
    void layoutSubviews() override;

  private:
    std::weak_ptr<ui::ImageView> imageView_;
    std::weak_ptr<ui::Label> nameLabel_;
    std::weak_ptr<ui::Label> descLabel_;
    std::weak_ptr<ImageAction> imageClickAction_;
};
