/*
 * Builds and drives the full header of a circle post. Its views are made in code and registered
 * once under an interface name; view() loads a header, and prepared() then adds the text view, the
 * compact short header, the filter items and the press handlers, so it has to run before the
 * setters can fill those parts. Setters that change a height stack the sections from top to bottom
 * again and set the header's own height to match. Author, title, filter choice and counts are also
 * passed to the short header. Taps leave through the delegate or through weakly held actions.
 */
#include "circles/GGGroupDetailHeaderView.h"

#include <fmt/format.h>

#include <mutex>

#include "circles/CircleNibs.h"
#include "circles/GGExpertView.h"
#include "circles/PostHeaderParts.h"
#include "core/OutsideText.h"
#include "core/ViewImageLoader.h"
#include "kit/UIView+QVView.h"
#include "services/AnalyticsReporter.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

// Green is the praise border while the post is not yet praised. The two greys are the border of a
// praised post and the border while a finger presses an unpraised one.
constexpr ui::Color kGreen = ui::Color::rgb255(0, 213, 147);
constexpr ui::Color kPraisedBorder = ui::Color::rgb255(153, 153, 153);
constexpr ui::Color kPressedBorder = ui::Color::rgb255(204, 204, 204);

std::string groupDetailHeaderViewTextOf(const foundation::Value& value) { return outside_text::shown(value); }

// Lays out the sections at their starting places in a 320 wide header: author 10 to 66, text 76 to
// 176, buttons 176 to 231, experts and filters 231 to 366. The setters later move whatever lies
// below the text, so these numbers only hold until content arrives.
std::shared_ptr<GGGroupDetailHeaderView> buildHeader() {
    auto header = ui::make<GGGroupDetailHeaderView>(ui::Rect{0, 0, 320, 371});
    header->setBackgroundColor(ui::Color::rgb255(237, 237, 237));
    auto author = ui::make<ui::View>(ui::Rect{10, 10, 300, 56});
    author->setBackgroundColor(ui::Color::white());
    auto avatar = ui::make<ui::ImageView>(ui::Rect{10, 8, 40, 40});
    avatar->setClipsToBounds(true);
    avatar->setContentMode(ui::ContentMode::ScaleAspectFill);
    // prepared() puts a tap action on the avatar, so touches have to reach this image view.
    avatar->setUserInteractionEnabled(true);
    auto name = circle_nibs::label(ui::Rect{60, 10, 120, 20}, 15, ui::Color::rgb255(51, 51, 51));
    auto time = circle_nibs::label(ui::Rect{190, 12, 90, 16}, 11, ui::Color::rgb255(153, 153, 153));
    auto tips = circle_nibs::label(ui::Rect{60, 32, 230, 16}, 12, ui::Color::rgb255(153, 153, 153));
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{avatar, name, time, tips}) {
        author->addSubview(v);
    }

    auto content = ui::make<ui::View>(ui::Rect{0, 76, 320, 100});
    content->setBackgroundColor(ui::Color::white());
    // Text taller than this area is cut off, which is why setArticleTitle() resizes the area
    // together with the text view inside it.
    content->setClipsToBounds(true);

    auto bottom = ui::make<ui::View>(ui::Rect{0, 176, 320, 55});
    bottom->setBackgroundColor(ui::Color::white());
    auto praise = ui::Button::withType(ui::ButtonType::Custom);
    praise->setFrame(ui::Rect{70, 15, 90, 25});
    praise->setTitle("  赞", ui::ControlState::Normal);
    praise->setTitle("  已赞", ui::ControlState::Selected);
    praise->setTitleColor(kGreen, ui::ControlState::Normal);
    praise->setTitleColor(kPraisedBorder, ui::ControlState::Selected);
    // The title stays at the left so that the right part of the button is free for the count,
    // which is a separate label laid over it.
    praise->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    if (auto l = praise->titleLabel()) l->setFont(ui::Font::withName("MicrosoftYaHei", 13));
    auto praiseCount = circle_nibs::label(ui::Rect{120, 15, 30, 25}, 13, ui::Color::rgb255(102, 102, 102));
    auto reply = ui::Button::withType(ui::ButtonType::Custom);
    reply->setFrame(ui::Rect{180, 15, 70, 25});
    reply->setTitle("回复", ui::ControlState::Normal);
    reply->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    reply->setBackgroundColor(kGreen);
    // Half of the button's height of 25, which makes both ends fully round.
    reply->layer().setCornerRadius(12.5);
    if (auto l = reply->titleLabel()) l->setFont(ui::Font::withName("MicrosoftYaHei", 13));
    bottom->addSubview(praise);
    // Added after the praise button so that the number is drawn on top of it.
    bottom->addSubview(praiseCount);
    bottom->addSubview(reply);

    auto count = ui::make<ui::View>(ui::Rect{0, 231, 320, 135});
    auto countContent = ui::make<ui::View>(ui::Rect{0, 0, 320, 90});
    countContent->setBackgroundColor(ui::Color::white());
    auto countText =
        circle_nibs::label<widgets::LinkLabel>(ui::Rect{15, 5, 290, 20}, 13, ui::Color::rgb255(102, 102, 102));
    auto strip = ui::make<ui::ScrollView>(ui::Rect{15, 28, 290, 60});
    strip->setShowsHorizontalScrollIndicator(false);
    countContent->addSubview(countText);
    countContent->addSubview(strip);
    auto types = ui::make<ui::View>(ui::Rect{5, 95, 310, 40});
    types->setBackgroundColor(ui::Color::white());
    // The hairline sits on the bottom edge of the filter bar: 39.5 + 0.5 = 40, the bar's height.
    auto line = ui::make<ui::View>(ui::Rect{0, 39.5, 310, 0.5});
    line->setTag(101);
    line->setBackgroundColor(ui::Color::rgb255(221, 221, 221));
    types->addSubview(line);
    count->addSubview(countContent);
    count->addSubview(types);

    header->addSubview(author);
    header->addSubview(content);
    header->addSubview(bottom);
    header->addSubview(count);
    // The buttons live inside the header, so a strong pointer in their handlers would form a cycle
    // and the header would never be freed.
    std::weak_ptr<GGGroupDetailHeaderView> weak = header;
    praise->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto h = weak.lock()) h->didClickPraiseBtn();
    });
    reply->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto h = weak.lock()) h->didClickResponseBtn();
    });
    // Values are matched to the Outlets fields by position. Name, tips and time are all labels, so
    // swapping them would still compile and show text in the wrong place; note that tips comes
    // before time here, unlike in the subview list above. The outlets are weak, so the view tree
    // has to keep these views alive.
    header->setOutlets({author, avatar, name, tips, time, content, bottom, praise, reply, praiseCount, count,
                        countContent, countText, strip, types});
    return header;
}

