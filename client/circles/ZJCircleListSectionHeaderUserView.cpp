#include "circles/ZJCircleListSectionHeaderUserView.h"

#include "kit/UIView+QVView.h"
#include "shell/ZJLaunchProgress.h"
#include "ui/Font.h"
#include "ui/Layer.h"

namespace {

constexpr double kPicture = 40;

std::string textOf(const foundation::Value& value) { return value.isNilOrNull() ? std::string() : value.description(); }

}  // namespace

std::shared_ptr<ZJCircleListSectionHeaderUserView>
ZJCircleListSectionHeaderUserView::ZJCircleListSectionHeaderUserViewMake() {
    auto tile = ui::make<ZJCircleListSectionHeaderUserView>(ui::Rect{0, 0, 145, 60});
    auto picture = ui::make<ui::ImageView>(ui::Rect{5, 10, kPicture, kPicture});
    auto name = ui::make<ui::Label>(ui::Rect{52, 12, 88, 18});
    name->setFont(ui::Font::withName("MicrosoftYaHei", 13));
    name->setTextColor(ui::Color::rgb255(51, 51, 51));
    auto desc = ui::make<ui::Label>(ui::Rect{52, 32, 88, 16});
    desc->setFont(ui::Font::withName("MicrosoftYaHei", 11));
    desc->setTextColor(ui::Color::rgb255(153, 153, 153));
    tile->addSubview(picture);
    tile->addSubview(name);
    tile->addSubview(desc);
    tile->imageView_ = picture;
    tile->nameLabel_ = name;
    tile->descLabel_ = desc;
    tile->appearance();
    return tile;
}

ZJCircleListSectionHeaderUserView::~ZJCircleListSectionHeaderUserView() = default;

void ZJCircleListSectionHeaderUserView::appearance() {
    auto picture = imageView();
    if (!picture) return;
    picture->layer().setCornerRadius(picture->frame().width() / 2);
    picture->setClipsToBounds(true);
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setUserInteractionEnabled(true);
    std::weak_ptr<ZJCircleListSectionHeaderUserView> weak =
        std::static_pointer_cast<ZJCircleListSectionHeaderUserView>(self());
    QVView::setTapActionWithBlock(*picture, [weak] {
        if (auto tile = weak.lock()) tile->didClickImageViewAction();
    });
}

void ZJCircleListSectionHeaderUserView::setImageUrl(const foundation::Value& url, const foundation::Value& name,
                                                    const foundation::Value& description) {
    ZJLaunchProgress::setImageForView(imageView(), url, foundation::Value(kPlaceholder));
    if (auto label = nameLabel()) label->setText(textOf(name));
    if (auto label = descLabel()) label->setText(textOf(description));
}

void ZJCircleListSectionHeaderUserView::didClickImageViewAction() {
    if (auto action = imageClickAction_.lock(); action && *action) (*action)(tag());
}

void ZJCircleListSectionHeaderUserView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double w = bounds().width();
    if (auto label = nameLabel()) QVView::setWidth(*label, std::max(0.0, w - 57));
    if (auto label = descLabel()) QVView::setWidth(*label, std::max(0.0, w - 57));
}
