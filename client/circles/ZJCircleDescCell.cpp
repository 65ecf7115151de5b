/*
 * Builds an owner's page and fills it with a picture, a name and an introduction. The builder
 * creates the views and hands them over as outlets, prepared styles the introduction, and the two
 * author setters differ only in whether the picture is loaded from an address or given directly.
 * Picture handling and the name label come from the base page.
 */
#include "circles/ZJCircleDescCell.h"

#include "core/OutsideText.h"
#include "ui/Font.h"

void ZJCircleDescCell::buildFromNib(ui::NibContext& nib) {
    auto page = ui::make<ZJCircleDescCell>(ui::Rect{0, 0, 320, 270});
    auto desc = ui::make<widgets::LinkLabel>(ui::Rect{30, 150, 260, 100});
    // Zero lifts the line limit, so the introduction wraps within its 260 points of width.
    desc->setNumberOfLines(0);
    desc->setTextAlignment(ui::TextAlignment::Center);
    const auto views = page->addPageViews({125, 45, 70, 70}, {20, 122, 280, 22}, desc);
    // The outlets are weak, so the views must already belong to the page when the local pointers
    // go.
    page->setOutlets(views.picture, views.name, desc);
    nib.addTopLevel(page);
}

void ZJCircleDescCell::registerNib() { circle_nibs::registerOnce<ZJCircleDescCell>(kNibName, buildFromNib); }

std::shared_ptr<ZJCircleDescCell> ZJCircleDescCell::cell() {
    // The builder is passed along with the name here as well as in registerNib, so both routes
    // lead to the same page layout.
    return loadPage<ZJCircleDescCell>(kNibName, buildFromNib);
}

ZJCircleDescCell::~ZJCircleDescCell() = default;

void ZJCircleDescCell::initParams() { CircleOwnerPage::initParams(); }

void ZJCircleDescCell::prepared() {
    CircleOwnerPage::prepared();
    // The introduction is styled only while its outlet is alive, so setOutlets has to come first.
    if (auto desc = authorDescLabel()) {
        desc->setVerticalAlignment(widgets::LinkLabel::VerticalAlignment::Top);
        desc->setFont(ui::Font::withName("MicrosoftYaHei", 14));
        desc->setTextColor(ui::Color::rgb255(134, 190, 246));
        desc->setMinimumLineHeight(22);
    }
}

void ZJCircleDescCell::setAuthorImageUrl(const std::optional<std::string>& url, const std::string& authorName,
                                         const std::string& authorDescription, ImageLoaded completeBlock) {
    if (auto name = authorNameLabel()) name->setText(authorName);
    // The name is shown as given, while the introduction goes through the outside-text filter
    // first.
    if (auto desc = authorDescLabel()) desc->setText(outside_text::shownWithin(authorDescription));
    loadAuthorImage(url, std::move(completeBlock));
}

void ZJCircleDescCell::setAuthorImage(const ui::Image& image, const std::string& authorName,
                                      const std::string& description) {
    if (auto name = authorNameLabel()) name->setText(authorName);
    if (auto desc = authorDescLabel()) desc->setText(outside_text::shownWithin(description));
    showAuthorImage(image);
}
