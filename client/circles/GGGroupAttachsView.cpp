/*
 * Builds the panel in initParams, then refills it on each refresh. addAttachByType queues a button
 * in itemsArray_ and its info in itemInfos_; layoutSubviews moves the queued buttons onto the
 * card, sizes the panel around them and empties the queue. itemInfos_ stays filled, because a
 * tapped button finds its info there by tag. cleanAttachs empties both lists and collapses the
 * card, so it has to come before the next round of files.
 */
#include "circles/GGGroupAttachsView.h"

#include "foundation/Strings.h"
#include "kit/UIView+QVView.h"
#include "ui/Font.h"
#include "ui/Layer.h"

namespace {

constexpr ui::Color kCardColor = ui::Color::rgb255(233, 233, 233);
constexpr ui::Color kLightText = ui::Color::rgb255(196, 196, 196);
constexpr ui::Color kDarkText = ui::Color::rgb255(153, 153, 153);

// Gives the start and length in UTF-16 units, not bytes, for use as attribute ranges. In
// "已有12个孩子获得以上资料" the part "12" yields {2, 2}, although it begins at byte 6 in UTF-8. An empty or
// absent part yields the empty range {0, 0}.
ui::Range firstOccurrence(const std::string& text, const std::string& part) {
    if (part.empty()) return {0, 0};
    const auto at = text.find(part);
    if (at == std::string::npos) return {0, 0};
    return {foundation::utf16Length(std::string_view(text).substr(0, at)), foundation::utf16Length(part)};
}

}  // namespace

GGGroupAttachsView::~GGGroupAttachsView() = default;

void GGGroupAttachsView::initParams() {
    QVBaseView::initParams();
    // The insets are set before the init calls below because initContentView computes the card's
    // frame from them.
    edgeInsets_ = ui::EdgeInsets{0, 25, 0, 25};
    contentEdgeInsets_ = ui::EdgeInsets{8, 10, 8, 10};
    contentVerticalGap_ = 10;
    itemInfos_.clear();
    itemsArray_.clear();
    initContentView();
    initBottomBtn();
    initBottomLabel();
    // A long press on the panel does nothing (it must not reach the post behind it).
    QVView::setLongPressActionWithBlock(*this, [] {});
}

void GGGroupAttachsView::paramsPrepared() { QVBaseView::paramsPrepared(); }

void GGGroupAttachsView::prepared() {
    QVBaseView::prepared();
    setBackgroundColor(ui::Color::white());
    layoutSubviews();
}

void GGGroupAttachsView::initContentView() {
    // The card starts with height 0, which layoutSubviews reads as "no files" until buttons are
    // queued.
    contentView_ = ui::make<ui::View>(
        ui::Rect{edgeInsets_.left, edgeInsets_.top, bounds().width() - edgeInsets_.left - edgeInsets_.right, 0});
    contentView_->setBackgroundColor(kCardColor);
    contentView_->layer().setCornerRadius(3);
    contentView_->setClipsToBounds(true);
    contentView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    addSubview(contentView_);
}

void GGGroupAttachsView::initBottomBtn() {
    bottomBtn_ = QVButton::button();
    bottomBtn_->setTitle(kShareTitle, ui::ControlState::Normal);
    bottomBtn_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    if (auto label = bottomBtn_->titleLabel()) label->setFont(ui::Font::withName("MicrosoftYaHei", 15));
    bottomBtn_->setFaceColor(ui::Color::rgb255(247, 166, 165));
    bottomBtn_->setSideColor(ui::Color::rgb255(209, 139, 137));
    // Half of kShareButtonHeight, so the ends are fully round; the two must change together.
    bottomBtn_->setRadius(20);
    bottomBtn_->setMargin(3);
    bottomBtn_->setContentEdgeInsets(ui::EdgeInsets{3, 10, 0, 0});
    bottomBtn_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    bottomBtn_->addAttachImage(ui::Image::named("icon_heart"), ui::Rect{0, 10.5, 24, 19});
    // The panel owns the button and the button holds this closure, so a strong capture would form
    // a cycle and keep the panel alive.
    std::weak_ptr<GGGroupAttachsView> weak = std::static_pointer_cast<GGGroupAttachsView>(self());
    bottomBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto view = weak.lock()) view->bottomButtonAction();
    });
    addSubview(bottomBtn_);
}

