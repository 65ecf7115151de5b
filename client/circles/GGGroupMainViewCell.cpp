/*
 * Builds, fills and paints one row of the circle list. The nib builder lays out the subviews at
 * fixed frames, adds them to the content view and stores them in the cell as weak outlets.
 * setImageWithImageUrlString writes one circle's data through those outlets and can run again on
 * the same cell for another circle. The white card is no view of its own: drawRect paints it
 * behind the subviews in cellBackgroundColor_, which setHighlighted switches. registerNib has to
 * run before a cell can be made under kNibName.
 */
#include "circles/GGGroupMainViewCell.h"

#include <mutex>

#include "circles/CircleNibs.h"
#include "core/ViewImageLoader.h"
#include "foundation/Strings.h"
#include "foundation/Value.h"
#include "kit/UIView+QVView.h"
#include "ui/AttributedString.h"
#include "ui/GraphicsContext.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"
#include "ui/TextLayout.h"

namespace {

// The frames below are laid out for this width: the texts start at x = 120 and the widest ones end
// at 120 + 184 = 304, inside the card's right edge at 310.
constexpr double kGroupMainWidth = 320;
constexpr ui::Color kTitleColor = ui::Color::rgb255(51, 51, 51);
constexpr ui::Color kCountColor = ui::Color::rgb255(120, 120, 120);
constexpr ui::Color kTeacherColor = ui::Color::rgb255(56, 204, 158);
constexpr ui::Color kShortTitleColor = ui::Color::rgb255(153, 153, 153);
constexpr ui::Color kTimeColor = ui::Color::rgb255(204, 204, 204);
constexpr ui::Color kHighlightColor = ui::Color::rgb255(236, 236, 236);

}  // namespace

// Befriended by the cell, so that it can fill the private outlets.
struct GGGroupMainViewCellNib {
    static void build(ui::NibContext& nib) {
        auto cell = ui::make<GGGroupMainViewCell>(ui::Rect{0, 0, kGroupMainWidth, GGGroupMainViewCell::cellHeight()},
                                                  ui::TableViewCellStyle::Default);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // The cell and its content view stay clear because the card is drawn by the cell itself in
        // drawRect; an opaque content view would cover it.
        cell->setBackgroundColor(ui::Color::clear());
        cell->layoutIfNeeded();
        const auto& content = cell->contentView();
        content->setBackgroundColor(ui::Color::clear());

        // The card: the picture on its left edge, the texts to its right.
        auto image = ui::make<ui::ImageView>(ui::Rect{10, 10, 100, 130});
        image->setContentMode(ui::ContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        content->addSubview(image);

        // Ends at 120 + 128 = 248, which leaves 4 points before the teachers-only mark at 252.
        auto title = circle_nibs::label({120, 18, 128, 20}, 16, kTitleColor);
        content->addSubview(title);

        auto teacher = circle_nibs::label({252, 19, 50, 18}, 11, ui::Color::white());
        // The mark's text is fixed here; filling a row only hides or shows the label.
        teacher->setText(GGGroupMainViewCell::kOnlyTeacherText);
        teacher->setTextAlignment(ui::TextAlignment::Center);
        teacher->setBackgroundColor(kTeacherColor);
        teacher->layer().setCornerRadius(3);
        teacher->setClipsToBounds(true);
        content->addSubview(teacher);

        auto shortTitle = ui::make<widgets::LinkLabel>(ui::Rect{120, 44, 184, 38});
        shortTitle->setBackgroundColor(ui::Color::clear());
        content->addSubview(shortTitle);

        auto postsCaption = circle_nibs::label({120, 88, 30, 16}, 12, kShortTitleColor);
        postsCaption->setText("话题");
        content->addSubview(postsCaption);
        auto today = circle_nibs::label({150, 88, 60, 16}, 12, kCountColor);
        content->addSubview(today);
        auto membersCaption = circle_nibs::label({210, 88, 30, 16}, 12, kShortTitleColor);
        membersCaption->setText("成员");
        content->addSubview(membersCaption);
        auto members = circle_nibs::label({240, 88, 60, 16}, 12, kCountColor);
        content->addSubview(members);

        auto strip = ui::make<ui::ScrollView>(ui::Rect{120, 110, 184, 24});
        strip->setShowsHorizontalScrollIndicator(false);
        strip->setBackgroundColor(ui::Color::clear());
        content->addSubview(strip);

        // The outlets are weak and the local pointers end with this function, so each view must
        // have been added to the content view, or its accessor would return null.
        cell->groupImageView_ = image;
        cell->titleLabel_ = title;
        cell->jurisdictionLabel_ = teacher;
        cell->todayLabel_ = today;
        cell->memberLabel_ = members;
        cell->imagesGroupScroller_ = strip;
        cell->shortArticleTitleLabel_ = shortTitle;
        nib.addTopLevel(cell);
    }
};

void GGGroupMainViewCell::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A builder already registered under this name is left in place.
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, GGGroupMainViewCellNib::build);
    });
}

GGGroupMainViewCell::~GGGroupMainViewCell() = default;

// Needs the outlets set beforehand: without the short title label its styling is skipped in
// silence.
void GGGroupMainViewCell::awakeFromNib() {
    setClipsToBounds(true);
    articleFont_ = ui::Font::withName("MicrosoftYaHei", 13);
    if (auto shortTitle = shortArticleTitleLabel()) {
        shortTitle->setVerticalAlignment(widgets::LinkLabel::VerticalAlignment::Top);
        shortTitle->setLineBreakMode(ui::LineBreakMode::WordWrap);
        // Limits what is shown to two lines; the measuring in setImageWithImageUrlString lifts
        // this limit in its own copy of the style.
        shortTitle->setNumberOfLines(2);
    }
    cellBackgroundColor_ = ui::Color::white();
}

