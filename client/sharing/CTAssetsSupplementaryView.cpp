/*
 * Shows one centred label inset by 8 points, its text chosen from the two counts.
 */
#include "sharing/CTAssetsSupplementaryView.h"

#include "sharing/CTAssetsLocalizedFormat.h"
#include "ui/Font.h"

void CTAssetsSupplementaryView::setUp() {
    ui::CollectionReusableView::setUp();
    constexpr double inset = 8;
    sectionLabel_ =
        ui::make<ui::Label>(ui::Rect{inset, inset, bounds().width() - 2 * inset, bounds().height() - 2 * inset});
    // Works the frame out again from the rectangle it is given: 320 x 50 leaves a label of 304 x
    // 34.
    sectionLabel_->makeLayoutRule([](const ui::Rect& b) {
        return ui::Rect{inset, inset, b.width() - 2 * inset, b.height() - 2 * inset};
    });
    sectionLabel_->setFont(ui::Font::systemFont(18));
    sectionLabel_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(sectionLabel_);
}

void CTAssetsSupplementaryView::setNumberOfPhotos(long numberOfPhotos, long numberOfVideos) {
    std::string text;
    // Videos are tested first, so an album of photos alone gets a blank footer, just as an empty
    // one does.
    if (numberOfVideos == 0) text = "";
    else if (numberOfPhotos == 0) text = CTAssetsLocalizedFormat("%ld Videos", {numberOfVideos});
    else text = CTAssetsLocalizedFormat("%ld Photos, %ld Videos", {numberOfPhotos, numberOfVideos});
    sectionLabel_->setText(text);
}
