/*
 * Builds a screen's header bar, prompt and alert while its view loads, and routes the answers of
 * action sheets to an overridable method. initLoadedView() does the building and calls the header
 * hooks in a fixed order. showAlertViewWithIdentifier() reuses the one alert, whereas
 * showActionSheetWithIdentity() makes a new sheet for each call. The caller's identifier or
 * integer identity is stored on the alert or sheet, so that a subclass can tell which question was
 * answered.
 */
#include "kit/QVCompoundViewController.h"

#include <utility>

#include "foundation/Value.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "ui/NavigationController.h"
#include "ui/TextTypes.h"
#include "ui/View.h"
#include "ui/Window.h"

QVCompoundViewController::~QVCompoundViewController() {
    if (alertView_) alertView_->removeFromSuperview();
}

void QVCompoundViewController::viewDidLoad() {
    QVScreenViewController::viewDidLoad();
    if (headerView_) view()->bringSubviewToFront(headerView_.get());
}

void QVCompoundViewController::initLoadedView() {
    QVScreenViewController::initLoadedView();
    if (showHeaderView()) preparedHeaderView();
    preparedPromt();
    preparedAlertView();
    if (ui::ViewController::respondsToExtendedLayout()) setEdgesForExtendedLayout(ui::RectEdge::None);
}

// --- Header bar ---

void QVCompoundViewController::preparedHeaderView() {
    // The bar stays local until the end, so a hook that asks getQVHeaderView() during the first
    // build gets null; deployQVHeaderView() receives the bar as its argument instead. Items,
    // decoration and the auto-fix flag are set first so that prepared() finds them in place.
    auto bar = QVHeaderView::headerWithStruct(getQVHeaderStruct(), getQVHeaderHeight());
    view()->addSubview(bar);
    bar->addItemsToHeader(getQVHeaderLeftViewsGroup(), QVHeaderView::kPositionLeft);
    bar->addItemsToHeader(getQVHeaderMidViewsGroup(), QVHeaderView::kPositionMiddle);
    bar->addItemsToHeader(getQVHeaderRightViewsGroup(), QVHeaderView::kPositionRight);
    deployQVHeaderView(*bar);
    bar->setAutoFixIOSVersion(headerViewAutoFixedIOSVersion());
    bar->prepared();
    headerView_ = std::move(bar);
}

QVHeaderStruct QVCompoundViewController::getQVHeaderStruct() const { return QVHeaderStruct{1, 1, 3, 10, 10, 10}; }

double QVCompoundViewController::getQVHeaderHeight() const {
    // The release is compared as a number, so 10.2 ranks above 7.0, which a comparison of the
    // texts would not give.
    const double version = foundation::Value(ui::Device::current().systemVersion()).floatValue();
    return version >= 7.0 ? 64 : 44;
}

void QVCompoundViewController::deployQVHeaderView(QVHeaderView& header) { header.setBackgroundColor(kHeaderColor); }

std::shared_ptr<ui::Label> QVCompoundViewController::createNavLabelWithFont(const ui::Font& font) const {
    auto label = ui::make<ui::Label>();
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(font);
    label->setNumberOfLines(0);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setLineBreakMode(ui::LineBreakMode::CharWrap);
    label->setTextColor(ui::Color::white());
    return label;
}

ui::Rect QVCompoundViewController::getBodyBounds() {
    // A 320 by 480 view under a 64 point header gives {0, 64, 320, 416}.
    const double h = getQVHeaderHeight();
    const ui::Rect frame = view()->frame();
    return {0, h, frame.size.width, frame.size.height - h};
}

// --- Alert ---

void QVCompoundViewController::preparedAlertView() {
    // Stays null for a screen outside a navigation controller. The binding made here is
    // provisional, since showing the alert can bind it to another view.
    std::shared_ptr<ui::View> host;
    if (auto nav = navigationController()) host = nav->view();
    auto alert = QVLockView::lockViewWithBindView<QVAlertView>(host);
    // The figures fit together: 30 + 60 + 10 + 44 = 144 is the content height, and two buttons of
    // 125 make the width of 250. Change one and the others need checking.
    alert->setContentSize({250, 144});
    alert->setTitleHeight(30);
    alert->setMessHeight(60);
    alert->setVerticalGap(10);
    alert->setButtonSize({125, 44});
    alert->setMaxHorizontalBtns(2);
    alert->setDelegate(std::static_pointer_cast<QVCompoundViewController>(shared_from_this()));
    alertView_ = std::move(alert);
}

