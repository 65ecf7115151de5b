/*
 * Runs the screen on which an answer is written: it builds the views, keeps the text within
 * kMaxLength, moves the layout with the keyboard and posts the result. Lengths are counted in
 * UTF-16 units throughout, so one emoji can count as two or more. Each edit is judged before it is
 * applied, and the counter is set again from the real text after a change. The views are reached
 * through weak outlets that are locked at each use, and a successful post clears the box and
 * leaves the screen.
 */
#include "meetings/GGAnswerViewController.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>

#include "core/OutsideText.h"
#include "foundation/Strings.h"
#include "foundation/Value.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "services/AnalyticsReporter.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/GeometryValue.h"
#include "ui/Keyboard.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "ui/TextBoundaries.h"
#include "widgets/ProgressPrompt.h"

using foundation::Value;

namespace {

// Used for the scroll view's height as well as the bar's top, so the two meet: on a 568-point
// screen the scroll view ends and the bar begins at 528.
constexpr double kAnswerBarHeight = 40;

// The text in a white scroll view, under it the bar with the counter and the clear control.
void buildGGAnswerViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGAnswerViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    GGAnswerViewController::Outlets o;
    auto scroll = ui::make<ui::ScrollView>(ui::Rect(0, 0, 320, screen.height() - kAnswerBarHeight));
    scroll->setBackgroundColor(ui::Color::white());
    root->addSubview(scroll);
    o.contentScrollView = scroll;
    auto text = ui::make<QVTextView>();
    text->setFrame(ui::Rect(4, 4, 312, 160));
    text->setFont(ui::Font::systemFont(16));
    text->setBackgroundColor(ui::Color::clear());
    scroll->addSubview(text);
    o.contentTextView = text;
    auto bar = ui::make<ui::View>(ui::Rect(0, screen.height() - kAnswerBarHeight, 320, kAnswerBarHeight));
    bar->setBackgroundColor(ui::Color::rgb255(245, 245, 245));
    root->addSubview(bar);
    o.bottomView = bar;
    auto count = ui::make<ui::Label>(ui::Rect(12, 0, 120, kAnswerBarHeight));
    count->setFont(ui::Font::systemFont(13));
    count->setTextColor(ui::Color::rgb255(153, 153, 153));
    count->setBackgroundColor(ui::Color::clear());
    bar->addSubview(count);
    o.numLabel = count;
    auto clear = ui::make<ui::Button>(ui::Rect(248, 0, 60, kAnswerBarHeight));
    clear->setTitle("清空", ui::ControlState::Normal);
    clear->setTitleColor(ui::Color::rgb255(3, 162, 221), ui::ControlState::Normal);
    clear->titleLabel()->setFont(ui::Font::systemFont(14));
    bar->addSubview(clear);
    o.clearButton = clear;
    // Without an owner the views are still built and handed over as a top-level object, but the
    // clear button has no action and no outlets are connected.
    if (owner) {
        clear->addTarget<GGAnswerViewController>(
            owner, ui::ControlEvent::TouchUpInside,
            [](GGAnswerViewController& s, ui::Control& c) { s.cancleButtonAction(&c); });
        owner->connect(std::move(o));
        // The outlets do not own the views; from here on the screen's root view keeps them alive.
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGAnswerViewController::~GGAnswerViewController() = default;

std::shared_ptr<GGAnswerViewController> GGAnswerViewController::selfScreen() {
    return std::static_pointer_cast<GGAnswerViewController>(shared_from_this());
}

// The builder must be registered before the load, and once is enough for all screens of this
// class. If the load leaves the screen without a view, the base class supplies one.
void GGAnswerViewController::loadView() {
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGAnswerViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    if (!isViewLoaded()) FirstBaseViewController::loadView();
}

void GGAnswerViewController::viewDidLoad() {
    FirstBaseViewController::viewDidLoad();
    setupSubViews();
    // The observers are added before the text asks for the keyboard, so that the first keyboard
    // notification already finds its handler.
    addNotification();
    if (auto text = outlets_.contentTextView.lock()) text->becomeFirstResponder();
}

void GGAnswerViewController::viewDidAppear(bool animated) {
    FirstBaseViewController::viewDidAppear(animated);
    // A view takes the keyboard only once it is in the window.
    auto text = outlets_.contentTextView.lock();
    if (text && !raisedKeyboard_) {
        // Set on the first appearance only, so returning to this screen later does not bring back
        // a keyboard the user had put away.
        raisedKeyboard_ = true;
        if (!text->isFirstResponder()) text->becomeFirstResponder();
    }
}

void GGAnswerViewController::setCount(std::size_t n) {
    if (auto count = outlets_.numLabel.lock()) count->setText(fmt::format("{}/{}", n, kMaxLength));
}

void GGAnswerViewController::setupSubViews() {
    configTitleViewWithText("解答问题");
    auto text = outlets_.contentTextView.lock();
    if (text) {
        if (!replyDefault_.empty()) {
            text->setText(replyDefault_);
        } else {
            text->setPlaceholder("您对这个问题的看法...");
        }
        text->setDelegate(selfScreen());
    }
    // The blocks below are held by things belonging to this screen; capturing it weakly avoids a
    // cycle that would keep it alive after closing.
    std::weak_ptr<GGAnswerViewController> weak = selfScreen();
    configLeftItemWithTitle("取消", [weak] {
        if (auto self = weak.lock()) self->goBack();
    });
    configRightItemWithTitle("确定", [weak] {
        auto self = weak.lock();
        if (!self) return;
        services::AnalyticsReporter::shared().event("questiondetail_answer");
        auto t = self->outlets_.contentTextView.lock();
        self->rapelyQuestionWithContent(t ? t->text() : std::string());
    });
    if (auto scroll = outlets_.contentScrollView.lock()) {
        QVView::setTapActionWithBlock(*scroll, [weak] {
            auto self = weak.lock();
            // Ending the edit sends the keyboard away, which in turn brings the layout back
            // through keyboardWillHide.
            if (self && self->view()) self->view()->endEditing(true);
        });
    }
    setCount(foundation::utf16Length(replyDefault_));
}

// The handlers hold the screen weakly, so the notification centre does not keep it alive and a
// late notification does nothing.
void GGAnswerViewController::addNotification() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<GGAnswerViewController> weak = selfScreen();
    keyboardTokens_.push_back(center.addObserver(ui::kKeyboardWillShowNotification, [weak](const auto& note) {
        if (auto self = weak.lock()) self->keyboardWillShow(note);
    }));
    keyboardTokens_.push_back(center.addObserver(ui::kKeyboardWillHideNotification, [weak](const auto& note) {
        if (auto self = weak.lock()) self->keyboardWillHide(note);
    }));
}

void GGAnswerViewController::goBack() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void GGAnswerViewController::rapelyQuestionWithContent(const std::string& content) {
    if (content.empty()) {
        // Nothing is sent and the composer stays, so there is still something to write in.
        widgets::ProgressPrompt::showWarning("请输入解答内容");
        return;
    }
    if (auto v = view()) v->endEditing(true);
    foundation::Dictionary parameters;
    parameters["content"] = Value(content);
    parameters["themeQuestionId"] = Value(outside_text::text(questionId_));
    std::weak_ptr<GGAnswerViewController> weak = selfScreen();
    // The answer stays in the box: a refusal loses nothing written.
    ScreenRequest::post(kAnswerPath, Value(std::move(parameters)))
        .spinner()
        .submitFromBarItem()
        .heardAfterClose()
        .send(*this, [weak](ReplyEnvelope&) {
            // Shown before the screen is locked, so the user learns of the success even if the
            // screen has gone in the meantime.
            widgets::ProgressPrompt::showSuccess("解答成功");
            auto self = weak.lock();
            if (!self) return;
            if (auto t = self->outlets_.contentTextView.lock()) {
                t->setText("");
                t->setPlaceholder("您对这个问题的看法");
            }
            self->goBack();
        });
}

// Decides on an edit before it happens. True lets the text view apply it; false means it was
// refused or that this method has already written the resulting text itself. L is the current
// length, r the length being replaced, t the length coming in, and N the length that would result.
std::optional<bool> GGAnswerViewController::shouldChangeTextInRange(ui::TextView& textView, ui::Range range,
                                                                    const std::string& text) {
    const std::string current = textView.text();
    const std::size_t L = foundation::utf16Length(current);
    const std::size_t r = std::min(range.length, L);
    const std::size_t t = foundation::utf16Length(text);
    const std::size_t N = L - r + t;
    auto replaced = [&](const std::string& with) {
        return foundation::utf16Substring(current, 0, range.location) + with +
               foundation::utf16Substring(current, range.location + r, L - range.location - r);
    };
    // Text already over the limit, as a long preset answer can be, is not trimmed here, so it can
    // still be cut down by hand.
    if (L > kMaxLength) return true;
    if (L == kMaxLength) {
        if (N > kMaxLength) {
            // The box is full, so new text may only fill the place of the selection. With a limit
            // of 10, replacing 2 units by 4 would give 12, so at most 2 of the 4 go in. With
            // nothing selected the input is simply refused.
            if (r > 0) {
                textView.setText(replaced(ui::characterPrefix(text, r)));
                textView.setNeedsLayout();
            }
            return false;
        }
        setCount(N);
        return true;
    }
    if (N <= kMaxLength) {
        setCount(N);
        if (N == kMaxLength) {
            // The text is written here, so the method must answer false; true would insert the
            // same input a second time.
            textView.setText(replaced(text));
            textView.setNeedsLayout();
            return false;
        }
        return true;
    }
    // Only the part that fits is kept. With a limit of 10, 8 units present, 3 selected and 7
    // coming in, N is 12 and the room is 10 - 8 + 3 = 5. The counter is then worked out from what
    // was kept: 8 - 3 + 5 = 10.
    const std::string fits = ui::characterPrefix(text, kMaxLength - L + r);
    textView.setText(replaced(fits));
    setCount(L - r + foundation::utf16Length(fits));
    return false;
}

void GGAnswerViewController::textViewDidChange(ui::TextView& textView) {
    setCount(foundation::utf16Length(textView.text()));
}

void GGAnswerViewController::cancleButtonAction(ui::Control*) {
    if (auto t = outlets_.contentTextView.lock()) t->setText("");
    // Sets the counter directly instead of relying on a change callback for text set from code.
    setCount(0);
}

void GGAnswerViewController::keyboardWillShow(const foundation::Notification& note) {
    auto v = view();
    if (!v) return;
    const ui::Rect keyboard = ui::GeometryValue::rectValue(note.userInfo[ui::kKeyboardFrameEndUserInfoKey]);
    const double duration = note.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    keyBoardHeight_ = keyboard.height();
    const double viewHeight = v->bounds().height();
    std::weak_ptr<GGAnswerViewController> weak = selfScreen();
    // Uses the keyboard's own duration so the bar travels along with it. The view height is taken
    // beforehand, while the outlets are looked up inside, as the screen may be gone by then.
    ui::animate(duration, [weak, viewHeight] {
        auto self = weak.lock();
        if (!self) return;
        auto bar = self->outlets_.bottomView.lock();
        auto t = self->outlets_.contentTextView.lock();
        auto s = self->outlets_.contentScrollView.lock();
        if (!bar || !t || !s) return;
        // The order matters, because each size comes from the one before. With a 568-point view, a
        // 216-point keyboard and the 40-point bar, the bar's top is 312; the text becomes 312 high
        // and, starting at 4, ends at 316, which is the scroll view's height.
        QVView::setTop(*bar, viewHeight - (self->keyBoardHeight_ + bar->frame().height()));
        t->setBounces(true);
        t->setScrollEnabled(true);
        QVView::setHeight(*t, bar->frame().minY());
        QVView::setHeight(*s, t->frame().maxY());
        // Content as large as the frame leaves the outer view nothing to scroll, so while typing
        // the text view does the scrolling.
        s->setContentSize(s->frame().size);
        t->setNeedsDisplay();
    });
}

void GGAnswerViewController::keyboardWillHide(const foundation::Notification& note) {
    auto v = view();
    if (!v) return;
    const double duration = note.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    const double viewHeight = v->bounds().height();
    std::weak_ptr<GGAnswerViewController> weak = selfScreen();
    ui::animate(duration, [weak, viewHeight] {
        auto self = weak.lock();
        if (!self) return;
        auto bar = self->outlets_.bottomView.lock();
        auto t = self->outlets_.contentTextView.lock();
        auto s = self->outlets_.contentScrollView.lock();
        if (!bar || !t || !s) return;
        QVView::setTop(*bar, viewHeight - bar->frame().height());
        // The roles swap back: the text view stops scrolling and grows to its full content, and
        // the outer view scrolls it.
        t->setBounces(false);
        t->setScrollEnabled(false);
        if (!t->text().empty()) {
            // The 100000 is a height no answer reaches, so the result is the full height at this
            // width. Short text still gets 60 points; an empty box skips this and keeps its
            // present height.
            const double needed = t->sizeThatFits(ui::Size(t->frame().width(), 100000)).height;
            QVView::setHeight(*t, std::max(60.0, needed));
        }
        QVView::setHeight(*s, viewHeight - bar->frame().height());
        // The text view starts 4 points down, so adding 8 leaves 4 points below it as well. A
        // 700-point text gives 708 points of content to scroll.
        s->setContentSize(ui::Size(s->frame().width(), t->frame().height() + 8));
    });
}
