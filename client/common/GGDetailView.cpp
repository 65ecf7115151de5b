/*
 * Stacks a piece of user content into one column inside a scroll view and reports the height it
 * came to. initParams builds the views with default insets, prepared works their frames out again
 * once the owner has set its own, and each setTitle empties the scroll view and refills it from
 * the top down. The content size written at the end of that pass is what contentHeight hands back.
 * Taps on links and pictures leave through weakly held callbacks, which are looked up again at
 * each tap.
 */
#include "common/GGDetailView.h"

#include <limits>

#include "core/NSString+Blank.h"
#include "core/OutsideText.h"
#include "core/ViewImageLoader.h"
#include "kit/UIView+QVView.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/TapGestureRecognizer.h"

namespace {

// A fixed gap under the text, whatever imageGap says.
constexpr double kTextGap = 10;
constexpr double kTitleGap = 5;

}  // namespace

GGDetailView::~GGDetailView() = default;

// The order matters: the title label takes its width from the scroll view and the insets, and the
// content label takes its place and width from the title label.
void GGDetailView::initParams() {
    QVBaseView::initParams();
    edgeInsets_ = ui::EdgeInsets{0, 10, 10, 10};
    titleHeight_ = 45;
    imageGap_ = 10;
    initScrollView();
    initTitleLabel();
    initContentLabel();
}

void GGDetailView::paramsPrepared() { QVBaseView::paramsPrepared(); }

// Works the frames out again because the insets and title height may have changed since
// initParams: a 320 wide scroll view with 10 at each side leaves a column of 300. The middle view
// keeps its own height, and its top of 0 holds only until setTitle places it.
void GGDetailView::prepared() {
    QVBaseView::prepared();
    const double width = scrollView_->bounds().width() - edgeInsets_.left - edgeInsets_.right;
    titleLabel_->setFrame(ui::Rect{edgeInsets_.left, edgeInsets_.top, width, titleHeight_});
    contentLabel_->setFrame(ui::Rect{edgeInsets_.left, titleLabel_->frame().maxY(), width, 0});
    if (midAttachView_) {
        midAttachView_->setFrame(ui::Rect{edgeInsets_.left, 0, width, midAttachView_->frame().height()});
    }
    // This is the one place that acts on the flag, so it has to be set before prepared().
    if (isOpenCopy_) {
        // This view owns the recognizer, which owns its handler; a strong pointer in there would
        // close a cycle and keep the view alive.
        std::weak_ptr<GGDetailView> weak = selfDetail();
        copyRecognizer_ = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
            if (recognizer.state() != ui::GestureState::Ended) return;
            if (auto view = weak.lock()) view->nonLinkedPartOfLabelWasTapped(recognizer);
        });
        // Touches still go on to the label, so its links work alongside this tap.
        copyRecognizer_->setCancelsTouchesInView(false);
        copyRecognizer_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(selfDetail()));
        contentLabel_->addGestureRecognizer(copyRecognizer_);
        setClipsToBounds(false);
    }
}

void GGDetailView::initScrollView() {
    scrollView_ = ui::make<ui::ScrollView>(bounds());
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setBounces(false);
    scrollView_->setBouncesZoom(false);
    scrollView_->setDelaysContentTouches(true);
    scrollView_->setCanCancelContentTouches(true);
    scrollView_->setUserInteractionEnabled(true);
    scrollView_->setScrollEnabled(false);
    scrollView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(scrollView_);
}

void GGDetailView::initTitleLabel() {
    const double width = scrollView_->bounds().width() - edgeInsets_.left - edgeInsets_.right;
    titleLabel_ = ui::make<widgets::LinkLabel>(ui::Rect{edgeInsets_.left, edgeInsets_.top, width, titleHeight_});
    titleLabel_->setVerticalAlignment(widgets::LinkLabel::VerticalAlignment::Top);
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    titleLabel_->setClipsToBounds(true);
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setFont(ui::Font::withName("MicrosoftYaHei", 17));
    titleLabel_->setTextColor(ui::Color::rgb255(77, 77, 77));
}

void GGDetailView::initContentLabel() {
    contentLabel_ = ui::make<widgets::LinkLabel>(
        ui::Rect{edgeInsets_.left, titleLabel_->frame().maxY(), titleLabel_->frame().width(), 0});
    contentLabel_->setDetectsLinks(true);
    contentLabel_->setMinimumLineHeight(30);
    contentLabel_->setUserInteractionEnabled(true);
    contentLabel_->setFont(ui::Font::withName("MicrosoftYaHei", 15));
    contentLabel_->setTextColor(ui::Color::rgb255(102, 102, 102));
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
    contentLabel_->setTextAlignment(ui::TextAlignment::Left);
    contentLabel_->setClipsToBounds(true);
    contentLabel_->setBackgroundColor(ui::Color::clear());
    contentLabel_->setDelegate(std::static_pointer_cast<widgets::LinkLabelDelegate>(selfDetail()));
}

void GGDetailView::nonLinkedPartOfLabelWasTapped(ui::GestureRecognizer& recognizer) {
    contentLabel_->nonLinkedPartOfLabelWasTapped(recognizer);
}

