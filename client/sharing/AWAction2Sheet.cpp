/*
 * Builds the share sheet in two steps and animates it in and out. initParams() creates the views,
 * then prepared() sizes the panel and fills the row from the flags and the delegate. show() hands
 * the finished sheet to the key window, and each tap handler ends in hide(). The flag hiding_
 * links these: it is set when the slide-out starts, and from then on the item and button actions
 * do nothing, so a late second tap reports nothing to the delegate.
 */
#include "sharing/AWAction2Sheet.h"

#include "sharing/AWActionSheetCell.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

namespace {

constexpr double kPanelMargin = 10;
constexpr double kPanelHeight = 120;
constexpr double kAWAction2SheetTitleHeight = 40;
constexpr double kAWAction2SheetRowHeight = 70;
constexpr double kAWAction2SheetButtonHeight = 40;

void setTop(ui::View& view, double top) {
    ui::Rect f = view.frame();
    f.origin.y = top;
    view.setFrame(f);
}

}  // namespace

std::shared_ptr<AWAction2Sheet> AWAction2Sheet::initWithIconSheetDelegate(std::weak_ptr<AWActionSheetDelegate> delegate,
                                                                          bool showDelete, bool showUnSiginList) {
    auto window = ui::Window::keyWindow();
    const ui::Rect frame = window ? window->frame() : ui::Rect();
    auto sheet = QVBaseView::viewWithFrame<AWAction2Sheet>(frame);
    // The delegate and both flags must be in place before prepared(), which reads them to choose
    // the buttons and ask for the items.
    sheet->iconDelegate_ = std::move(delegate);
    sheet->showDelete_ = showDelete;
    sheet->showUnSiginList_ = showUnSiginList;
    sheet->prepared();
    return sheet;
}

AWAction2Sheet::~AWAction2Sheet() { iconDelegate_.reset(); }

std::shared_ptr<AWAction2Sheet> AWAction2Sheet::selfSheet() { return std::static_pointer_cast<AWAction2Sheet>(self()); }

// The order matters: the title and the row are sized from the panel and added to it, and the row
// begins at the title's bottom edge. prepared() in turn relies on all of these views.
void AWAction2Sheet::initParams() {
    QVBaseView::initParams();
    items_.clear();
    initSelfBehaviors();
    initContentView();
    initTitleLabel();
    initScrollView();
    initButtons();
}

void AWAction2Sheet::prepared() {
    QVBaseView::prepared();
    preparedViews();
}

void AWAction2Sheet::initSelfBehaviors() {
    setBackgroundColor(ui::Color::black().withAlpha(0.6));
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget<AWAction2Sheet>(selfSheet(), [](AWAction2Sheet& sheet, ui::GestureRecognizer&) { sheet.hide(); });
    addGestureRecognizer(tap);
}

void AWAction2Sheet::initContentView() {
    // Top and height are provisional: preparedViews() sets the real height and show() the
    // position. Under a 320 wide window the panel is 300 wide.
    contentView_ = ui::make<ui::View>(ui::Rect(kPanelMargin, 0, bounds().width() - 2 * kPanelMargin, kPanelHeight));
    contentView_->setBackgroundColor(ui::Color::white().withAlpha(0.85));
    contentView_->layer().setCornerRadius(5);
    // Clipping keeps the children inside the rounded corners and cuts off the side borders of the
    // optional buttons, which are wider than the panel.
    contentView_->setClipsToBounds(true);
    addSubview(contentView_);
}

void AWAction2Sheet::initTitleLabel() {
    titleLabel_ = ui::make<ui::Label>(ui::Rect(0, 0, contentView_->bounds().width(), kAWAction2SheetTitleHeight));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setTextColor(ui::Color::darkGray());
    titleLabel_->setFont(ui::Font::boldSystemFont(15));
    titleLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleBottomMargin);
    titleLabel_->setText("分享到");
    contentView_->addSubview(titleLabel_);
}

void AWAction2Sheet::initScrollView() {
    scrollView_ = ui::make<ui::ScrollView>(
        ui::Rect(0, titleLabel_->frame().maxY(), contentView_->bounds().width(), kAWAction2SheetRowHeight));
    scrollView_->setPagingEnabled(true);
    scrollView_->setBackgroundColor(ui::Color::clear());
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setScrollEnabled(true);
    scrollView_->setBounces(false);
    scrollView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleBottomMargin);
    contentView_->addSubview(scrollView_);
}

