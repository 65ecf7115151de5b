/*
 * Builds and runs the post form: a title field, a growing content box and a thumbnail holder
 * stacked in a scroll view, with a counter and the tool bar outside it. Each change of the box's
 * height or of the photos moves what lies below and recomputes the scroll content size. Button
 * taps and warnings go to a weakly held delegate, which also decides whether a share toggle may
 * flip. initParams() must have built the views before prepared() wires the buttons and sets the
 * first content size.
 */
#include "circles/ZJCirclePostView.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/GGUtil.h"
#include "foundation/Strings.h"
#include "kit/UIView+QVView.h"
#include "ui/Animation.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/LayerAnimation.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Touch.h"

namespace {

constexpr double kCirclePostViewTitleHeight = 40;
constexpr double kHeightAnimation = 0.15;
constexpr double kShakeDistance = 5;
constexpr double kShakeLeg = 0.07;

// Counts the plain space alone as blank: "   " is blank, while a text holding a line break or a
// full-width space is not.
bool hasOnlySpaces(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// The white under the content box looks like more of the box: a tap on that blank (the
// scroll view itself or the empty photo holder, not a thumbnail) below the box's top
// belongs to the box.
class ContentBlankTaps : public ui::GestureRecognizerDelegate {
  public:
    // The form owns this object through blankTaps_, so a strong pointer back would keep both alive
    // for good.
    explicit ContentBlankTaps(std::weak_ptr<ZJCirclePostView> form) : form_(std::move(form)) {}
    std::optional<bool> gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer,
                                                            const ui::Touch& touch) override {
        auto form = form_.lock();
        auto scroller = recognizer.view();
        if (!form || !scroller || !form->contentTextView()) return false;
        const auto touched = touch.view();
        if (touched != scroller && touched != form->photosView()) return false;
        const ui::Point at = touch.locationInView(scroller.get());
        // The box is a subview of the scroll view, so its frame and the touch point share the same
        // scrolled coordinates. The box starts at y = 41: a tap at y = 20 is refused, one at y =
        // 300 goes to the box.
        return at.y >= form->contentTextView()->frame().y();
    }

  private:
    std::weak_ptr<ZJCirclePostView> form_;
};

}  // namespace

ZJCirclePostView::~ZJCirclePostView() = default;

// The order matters. The tool bar comes first because the scroll view ends at its top edge; the
// scroll view must exist before the fields are added to it; the photo holder is placed from the
// content box's frame and verticalGap_. The counter comes last, so it lies above the scroll view.
void ZJCirclePostView::initParams() {
    QVBaseView::initParams();
    verticalGap_ = 10;
    initToolView();
    initScrollerView();
    initTitleTextField();
    initContentTextView();
    initPhotosView();
    initNumLabel();
}

void ZJCirclePostView::prepared() {
    QVBaseView::prepared();
    preparedToolView();
    preparedScrollerView();
}

void ZJCirclePostView::initToolView() {
    toolView_ = ZJCirclePostToolView::toolView();
    // The form also works without the bar: the scroll view then reaches the bottom, and both share
    // queries answer false.
    if (!toolView_) return;
    toolView_->setFrame(ui::Rect{0, bounds().height() - ZJCirclePostToolView::kHeight, bounds().width(),
                                 ZJCirclePostToolView::kHeight});
    toolView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    addSubview(toolView_);
}

void ZJCirclePostView::initScrollerView() {
    const double bottom = toolView_ ? toolView_->frame().y() : bounds().height();
    scrollView_ = ui::make<ui::ScrollView>(ui::Rect{0, 0, bounds().width(), bottom});
    scrollView_->setContentInset(ui::EdgeInsets{64, 0, 0, 0});
    // The form starts below the header bar that lies over it.
    scrollView_->setContentOffset(ui::Point{0, -64});
    scrollView_->setAlwaysBounceVertical(true);
    scrollView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(scrollView_);
    auto me = std::static_pointer_cast<ZJCirclePostView>(self());
    blankTaps_ = std::make_shared<ContentBlankTaps>(me);
    // The tap handler holds the form weakly, since the form owns the scroll view that carries the
    // recognizer.
    auto tap = std::make_shared<ui::TapGestureRecognizer>(
        [weak = std::weak_ptr<ZJCirclePostView>(me)](ui::GestureRecognizer& recognizer) {
            if (recognizer.state() != ui::GestureState::Ended) return;
            if (auto form = weak.lock(); form && form->contentTextView_) form->contentTextView_->becomeFirstResponder();
        });
    tap->setDelegate(blankTaps_);
    scrollView_->addGestureRecognizer(tap);
}

