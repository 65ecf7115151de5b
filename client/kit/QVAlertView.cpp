/*
 * Builds and animates an alert panel with a title, a message, a close button and a set of item
 * buttons. initParams() creates the fixed views, contentSizePrepared() grows the panel to fit the
 * texts, and prepared() places everything and adds the item buttons. preparedWithTitle() refills
 * an existing alert and lays it out again, which is how the one from sharedInstance() can be
 * reused. Taps reach the delegate and the click block before the panel falls out of view. Hiding
 * puts the panel's resting centre back, because the next show reads it as its target.
 */
#include "kit/QVAlertView.h"

#include <algorithm>
#include <mutex>

#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/Application.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/Layer.h"
#include "ui/TextLayout.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

const ui::Color kItemBorderColor = ui::Color::rgb255(233, 233, 233, 0.8);
constexpr double kItemBorderWidth = 1;
constexpr double kItemCornerRadius = 2.5;
// The lower damping lets the panel swing more when it lands than when it leaves.
constexpr double kShowDamping = 0.5;
constexpr double kHideDamping = 0.8;
constexpr double kSpringVelocity = 15;
// How far below the overlay's bottom the panel's centre falls, in panel heights.
constexpr double kFallDepth = 0.7;

// A turn about the z axis, so the panel leans in the plane of the screen. Showing starts from it
// and hiding goes back to it.
ui::Transform3D tilt() { return ui::Transform3D::makeRotation(QVAlertView::kTilt, 0, 0, 1); }

// A static inside a function is made on first use, so it does not depend on the order in which
// globals are initialised. sharedSlot() does the same.
std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<QVAlertView>& sharedSlot() {
    static std::shared_ptr<QVAlertView> alert;
    return alert;
}

}  // namespace

QVAlertView::~QVAlertView() = default;

std::shared_ptr<QVAlertView> QVAlertView::sharedInstance() {
    static std::once_flag registered;
    // Registered once, however often the alert is asked for. The reset empties the slot under the
    // same lock, and the next sharedInstance() builds a new alert.
    std::call_once(registered, [] {
        foundation::registerTestReset([] {
            std::lock_guard lock(sharedMutex());
            sharedSlot().reset();
        });
    });
    // Held while the alert is built. The mutex is not recursive, so nothing run during
    // construction may call sharedInstance().
    std::lock_guard lock(sharedMutex());
    auto& alert = sharedSlot();
    if (!alert) {
        // Stays null when there is no window or no root controller; the alert is then made without
        // a host and kept all the same.
        std::shared_ptr<ui::View> host;
        if (auto window = ui::Application::shared().delegateWindow()) {
            if (auto root = window->rootViewController()) host = root->view();
        }
        alert = lockViewWithBindView<QVAlertView>(host);
    }
    return alert;
}

std::shared_ptr<QVAlertView> QVAlertView::selfAlert() { return std::static_pointer_cast<QVAlertView>(self()); }

// --- Construction ---

void QVAlertView::initParams() {
    QVLockView::initParams();
    // The two heights are floors: contentSizePrepared() raises them for longer texts and does not
    // lower them, so only this method brings them back to 30 and 60.
    titleHeight_ = 30;
    messHeight_ = 60;
    verticalGap_ = 18;
    maxHorizontalBtns_ = 2;
    buttonSize_ = ui::Size(80, 37);
    edgeInsets_ = ui::EdgeInsets(10, 10, 10, 10);
    buttonsArray_.clear();
    buttonsInView_.clear();
    // Each of the three builders adds its view to contentView(), so they come after the base's own
    // initParams().
    initCancelBtn();
    initTitleLabel();
    initMessLabel();
}

void QVAlertView::initCancelBtn() {
    cancelBtn_ = ui::make<ui::Button>(ui::Rect{}, ui::ButtonType::Custom);
    cancelBtn_->setImage(ui::Image::named(kCloseNormalImage), ui::ControlState::Normal);
    cancelBtn_->setImage(ui::Image::named(kCloseHighlightImage), ui::ControlState::Highlighted);
    // The alert owns the button and the button owns this handler, so a strong pointer here would
    // make a cycle.
    std::weak_ptr<QVAlertView> weak = selfAlert();
    cancelBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto alert = weak.lock()) alert->cancelAction();
    });
    if (auto panel = contentView()) panel->addSubview(cancelBtn_);
}

