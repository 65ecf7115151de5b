/*
 * Builds, measures, fills and paints a row of a circle's post list. cellHeightWithTitle is static,
 * so a list can ask for a height before a cell exists, and its measuring must match the title
 * label built here. setArticletitle fills the texts and places the bottom line from the right edge
 * inwards, then from the left. The card behind the content is painted in drawRect with
 * cellBackgroundColor_, which awakeFromNib and setHighlighted set.
 */
#include "circles/GGGroup2ListCell.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "circles/CircleNibs.h"
#include "foundation/Strings.h"
#include "kit/UIView+QVView.h"
#include "ui/Font.h"
#include "ui/GraphicsContext.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"
#include "ui/RemoteImage.h"

namespace {

constexpr double kRow = 78;
// Room for a second title line. The title starts at 8 and its lines are at least 29 high: one ends
// at 37, above the bottom line at 52 in a 78-point row, and two end at 66, above the bottom line
// at 78 in a 104-point row.
constexpr double kTallRow = 104;

std::shared_ptr<ui::ImageView> mark(const ui::Rect& frame, const char* image) {
    auto v = ui::make<ui::ImageView>(frame);
    v->setImage(ui::Image::named(image));
    v->setContentMode(ui::ContentMode::ScaleAspectFit);
    // Marks start hidden, and setArticletitle shows those that apply.
    v->setHidden(true);
    return v;
}

void group2ListBuildCell(ui::NibContext& nib) {
    auto cell = ui::make<GGGroup2ListCell>(ui::Rect{0, 0, 320, kRow}, ui::TableViewCellStyle::Default);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Sizes the content view before the bottom labels join it, since their flexible top margins
    // work from its size.
    cell->layoutIfNeeded();
    auto content = cell->contentView();
    content->setBackgroundColor(ui::Color::clear());
    auto avatar = ui::make<ui::ImageView>(ui::Rect{20, 12, 30, 30});
    avatar->setClipsToBounds(true);
    avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
    auto title = ui::make<widgets::LinkLabel>(ui::Rect{58, 8, GGGroup2ListCell::kTitleWidth, 58});
    title->setFont(ui::Font::withName("MicrosoftYaHei", 17));
    title->setTextColor(ui::Color::rgb255(77, 77, 77));
    title->setNumberOfLines(2);
    title->setLineBreakMode(ui::LineBreakMode::CharWrap);
    title->setBackgroundColor(ui::Color::clear());
    auto photo = mark(ui::Rect{278, 12, 22, 18}, "icon_camera");
    // This mark and the next two share one frame, so no more than one of them may be visible at a
    // time.
    auto top = mark(ui::Rect{278, 34, 22, 14}, "icon_circle_top");
    auto essence = mark(ui::Rect{278, 34, 22, 14}, "icon_circle_essence");
    auto fire = mark(ui::Rect{278, 34, 22, 14}, "icon_circle_hot");
    const auto grey = ui::Color::rgb255(153, 153, 153);
    auto author = circle_nibs::label(ui::Rect{58, kRow - 26, 90, 16}, 12, grey);
    auto school = circle_nibs::label(ui::Rect{158, kRow - 26, 65, 16}, 12, grey);
    auto time = circle_nibs::label(ui::Rect{250, kRow - 26, 50, 16}, 12, grey);
    auto count = circle_nibs::label(ui::Rect{225, kRow - 26, 20, 16}, 12, grey);
    auto countMark = mark(ui::Rect{208, kRow - 24, 14, 12}, "icon_circle_replies");
    // The replies mark is shown on each row, unlike the others made by mark().
    countMark->setHidden(false);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{author, school, time, count, countMark}) {
        // Keeps the distance to the bottom edge: a label at 52 in a 78-point row moves to 78 in a
        // 104-point one.
        v->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
    }
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{avatar, title, photo, top, essence, fire,
                                                                          author, school, time, count, countMark}) {
        content->addSubview(v);
    }
    cell->setOutlets({avatar, photo, top, essence, fire, title, author, school, time, count, countMark});
    nib.addTopLevel(cell);
}