void ZJCirclePostView::initTitleTextField() {
    const double w = bounds().width();
    titleField_ = ui::make<ui::TextField>(ui::Rect{7.5, 0, w - 15, kCirclePostViewTitleHeight});
    titleField_->setFont(ui::Font::systemFont(14));
    titleField_->setTextAlignment(ui::TextAlignment::Left);
    titleField_->setDelegate(
        std::static_pointer_cast<ui::TextFieldDelegate>(std::static_pointer_cast<ZJCirclePostView>(self())));
    scrollView_->addSubview(titleField_);
    auto line = ui::make<ui::View>(ui::Rect{0, kCirclePostViewTitleHeight, w, 1});
    line->setBackgroundColor(ui::Color::rgb255(237, 237, 237));
    line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    scrollView_->addSubview(line);
}

void ZJCirclePostView::initContentTextView() {
    // Starts at y = 41, under the 40 point title and its 1 point line.
    contentTextView_ =
        ui::make<widgets::GrowingTextView>(ui::Rect{0, kCirclePostViewTitleHeight + 1, bounds().width(), 100});
    contentTextView_->setContentInset(ui::EdgeInsets{8, 1, 8, 1});
    contentTextView_->setFont(ui::Font::systemFont(14));
    contentTextView_->setMinNumberOfLines(5);
    contentTextView_->setMaxNumberOfLines(8);
    contentTextView_->setDelegate(
        std::static_pointer_cast<widgets::GrowingTextViewDelegate>(std::static_pointer_cast<ZJCirclePostView>(self())));
    // Measured before the photo holder is made, so initPhotosView() can read the box's settled
    // frame.
    contentTextView_->refreshHeight();
    scrollView_->addSubview(contentTextView_);
}

void ZJCirclePostView::initPhotosView() {
    photosView_ =
        ui::make<ui::View>(ui::Rect{5, contentTextView_->frame().maxY() + verticalGap_, bounds().width() - 10, 30});
    scrollView_->addSubview(photosView_);
}

// Added to the form rather than to the scroll view, so it stays 25 points above the tool bar while
// the text scrolls. The flexible top margin moves it along when animatingFitHeight() resizes the
// form.
void ZJCirclePostView::initNumLabel() {
    const double toolTop = toolView_ ? toolView_->frame().y() : bounds().height();
    numLabel_ = ui::make<ui::Label>(ui::Rect{220, toolTop - 25, 80, 20});
    numLabel_->setTextAlignment(ui::TextAlignment::Right);
    numLabel_->setFont(ui::Font::systemFont(13));
    numLabel_->setTextColor(ui::Color::rgb255(203, 203, 203));
    numLabel_->setBackgroundColor(ui::Color::clear());
    numLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleTopMargin);
    numLabel_->setText(fmt::format("{}字", kContentLimit));
    addSubview(numLabel_);
}

void ZJCirclePostView::preparedToolView() {
    if (!toolView_) return;
    std::weak_ptr<ZJCirclePostView> weak = std::static_pointer_cast<ZJCirclePostView>(self());
    // Ties a button to a member function. The capture is weak because the buttons live in the
    // form's own tool bar, and a strong one would close a cycle.
    auto wire = [weak](const std::shared_ptr<ui::Button>& button, void (ZJCirclePostView::*action)()) {
        if (!button) return;
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto view = weak.lock()) ((*view).*action)();
        });
    };
    wire(toolView_->photoBtn(), &ZJCirclePostView::didClickPhotoBtn);
    wire(toolView_->sinaBtn(), &ZJCirclePostView::didClickSinaBtn);
    wire(toolView_->txBtn(), &ZJCirclePostView::didClickTxBtn);
}

// The content ends one gap below the photo holder. With a box 100 high, the holder spans 41 + 100
// + 10 = 151 to 181, and the content is 191 high.
void ZJCirclePostView::preparedScrollerView() {
    scrollView_->setContentSize(ui::Size{scrollView_->frame().width(), photosView_->frame().maxY() + verticalGap_});
}

