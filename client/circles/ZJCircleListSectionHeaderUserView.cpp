/*
 * Prepares one expert tile, fills it with a picture and two texts, and reports taps on the
 * picture. The factory loads the tile from the interface it shares with the content view, then
 * rounds the picture and attaches the tap. The tile does not know its expert: a tap passes on its
 * tag, which the header sets after creation.
 */
#include "circles/ZJCircleListSectionHeaderUserView.h"

#include <algorithm>

#include "circles/ZJCircleListSectionHeaderContentView.h"
#include "core/OutsideText.h"
#include "core/ViewImageLoader.h"
#include "kit/UIView+QVView.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

std::string circleListSectionHeaderUserViewTextOf(const foundation::Value& value) { return outside_text::shown(value); }

}  // namespace

std::shared_ptr<ZJCircleListSectionHeaderUserView>
ZJCircleListSectionHeaderUserView::ZJCircleListSectionHeaderUserViewMake() {
    ZJCircleListSectionHeaderContentView::registerNib();
    // The 1 picks the second object the interface builder adds; object 0 is the content view.
    auto tile = ui::NibRegistry::loadAs<ZJCircleListSectionHeaderUserView>(
        ZJCircleListSectionHeaderContentView::kNibName, nullptr, 1);
    if (tile) tile->appearance();
    return tile;
}

ZJCircleListSectionHeaderUserView::~ZJCircleListSectionHeaderUserView() = default;

void ZJCircleListSectionHeaderUserView::appearance() {
    auto picture = imageView();
    if (!picture) return;
    // Half the width makes a circle of a square picture: 40 gives a radius of 20. It is computed
    // once, so a later change of the picture's size needs this run again.
    picture->layer().setCornerRadius(picture->frame().width() / 2);
    picture->setClipsToBounds(true);
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    picture->setUserInteractionEnabled(true);
    // The picture belongs to the tile and holds the tap block, so the block must not own the tile.
    std::weak_ptr<ZJCircleListSectionHeaderUserView> weak =
        std::static_pointer_cast<ZJCircleListSectionHeaderUserView>(self());
    QVView::setTapActionWithBlock(*picture, [weak] {
        if (auto tile = weak.lock()) tile->didClickImageViewAction();
    });
}

void ZJCircleListSectionHeaderUserView::setImageUrl(const foundation::Value& url, const foundation::Value& name,
                                                    const foundation::Value& description) {
    ViewImageLoader::setImageForView(imageView(), url, foundation::Value(kPlaceholder));
    if (auto label = nameLabel()) label->setText(circleListSectionHeaderUserViewTextOf(name));
    if (auto label = descLabel()) label->setText(circleListSectionHeaderUserViewTextOf(description));
}

void ZJCircleListSectionHeaderUserView::didClickImageViewAction() {
    // The tag is read at tap time, so it may be set after the tile is made. If the callback's
    // owner is gone, the tap is dropped.
    if (auto action = imageClickAction_.lock(); action && *action) (*action)(tag());
}

void ZJCircleListSectionHeaderUserView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double w = bounds().width();
    // 57 is where the labels start. A tile 145 wide gives them 88, and one narrower than 57 gives
    // 0 instead of a negative width.
    if (auto label = nameLabel()) QVView::setWidth(*label, std::max(0.0, w - 57));
    if (auto label = descLabel()) QVView::setWidth(*label, std::max(0.0, w - 57));
}
