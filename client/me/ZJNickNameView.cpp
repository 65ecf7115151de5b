/*
 * Builds a modal text box, checks what is typed into it and moves it on and off the screen. The
 * subviews are created with empty frames in initParams and get their real ones in prepared, once
 * the panel's size is known. Confirm and cancel report to the delegate and then go through hide,
 * which sends a report of its own. Showing and hiding share the panel's centre as state: show
 * reads it as the resting place, so the last step of hiding has to put it back.
 */
#include "me/ZJNickNameView.h"

#include <algorithm>

#include "core/GGUtil.h"
#include "foundation/Strings.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/LayerAnimation.h"

namespace {

constexpr const char* kFontName = "MicrosoftYaHei";
constexpr ui::Color kNickNameViewBorder = ui::Color::rgb255(219, 219, 219);
constexpr double kShowDuration = 0.35;
constexpr double kTiltDuration = 0.15;
constexpr double kShakeLegDuration = 0.07;

// Sets the title and colour for the normal state alone and attaches no action; setTitle later
// replaces the caption and leaves this styling in place.
std::shared_ptr<ui::Button> boxButton(const std::string& title, const ui::Color& colour) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(colour, ui::ControlState::Normal);
    button->titleLabel()->setFont(ui::Font::withName(kFontName, 17));
    button->layer().setBorderWidth(1);
    button->layer().setBorderColor(kNickNameViewBorder);
    return button;
}

}  // namespace

std::shared_ptr<ZJNickNameView> ZJNickNameView::zjNicknameViewWithBind(const std::shared_ptr<ui::View>& host) {
    return QVLockView::lockViewFrameBindView<ZJNickNameView>(host);
}

ZJNickNameView::~ZJNickNameView() = default;

std::shared_ptr<ZJNickNameView> ZJNickNameView::selfView() {
    // Needs a shared_ptr to own the box already, so it can't be used in the constructor; the
    // set-up that hands this pointer out sits in initParams instead.
    return std::static_pointer_cast<ZJNickNameView>(shared_from_this());
}

void ZJNickNameView::initParams() {
    QVLockView::initParams();
    // Overwrites an offset set earlier, so setTopOffset has to come after initParams.
    topOffset_ = kDefaultTopOffset;
    setContentSize(kPanelSize);
    // Without clipping, the square corners of the title bar and buttons would show past the
    // rounded ones, as would the point by which the buttons overhang.
    contentView()->setClipsToBounds(true);
    contentView()->layer().setCornerRadius(3);
    setBackgroundColor(ui::Color(0, 0, 0, 0.7));
    initTitleLabel();
    initInputField();
    initDescLabel();
    initButtons();
}

void ZJNickNameView::initTitleLabel() {
    titleLabel_ = ui::make<ui::Label>(ui::Rect{});
    titleLabel_->setBackgroundColor(ui::Color::rgb255(56, 205, 158));
    titleLabel_->setFont(ui::Font::withName(kFontName, 18));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setTextColor(ui::Color::white());
    titleLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    contentView()->addSubview(titleLabel_);
}

void ZJNickNameView::initInputField() {
    inputTextField_ = ui::make<ui::TextField>(ui::Rect{});
    inputTextField_->setTintColor(ui::Color::rgb255(0, 92, 254));
    inputTextField_->setFont(ui::Font::withName(kFontName, 19));
    inputTextField_->setTextColor(ui::Color::rgb255(64, 64, 64));
    inputTextField_->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    // Keeps the text 15 points from the field's left edge, in line with the description's x of 15.
    auto inset = ui::make<ui::View>(ui::Rect{0, 0, 15, 40});
    inset->setBackgroundColor(ui::Color::clear());
    inputTextField_->setLeftView(inset);
    // The box is 10 points wider than the pencil, which keeps the pencil off the field's right
    // edge.
    auto pencilBox = ui::make<ui::View>(ui::Rect{0, 0, 25, 15});
    pencilBox->setBackgroundColor(ui::Color::clear());
    auto pencil = ui::make<ui::ImageView>(ui::Rect{0, 0, 15, 15});
    pencil->setImage(ui::Image::named("icon_edit_nickname"));
    pencil->setContentMode(ui::ContentMode::ScaleAspectFit);
    pencilBox->addSubview(pencil);
    inputTextField_->setRightView(pencilBox);
    inputTextField_->setLeftViewMode(ui::TextFieldViewMode::Always);
    inputTextField_->setRightViewMode(ui::TextFieldViewMode::Always);
    // Sends each edit through shouldChangeCharactersInRange, where the length limit is applied.
    inputTextField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(selfView()));
    inputTextField_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    contentView()->addSubview(inputTextField_);
}