// Asked for the copy tap, as prepared() makes this view its delegate; the touch is read in the
// content label's own coordinates.
std::optional<bool> GGDetailView::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer,
                                                                      const ui::Touch& touch) {
    if (recognizer.view() != contentLabel_) return true;
    // A link keeps its own tap: the copy menu only answers the plain text.
    return !contentLabel_->linkAtPoint(touch.locationInView(contentLabel_.get())).has_value();
}

void GGDetailView::setTitle(const foundation::Value& title, const foundation::Value& content,
                            const std::vector<std::shared_ptr<GGImageItem>>& imagesGroup) {
    const double width = scrollView_->bounds().width() - edgeInsets_.left - edgeInsets_.right;
    // Starting empty, a title or middle view that is not wanted this time is simply not added
    // back.
    QVView::removeAllSubviews(*scrollView_);

    if (isBlankString(title)) {
        // The text moves up to the title's place, so a blank title leaves no gap.
        QVView::setTop(*contentLabel_, QVView::top(*titleLabel_));
    } else {
        titleLabel_->setText(outside_text::shown(title));
        // From here the title's fitted height counts, not titleHeight_. With a top of 0 and a
        // title 24 high the text starts at 29; a middle view 40 high takes that place instead and
        // moves the text to 74.
        titleLabel_->sizeToFit();
        scrollView_->addSubview(titleLabel_);
        QVView::setTop(*contentLabel_, titleLabel_->frame().maxY() + kTitleGap);
        if (midAttachView_) {
            QVView::setTop(*midAttachView_, titleLabel_->frame().maxY() + kTitleGap);
            scrollView_->addSubview(midAttachView_);
            QVView::setTop(*contentLabel_, midAttachView_->frame().maxY() + kTitleGap);
        }
    }

    contentLabel_->setText(outside_text::shownWithin(outside_text::shown(content)));
    // Measured at the label's current width with no limit on height; where the pictures start
    // depends on the result.
    const auto fits =
        contentLabel_->sizeThatFits(ui::Size{contentLabel_->frame().width(), std::numeric_limits<double>::max()});
    QVView::setHeight(*contentLabel_, fits.height);
    scrollView_->addSubview(contentLabel_);

    double y = contentLabel_->frame().maxY() + kTextGap;
    // Checked once per call: the pictures get gestures only if the callback is already set and
    // alive.
    const bool tappable = static_cast<bool>(didClickImageBlock_.lock());
    std::weak_ptr<GGDetailView> weak = selfDetail();
    for (std::size_t i = 0; i < imagesGroup.size() && i < static_cast<std::size_t>(kMaxImages); ++i) {
        const auto& item = imagesGroup[i];
        // Square unless both sizes are positive numbers, which also rules out dividing by zero. In
        // a 300 wide column a 600 by 400 picture becomes 200 high.
        double height = width;
        if (item && item->imageHeight.isNumber() && item->imageHeight.doubleValue() > 0 &&
            item->imageWidth.isNumber() && item->imageWidth.doubleValue() > 0) {
            height = width * item->imageHeight.doubleValue() / item->imageWidth.doubleValue();
        }
        auto imageView = ui::make<ui::ImageView>(ui::Rect{edgeInsets_.left, y, width, height});
        // The position in imagesGroup; a null item still takes a slot, so the index given to the
        // callback matches the caller's list.
        const int index = static_cast<int>(i);
        imageView->setTag(index);
        imageView->setContentMode(ui::ContentMode::ScaleAspectFill);
        imageView->setClipsToBounds(true);
        if (tappable) {
            imageView->setUserInteractionEnabled(true);
            QVView::setTapActionWithBlock(*imageView, [weak, index] {
                if (auto view = weak.lock()) view->runImageAction(index);
            });
            // A long press runs the same action as a tap.
            QVView::setLongPressActionWithBlock(*imageView, [weak, index] {
                if (auto view = weak.lock()) view->runImageAction(index);
            });
        }
        ViewImageLoader::setImageForView(imageView, item ? item->imageUrl : foundation::Value(),
                                         foundation::Value(kImagePlaceholder));
        scrollView_->addSubview(imageView);
        y += height + imageGap_;
    }
    // The gap after the last picture is counted too: text ending at 100 and one picture 200 high
    // give 110 + 200 + 10, and a bottom inset of 10 makes 330.
    scrollView_->setContentSize(ui::Size{scrollView_->bounds().width(), y + edgeInsets_.bottom});
}

double GGDetailView::contentHeight() const { return scrollView_->contentSize().height; }

void GGDetailView::didSelectLinkWithURL(widgets::LinkLabel& label, const std::string& url) {
    (void)label;
    // The first test covers a callback already released, the second an empty function, which would
    // throw if called.
    if (auto action = didClickLinkUrl_.lock(); action && *action) (*action)(url);
}

std::vector<std::shared_ptr<ui::ImageView>> GGDetailView::imageViews() const {
    std::vector<std::shared_ptr<ui::ImageView>> views;
    for (const auto& child : scrollView_->subviews()) {
        if (auto imageView = std::dynamic_pointer_cast<ui::ImageView>(child)) views.push_back(imageView);
    }
    return views;
}

void GGDetailView::runImageAction(int index) {
    if (auto action = didClickImageBlock_.lock(); action && *action) (*action)(index);
}