void GGGroupAttachsView::initBottomLabel() {
    bottomLabel_ = ui::make<ui::Label>(ui::Rect{});
    bottomLabel_->setTextAlignment(ui::TextAlignment::Center);
    bottomLabel_->setBackgroundColor(ui::Color::clear());
    bottomLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    addSubview(bottomLabel_);
}

// Stacks the queued buttons and derives every height from the card's. For two files the card is 8
// + 46 + 10 + 46 + 8 = 118 high, the share button starts at 128, the count line at 168, and the
// panel is 193 high.
void GGGroupAttachsView::layoutSubviews() {
    QVBaseView::layoutSubviews();
    const double width = bounds().width() - edgeInsets_.left - edgeInsets_.right;
    // Without queued buttons the card keeps its present height, so a later layout pass does not
    // collapse a filled panel.
    double cardHeight = contentView_->frame().height();
    if (!itemsArray_.empty()) {
        double y = contentEdgeInsets_.top;
        for (const auto& button : itemsArray_) {
            ui::Rect frame = button->frame();
            frame.origin.y = y;
            button->setFrame(frame);
            contentView_->addSubview(button);
            y += frame.height() + contentVerticalGap_;
        }
        // The loop adds a gap after the last button too; it is taken off again here.
        cardHeight = y + contentEdgeInsets_.bottom - contentVerticalGap_;
        // The buttons now live on as subviews of the card. Emptying the queue keeps later passes
        // from adding them again.
        itemsArray_.clear();
    }
    // The gap of 10 below the card is dropped when there is no card, which puts the share button
    // at the top inset.
    const double buttonTop = cardHeight > 0 ? edgeInsets_.top + cardHeight + 10 : edgeInsets_.top;
    const double lineTop = buttonTop + kShareButtonHeight;
    // The panel takes its height first: its parts keep their distance to its bottom when
    // it resizes, so they are placed after.
    ui::Rect own = frame();
    own.size.height = lineTop + kCountLineHeight + edgeInsets_.bottom;
    // The frame is set only when the height differs, so a pass that changes nothing does not
    // resize the panel.
    if (own != frame()) setFrame(own);
    contentView_->setFrame(ui::Rect{edgeInsets_.left, edgeInsets_.top, width, cardHeight});
    bottomBtn_->setFrame(ui::Rect{edgeInsets_.left, buttonTop, width, kShareButtonHeight});
    bottomLabel_->setFrame(ui::Rect{edgeInsets_.left, lineTop, width, kCountLineHeight});
}

void GGGroupAttachsView::setAttributeString(const ui::AttributedString& text) { bottomLabel_->setAttributedText(text); }

void GGGroupAttachsView::setAttachCount(long count) {
    setAttributeString(createAttributedStringByPrefix("已有", std::to_string(count), "个孩子获得以上资料"));
}

// Returns the panel to its state without files: a card of height 0 and a total height of 0 + 40 +
// 25 + 0 = 65. The zero card height matters, since layoutSubviews would otherwise go on reserving
// room for the removed buttons.
void GGGroupAttachsView::cleanAttachs() {
    QVView::removeAllSubviews(*contentView_);
    itemInfos_.clear();
    itemsArray_.clear();
    ui::Rect own = frame();
    own.size.height = edgeInsets_.top + kShareButtonHeight + kCountLineHeight + edgeInsets_.bottom;
    setFrame(own);
    ui::Rect card = contentView_->frame();
    card.size.height = 0;
    contentView_->setFrame(card);
    ui::Rect button = bottomBtn_->frame();
    button.origin.y = edgeInsets_.top;
    bottomBtn_->setFrame(button);
    ui::Rect line = bottomLabel_->frame();
    line.origin.y = button.maxY();
    bottomLabel_->setFrame(line);
}

void GGGroupAttachsView::addAttachByType(int kind, const std::string& title, const std::optional<std::string>& info) {
    // Leaving before either list grows keeps button tags and itemInfos_ in step.
    if (!info) return;
    itemInfos_.push_back(*info);
    auto button = createButtonByType(kind, title);
    // The tag is the button's position in the queue and is later used as an index into itemInfos_.
    // The two agree as long as both lists started empty, which is what cleanAttachs provides.
    button->setTag(static_cast<int>(itemsArray_.size()));
    itemsArray_.push_back(button);
}