std::shared_ptr<GGGroupAttachView> buildReadersStrip() {
    auto strip = ui::make<GGGroupAttachView>(ui::Rect{0, 0, 270, 20});
    auto eye = ui::make<ui::ImageView>(ui::Rect{0, 3, 14, 14});
    eye->setImage(ui::Image::named("icon_circle_readers"));
    auto readers = circle_nibs::label(ui::Rect{18, 0, 30, 20}, 12, ui::Color::rgb255(153, 153, 153));
    auto icon = ui::make<ui::ImageView>(ui::Rect{58, 3, 14, 14});
    icon->setImage(ui::Image::named("icon_circle_replies"));
    auto replies = circle_nibs::label(ui::Rect{75, 0, 30, 20}, 12, ui::Color::rgb255(153, 153, 153));
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{eye, readers, icon, replies}) {
        strip->addSubview(v);
    }
    // The order is icon and label for readers, then icon and label for replies; each pair has the
    // same types, so a mix-up would not be caught by the compiler.
    strip->setOutlets({eye, readers, icon, replies});
    return strip;
}

std::shared_ptr<GGGroupDetailTypeItem> buildTypeItem() {
    auto item = ui::make<GGGroupDetailTypeItem>(ui::Rect{0, 0, 103, 40});
    item->setBackgroundColor(ui::Color::white());
    auto number = circle_nibs::label(ui::Rect{0, 3, 103, 18}, 15, ui::Color::rgb255(102, 102, 102));
    auto title = circle_nibs::label(ui::Rect{0, 21, 103, 16}, 12, ui::Color::rgb255(153, 153, 153));
    for (const auto& l : {number, title}) {
        l->setTextAlignment(ui::TextAlignment::Center);
        l->setHighlightedTextColor(kGreen);
        // The labels are built for a width of 103 and stretch with the item, so centred text stays
        // centred when the item is resized.
        l->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
        item->addSubview(l);
    }
    item->setOutlets(number, title);
    return item;
}

