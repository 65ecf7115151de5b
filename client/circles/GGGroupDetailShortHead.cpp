/*
 * Builds and drives the compact header of a post: author, title, reply filters and a line with the
 * number of experts. The full header creates it, becomes its delegate and calls prepared(), which
 * makes the filter items; after that it feeds it through the setters. Filter taps travel back
 * through the delegate, while a choice made elsewhere arrives through setViewTypeWithIndex(). Only
 * the title changes its height.
 */
#include "circles/GGGroupDetailShortHead.h"

#include <fmt/format.h>

#include <limits>

#include "circles/CircleNibs.h"
#include "circles/PostHeaderParts.h"
#include "core/OutsideText.h"
#include "core/ViewImageLoader.h"
#include "kit/UIView+QVView.h"
#include "ui/Font.h"
#include "ui/Layer.h"

namespace {

constexpr const char* kBackground = "icon_new_circle_detail_top";
constexpr const char* kAvatarPlaceholder = "placeholder_new_user";

std::string groupDetailShortHeadTextOf(const foundation::Value& value) { return outside_text::shown(value); }

void buildShortHead(ui::NibContext& nib) {
    auto head = ui::make<GGGroupDetailShortHead>(ui::Rect{0, 0, 320, 176});
    head->setBackgroundColor(ui::Color::rgb255(237, 237, 237));
    auto top = ui::make<ui::View>(ui::Rect{10, 10, 300, 56});
    top->setBackgroundColor(ui::Color::white());
    auto avatar = ui::make<ui::ImageView>(ui::Rect{10, 8, 40, 40});
    avatar->setClipsToBounds(true);
    auto name = circle_nibs::label(ui::Rect{60, 10, 120, 20}, 15, ui::Color::rgb255(51, 51, 51));
    auto time = circle_nibs::label(ui::Rect{190, 12, 90, 16}, 11, ui::Color::rgb255(153, 153, 153));
    auto tips = circle_nibs::label(ui::Rect{60, 32, 230, 16}, 12, ui::Color::rgb255(153, 153, 153));
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{avatar, name, time, tips}) top->addSubview(v);
    auto content = ui::make<ui::View>(ui::Rect{0, 66, 320, 40});
    auto title = circle_nibs::label(ui::Rect{15, 10, 290, 20}, 16, ui::Color::rgb255(51, 51, 51));
    // Zero lifts the line limit, so a long title wraps and setArticleTitle() can measure its full
    // height.
    title->setNumberOfLines(0);
    content->addSubview(title);
    auto count = ui::make<ui::View>(ui::Rect{0, 106, 320, 70});
    auto types = ui::make<ui::View>(ui::Rect{5, 0, 310, 40});
    types->setBackgroundColor(ui::Color::white());
    auto line = ui::make<ui::View>(ui::Rect{0, 39.5, 310, 0.5});
    line->setTag(101);
    line->setBackgroundColor(ui::Color::rgb255(221, 221, 221));
    types->addSubview(line);
    auto experts = ui::make<ui::View>(ui::Rect{0, 45, 320, 20});
    auto expertsLabel = circle_nibs::label(ui::Rect{15, 0, 290, 20}, 12, ui::Color::rgb255(0, 213, 147));
    experts->addSubview(expertsLabel);
    // Hidden until setExpertsNumber() reports at least one expert.
    experts->setHidden(true);
    count->addSubview(types);
    count->addSubview(experts);
    head->addSubview(top);
    head->addSubview(content);
    head->addSubview(count);
    // Matched to the outlet fields by position, with tips before time although the subviews are
    // added the other way round.
    head->setOutlets({top, avatar, name, tips, time, content, title, count, types, experts, expertsLabel});
    nib.addTopLevel(head);
}

}  // namespace

void GGGroupDetailShortHead::registerNib() {
    circle_nibs::registerOnce<GGGroupDetailShortHead>(kNibName, buildShortHead);
}

std::shared_ptr<GGGroupDetailShortHead> GGGroupDetailShortHead::view() {
    return circle_nibs::load<GGGroupDetailShortHead>(kNibName, buildShortHead);
}

GGGroupDetailShortHead::~GGGroupDetailShortHead() = default;

// The tap callback is created here because initTypeItems(), run later by prepared(), passes it to
// each filter item.
void GGGroupDetailShortHead::initParams() {
    QVBaseView::initParams();
    initBlocks();
}