void QVAlertView::initTitleLabel() {
    titleLabel_ = ui::make<ui::Label>();
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setTextColor(ui::Color::black());
    titleLabel_->setFont(ui::Font::systemFont(22));
    // The title takes two lines at most, while the message below has no line limit and relies on
    // its measured height.
    titleLabel_->setNumberOfLines(2);
    titleLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
    if (auto panel = contentView()) panel->addSubview(titleLabel_);
}

void QVAlertView::initMessLabel() {
    messLabel_ = ui::make<ui::Label>();
    messLabel_->setTextAlignment(ui::TextAlignment::Left);
    messLabel_->setTextColor(ui::Color::darkGray());
    messLabel_->setFont(ui::Font::systemFont(16));
    messLabel_->setNumberOfLines(0);
    messLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    if (auto panel = contentView()) panel->addSubview(messLabel_);
}

// --- Preparing ---

void QVAlertView::paramsPrepared() {
    QVLockView::paramsPrepared();
    contentSizePrepared();
}

void QVAlertView::contentSizePrepared() {
    ui::Size panel = contentSize();
    const double width = panel.width;
    if (titleLabel_) {
        const double h = calculateStringSize(titleLabel_->text(), width, titleLabel_->font()).height;
        // One point is added to the measured height. An empty title measures 0, so the result is 1
        // and the floor of 30 stands.
        titleHeight_ = std::max(titleHeight_, h + 1);
    }
    if (messLabel_) {
        const double h = calculateStringSize(messLabel_->text(), width, messLabel_->font()).height;
        messHeight_ = std::max(messHeight_, h + 1);
    }
    const long count = static_cast<long>(buttonsArray_.size());
    double band = buttonSize_.height;
    // Up to maxHorizontalBtns_ buttons share one row; more are stacked, and the band then needs a
    // height for each.
    if (count > maxHorizontalBtns_) band = buttonSize_.height * static_cast<double>(count);
    // With the starting values and two buttons this is 10 + 30 + 60 + 37 + 10 + 18 = 165. Three
    // buttons make the band 111 and the sum 239. The panel only grows: one already taller keeps
    // its height.
    const double needed = edgeInsets_.top + titleHeight_ + messHeight_ + band + edgeInsets_.bottom + verticalGap_;
    if (needed > panel.height) {
        panel.height = needed;
        setContentSize(panel);
    }
}

void QVAlertView::prepared() {
    // The base goes first, then the frames, which read the sizes settled by then. preparedOver()
    // comes last, so a bound alert ends up hidden.
    QVLockView::prepared();
    preparedCancelBtn();
    preparedTitleLabel();
    preparedMessLabel();
    preparedButtons();
    preparedOver();
}

void QVAlertView::preparedCancelBtn() {
    if (!cancelBtn_) return;
    const double w = contentSize().width;
    // A square in the panel's top right corner, flush with both edges and outside the insets.
    cancelBtn_->setFrame(ui::Rect(w - kCloseSide, 0, kCloseSide, kCloseSide));
}

void QVAlertView::preparedTitleLabel() {
    if (!titleLabel_) return;
    const double w = contentSize().width;
    // The extra inset is taken off both sides, so with equal edge insets the centred title stays
    // in the middle of the panel.
    const double left = edgeInsets_.left + kTitleInset;
    const double right = w - edgeInsets_.right - kTitleInset;
    titleLabel_->setFrame(ui::Rect(left, edgeInsets_.top, right - left, titleHeight_));
}

void QVAlertView::preparedMessLabel() {
    if (!messLabel_) return;
    const double w = contentSize().width;
    const double left = edgeInsets_.left;
    const double right = w - edgeInsets_.right;
    // Starts exactly where the title's frame ends, so a taller title pushes the message down.
    messLabel_->setFrame(ui::Rect(left, edgeInsets_.top + titleHeight_, right - left, messHeight_));
}