// The title's height on at most two lines: all the row asks is whether it takes more than one,
// and a label of bounded lines lays out of a title from outside only the start they show.
double titleHeight(const std::string& title) {
    // Width, font, line count and line break must stay the same as the title label's, or the
    // height chosen won't fit the lines drawn.
    auto probe = ui::make<ui::Label>(ui::Rect{0, 0, GGGroup2ListCell::kTitleWidth, 0});
    probe->setFont(ui::Font::withName("MicrosoftYaHei", 17));
    probe->setNumberOfLines(2);
    probe->setLineBreakMode(ui::LineBreakMode::CharWrap);
    probe->setText(title);
    return probe->sizeThatFits(ui::Size{GGGroup2ListCell::kTitleWidth, std::numeric_limits<double>::max()}).height;
}

}  // namespace

void GGGroup2ListCell::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, group2ListBuildCell);
    });
}

std::shared_ptr<GGGroup2ListCell> GGGroup2ListCell::cell() {
    registerNib();
    return ui::NibRegistry::loadAs<GGGroup2ListCell>(kNibName);
}

double GGGroup2ListCell::cellHeightWithTitle(const std::optional<std::string>& title) {
    if (!title) return kRow;
    // The probe lacks the label's 29-point minimum line height, so 26 can separate one line from
    // two. With that minimum on the probe, even a one-line title would come out tall.
    return titleHeight(*title) > 26 ? kTallRow : kRow;
}

GGGroup2ListCell::~GGGroup2ListCell() = default;

void GGGroup2ListCell::awakeFromNib() {
    // Half the width, 15 for the 30-point picture, makes it round.
    if (auto avatar = articleImageView()) avatar->layer().setCornerRadius(avatar->frame().width() / 2);
    if (auto title = articleTitleLabel()) {
        title->setMinimumLineHeight(29);
        title->setVerticalAlignment(widgets::LinkLabel::VerticalAlignment::Top);
    }
    // The view itself stays clear so that the space around the card shows what lies behind the
    // row.
    setBackgroundColor(ui::Color::clear());
    cellBackgroundColor_ = ui::Color::white();
}

void GGGroup2ListCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    cellBackgroundColor_ = highlighted ? ui::Color::rgb255(236, 236, 236) : ui::Color::white();
    // The colour is used in drawRect alone, so without a redraw the change wouldn't show.
    setNeedsDisplay();
}

void GGGroup2ListCell::drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    (void)rect;
    // In a 320 by 78 row the card is 300 by 73 at (10, 2.5), with its grey line at y 74.5. The 2.5
    // points above and below put 5 points between neighbouring cards.
    const ui::Rect card = bounds().insetBy(10, 2.5);
    ctx.setFillColor(cellBackgroundColor_);
    ctx.fillRect(card);
    ctx.setFillColor(ui::Color::rgb255(204, 204, 204));
    ctx.fillRect(ui::Rect{card.x(), card.maxY() - 1, card.width(), 1});
}

void GGGroup2ListCell::setTitle(const std::string& title, bool isAskForHelp) {
    auto label = articleTitleLabel();
    if (!label) return;
    if (!isAskForHelp) {
        label->setText(title);
        return;
    }
    const std::string text = std::string(kHelpMark) + " " + title;
    // Text ranges count UTF-16 units, while size() would count bytes and reach into the title when
    // the mark isn't plain ASCII. The space after the mark is left out of the range.
    const std::size_t markLength = foundation::utf16Length(kHelpMark);
    label->setText(text, [&](ui::AttributedString& s) {
        ui::TextAttributes markLook;
        markLook.font = ui::Font::withName("MicrosoftYaHei", 12);
        markLook.foregroundColor = ui::Color::white();
        s.addAttributes(markLook, ui::Range{0, markLength});
    });
    // Follows setText because the range refers to the new text.
    label->addBackgroundFill(widgets::TextBackgroundFill{ui::Range{0, markLength}, ui::Color::rgb255(74, 218, 164), 3,
                                                         ui::EdgeInsets{2, -1, -0.7, 2}});
}