std::shared_ptr<GGExpertView> buildExpertBadge() {
    auto badge = ui::make<GGExpertView>(ui::Rect{0, 0, 100, 26});
    badge->setBackgroundColor(ui::Color::black().withAlpha(0.6));
    auto text = circle_nibs::label(ui::Rect{0, 0, 100, 26}, 12, ui::Color::white());
    text->setTextAlignment(ui::TextAlignment::Center);
    badge->addSubview(text);
    badge->setExpertsLabel(text);
    return badge;
}

// The order of these calls sets each object's index in the interface. A new object belongs at the
// end, as inserting one earlier would shift the indexes after it.
void buildGGGroupDetailHeaderViewNib(ui::NibContext& nib) {
    nib.addTopLevel(buildHeader());
    nib.addTopLevel(buildReadersStrip());
    nib.addTopLevel(buildTypeItem());
    nib.addTopLevel(buildExpertBadge());
}

}  // namespace

// Can be called any number of times and from several threads: call_once runs the body a single
// time, and the has() check leaves an interface already registered under this name in place.
void GGGroupDetailHeaderView::registerNib() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!ui::NibRegistry::has(kNibName)) ui::NibRegistry::registerNib(kNibName, buildGGGroupDetailHeaderViewNib);
    });
}

std::shared_ptr<GGGroupDetailHeaderView> GGGroupDetailHeaderView::view() {
    registerNib();
    return ui::NibRegistry::loadAs<GGGroupDetailHeaderView>(kNibName);
}

GGGroupDetailHeaderView::~GGGroupDetailHeaderView() = default;

// Creates the callbacks before prepared() needs them, because initTypeItems() hands one of them to
// the filter items.
void GGGroupDetailHeaderView::initParams() {
    QVBaseView::initParams();
    // The header's height changes with its content; top mode holds the background picture at the
    // upper edge instead of stretching it.
    if (const auto& background = backgroundImageView()) background->setContentMode(ui::ContentMode::Top);
    initBlocks();
}

// Makes one callback shared by all expert tiles and one shared by all filter items. Both hold the
// header weakly, since the header itself owns them, and do nothing once it is gone.
void GGGroupDetailHeaderView::initBlocks() {
    std::weak_ptr<GGGroupDetailHeaderView> weak = selfHeader();
    userImageClickAction_ = std::make_shared<ZJCircleListSectionHeaderUserView::ImageAction>([weak](int index) {
        auto header = weak.lock();
        if (!header) return;
        if (auto d = header->delegate()) d->gGGroupDetailHeaderDidClickUserAtIndex(index);
    });
    responseTypeChangedAction_ = std::make_shared<GGGroupDetailTypeItem::TapAction>([weak](int tag) {
        if (auto header = weak.lock()) header->responseTypeClickAction(tag);
    });
}

// Removes the old items from the bar before making new ones, so a repeated call replaces the
// filters instead of stacking a second set over the first.
void GGGroupDetailHeaderView::initTypeItems() {
    auto types = typeView();
    if (!types) return;
    for (const auto& item : typeArray_) item->removeFromSuperview();
    typeArray_ = post_header::makeTypeItems(*types, responseTypeChangedAction_);
}

// Handles a tap on one of this header's own filters: marks it here, mirrors it in the short
// header, then tells the delegate. The short header's setter only changes the marking and reports
// nothing back, so the delegate hears of the tap once.
void GGGroupDetailHeaderView::responseTypeClickAction(int tag) {
    post_header::selectTypeItem(typeArray_, tag);
    if (shortHeadView_) shortHeadView_->setViewTypeWithIndex(tag);
    if (auto d = delegate()) d->gGGroupDetailHeaderDidClickTypeForTag(tag);
}