void AWAction2Sheet::initButtons() {
    const ui::Rect b = bounds();
    // The sheet owns its buttons, so their handlers hold it weakly; a strong pointer would close a
    // cycle and keep the sheet alive after its removal.
    auto weak = std::weak_ptr<AWAction2Sheet>(selfSheet());

    cancelBtn_ = createButtonWithTitle("取消");
    // This is the resting place, 10 points above the bottom edge (50 less the height of 40).
    // show() first moves the button below the edge and then slides it back here.
    cancelBtn_->setFrame(
        ui::Rect(kPanelMargin, b.height() - 50, b.width() - 2 * kPanelMargin, kAWAction2SheetButtonHeight));
    cancelBtn_->layer().setCornerRadius(3);
    cancelBtn_->setBackgroundColor(ui::Color::white().withAlpha(0.85));
    cancelBtn_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    cancelBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto sheet = weak.lock()) sheet->didClickCancelButtonAction();
    });
    addSubview(cancelBtn_);

    // This button and the next are only created here; preparedViews() adds them to the panel if
    // their flags ask for it.
    deleteBtn_ = createButtonWithTitle("删除");
    deleteBtn_->layer().setBorderWidth(0.5);
    deleteBtn_->layer().setBorderColor(ui::Color::darkGray());
    deleteBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto sheet = weak.lock()) sheet->didClickDeleteButtonAction();
    });

    unSignBtn_ = createButtonWithTitle("查看未签到");
    unSignBtn_->layer().setBorderWidth(0.5);
    unSignBtn_->layer().setBorderColor(ui::Color::darkGray());
    unSignBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto sheet = weak.lock()) sheet->didClickUnSignButtonAction();
    });
}

std::shared_ptr<ui::Button> AWAction2Sheet::createButtonWithTitle(const std::string& title) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(ui::Color::systemBlue(), ui::ControlState::Normal);
    button->titleLabel()->setFont(ui::Font::systemFont(17));
    button->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleBottomMargin);
    return button;
}

void AWAction2Sheet::preparedViews() {
    const double panelWidth = bounds().width() - 2 * kPanelMargin;
    // `y` is the top of the next button and in the end the panel's height. It starts at 40 + 70 +
    // 10 = 120; with both buttons shown, the first sits at 120, the second at 160, and the panel
    // becomes 200 high. A hidden button takes no room, so the second then moves up to 120.
    double y = scrollView_->frame().maxY() + 10;

    auto place = [&](const std::shared_ptr<ui::Button>& button, bool shown) {
        if (shown) {
            // One point wider than the panel on each side: only the top and bottom
            // borders show.
            button->setFrame(ui::Rect(-1, y, panelWidth + 2, kAWAction2SheetButtonHeight));
            contentView_->addSubview(button);
            y += kAWAction2SheetButtonHeight;
        } else if (button->superview()) {
            button->removeFromSuperview();
        }
    };
    place(deleteBtn_, showDelete_);
    place(unSignBtn_, showUnSiginList_);

    ui::Rect panel = contentView_->frame();
    contentView_->setFrame(ui::Rect(kPanelMargin, panel.origin.y, panelWidth, y));

    // Loops over a copy, because removing a view changes the scroll view's own list of subviews.
    for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(scrollView_->subviews())) {
        sub->removeFromSuperview();
    }
    items_.clear();
    scrollView_->setContentSize(ui::Size());

    auto delegate = iconDelegate_.lock();
    // Without a delegate the sheet is still usable, with an empty row and the panel already sized.
    if (!delegate) return;
    const int count = delegate->numberOfItemsInActionSheet();
    auto weak = std::weak_ptr<AWAction2Sheet>(selfSheet());
    for (int i = 0; i < count; ++i) {
        auto item = delegate->cellForActionAtIndex(i);
        // A null item leaves no hole in the row, yet the later ones keep the delegate's numbering:
        // if item 1 of 3 is null, a plain view for item 2 still reports 2. An AWActionSheetCell
        // reports its own index() instead, so that has to agree with the delegate's numbering.
        if (!item) continue;
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        // Neither the sheet nor the item is held: the item's index is read from the view
        // the recogniser sits on (its position when it is not a cell).
        tap->addTarget([weak, position = i](ui::GestureRecognizer& recognizer) {
            auto sheet = weak.lock();
            if (!sheet) return;
            auto cell = std::dynamic_pointer_cast<AWActionSheetCell>(recognizer.view());
            sheet->actionForItem(cell ? cell->index() : position);
        });
        item->addGestureRecognizer(tap);
        items_.push_back(item);
    }

    // Items stand edge to edge at their own widths, with their tops at 0. Five items 75 wide give
    // a content width of 375, which scrolls in a 300 wide row; four fill it exactly.
    double x = 0;
    for (const auto& item : items_) {
        const ui::Size size = item->frame().size;
        item->setFrame(ui::Rect(x, 0, size.width, size.height));
        scrollView_->addSubview(item);
        x += size.width;
    }
    scrollView_->setContentSize(ui::Size(x, scrollView_->bounds().height()));
}