void ZJCirclePostView::growingTextViewWillChangeHeight(widgets::GrowingTextView& view, double height) {
    // The box sizes itself once while the form is still being built.
    if (!photosView_ || !scrollView_) return;
    // The box still has its old frame here, so the holder's new top comes from the announced
    // height: for 120 it is 41 + 120 + 10 = 171.
    const double top = view.frame().y() + height + verticalGap_;
    std::weak_ptr<ZJCirclePostView> weak = std::static_pointer_cast<ZJCirclePostView>(self());
    ui::animate(
        kHeightAnimation,
        [weak, top] {
            if (auto form = weak.lock()) QVView::setTop(*form->photosView_, top);
        },
        [weak, top](bool) {
            auto form = weak.lock();
            if (!form) return;
            // Set after the move, with the holder's height read at that moment, so photos set
            // during the animation are counted. With a top of 171 and a holder 70 high, the
            // content becomes 251.
            form->scrollView_->setContentSize(ui::Size{form->scrollView_->frame().width(),
                                                       top + form->photosView_->frame().height() + form->verticalGap_});
        });
}

std::optional<bool> ZJCirclePostView::growingTextViewShouldChangeTextInRange(widgets::GrowingTextView& view,
                                                                             ui::Range range, const std::string& text) {
    auto inner = view.internalTextView();
    if (!inner) return true;
    // Read before the call below, which is handed the inner text view and may change the text.
    const bool wasEmpty = view.text().empty();
    const bool taken = GGUtil::textView(*inner, range, text, kContentLimit);
    // The height is measured again after a refused edit, or when the box was empty before it. An
    // accepted edit is counted once more in growingTextViewDidChange(), when the new text is in
    // place.
    if (!taken || wasEmpty) view.refreshHeight();
    showCount(foundation::utf16Length(view.text()));
    return taken;
}

void ZJCirclePostView::growingTextViewDidChange(widgets::GrowingTextView& view) {
    showCount(foundation::utf16Length(view.text()));
}

// Shows what is left of the limit in UTF-16 units, so an emoji outside the basic plane uses up
// two. A length of 998 shows 2, and anything above 1000 shows 0 instead of a negative number.
void ZJCirclePostView::showCount(std::size_t length) {
    const long left = std::max(0L, kContentLimit - static_cast<long>(length));
    numLabel_->setText(fmt::format("{}字", left));
}

std::optional<bool> ZJCirclePostView::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                    const std::string& text) {
    return GGUtil::textField(field, range, text, kTitleLimit);
}

void ZJCirclePostView::didClickPhotoBtn() {
    if (auto d = delegate()) d->zjCirclePostViewDidClickPhotoBtn();
}

// Does not flip the button itself. The delegate gets the state the user wants, the opposite of the
// present one, and answers through the completion, at once or later: true flips, false leaves the
// button as it is. The button is held weakly, so an answer that comes after the form has gone does
// nothing.
void ZJCirclePostView::toggleThrough(const std::shared_ptr<ui::Button>& button, bool sina) {
    auto d = delegate();
    if (!button || !d) return;
    std::weak_ptr<ui::Button> weak = button;
    auto completion = [weak](bool flip) {
        auto b = weak.lock();
        if (b && flip) b->setSelected(!b->isSelected());
    };
    if (sina) {
        d->zjCirclePostViewDidClickSinaBtn(!button->isSelected(), completion);
    } else {
        d->zjCirclePostViewDidClickTxBtn(!button->isSelected(), completion);
    }
}

void ZJCirclePostView::didClickSinaBtn() { toggleThrough(toolView_ ? toolView_->sinaBtn() : nullptr, true); }

void ZJCirclePostView::didClickTxBtn() { toggleThrough(toolView_ ? toolView_->txBtn() : nullptr, false); }