// Selects a filter from code in both headers. Unlike a tap it does not call the delegate, so the
// post screen can use it without triggering its own handler.
void GGGroupDetailHeaderView::setViewTypeWithIndex(int index) {
    post_header::selectTypeItem(typeArray_, index);
    if (shortHeadView_) shortHeadView_->setViewTypeWithIndex(index);
}

// Finishes a loaded header. The link and image actions have to be set before this call, because
// initTextView() hands over their current values.
void GGGroupDetailHeaderView::prepared() {
    QVBaseView::prepared();
    if (auto author = outlets_.authorView.lock()) author->layer().setCornerRadius(5);
    std::weak_ptr<GGGroupDetailHeaderView> weak = selfHeader();
    if (auto avatar = authorImageView()) {
        // Half the width gives a circle for the square avatar: 40 / 2 = 20.
        avatar->layer().setCornerRadius(avatar->frame().width() / 2);
        QVView::setTapActionWithBlock(*avatar, [weak] {
            if (auto header = weak.lock()) header->didClickUserHeaderImage();
        });
    }
    if (auto praise = praiseBtn()) {
        praise->layer().setBorderWidth(1);
        praise->layer().setBorderColor(kGreen);
        praise->layer().setCornerRadius(12.5);
        // These two only recolour the border during a press. The click itself is handled by the
        // TouchUpInside target added in buildHeader().
        praise->addTarget(ui::ControlEvent::TouchDown, [weak](ui::Control&) {
            if (auto header = weak.lock()) header->praiseBtnTouchDown();
        });
        praise->addTarget(ui::ControlEvent::TouchCancel, [weak](ui::Control&) {
            if (auto header = weak.lock()) header->praiseBtnCancel();
        });
    }
    initTextView();
    shortHeadView_ = GGGroupDetailShortHead::view();
    if (shortHeadView_) {
        // The delegate is set before the short header is prepared, so its filters can report to
        // this header as soon as they exist.
        shortHeadView_->setDelegate(std::static_pointer_cast<GGGroupDetailShortHeadDelegate>(selfHeader()));
        shortHeadView_->prepared();
    }
    initTypeItems();
    if (auto strip = scrollView()) strip->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(selfHeader()));
}

void GGGroupDetailHeaderView::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    (void)scrollView;
    services::AnalyticsReporter::shared().event(kSlideEvent);
}

// The opposite direction of responseTypeClickAction(): the short header has already marked its own
// item, so only this header's items are updated before the tap is passed on.
void GGGroupDetailHeaderView::gGGroupDetailShortHeadDidClickTypeForTag(int tag) {
    post_header::selectTypeItem(typeArray_, tag);
    if (auto d = delegate()) d->gGGroupDetailHeaderDidClickTypeForTag(tag);
}

// Puts back the resting border for the current state after a press was cancelled; the same rule as
// at the end of setPraiseCount().
void GGGroupDetailHeaderView::praiseBtnCancel() {
    if (auto praise = praiseBtn()) praise->layer().setBorderColor(praise->isSelected() ? kPraisedBorder : kGreen);
}

// A pressed praised button previews green, the border it would have without the praise; an
// unpraised one turns light grey.
void GGGroupDetailHeaderView::praiseBtnTouchDown() {
    if (auto praise = praiseBtn()) praise->layer().setBorderColor(praise->isSelected() ? kGreen : kPressedBorder);
}

ui::Image GGGroupDetailHeaderView::backgroundImage() const { return ui::Image::named(kBackground); }

// Creates the text view and the readers strip inside it. Without a content area both stay null,
// which is why the setters check them before use.
void GGGroupDetailHeaderView::initTextView() {
    auto content = contentView();
    if (!content) return;
    textView_ = QVBaseView::viewWithFrame<GGDetailView>(content->bounds());
    textView_->setEdgeInsets(ui::EdgeInsets{15, 25, 0, 25});
    textView_->setTitleHeight(40);
    textView_->titleLabel()->setTextAlignment(ui::TextAlignment::Left);
    textView_->titleLabel()->setTextColor(ui::Color::rgb255(51, 51, 51));
    // Passes on the weak pointers as they are now. The header's setters for these actions only
    // store a new value and do not forward it to an existing text view.
    textView_->setDidClickLinkUrl(didClickLinkAction_);
    textView_->setDidClickImageBlock(didClickImageViewAction_);
    attachView_ = GGGroupAttachView::GGGroupAttachViewMake();
    textView_->setMidAttachView(attachView_);
    textView_->prepared();
    content->addSubview(textView_);
}