// Sets every text and the mark on each call, empty values included, so that a refilled cell keeps
// none of the last circle's. A label whose outlet is gone is skipped.
void GGGroupMainViewCell::setImageWithImageUrlString(const std::string& imageUrl, const std::string& title,
                                                     const std::string& shortTitle,
                                                     const std::optional<std::string>& timeString,
                                                     const std::string& todayCount, const std::string& memberCount,
                                                     bool onlyTeacher,
                                                     const std::vector<std::string>& imagesUrlsArray) {
    ViewImageLoader::setImageForView(groupImageView(), foundation::Value(imageUrl),
                                     foundation::Value(kCircleImagePlaceholder));
    if (auto l = titleLabel()) l->setText(title);
    if (auto l = shortArticleTitleLabel()) {
        // Without a short title the time is left out too, even when one was passed.
        if (shortTitle.empty()) {
            l->setText("");
        } else {
            const std::string time = timeString.value_or("");
            // Both the measuring and the final text go through this one function, so the line
            // counts are taken with the same fonts and spacing that are shown.
            const auto text = [&](const std::string& separator, const std::string& timePart) {
                ui::AttributedString joined(shortTitle + separator + timePart);
                // Ranges count UTF-16 units, not bytes. With the title "新话题", two spaces and
                // "1天前", the title gets {0, 3} and the time {5, 3}; byte lengths would reach past
                // the text.
                const std::size_t titleLength = foundation::utf16Length(shortTitle);
                if (titleLength > 0) {
                    ui::ParagraphStyle paragraph;
                    paragraph.lineSpacing = 2;
                    paragraph.lineBreakMode = ui::LineBreakMode::CharWrap;
                    ui::TextAttributes attributes;
                    attributes.font = articleFont_;
                    attributes.foregroundColor = kShortTitleColor;
                    attributes.paragraphStyle = paragraph;
                    joined.addAttributes(attributes, ui::Range{0, titleLength});
                }
                const std::size_t timeLength = foundation::utf16Length(timePart);
                if (timeLength > 0) {
                    ui::TextAttributes attributes;
                    attributes.font = ui::Font::systemFont(13);
                    attributes.foregroundColor = kTimeColor;
                    joined.addAttributes(attributes,
                                         ui::Range{titleLength + foundation::utf16Length(separator), timeLength});
                }
                return joined;
            };
            // "1天前" broken as "1" / "天前" reads as two words: when the time would not end
            // on the line it starts on, it starts a line of its own.
            std::string separator = "  ";
            // Compares the lines needed with the whole time and with only its first unit. If the
            // title leaves room for just "1", the first unit gives 1 line and "1天前" gives 2, so
            // the separator becomes a line break. If even "1" wraps, both give 2 and the spaces
            // stay.
            if (!time.empty()) {
                ui::TextStyle style = l->textStyle();
                // Counts without the label's limit of two lines, which could hide a time broken
                // between the second and third line.
                style.numberOfLines = 0;
                const ui::Size width{l->frame().width(), 0};
                const std::string firstUnit = foundation::utf16Prefix(time, 1);
                if (ui::measureText(text(separator, time), style, width).lineCount >
                    ui::measureText(text(separator, firstUnit), style, width).lineCount)
                    separator = "\n";
            }
            l->setAttributedText(text(separator, time));
        }
    }
    if (auto l = todayLabel()) l->setText(todayCount);
    if (auto l = memberLabel()) l->setText(memberCount);
    if (auto l = jurisdictionLabel()) l->setHidden(!onlyTeacher);

    if (auto strip = imagesGroupScroller()) {
        // The avatars are made anew on each fill; without this the last circle's would stay
        // underneath.
        QVView::removeAllSubviews(*strip);
        // Avatars are squares as high as the strip, cut to circles by half that side: 24 high
        // gives a radius of 12, at x = 0, 34, 68.
        const double side = strip->frame().height();
        double x = 0;
        for (const auto& url : imagesUrlsArray) {
            auto avatar = ui::make<ui::ImageView>(ui::Rect{x, 0, side, side});
            avatar->layer().setCornerRadius(side / 2);
            avatar->setClipsToBounds(true);
            avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
            ViewImageLoader::setImageForView(avatar, foundation::Value(url),
                                             foundation::Value(kMemberImagePlaceholder));
            strip->addSubview(avatar);
            x += side + 10;
        }
        // x has moved past the last avatar and its gap, so three avatars give a width of 102, and
        // an empty list gives 0.
        strip->setContentSize({x, side});
    }
}

void GGGroupMainViewCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    cellBackgroundColor_ = highlighted ? kHighlightColor : ui::Color::white();
    // The colour is only stored above; the card changes when this request leads to drawRect.
    // `animated` reaches the base class alone, so the colour switches without a fade.
    setNeedsDisplay();
}

void GGGroupMainViewCell::drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    ui::TableViewCell::drawRect(ctx, rect);
    auto image = groupImageView();
    if (!image) return;
    ctx.setFillColor(cellBackgroundColor_);
    // The card follows the picture's top, left and height and the cell's width: 320 wide gives a
    // card at 10, 10 of 300 by 130, and a wider cell keeps the 10 point margin on the right.
    ctx.fillRect(ui::Rect{image->frame().x(), image->frame().y(), bounds().width() - 20, image->frame().height()});
}