void ZJNickNameView::initDescLabel() {
    descLabel_ = ui::make<widgets::LinkLabel>(ui::Rect{});
    descLabel_->setBackgroundColor(ui::Color::clear());
    descLabel_->setTextColor(ui::Color::rgb255(204, 204, 204));
    descLabel_->setFont(ui::Font::withName(kFontName, 15));
    descLabel_->setTextAlignment(ui::TextAlignment::Left);
    descLabel_->setNumberOfLines(2);
    descLabel_->setVerticalAlignment(widgets::LinkLabel::VerticalAlignment::Top);
    contentView()->addSubview(descLabel_);
}

void ZJNickNameView::initButtons() {
    // Both captions repeat the fallbacks in setTitle, so change them in the two places together.
    confirmBtn_ = boxButton("确定", ui::Color::rgb255(56, 204, 158));
    confirmBtn_->addTarget<ZJNickNameView>(selfView(), ui::ControlEvent::TouchUpInside,
                                           [](ZJNickNameView& box, ui::Control&) { box.didClickConfirmAction(); });
    contentView()->addSubview(confirmBtn_);
    cancelBtn_ = boxButton("忽略", ui::Color::rgb255(153, 153, 153));
    cancelBtn_->addTarget<ZJNickNameView>(selfView(), ui::ControlEvent::TouchUpInside,
                                          [](ZJNickNameView& box, ui::Control&) { box.didClickCancelAction(); });
    contentView()->addSubview(cancelBtn_);
}

void ZJNickNameView::prepared() {
    QVLockView::prepared();
    const double w = contentSize().width;
    const double h = contentSize().height;
    titleLabel_->setFrame({0, 0, w, 40});
    inputTextField_->setFrame({0, 57, w, 40});
    descLabel_->setFrame({15, 108, w - 30, 50});
    // The buttons overlap each other and the panel's edges by a point, so only one line
    // of border shows between and around them.
    confirmBtn_->setFrame({-1, h - 45, w / 2 + 1, 46});
    // With the 265 by 213 panel, confirm spans x from -1 to 132.5 and cancel from 131.5 to 266,
    // both from y 168 to 214.
    cancelBtn_->setFrame({confirmBtn_->frame().maxX() - 1, confirmBtn_->frame().minY(), w / 2 + 2, 46});
    // A bound box waits hidden until show(); one without a host stays visible.
    if (bindView()) setHidden(true);
}

void ZJNickNameView::contentViewPrepared() {
    QVLockView::contentViewPrepared();
    // A box without a host keeps the position the base gave it. With one, only y is replaced, and
    // a later setTopOffset has no effect until this runs again.
    if (!bindView() || !contentView()) return;
    ui::Rect frame = contentView()->frame();
    frame.origin.y = topOffset_;
    contentView()->setFrame(frame);
}

// Strips spaces from a copy, so the field keeps what was typed. "a b" leaves two units and passes,
// " a " leaves one and is refused; a missing field counts as empty.
bool ZJNickNameView::isAvaliable() const {
    std::string text = inputTextField_ ? inputTextField_->text() : std::string();
    std::erase(text, ' ');
    return foundation::utf16Length(text) > 1;
}

// Each call sets all six texts: a missing one goes back to its default instead of keeping the
// previous value, so omitting text clears the field. An empty string is used as given.
void ZJNickNameView::setTitle(std::optional<std::string> title, std::optional<std::string> text,
                              std::optional<std::string> placeHolder, std::optional<std::string> description,
                              std::optional<std::string> confirmText, std::optional<std::string> cancelText) {
    titleLabel_->setText(title.value_or("设置"));
    inputTextField_->setText(text.value_or(""));
    inputTextField_->setPlaceholder(placeHolder.value_or(""));
    descLabel_->setText(description.value_or(""));
    confirmBtn_->setTitle(confirmText.value_or("确定"), ui::ControlState::Normal);
    cancelBtn_->setTitle(cancelText.value_or("忽略"), ui::ControlState::Normal);
}

std::string ZJNickNameView::text() const { return inputTextField_->text(); }
void ZJNickNameView::setText(const std::string& text) { inputTextField_->setText(text); }
std::string ZJNickNameView::placeholder() const { return inputTextField_->placeholder().value_or(""); }
void ZJNickNameView::setPlaceholder(const std::string& placeholder) { inputTextField_->setPlaceholder(placeholder); }

std::optional<bool> ZJNickNameView::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                  const std::string& replacement) {
    // Catches a replacement that is exactly one space. A pasted "a b" goes on to the length check,
    // so isAvaliable still has to strip spaces itself.
    if (replacement == " ") return false;
    return GGUtil::textField(field, range, replacement, kTextLimit);
}