void GGGroupDetailHeaderView::setAuthorImage(const foundation::Value& url, const foundation::Value& name,
                                             const foundation::Value& tips, const std::string& timeString) {
    ViewImageLoader::setImageForView(authorImageView(), url, foundation::Value(kAvatarPlaceholder));
    post_header::setAuthorLine(authorNameLabel().get(), outlets_.authorTipsLabel.lock().get(), authorTimeLabel().get(),
                               groupDetailHeaderViewTextOf(name), groupDetailHeaderViewTextOf(tips), timeString);
    if (shortHeadView_) shortHeadView_->setAuthorImage(url, name, tips, timeString);
}

// Stacks the buttons and the counts under the text, or under the attached panel if there is one,
// and fits the header's height. With the text ending at 176 and a panel 50 high, the buttons start
// at 226, the counts at 281, and 135 of counts give a height of 416. The panel must already be in
// its place, as only its lower edge is read here.
void GGGroupDetailHeaderView::restackBelowContent() {
    auto content = contentView();
    auto bottom = bottomView();
    auto count = countView();
    if (!content || !bottom || !count) return;
    double top = content->frame().maxY();
    if (auto panel = viewWithTag(kAttachTag)) top = panel->frame().maxY();
    QVView::setTop(*bottom, top);
    QVView::setTop(*count, bottom->frame().maxY());
    QVView::setHeight(*this, count->frame().maxY());
}

void GGGroupDetailHeaderView::setArticleTitle(const foundation::Value& title, const foundation::Value& content,
                                              const std::vector<std::shared_ptr<GGImageItem>>& imagesGroup) {
    auto area = contentView();
    if (textView_ && area) {
        textView_->setTitle(title, content, imagesGroup);
        // The content height is read after setTitle(), since it depends on the new text and
        // pictures.
        QVView::setHeight(*textView_, textView_->contentHeight());
        QVView::setHeight(*area, textView_->contentHeight());
        // The panel has to follow the text's new lower edge before restackBelowContent() measures
        // from it.
        if (auto panel = viewWithTag(kAttachTag)) QVView::setTop(*panel, area->frame().maxY());
    }
    restackBelowContent();
    if (shortHeadView_) shortHeadView_->setArticleTitle(title);
}

void GGGroupDetailHeaderView::setPraiseCount(const foundation::Value& count, bool isSelected) {
    auto praise = praiseBtn();
    if (!praise) return;
    // Ends the lock that didClickPraiseBtn() puts on the button, also when the count is nil.
    praise->setEnabled(true);
    praise->setSelected(isSelected);
    auto text = praiseLabel();
    auto bottom = bottomView();
    auto reply = replyBtn();
    if (!count.isNilOrNull() && text && bottom && reply) {
        text->setText(outside_text::shown(count));
        text->sizeToFit();
        // Fits the praise button to the number and centres both buttons with a gap of 20. A number
        // 16 wide gives a button of 86, so with a reply button of 70 the left edge is (320 - 86 -
        // 20 - 70) / 2 = 72; reply then runs from 178 to 248, leaving 72 on the right too. Width
        // comes first, because each later position is derived from it.
        QVView::setWidth(*praise, text->frame().width() + 70);
        QVView::setCenterY(*text, QVView::centerY(*praise));
        QVView::setLeft(*praise, (bottom->frame().width() - praise->frame().width() - 20 - reply->frame().width()) / 2);
        QVView::setRight(*text, praise->frame().maxX() - 15);
        QVView::setLeft(*reply, praise->frame().maxX() + 20);
    }
    praise->layer().setBorderColor(isSelected ? kPraisedBorder : kGreen);
}