void AWAction2Sheet::didClickCancelButtonAction() { hide(); }

// Answers true only when the key closed the sheet; once the slide-out has begun it answers false
// and does nothing.
bool AWAction2Sheet::escapeKeyPressed() {
    if (hiding_) return false;
    didClickCancelButtonAction();
    return true;
}

void AWAction2Sheet::didClickDeleteButtonAction() {
    // Checked before the delegate is told, because hide() has its own check but would come too
    // late to stop a second report.
    if (hiding_) return;
    if (auto d = iconDelegate_.lock()) d->didClickDeleteButton();
    hide();
}

void AWAction2Sheet::didClickUnSignButtonAction() {
    if (hiding_) return;
    if (auto d = iconDelegate_.lock()) d->didClickUnSiginListButton();
    hide();
}

// The delegate hears of the tap while the sheet is still on the window. hide() follows even if the
// delegate is gone, so a tap can't leave the sheet stuck.
void AWAction2Sheet::actionForItem(int index) {
    if (hiding_) return;
    if (auto d = iconDelegate_.lock()) d->didTapOnItemAtIndex(index);
    hide();
}

void AWAction2Sheet::show() {
    auto window = ui::Window::keyWindow();
    auto keep = selfSheet();
    // The check for empty bounds also catches a sheet made while there was no key window: its
    // frame is zero and stays so, even if a window exists by now.
    if (!window || !keep || bounds().isEmpty()) return;
    window->endEditing(true);
    const double height = bounds().height();
    setAlpha(0);
    // Both parts start just below the visible area, before the sheet joins the window, so they
    // don't flash up at their old places.
    setTop(*contentView_, height);
    setTop(*cancelBtn_, height);
    window->addSubview(keep);
    // Two stages: the dimmed layer fades in, and only its completion starts the spring that lifts
    // the panel. The closures hold the sheet, so it lives through the animation although the
    // caller keeps no reference.
    ui::animate(
        kFadeInDuration, [keep] { keep->setAlpha(1); },
        [keep, height](bool) {
            ui::animateWithSpring(kSlideInDuration, 0, 0.8, 15, ui::AnimationOption::None, [keep, height] {
                const double cancelHeight = keep->cancelBtn_->frame().height();
                // The 20 is 10 points between panel and button plus 10 below the button. With a
                // height of 480, a panel of 160 and a button of 40, the panel's top is 480 - 160 -
                // 40 - 20 = 260 and the button's 430.
                setTop(*keep->contentView_, height - keep->contentView_->frame().height() - cancelHeight - 20);
                setTop(*keep->cancelBtn_, height - 10 - cancelHeight);
            });
        });
}

void AWAction2Sheet::hide() {
    auto keep = selfSheet();
    // A second call during the slide-out is ignored. hiding_ is not set back afterwards, so a
    // sheet that was hidden can't be hidden again and a new one is needed for the next showing.
    if (!keep || hiding_) return;
    // As on the platform, the sheet takes no more taps while it slides away.
    hiding_ = true;
    const double height = bounds().height();
    // Only the panel and the button move; the dimmed layer keeps its alpha until the completion
    // takes the whole sheet off the window. Removing it earlier would cut the slide short.
    ui::animate(
        kSlideOutDuration,
        [keep, height] {
            setTop(*keep->contentView_, height);
            setTop(*keep->cancelBtn_, height);
        },
        [keep](bool) { keep->removeFromSuperview(); });
}
