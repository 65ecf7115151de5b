/*
 * Builds a quote card in two stages and then fills it. The first stage creates the badge, its
 * ring, the line and the text label; the second places them by the edge insets and adds them to
 * the card. Filling reads the positions the second stage left, so initParams, prepared and
 * setIndex must run in that order.
 */
#include "circles/GGR2ResponseView.h"

#include <algorithm>
#include <limits>

#include "core/OutsideText.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/TextLayout.h"

namespace {

constexpr double kBadgeSide = 24;
constexpr double kRingWidth = 4;
constexpr ui::Color kBadgeBlue = ui::Color::rgb255(21, 140, 243);

}  // namespace

std::shared_ptr<GGR2ResponseView> GGR2ResponseView::r2ResponseView() {
    return QVBaseView::viewWithFrame<GGR2ResponseView>(kDefaultFrame);
}

// Prepares before filling, since setIndex measures the text against the width that prepared gives
// the label; until then that label's frame is empty.
std::shared_ptr<GGR2ResponseView> GGR2ResponseView::r2ResponseViewWithIndex(const std::optional<std::string>& index,
                                                                            const std::string& content) {
    auto card = r2ResponseView();
    card->prepared();
    card->setIndex(index, content);
    return card;
}

GGR2ResponseView::~GGR2ResponseView() = default;

void GGR2ResponseView::initParams() {
    QVBaseView::initParams();
    setClipsToBounds(true);
    setBackgroundColor(ui::Color::rgb255(228, 228, 228));
    layer().setCornerRadius(3);

    indexLabel_ = ui::make<ui::Label>(ui::Rect{0, 0, kBadgeSide, kBadgeSide});
    indexLabel_->setFont(ui::Font::systemFont(8));
    indexLabel_->setTextAlignment(ui::TextAlignment::Center);
    indexLabel_->setBackgroundColor(kBadgeBlue);
    indexLabel_->setTextColor(ui::Color::white());
    indexLabel_->setClipsToBounds(true);

    indexBgView_ = ui::make<ui::View>(ui::Rect{0, 0, kBadgeSide, kBadgeSide});
    indexBgView_->setBackgroundColor(kBadgeBlue.withAlpha(0.4));
    indexBgView_->setClipsToBounds(true);

    // Starts one point above the card and ends one below it, 52 points for a height of 50;
    // clipping hides both ends, and the flexible height follows later resizing.
    lineView_ = ui::make<ui::View>(ui::Rect{0, -1, 2, bounds().height() + 2});
    lineView_->setBackgroundColor(ui::Color::rgb255(194, 194, 194));
    lineView_->setAutoresizingMask(ui::Autoresizing::FlexibleHeight);

    contentLabel_ = ui::make<widgets::LinkLabel>(ui::Rect{});
    contentLabel_->setDetectsLinks(true);
    contentLabel_->setMinimumLineHeight(18);
    contentLabel_->setUserInteractionEnabled(true);
    contentLabel_->setFont(ui::Font::systemFont(13));
    contentLabel_->setTextColor(ui::Color::darkText());
    contentLabel_->setNumberOfLines(2);
    contentLabel_->setLineBreakMode(ui::LineBreakMode::TruncateMiddle);
    contentLabel_->setTextAlignment(ui::TextAlignment::Left);
    contentLabel_->setClipsToBounds(true);
    contentLabel_->setBackgroundColor(ui::Color::clear());
    contentLabel_->setVerticalAlignment(widgets::LinkLabel::VerticalAlignment::Center);
}

// Only the badge's origin is reset, and the ring takes the badge's exact frame. After a later call
// setIndex has to run again to widen the ring.
void GGR2ResponseView::prepared() {
    QVBaseView::prepared();
    const ui::EdgeInsets in = edgeInsets_;
    ui::Rect badge = indexLabel_->frame();
    badge.origin = {in.left, in.top};
    indexLabel_->setFrame(badge);
    indexBgView_->setFrame(badge);
    ui::Rect line = lineView_->frame();
    line.origin.x = badge.midX() - line.width() / 2;
    lineView_->setFrame(line);
    // With the default frame and insets the badge spans 5 to 29, so the text gets 207 - 5 - 29 =
    // 173 points by 50 - 5 - 5 = 40. The clamps keep insets larger than the card from giving
    // negative sizes.
    const double left = badge.maxX();
    contentLabel_->setFrame(ui::Rect{left, in.top, std::max(0.0, bounds().width() - in.right - left),
                                     std::max(0.0, bounds().height() - in.bottom - in.top)});
    // Added back to front: the line passes behind the ring, and the ring behind the badge. The
    // superview check lets prepared run again without adding a part twice.
    for (const auto& part :
         std::initializer_list<std::shared_ptr<ui::View>>{lineView_, indexBgView_, indexLabel_, contentLabel_}) {
        if (part->superview().get() != this) addSubview(part);
    }
}

void GGR2ResponseView::setIndex(const std::optional<std::string>& index, const std::string& whole) {
    // Cut in its middle, the label shows the text's two ends: it is given those only.
    const std::string content = outside_text::shownEnds(whole);
    indexLabel_->setText(index ? *index : std::string(kMissingIndex));
    indexLabel_->sizeToFit();
    // The longer side of the fitted number makes the badge a square, so half of it as corner
    // radius gives a circle.
    const double side = std::max(indexLabel_->frame().width(), indexLabel_->frame().height());
    indexLabel_->setFrame(ui::Rect{lineView_->center().x - side / 2, indexBgView_->center().y - side / 2, side, side});
    indexLabel_->layer().setCornerRadius(side / 2);
    // The ring shows two points on every side: a badge of 12 gets a ring of 16 with radius 8. Both
    // share one centre, so it stays put when the number changes.
    const double ring = side + kRingWidth;
    const ui::Point middle = indexLabel_->center();
    indexBgView_->setFrame(ui::Rect{middle.x - ring / 2, middle.y - ring / 2, ring, ring});
    indexBgView_->layer().setCornerRadius(ring / 2);

    contentLabel_->setText(content);
    const ui::Rect text = contentLabel_->frame();
    const double needed = ui::boundingRect(content, {text.width(), std::numeric_limits<double>::max()},
                                           ui::DrawingOptions::UsesLineFragmentOrigin, contentLabel_->font())
                              .height();
    // Shorter text pulls up the label's bottom edge and keeps its top, so it starts level with the
    // top inset instead of being centred in the full height. Longer text leaves the frame alone.
    if (needed < text.height()) {
        ui::Rect shrunk = text;
        shrunk.size.height = needed;
        contentLabel_->setFrame(shrunk);
    }
}