// Shows or folds away the experts block and refits the heights. The delegate must be set and ready
// to answer for indexes 0 to number - 1 before this call; without it the text and layout change
// but the tiles do not.
void GGGroupDetailHeaderView::setExpertsNumber(int number) {
    auto countContent = countContentView();
    auto types = typeView();
    auto count = countView();
    if (countContent && types && count) {
        if (number > 0) {
            countContent->setHidden(false);
            QVView::setTop(*types, countContent->frame().maxY() + 5);
            if (auto text = countLabel()) text->setText(fmt::format(fmt::runtime(kExpertsFormat), number));
            auto strip = scrollView();
            auto d = delegate();
            if (strip && d) {
                // The tiles are rebuilt from scratch, so those of an earlier call do not remain
                // beneath the new ones.
                QVView::removeAllSubviews(*strip);
                // Two tiles fill the visible strip. At a width of 290 each is 145 wide, so three
                // experts start at 0, 145 and 290 and make 435 of scrollable content.
                const double tileWidth = strip->frame().width() / 2;
                const double tileHeight = strip->frame().height();
                for (int i = 0; i < number; ++i) {
                    auto tile = ZJCircleListSectionHeaderUserView::ZJCircleListSectionHeaderUserViewMake();
                    tile->setImageUrl(d->gGGroupDetailHeaderUserImageAtIndex(i),
                                      d->gGGroupDetailHeaderUserNameAtIndex(i),
                                      d->gGGroupDetailHeaderUserTipsAtIndex(i));
                    tile->setFrame(ui::Rect{i * tileWidth, 0, tileWidth, tileHeight});
                    tile->setTag(i);
                    tile->setImageClickAction(userImageClickAction_);
                    strip->addSubview(tile);
                }
                strip->setContentSize(ui::Size{number * tileWidth, tileHeight});
            }
        } else {
            countContent->setHidden(true);
            // With no experts the filters move up into the place of the hidden block.
            QVView::setTop(*types, countContent->frame().y());
        }
        // Works from the inside out: the filters' lower edge gives the section's height, which
        // gives the header's. As built, experts lead to 135 and 366, no experts to 40 and 271.
        QVView::setHeight(*count, types->frame().maxY());
        QVView::setHeight(*this, count->frame().maxY());
    }
    if (shortHeadView_) shortHeadView_->setExpertsNumber(number);
}

void GGGroupDetailHeaderView::setReaders(int readers, int responses) {
    if (attachView_) attachView_->setReaders(readers, responses);
}

void GGGroupDetailHeaderView::setCountRepliesAll(int all, int experts, int owners) {
    post_header::setTypeCounts(typeArray_, all, experts, owners);
    if (shortHeadView_) shortHeadView_->setCountRepliesAll(all, experts, owners);
}

// Asks the owner to change the praise and passes the wanted state, the opposite of the current
// one. The button's look is left alone until setPraiseCount() brings the result.
void GGGroupDetailHeaderView::didClickPraiseBtn() {
    auto action = praiseClickAction_.lock();
    auto praise = praiseBtn();
    if (!action || !*action || !praise) return;
    // Blocks further taps until setPraiseCount() is called, so the owner has to call it after a
    // failed request as well. A missing or empty action returns earlier and leaves the button
    // usable.
    praise->setEnabled(false);
    (*action)(!praise->isSelected());
}

void GGGroupDetailHeaderView::didClickResponseBtn() {
    // The tap is counted even if no reply action is set.
    services::AnalyticsReporter::shared().event(kReplyEvent);
    if (auto action = responseClickAction_.lock(); action && *action) (*action)();
}

// The panel gets the width of the text area but keeps its own height, which the caller should have
// settled beforehand because the sections below are placed by it.
void GGGroupDetailHeaderView::setAttachsView(const std::shared_ptr<ui::View>& view) {
    // Removed first, so that the tag lookup in restackBelowContent() finds the new panel and not
    // the old one.
    if (auto old = viewWithTag(kAttachTag)) old->removeFromSuperview();
    if (view) {
        auto content = contentView();
        view->setTag(kAttachTag);
        if (content) {
            QVView::setLeft(*view, 0);
            QVView::setWidth(*view, content->frame().width());
            QVView::setTop(*view, content->frame().maxY());
        }
        addSubview(view);
    }
    restackBelowContent();
}

void GGGroupDetailHeaderView::didClickUserHeaderImage() {
    services::AnalyticsReporter::shared().event(kAuthorEvent);
    if (auto d = delegate()) d->gGGroupDetailHeaderDidClickUserHeaderImage();
}