void ZJNickNameView::didClickConfirmAction() {
    // A refused text leaves the box open and reports nothing; an accepted one is reported before
    // hide sends its own call.
    if (!isAvaliable()) {
        notAvaliableAnimation();
        return;
    }
    if (auto d = delegate()) d->zjNickNameViewDidConfirmWithNickname(tag(), text());
    hide();
}

void ZJNickNameView::didClickCancelAction() {
    if (auto d = delegate()) d->zjNickNameViewDidCancelWithNickname(tag(), placeholder());
    hide();
}

bool ZJNickNameView::escapeKeyPressed() {
    // False leaves the key for others when the box is hidden or detached.
    if (isHidden() || !superview()) return false;
    didClickCancelAction();
    return true;
}

void ZJNickNameView::show() {
    auto host = bindView();
    if (!host) return;
    // Added only when not already in the host, so repeated shows don't add it again. The frame is
    // taken afresh each time, to follow a host that has changed size.
    if (superview() != host) host->addSubview(self());
    if (auto parent = superview()) setFrame(parent->bounds());
    showAnimation();
    inputTextField_->becomeFirstResponder();
    // Sent once the animation has been started, without waiting for its completion.
    if (auto d = delegate()) d->zjNickNameViewDidShow(tag());
}

void ZJNickNameView::hide() {
    inputTextField_->resignFirstResponder();
    hideAnimation();
    if (auto d = delegate()) d->zjNickNameViewDidHide(tag());
}

void ZJNickNameView::showAnimation() {
    setHidden(false);
    setAlpha(0.2);
    auto panel = contentView();
    ui::Point target = panel->center();
    // A centre of exactly (0, 0) is taken as not laid out yet, and the middle of the parent is
    // used instead.
    if (target == ui::Point{0, 0}) {
        if (auto parent = superview()) target = ui::Point{parent->bounds().width() / 2, parent->bounds().height() / 2};
    }
    const double h = panel->bounds().height();
    panel->setTransform(ui::AffineTransform::identity());
    // Starts with the panel's bottom edge on the overlay's top edge: a height of 213 gives a
    // centre y of -106.5.
    panel->setCenter({target.x, -h / 2});
    panel->setTransform(ui::AffineTransform::makeRotation(kTilt));
    // The blocks hold the box weakly, so a running animation doesn't keep it alive; each one locks
    // again because the box may have gone in between.
    std::weak_ptr<ZJNickNameView> weak = selfView();
    ui::animateWithSpring(
        kShowDuration, 0, 0.5, 15, 0,
        [weak, target] {
            auto box = weak.lock();
            if (!box) return;
            box->setAlpha(1);
            box->contentView()->setCenter(target);
        },
        [weak](bool) {
            // The tilt is straightened after the drop has ended, 0.15 s on top of 0.35 s.
            ui::animate(kTiltDuration, [weak] {
                if (auto box = weak.lock()) box->contentView()->setTransform(ui::AffineTransform::identity());
            });
        });
}

void ZJNickNameView::hideAnimation() {
    auto panel = contentView();
    // Captured before the panel moves, since the drop overwrites the centre and the final block
    // needs it.
    const ui::Point target = panel->center();
    std::weak_ptr<ZJNickNameView> weak = selfView();
    ui::animate(
        kTiltDuration,
        [weak] {
            if (auto box = weak.lock()) box->contentView()->setTransform(ui::AffineTransform::makeRotation(kTilt));
        },
        [weak, target](bool) {
            auto box = weak.lock();
            if (!box) return;
            // Far enough for the whole panel to leave: with an overlay 600 high and a panel of 213
            // the centre goes to 749.1, which puts the untilted top edge at 642.6.
            const double below = box->bounds().height() + 0.7 * box->contentView()->bounds().height();
            ui::animateWithSpring(
                kShowDuration, 0, 0.8, 15, 0,
                [weak, target, below] {
                    auto b = weak.lock();
                    if (!b) return;
                    b->setAlpha(0.2);
                    b->contentView()->setCenter({target.x, below});
                },
                [weak, target](bool) {
                    auto b = weak.lock();
                    if (!b) return;
                    // Undoes the tilt, the drop and the fade while hiding the box, so the next
                    // show finds the panel at rest.
                    b->contentView()->setTransform(ui::AffineTransform::identity());
                    b->contentView()->setCenter(target);
                    b->setAlpha(1);
                    b->setHidden(true);
                });
        });
}

void ZJNickNameView::notAvaliableAnimation() {
    // Drops a shake still in progress, so quick repeated refusals start over instead of piling up.
    inputTextField_->layer().removeAllAnimations();
    auto shake = ui::LayerAnimation::keyframe("transform", {-kShakeDistance, kShakeDistance}, kShakeLegDuration);
    shake.autoreverses = true;
    shake.repeatCount = 2;
    inputTextField_->layer().addAnimation(shake, "transform");
}