// Replaces all thumbnails and lays them out from the index, four to a row with a step of 80: index
// 5 goes to column 1, row 1, so x = 80 and y = 80. The holder and the scroll content are then
// resized to match.
void ZJCirclePostView::setPhotos(const std::vector<std::shared_ptr<ui::ImageView>>& photos) {
    QVView::removeAllSubviews(*photosView_);
    for (std::size_t i = 0; i < photos.size(); ++i) {
        const auto& photo = photos[i];
        photo->setFrame(
            ui::Rect{kThumbStep * static_cast<double>(i % 4), kThumbStep * static_cast<double>(i / 4), kThumb, kThumb});
        photo->setContentMode(ui::ContentMode::ScaleAspectFit);
        photosView_->addSubview(photo);
    }
    // Uses the last index, so four photos stay one row (3 / 4 = 0, height 70) and six make two (5
    // / 4 = 1, height 150). The empty case is split off because size() - 1 would wrap round in an
    // unsigned type.
    const double lastRowTop = photos.empty() ? 0 : kThumbStep * static_cast<double>((photos.size() - 1) / 4);
    QVView::setHeight(*photosView_, lastRowTop + kThumb);
    scrollView_->setContentSize(ui::Size{scrollView_->frame().width(), photosView_->frame().maxY() + verticalGap_});
}

// The button's selected state is the form's record of the choice; a missing bar or button means no
// sharing.
bool ZJCirclePostView::isNeedShareToSinaWeibo() const {
    auto button = toolView_ ? toolView_->sinaBtn() : nullptr;
    return button && button->isSelected();
}

bool ZJCirclePostView::isNeedShareToTencentWeibo() const {
    auto button = toolView_ ? toolView_->txBtn() : nullptr;
    return button && button->isSelected();
}

std::string ZJCirclePostView::topicTitle() const { return titleField_->text(); }

std::string ZJCirclePostView::topicContent() const { return contentTextView_->text(); }

// Resizing the form carries the scroll view, counter and tool bar along through their autoresizing
// masks. The line limit changes after the animation, and the box is then measured again; a new
// height moves the photos through growingTextViewWillChangeHeight().
void ZJCirclePostView::animatingFitHeight(double height, double duration, bool isKeyboardShow) {
    std::weak_ptr<ZJCirclePostView> weak = std::static_pointer_cast<ZJCirclePostView>(self());
    ui::animate(
        duration,
        [weak, height] {
            if (auto form = weak.lock()) QVView::setHeight(*form, height);
        },
        [weak, isKeyboardShow](bool) {
            auto form = weak.lock();
            if (!form) return;
            form->contentTextView_->setMaxNumberOfLines(isKeyboardShow ? 8 : 99);
            form->contentTextView_->refreshHeight();
        });
}

// Stops at the first problem, title before content, so the user sees one shake and one warning at
// a time even when both fields are blank.
bool ZJCirclePostView::avaliableCheck() {
    if (!checkAvaliableTitle()) {
        shareAnimationForView(*titleField_);
        showWarningMess(kEmptyTitle);
        return false;
    }
    if (!checkAvaliableContent()) {
        shareAnimationForView(*contentTextView_);
        showWarningMess(kEmptyContent);
        return false;
    }
    return true;
}

void ZJCirclePostView::showWarningMess(const std::string& mess) {
    if (auto d = delegate()) d->zjCirclePostViewAskShowPromtWithMess(mess);
}

bool ZJCirclePostView::checkAvaliableTitle() const {
    const std::string title = topicTitle();
    return !title.empty() && !hasOnlySpaces(title);
}

bool ZJCirclePostView::checkAvaliableContent() const {
    const std::string content = topicContent();
    return !content.empty() && !hasOnlySpaces(content);
}

void ZJCirclePostView::shareAnimationForView(ui::View& view) {
    // Ends a shake still running from an earlier attempt, so that repeated attempts restart it
    // instead of piling up.
    view.layer().removeAllAnimations();
    // One pass from -5 to 5 takes 0.07 seconds; with the way back and two repeats the shake lasts
    // 4 × 0.07 = 0.28 seconds.
    auto shake = ui::LayerAnimation::keyframe("transform", {-kShakeDistance, kShakeDistance}, kShakeLeg);
    shake.autoreverses = true;
    shake.repeatCount = 2;
    view.layer().addAnimation(shake, "transform");
}

void ZJCirclePostView::setPlaceholderForTitle(const std::string& title, const std::string& content) {
    titleField_->setPlaceholder(title);
    contentTextView_->setPlaceholder(content);
}