// Places the queued buttons at once instead of waiting for the next layout pass.
void GGGroupAttachsView::updateAttachs() { layoutSubviews(); }

std::shared_ptr<QVButton> GGGroupAttachsView::createButtonByType(int kind, const std::string& title) {
    const double width = contentView_->frame().width() - contentEdgeInsets_.left - contentEdgeInsets_.right;
    auto button = QVButton::button();
    // The top is left at 0 here; layoutSubviews sets the real one when it stacks the button.
    button->setFrame(ui::Rect{contentEdgeInsets_.left, 0, width, kButtonHeight});
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    if (auto label = button->titleLabel()) {
        label->setFont(ui::Font::withName("MicrosoftYaHei", 14));
        label->setNumberOfLines(2);
        label->setLineBreakMode(ui::LineBreakMode::CharWrap);
    }
    const TypeConfig config = configForType(kind);
    button->setFaceColor(config.faceColor);
    button->setSideColor(config.sideColor);
    button->setRadius(3);
    button->setMargin(3);
    // The side insets keep the title clear of both pictures: the type icon covers 10 to 36 on the
    // left, and the arrow sits on the right.
    button->setContentEdgeInsets(ui::EdgeInsets{3, 40, 0, 40});
    const double half = button->frame().height() / 2;
    button->addAttachImage(ui::Image::named(config.imageName), ui::Rect{10, half - 13, 26, 26});
    // The arrow is placed by the share button's width, so that button must have been laid out
    // already. In a panel 320 wide the share button is 270 and this one 250, so the arrow spans
    // 215 to 243.
    button->addAttachImage(ui::Image::named("icon_down"),
                           ui::Rect{bottomBtn_->frame().width() - 55, half - 14, 28, 28});
    std::weak_ptr<GGGroupAttachsView> weak = std::static_pointer_cast<GGGroupAttachsView>(self());
    button->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
        if (auto view = weak.lock()) view->attachButtonAction(sender);
    });
    return button;
}

void GGGroupAttachsView::bottomButtonAction() {
    // Locking keeps the action alive during the call. Nothing happens if its owner has released it
    // or the function is empty.
    if (auto action = didClickBottomButtonAction_.lock(); action && *action) (*action)();
}

void GGGroupAttachsView::attachButtonAction(const ui::View& button) {
    auto action = didClickAttachButtonAction_.lock();
    if (!action || !*action) return;
    const int tag = button.tag();
    // A tag can outlast its entry if itemInfos_ was emptied in the meantime, so the range is
    // tested before indexing.
    if (tag < 0 || tag >= static_cast<int>(itemInfos_.size())) return;
    (*action)(itemInfos_[tag]);
}

ui::AttributedString GGGroupAttachsView::createAttributedStringByPrefix(const std::string& prefix,
                                                                        const std::string& mid,
                                                                        const std::string& suffix) {
    const std::string whole = prefix + mid + suffix;
    ui::AttributedString text(whole);
    text.addForegroundColor(kLightText, firstOccurrence(whole, prefix));
    text.addForegroundColor(kDarkText, firstOccurrence(whole, mid));
    text.addForegroundColor(kLightText, firstOccurrence(whole, suffix));
    text.addFont(ui::Font::withName("MicrosoftYaHei", 11), ui::Range{0, text.length()});
    return text;
}

// Unknown kinds fall to the default, so a new kind still gets a complete button with the
// "icon_pdf" look.
GGGroupAttachsView::TypeConfig GGGroupAttachsView::configForType(int kind) {
    switch (kind) {
        case 1: return {ui::Color::rgb255(99, 206, 129), ui::Color::rgb255(83, 178, 109), "icon_word"};
        case 2: return {ui::Color::rgb255(122, 207, 99), ui::Color::rgb255(97, 184, 74), "icon_excel"};
        case 3: return {ui::Color::rgb255(187, 221, 68), ui::Color::rgb255(152, 181, 48), "icon_ppt"};
        case 4: return {ui::Color::rgb255(211, 221, 68), ui::Color::rgb255(180, 191, 30), "icon_zip"};
        default: return {ui::Color::rgb255(98, 207, 173), ui::Color::rgb255(76, 189, 152), "icon_pdf"};
    }
}