void GGGroupDetailShortHead::prepared() {
    QVBaseView::prepared();
    if (auto top = outlets_.topView.lock()) top->layer().setCornerRadius(5);
    if (auto avatar = outlets_.authorImageView.lock()) avatar->layer().setCornerRadius(avatar->frame().width() / 2);
    initTypeItems();
}

ui::Image GGGroupDetailShortHead::backgroundImage() const { return ui::Image::named(kBackground); }

void GGGroupDetailShortHead::initBlocks() {
    // Held weakly because the header owns this callback; a strong pointer would keep the header
    // alive through its own member.
    std::weak_ptr<GGGroupDetailShortHead> weak = std::static_pointer_cast<GGGroupDetailShortHead>(self());
    responseTypeChangedAction_ = std::make_shared<GGGroupDetailTypeItem::TapAction>([weak](int tag) {
        if (auto head = weak.lock()) head->responseTypeClickAction(tag);
    });
}

void GGGroupDetailShortHead::initTypeItems() {
    auto types = outlets_.typeView.lock();
    if (!types) return;
    // Clears the previous filters first, so a second call does not leave two sets in the bar.
    for (const auto& item : typeArray_) item->removeFromSuperview();
    typeArray_ = post_header::makeTypeItems(*types, responseTypeChangedAction_);
}

// Marks the tapped filter here and leaves the rest to the delegate. The full header, acting as
// delegate, marks its own item and informs the post screen.
void GGGroupDetailShortHead::responseTypeClickAction(int tag) {
    post_header::selectTypeItem(typeArray_, tag);
    if (auto d = delegate()) d->gGGroupDetailShortHeadDidClickTypeForTag(tag);
}

void GGGroupDetailShortHead::setAuthorImage(const foundation::Value& url, const foundation::Value& name,
                                            const foundation::Value& tips, const std::string& timeString) {
    ViewImageLoader::setImageForView(outlets_.authorImageView.lock(), url, foundation::Value(kAvatarPlaceholder));
    post_header::setAuthorLine(outlets_.authorNameLabel.lock().get(), outlets_.authorTipsLabel.lock().get(),
                               outlets_.authorTimeLabel.lock().get(), groupDetailShortHeadTextOf(name),
                               groupDetailShortHeadTextOf(tips), timeString);
}

// Fits the header to the title, from the label outwards. A title 40 high gives a content area of
// 60, so the filters start at 66 + 60 = 126 and, being 70 high, end the header at 196.
void GGGroupDetailShortHead::setArticleTitle(const foundation::Value& title) {
    auto label = titleLabel();
    auto content = outlets_.contentView.lock();
    auto count = outlets_.countView.lock();
    if (!label || !content || !count) return;
    label->setText(groupDetailShortHeadTextOf(title));
    // The width is fixed and the height left open, so the result is the height of the wrapped
    // text.
    QVView::setHeight(*label,
                      label->sizeThatFits(ui::Size{label->frame().width(), std::numeric_limits<double>::max()}).height);
    // The 20 is the margin of 10 above the label, where it was built, and another 10 below.
    QVView::setHeight(*content, label->frame().height() + 20);
    QVView::setTop(*count, content->frame().maxY());
    QVView::setHeight(*this, count->frame().maxY());
}

// The filter items are made in prepared(), so counts given before it have no item to appear in.
void GGGroupDetailShortHead::setCountRepliesAll(int all, int experts, int owners) {
    post_header::setTypeCounts(typeArray_, all, experts, owners);
}

// Only changes the marking and does not call the delegate; the full header relies on this when it
// mirrors a tap, as otherwise the tap would come back to it.
void GGGroupDetailShortHead::setViewTypeWithIndex(int index) { post_header::selectTypeItem(typeArray_, index); }

// Shows or hides the experts line without moving anything: its space is part of the fixed 70 of
// the lower section, so the header's height does not depend on the number. Zero and negative
// numbers hide the line and leave its old text in place.
void GGGroupDetailShortHead::setExpertsNumber(int number) {
    auto line = expertView();
    if (!line) return;
    line->setHidden(number <= 0);
    if (number > 0) {
        // A runtime format string is not checked by the compiler, so it has to fit a single
        // integer; a mismatch would throw when the text is made.
        if (auto label = expertLabel()) label->setText(fmt::format(fmt::runtime(kExpertsFormat), number));
    }
}