void QVAlertView::preparedButtons() {
    // Adds a new button for each title without removing earlier ones. They must be cleared first,
    // as preparedWithTitle() does.
    const std::size_t n = buttonsArray_.size();
    if (n == 0) return;
    auto panel = contentView();
    const ui::Size size = contentSize();
    const double w = size.width;
    const double inner = w - edgeInsets_.left - edgeInsets_.right;
    const bool stacked = static_cast<long>(n) > maxHorizontalBtns_;
    // With an inner width of 140, two buttons of 80 do not fit and each becomes 70. Stacked
    // buttons skip this as they take the panel's whole width.
    if (!stacked && buttonSize_.width * static_cast<double>(n) > inner) {
        buttonSize_.width = inner / static_cast<double>(n);
    }
    const double messBottom = edgeInsets_.top + titleHeight_ + messHeight_;
    double previousBottom = 0;
    for (std::size_t i = 0; i < n; ++i) {
        auto button = createItemButtonByTitle(buttonsArray_[i], static_cast<long>(i));
        ui::Rect frame;
        if (stacked) {
            // Neighbours overlap by one point so that their borders make one line.
            const double top = i == 0 ? messBottom + verticalGap_ : previousBottom - 1;
            // With the starting values the rows begin at 118, 154 and 190: each is 37 high and
            // starts one point above the previous bottom.
            frame = ui::Rect(0, top, w, buttonSize_.height);
            previousBottom = frame.maxY();
        } else {
            // The inner width is split into n equal cells with a button in the middle of each. For
            // an inner width of 180, a left inset of 10 and two buttons, the centres are 55 and
            // 145.
            const double centreX =
                edgeInsets_.left + inner * static_cast<double>(2 * i + 1) / static_cast<double>(2 * n);
            // Measured from the panel's bottom, not from the message, so spare height in a tall
            // panel lies above the buttons.
            const double bottom = size.height - edgeInsets_.bottom;
            frame = ui::Rect(centreX - buttonSize_.width / 2, bottom - buttonSize_.height, buttonSize_.width,
                             buttonSize_.height);
        }
        button->setFrame(frame);
        buttonsInView_.push_back(button);
        if (panel) panel->addSubview(button);
    }
}

void QVAlertView::preparedOver() {
    // An alert bound to a view waits unseen until it is shown; an unbound one keeps its present
    // state.
    if (bindView()) setHidden(true);
}

bool QVAlertView::preparedWithTitle(Text title, Text mess, std::initializer_list<std::string> buttonsTitle) {
    return preparedWithTitle(std::move(title), std::move(mess), std::vector<std::string>(buttonsTitle));
}

bool QVAlertView::preparedWithTitle(Text title, Text mess, const std::vector<std::string>& buttonsTitleArray) {
    // The old buttons leave the panel before the list is cleared, since the list is how they are
    // found.
    for (const auto& button : buttonsInView_) button->removeFromSuperview();
    buttonsInView_.clear();
    buttonsArray_.clear();
    if (titleLabel_) titleLabel_->setText(title.value_or(""));
    // Four spaces indent the first line. No message gives an empty text, but an empty message
    // still gives the four spaces.
    if (messLabel_) messLabel_->setText(mess ? "    " + *mess : std::string());
    buttonsArray_ = buttonsTitleArray;
    // Called once the texts and titles are in place, because the layout is worked out from them.
    prepared();
    return true;
}

ui::Size QVAlertView::calculateStringSize(const Text& text, double width, const ui::Font& font) {
    if (!text || text->empty()) return {};
    const unsigned options = ui::DrawingOptions::UsesLineFragmentOrigin | ui::DrawingOptions::UsesFontLeading;
    return ui::boundingRect(*text, ui::Size(width, 0), options, font).size;
}

std::shared_ptr<ui::Button> QVAlertView::createItemButtonByTitle(const std::string& title, long index) {
    auto button = ui::make<ui::Button>(ui::Rect{}, ui::ButtonType::Custom);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(ui::Color::black(), ui::ControlState::Normal);
    button->setTitleColor(ui::Color::red(), ui::ControlState::Highlighted);
    // The tag carries the button's position in buttonsArray_; itemButtonClickAction() reads it
    // back as the index it reports.
    button->setTag(static_cast<int>(index));
    button->layer().setBorderWidth(kItemBorderWidth);
    button->layer().setBorderColor(kItemBorderColor);
    button->layer().setCornerRadius(kItemCornerRadius);
    std::weak_ptr<QVAlertView> weak = selfAlert();
    button->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
        auto alert = weak.lock();
        auto* pressed = dynamic_cast<ui::Button*>(&sender);
        if (alert && pressed) alert->itemButtonClickAction(*pressed);
    });
    return button;
}