void QVCompoundViewController::showAlertViewWithIdentifier(const std::string& identifier, Text title, Text mess,
                                                           const std::vector<std::string>& buttonsTitle) {
    // The alert is made while the view loads, so a call before that does nothing.
    if (!alertView_) return;
    // Shown over the window's top-most screen: a screen under the tabs or under a presented
    // one would show it where nobody sees it.
    auto window = std::dynamic_pointer_cast<ui::Window>(isViewLoaded() ? view()->window() : nullptr);
    // Reached when the view is not loaded or is not in a window.
    if (!window) window = ui::Application::shared().delegateWindow();
    if (auto root = window ? window->rootViewController() : nullptr) {
        if (auto top = root->topmostPresented(); top && top->isViewLoaded()) alertView_->setBindView(top->view());
    }
    // If this returns false, nothing is shown and the previous identifier stays. Otherwise the new
    // identifier is set before show(), so it is in place once the user can answer.
    if (alertView_->preparedWithTitle(std::move(title), std::move(mess), buttonsTitle)) {
        // Screens pushed or added since it was last shown must not cover it.
        if (auto host = alertView_->superview()) host->bringSubviewToFront(alertView_.get());
        alertView_->setIdentifier(identifier);
        alertView_->show();
    }
}

void QVCompoundViewController::qvAlertView(const std::string&, long) {}

void QVCompoundViewController::qvAlertViewDidClickCancelAction(const std::string&) {}

// --- Action sheets ---

void QVCompoundViewController::showActionSheetWithIdentity(int identity, Text title, Text cancelTitle,
                                                           Text destructiveTitle,
                                                           const std::vector<std::string>& buttonTitles) {
    std::vector<std::string> others = buttonTitles;
    // With a cancel title "Close" and no other titles, the list becomes {"Close"} and the cancel
    // title is emptied, so the button does not appear twice.
    if (cancelTitle && others.empty()) {
        others.push_back(*cancelTitle);
        cancelTitle.reset();
    }
    // The screen owns the sheet through actionSheet_, so the way back is weak and the two do not
    // keep each other alive.
    std::weak_ptr<widgets::StyledActionSheetDelegate> delegate =
        std::static_pointer_cast<QVCompoundViewController>(shared_from_this());
    auto sheet = ui::make<widgets::StyledActionSheet>(ui::Rect{}, title.value_or(""), delegate, std::move(cancelTitle),
                                                      std::move(destructiveTitle), std::move(others));
    // The tag carries the identity to clickedButtonAtIndex(), which reads it back when a button is
    // chosen.
    sheet->setTag(identity);
    actionSheet_ = sheet;
    behaviorsForActionSheect(*sheet);
    if (auto window = ui::Application::shared().delegateWindow()) sheet->showInView(window);
}

void QVCompoundViewController::behaviorsForActionSheect(widgets::StyledActionSheet& sheet) {
    sheet.setCancelOnTapOutside(true);
    sheet.setTitleBackgroundColor(ui::Color::withWhite(1, 0.95));
    sheet.setTitleFont(ui::Font::systemFont(17));
    sheet.setTitleTextColor(ui::Color::gray());
    sheet.setButtonBackgroundColor(ui::Color::withWhite(1, 0.95));
    sheet.setButtonTextColor(ui::Color::black());
    sheet.setButtonResponse(widgets::StyledActionSheet::ButtonResponse::ShrinksOnPress);
}

void QVCompoundViewController::clickedButtonAtIndex(widgets::StyledActionSheet& sheet, long buttonIndex) {
    // An index without a title is still reported, with an empty string as its title.
    actionSheetDidHideWithIdentity(sheet.tag(), buttonIndex, sheet.buttonTitleAtIndex(buttonIndex).value_or(""));
}

void QVCompoundViewController::actionSheetDidHideWithIdentity(int, long, const std::string&) {}

// --- Prompt ---

void QVCompoundViewController::showPromtWithIndeterminateTitle(Text title, Text mess, bool dimBackground) {
    // Without a prompt the request is dropped silently.
    if (const auto& p = promt()) p->showWithIndeterminateTitle(std::move(title), std::move(mess), dimBackground);
}

// --- Navigation ---

void QVCompoundViewController::didBackAction() {
    // Editing ends while the screen is still on the stack. The check avoids asking for a view that
    // has not been loaded.
    if (isViewLoaded()) view()->endEditing(true);
    if (auto nav = navigationController()) nav->popViewController(true);
}
