/*
 * Shows how a pull is going with a state line, a date line, an arrow and a spinner. setUp builds
 * the parts once; after that setState drives the state line, arrow and spinner, while
 * updateRefreshDate writes the date line on its own. State and loading flag are kept apart, and
 * the flag outlives a state change, so setLoading(false) has to come before setState(Normal) for
 * the spinner to give way to the arrow.
 */
#include "kit/LoadingView.h"

#include <fmt/format.h>

#include <cmath>
#include <string_view>

#include "foundation/Bundle.h"
#include "foundation/Calendar.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/LayerAnimation.h"

namespace {

// These texts are their own keys in the strings table.
std::string text(std::string_view key) { return foundation::Bundle::localizedString(key, ""); }

// A literal for a date pattern: quoted, so a translated word with letters stays text.
std::string quotedLiteral(const std::string& s) {
    // An empty string stays empty: in a date pattern a pair of quotes with nothing between them
    // prints an apostrophe.
    if (s.empty()) return s;
    std::string out = "'";
    for (char c : s) {
        // Inside the quotes an apostrophe is written twice, so it's becomes 'it''s'.
        if (c == '\'') out += "''";
        else out += c;
    }
    return out + "'";
}

}  // namespace

LoadingView::LoadingView(bool atTop) : atTop_(atTop) {}

LoadingView::~LoadingView() = default;

std::shared_ptr<LoadingView> LoadingView::initWithFrame(const ui::Rect& frame, bool atTop) {
    return ui::make<LoadingView>(frame, atTop);
}

void LoadingView::setUp() {
    ui::View::setUp();
    defaultText();
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleBottomMargin);
    setBackgroundColor(ui::Color::clear());

    // The labels start with an empty frame; layouts places them at the end of setUp, once all the
    // parts exist.
    auto makeLabel = [this] {
        auto label = ui::make<ui::Label>(ui::Rect{});
        label->setFont(ui::Font::systemFont(12));
        label->setTextColor(ui::Color::rgb255(150, 150, 150));
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setBackgroundColor(ui::Color::clear());
        label->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
        addSubview(label);
        return label;
    };
    stateLabel_ = makeLabel();
    stateLabel_->setText(pullText_);
    dateLabel_ = makeLabel();

    arrow_ = std::make_shared<ui::Layer>();
    arrow_->setFrame({0, 0, 20, 20});
    arrow_->setContentsGravity(ui::ContentsGravity::ResizeAspect);
    layer().addSublayer(arrow_);

    activityView_ = ui::make<ui::ActivityIndicatorView>(ui::Rect{0, 0, 20, 20}, ui::ActivityIndicatorStyle::Gray);
    addSubview(activityView_);

    layouts();
}

// Changes only the strings. A label keeps what it shows until a later setState writes a text.
void LoadingView::defaultText() {
    if (atTop_) {
        pullText_ = text("下拉刷新");
        releaseText_ = text("释放刷新");
        actionText_ = text("正在刷新");
    } else {
        pullText_ = text("上拉加载更多");
        releaseText_ = text("释放加载更多");
        actionText_ = text("正在加载");
    }
}

void LoadingView::layouts() {
    ui::Rect b = bounds();
    double w = b.width();
    double h = b.height();
    ui::Image image = ui::Image::named(atTop_ ? "blueArrowUp" : "blueArrowDown");
    ui::Size imageSize = image.size();

    // The rotation comes off before the frame is set, so that the frame describes the upright
    // arrow.
    arrow_->setTransform(ui::Transform3D::identity());
    arrow_->setContents(image);
    if (atTop_) {
        stateLabel_->setFrame({0, h - 45, w, 20});
        dateLabel_->setFrame({0, h - 25, w, 20});
        arrow_->setFrame({70, h - 5 - imageSize.height, imageSize.width, imageSize.height});
    } else {
        stateLabel_->setFrame({0, 5, w, 20});
        dateLabel_->setFrame({0, 25, w, 20});
        arrow_->setFrame({70, 5, imageSize.width, imageSize.height});
    }
    activityView_->setCenter(arrow_->frame().center());
}

void LoadingView::turnArrow(bool over, double duration) {
    arrow_->setTransform(over ? ui::Transform3D::makeRotation(M_PI, 0, 0, 1) : ui::Transform3D::identity());
    if (duration > 0) arrow_->addAnimation(ui::LayerAnimation::basic("transform", duration), "turn");
}

void LoadingView::showArrow() {
    arrow_->setHidden(false);
    activityView_->setHidden(true);
    activityView_->stopAnimating();
}

void LoadingView::setState(int state, bool animated) {
    // Scroll reports ask for the same state over and over; returning here keeps the turn from
    // starting anew.
    if (state == state_) return;
    state_ = state;
    double duration = animated ? kRotationDuration : 0;
    switch (state) {
        case Pulling:
            // The new state is already stored here, so state() can read Pulling while isLoading()
            // is still true and the spinner stays. Normal below behaves alike.
            if (loading_) return;
            showArrow();
            turnArrow(true, duration);
            stateLabel_->setText(releaseText_);
            return;
        case Loading:
            arrow_->setHidden(true);
            activityView_->setHidden(false);
            activityView_->startAnimating();
            loading_ = true;
            stateLabel_->setText(actionText_);
            return;
        case EndReached:
            // A header stores this state but keeps its look.
            if (atTop_) return;
            arrow_->setHidden(true);
            stateLabel_->setText(text("已加载完"));
            return;
        case Normal:
            if (loading_) return;
            showArrow();
            turnArrow(false, duration);
            stateLabel_->setText(pullText_);
            return;
        default: return;
    }
}

void LoadingView::updateRefreshDate(foundation::Date date) {
    // Year and month must be zero too, since a date one month and one day old also has a day count
    // of 1. A date 30 hours back gives day 1 and reads 昨天 with its time.
    foundation::DateComponents diff = foundation::Calendar::difference(date, foundation::Calendar::now());
    std::string when;
    // Whole days elapsed, not calendar dates; a date in the future reads as today.
    if (diff.year == 0 && diff.month == 0 && diff.day <= 2) {
        std::string word = diff.day == 2 ? text("前天") : diff.day == 1 ? text("昨天") : text("今天");
        when = foundation::Calendar::format(date, quotedLiteral(word) + " HH:mm");
    } else {
        when = foundation::Calendar::format(date, "yyyy-MM-dd HH:mm");
    }
    dateLabel_->setText(fmt::format("{}: {}", text("最后更新"), when));
}