// --- Taps ---

void QVAlertView::cancelAction() {
    // The delegate hears of the cancel before hiding starts; the click block is not called for it.
    if (auto d = delegate()) d->qvAlertViewDidClickCancelAction(identifier_);
    hide();
}

bool QVAlertView::escapeKeyPressed() {
    // A hidden or detached alert does not take the key.
    if (isHidden() || !superview()) return false;
    cancelAction();
    return true;
}

void QVAlertView::itemButtonClickAction(ui::Button& button) {
    // Keeps the alert alive to the end of the method, as the delegate or the block may drop the
    // last other reference.
    auto keep = selfAlert();
    const long index = button.tag();
    if (auto d = delegate()) d->qvAlertView(identifier_, index);
    if (clickBlock_) {
        // A copy: the block may replace itself through showWithBlock.
        ClickBlock block = clickBlock_;
        block(index);
    }
    hide();
}

// --- Showing and hiding ---

void QVAlertView::showWithBlock(ClickBlock block) {
    // The new block replaces the former one, and an empty block clears it.
    alertViewShowAnimation();
    clickBlock_ = std::move(block);
}

void QVAlertView::show() { alertViewShowAnimation(); }

void QVAlertView::hide() { alertViewHideAnimation(); }

void QVAlertView::alertViewShowAnimation() {
    auto panel = contentView();
    setHidden(false);
    setAlpha(kStartAlpha);
    if (!panel) return;
    // Read before the panel is moved, as this is where it has to land. A centre of (0, 0) counts
    // as not placed yet, and the middle of the superview is used instead.
    ui::Point target = panel->center();
    if (target == ui::Point{}) {
        if (auto sup = superview()) target = sup->bounds().center();
    }
    // Puts the panel's bottom edge on the top of the overlay: a panel 160 high gets its centre at
    // -80 and spans -160 to 0.
    panel->setCenter(ui::Point(target.x, -panel->bounds().height() / 2));
    panel->layer().setTransform(tilt());
    std::weak_ptr<QVAlertView> weak = selfAlert();
    ui::animateWithSpring(
        kShowDuration, 0, kShowDamping, kSpringVelocity, ui::AnimationOption::None,
        [this, panel, target] {
            setAlpha(1);
            panel->setCenter(target);
        },
        [weak, panel](bool) {
            // The panel straightens only after it has landed, and not at all if the alert is gone
            // by then.
            if (!weak.lock()) return;
            ui::animate(kTiltDuration, [panel] { panel->layer().setTransform(ui::Transform3D::identity()); });
        });
}

void QVAlertView::alertViewHideAnimation() {
    auto panel = contentView();
    // With no panel there is nothing to animate, so the alert is hidden at once.
    if (!panel) {
        setHidden(true);
        return;
    }
    // Saved before the fall so that the last step can put it back.
    const ui::Point resting = panel->center();
    std::weak_ptr<QVAlertView> weak = selfAlert();
    ui::animate(
        kTiltDuration, [panel] { panel->layer().setTransform(tilt()); },
        [weak, panel, resting](bool) {
            auto alert = weak.lock();
            if (!alert) return;
            // For an overlay 500 high and a panel of 200 the centre goes to 500 + 140 = 640. The
            // top edge is then at 540, below the overlay.
            const ui::Point below(resting.x, alert->frame().height() + kFallDepth * panel->bounds().height());
            ui::animateWithSpring(
                kShowDuration, 0, kHideDamping, kSpringVelocity, ui::AnimationOption::None,
                [weak, panel, below] {
                    if (auto a = weak.lock()) a->setAlpha(kStartAlpha);
                    panel->setCenter(below);
                },
                [weak, panel, resting](bool) {
                    auto a = weak.lock();
                    if (!a) return;
                    // Everything the fall changed is undone as the alert is hidden. If the centre
                    // were left below the overlay, alertViewShowAnimation() would take that point
                    // as its target.
                    panel->layer().setTransform(ui::Transform3D::identity());
                    panel->setCenter(resting);
                    a->setAlpha(1);
                    a->setHidden(true);
                });
        });
}
