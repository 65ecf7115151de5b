/*
 * Builds and fills one owner's page: a picture, a name and a short description below them. cell()
 * loads the page through the shared page base, prepared() styles the description, and the two
 * setters write the texts before handing the picture to the base. Both go through setDesc(), so
 * the description is sized the same way for a loaded picture and a ready one.
 */
#include "circles/ZJCircleIntroCell.h"

#include <algorithm>
#include <limits>

#include "kit/UIView+QVView.h"
#include "ui/Font.h"

namespace {

// Equals the label's height in buildFromNib(), so the description ends at y 244 at the latest,
// inside the 257-point page.
constexpr double kMaxDescHeight = 60;

}  // namespace

void ZJCircleIntroCell::buildFromNib(ui::NibContext& nib) {
    auto page = ui::make<ZJCircleIntroCell>(ui::Rect{0, 0, 240, 257});
    auto desc = ui::make<ui::Label>(ui::Rect{20, 184, 200, 60});
    desc->setTextAlignment(ui::TextAlignment::Center);
    const auto views = page->addPageViews({85, 80, 70, 70}, {20, 158, 200, 22}, desc);
    page->setOutlets(views.picture, views.name, desc);
    nib.addTopLevel(page);
}

void ZJCircleIntroCell::registerNib() { circle_nibs::registerOnce<ZJCircleIntroCell>(kNibName, buildFromNib); }

std::shared_ptr<ZJCircleIntroCell> ZJCircleIntroCell::cell() {
    return loadPage<ZJCircleIntroCell>(kNibName, buildFromNib);
}

ZJCircleIntroCell::~ZJCircleIntroCell() = default;

void ZJCircleIntroCell::initParams() { CircleOwnerPage::initParams(); }

void ZJCircleIntroCell::prepared() {
    CircleOwnerPage::prepared();
    if (authorDescLabel_) {
        authorDescLabel_->setFont(ui::Font::withName("MicrosoftYaHei", 14));
        authorDescLabel_->setTextColor(ui::Color::rgb255(134, 190, 246));
        authorDescLabel_->setNumberOfLines(3);
        authorDescLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
        authorDescLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    }
}

void ZJCircleIntroCell::setDesc(const std::string& text) {
    if (!authorDescLabel_) return;
    authorDescLabel_->setText(text);
    // Measures at the label's present width with no height limit. The old height plays no part, so
    // a label shrunk for a short text can grow again for a longer one.
    const double fits =
        authorDescLabel_->sizeThatFits(ui::Size{authorDescLabel_->frame().width(), std::numeric_limits<double>::max()})
            .height;
    // A text needing 40 points gets 40, and one needing 75 gets 60.
    QVView::setHeight(*authorDescLabel_, std::min(fits, kMaxDescHeight));
}

void ZJCircleIntroCell::setAuthorImageUrl(const std::optional<std::string>& url, const std::string& authorName,
                                          const std::string& authorDesc, ImageLoaded completeBlock) {
    if (auto name = authorTipsLabel()) name->setText(authorName);
    setDesc(authorDesc);
    // The texts are already in place here, so the page shows them whatever becomes of the load.
    loadAuthorImage(url, std::move(completeBlock));
}

void ZJCircleIntroCell::setAuthorImage(const ui::Image& image, const std::string& authorName,
                                       const std::string& authorDesc) {
    if (auto name = authorTipsLabel()) name->setText(authorName);
    setDesc(authorDesc);
    showAuthorImage(image);
}