void GGGroup2ListCell::setArticletitle(const std::string& title, const std::string& author, const std::string& school,
                                       const std::string& time, const std::string& disscussCount, bool hasPhoto,
                                       bool hasVedio, bool hasAttach, bool isTop, bool isEssence, bool isFire,
                                       bool isAskForHelp) {
    setTitle(title, isAskForHelp);
    auto photo = photoSymbol();
    auto timeView = timeLabel();
    auto countView = disscussLabel();
    auto countMark = disscussSymbol();
    auto authorView = authorLabel();
    auto schoolView = schoolLabel();
    // The order of these steps matters, as each one reads frames set before it. With the photo
    // mark ending at 300 and a time 40 wide, the time starts at 260; a count 10 wide then ends at
    // 255 and starts at 245, and the replies mark ends at 243.
    if (timeView && photo) {
        timeView->setText(time);
        // The width is fitted before the right edge is set, so that the edge is placed with the
        // final width. 1000 is just a limit wider than the row.
        QVView::setWidth(*timeView, timeView->sizeThatFits(ui::Size{1000, timeView->frame().height()}).width);
        QVView::setRight(*timeView, photo->frame().maxX());
    }
    if (countView && timeView && countMark) {
        countView->setText(disscussCount);
        QVView::setWidth(*countView, countView->sizeThatFits(ui::Size{1000, countView->frame().height()}).width);
        QVView::setRight(*countView, timeView->frame().x() - 5);
        QVView::setRight(*countMark, countView->frame().x() - 2);
    }
    if (authorView) {
        authorView->setText(author);
        QVView::setWidth(
            *authorView,
            std::min(kAuthorMaxWidth, authorView->sizeThatFits(ui::Size{1000, authorView->frame().height()}).width));
    }
    if (schoolView && authorView) {
        schoolView->setText(school);
        QVView::setWidth(
            *schoolView,
            std::min(kSchoolMaxWidth, schoolView->sizeThatFits(ui::Size{1000, schoolView->frame().height()}).width));
        QVView::setLeft(*schoolView, authorView->frame().maxX() + 10);
        // Checked last, when both frames are final: a school that would run under the replies mark
        // is pulled back to end where the mark begins.
        if (countMark && schoolView->frame().maxX() > countMark->frame().x()) {
            QVView::setRight(*schoolView, countMark->frame().x());
        }
    }
    if (photo) {
        // One mark stands for all three kinds, with video before attachment before photo. A post
        // with a video and photos shows the video mark, and one with none of them shows nothing.
        photo->setHidden(!(hasPhoto || hasVedio || hasAttach));
        photo->setImage(ui::Image::named(hasVedio ? "icon_video" : hasAttach ? "icon_clip" : "icon_camera"));
    }
    // Top wins over essence and essence over fire, so a post that is all three shows just the top
    // mark in the shared frame.
    if (auto v = topOrEssenceSymbol()) v->setHidden(!isTop);
    if (auto v = essenceSymbol()) v->setHidden(isTop || !isEssence);
    if (auto v = fireSymbol()) v->setHidden(isTop || isEssence || !isFire);
}

void GGGroup2ListCell::setArticleImageUrl(const std::string& url, ImageLoaded completeBlock) {
    // Loads and ready images both go through picture_, so it sees each change made to the avatar
    // here.
    picture_.load(articleImageView(), url, kAvatarPlaceholder, std::move(completeBlock));
}

void GGGroup2ListCell::setArticleImage(const ui::Image& image) { picture_.show(articleImageView().get(), image); }
