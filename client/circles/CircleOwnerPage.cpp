/*
 * Handles the owner's picture and name for the pages derived from it. A derived page adds the
 * views, sets the outlets, and only then can prepared() style them. Loading and directly showing a
 * picture share one generation counter, which lets the latest request win over slower, older
 * downloads. Taps go through a single recognizer that looks up the current action each time.
 */
#include "circles/CircleOwnerPage.h"

#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/RemoteImage.h"
#include "ui/TapGestureRecognizer.h"

CircleOwnerPage::~CircleOwnerPage() = default;

// Adds `desc` last, so it lies above the picture and the name where they overlap. It is used
// without a check and must not be null.
CircleOwnerPage::PageViews CircleOwnerPage::addPageViews(const ui::Rect& pictureFrame, const ui::Rect& nameFrame,
                                                         const std::shared_ptr<ui::View>& desc) {
    auto picture = ui::make<ui::ImageView>(pictureFrame);
    picture->setContentMode(ui::ContentMode::ScaleAspectFill);
    auto name = ui::make<ui::Label>(nameFrame);
    name->setTextAlignment(ui::TextAlignment::Center);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{picture, name, desc}) {
        v->setBackgroundColor(ui::Color::clear());
        addSubview(v);
    }
    return {picture, name};
}

void CircleOwnerPage::prepared() {
    QVSwipeCell::prepared();
    if (auto picture = authorImageView()) {
        // Half the width makes a circle only for a square picture: 60 by 60 gets radius 30. The
        // radius is taken once, so the picture's final frame must be set before this runs.
        picture->layer().setCornerRadius(picture->frame().width() / 2);
        picture->setClipsToBounds(true);
    }
    if (auto name = ownerNameLabel()) {
        name->setFont(ui::Font::withName("MicrosoftYaHei", 16));
        name->setTextColor(ui::Color::rgb255(77, 77, 77));
    }
}

void CircleOwnerPage::loadAuthorImage(const std::optional<std::string>& url, ImageLoaded completeBlock) {
    auto picture = authorImageView();
    if (!picture) return;
    // Raised before the address is looked at, so a call with no address also cancels the effect of
    // an earlier download. If A starts as 5 and B as 6, A's late picture finds 6 and is dropped.
    const auto generation = ++generation_;
    picture->setImage(ui::Image::named(kPlaceholder));
    if (!url || url->empty()) return;
    std::weak_ptr<CircleOwnerPage> weak = std::static_pointer_cast<CircleOwnerPage>(self());
    ui::loadRemoteImage(*url, ui::drawnPixels(*picture),
                        [weak, generation, completeBlock = std::move(completeBlock)](const net::ImageCache::Result&,
                                                                                     const ui::Image& image) {
                            auto page = weak.lock();
                            // A dropped or empty picture also skips `completeBlock`, so callers
                            // cannot count on it being called.
                            if (!page || image.isNull() || page->generation_ != generation) return;
                            if (auto view = page->authorImageView()) view->setImage(image);
                            if (completeBlock) completeBlock(image);
                        });
}

// Needs the picture outlet to be set; before that the action is stored but nothing is installed,
// and a later call has to do it.
void CircleOwnerPage::setPictureTap(std::function<void()> tap) {
    pictureTap_ = std::move(tap);
    auto picture = authorImageView();
    if (!picture) return;
    picture->setUserInteractionEnabled(static_cast<bool>(pictureTap_));
    // A second recognizer would run the action twice per tap. Replacing the action needs no new
    // one, because the installed recognizer reads pictureTap_ at the time of the tap.
    if (pictureTapInstalled_) return;
    pictureTapInstalled_ = true;
    std::weak_ptr<CircleOwnerPage> weak = std::static_pointer_cast<CircleOwnerPage>(self());
    picture->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        auto page = weak.lock();
        if (page && page->pictureTap_) page->pictureTap_();
    }));
}

void CircleOwnerPage::showAuthorImage(const ui::Image& image) {
    // Makes any download still under way out of date, so it cannot replace the picture given here.
    ++generation_;
    if (auto picture = authorImageView()) picture->setImage(image);
}
