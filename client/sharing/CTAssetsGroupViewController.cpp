/*
 * Lists the photo library's albums in a table and opens an album's asset grid when its row is
 * tapped. viewDidLoad prepares the table and starts a listing; each album that arrives passes
 * through addGroup into groups_, which the table reads, and the end of an enumeration leads to
 * reloadData. The first album accepted also opens its grid at once. A library change starts the
 * listing again, and the counter listing_ separates its answers from those of earlier ones. An
 * empty or refused listing shows a message behind the rows instead.
 */
#include "sharing/CTAssetsGroupViewController.h"

#include <algorithm>
#include <cstdint>

#include "foundation/Bundle.h"
#include "services/AssetTypes.h"
#include "services/PhotoLibrary.h"
#include "sharing/CTAssetsGroupViewCell.h"
#include "sharing/CTAssetsPickerController.h"
#include "sharing/CTAssetsViewController.h"
#include "ui/BackKey.h"
#include "ui/BarButtonItem.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/TableViewCell.h"

namespace {

constexpr double kTextWrapWidth = 304;
constexpr double kStandardSpacing = 8;

std::string localized(std::string_view key) { return foundation::Bundle::localizedString(key); }

// The label is sized here because setBackground stacks views by their frames. Text wraps at 304
// points over at most five lines, and the width is capped at 304 in case the measured one is
// larger.
std::shared_ptr<ui::Label> backgroundLabel(const std::string& text, const ui::Font& font, const ui::Color& color) {
    auto label = ui::make<ui::Label>();
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setNumberOfLines(5);
    label->setPreferredMaxLayoutWidth(kTextWrapWidth);
    label->setBackgroundColor(ui::Color::clear());
    const ui::Size size = label->sizeThatFits({kTextWrapWidth, 0});
    label->setFrame({0, 0, std::min(size.width, kTextWrapWidth), size.height});
    return label;
}

}  // namespace

CTAssetsGroupViewController::CTAssetsGroupViewController() = default;

CTAssetsGroupViewController::~CTAssetsGroupViewController() = default;

std::shared_ptr<services::AssetsLibrary> CTAssetsGroupViewController::defaultAssetsLibrary() {
    // The library object only reads the device's photo library, so one serves the process.
    static const std::shared_ptr<services::AssetsLibrary> library = services::AssetsLibrary::create();
    return library;
}

// The table is the controller's whole view, which is why tableView() can get it back by casting
// view().
void CTAssetsGroupViewController::loadView() {
    auto table = ui::make<ui::TableView>(ui::Screen::main().bounds(), ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    setView(table);
}

std::shared_ptr<ui::TableView> CTAssetsGroupViewController::tableView() {
    return std::dynamic_pointer_cast<ui::TableView>(view());
}

// Null when the controller is not inside a CTAssetsPickerController. The list then has no cancel
// button, takes all asset types and leaves out empty albums.
std::shared_ptr<CTAssetsPickerController> CTAssetsGroupViewController::picker() const {
    return std::dynamic_pointer_cast<CTAssetsPickerController>(navigationController());
}

// The table gets its data source before setupGroup starts the listing, since the answers reload
// that table.
void CTAssetsGroupViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setupViews();
    setupButtons();
    localize();
    setupGroup();
    observeLibrary();
}

void CTAssetsGroupViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto table = tableView();
    auto nav = navigationController();
    if (!table || !nav) return;
    auto bar = nav->navigationBar();
    const bool under = (edgesForExtendedLayout() & ui::RectEdge::Top) != 0 && bar && !nav->isNavigationBarHidden() &&
                       bar->isTranslucent();
    // When the table runs under a translucent bar, its content must start at the bar's lower edge:
    // a bar at y 20 and 44 high gives a top inset of 64. In the other cases the inset is 0.
    const double top = under ? bar->frame().maxY() : 0;
    ui::EdgeInsets inset = table->contentInset();
    if (inset.top == top) return;
    // Whether the list rests at its top has to be read before the inset changes. Going from inset
    // 0 to 64, a list at offset 0 moves to -64 so that its first row stays clear of the bar, while
    // one scrolled to 200 keeps its place.
    const bool atTop = table->contentOffset().y <= -inset.top;
    inset.top = top;
    table->setContentInset(inset);
    ui::EdgeInsets indicators = table->scrollIndicatorInsets();
    indicators.top = top;
    table->setScrollIndicatorInsets(indicators);
    if (atTop) table->setContentOffset({table->contentOffset().x, -top});
}

// The callback holds the controller weakly, so the notification centre does not keep it alive.
// Each change of the library lists all albums afresh.
void CTAssetsGroupViewController::observeLibrary() {
    std::weak_ptr<CTAssetsGroupViewController> weak =
        std::static_pointer_cast<CTAssetsGroupViewController>(shared_from_this());
    libraryObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
        services::PhotoLibrary::kChangedNotification, [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->setupGroup();
        });
}

void CTAssetsGroupViewController::setupViews() {
    auto table = tableView();
    if (!table) return;
    auto self = std::static_pointer_cast<CTAssetsGroupViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setRowHeight(kRowHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setSeparatorInset({});
}

void CTAssetsGroupViewController::setupButtons() {
    auto p = picker();
    if (!p || !p->showsCancelButton()) return;
    std::weak_ptr<CTAssetsGroupViewController> weak =
        std::static_pointer_cast<CTAssetsGroupViewController>(shared_from_this());
    auto button = CTAssetsPickerController::makeCancelButton([weak] {
        if (auto self = weak.lock()) self->dismiss();
    });
    // The album list is the picker's first screen: its 取消 is the way out of the picker.
    // (Further in, the bar's back button goes back a step and 取消 is not the way back.)
    ui::markAsBackControl(button);
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

void CTAssetsGroupViewController::localize() { setTitle("照片"); }

// Starts a new listing: it empties groups_ and runs two enumerations that share the same
// callbacks. The table is not reloaded here but when an enumeration ends, so until then it may
// still count rows that groups_ no longer has.
void CTAssetsGroupViewController::setupGroup() {
    if (!assetsLibrary_) assetsLibrary_ = defaultAssetsLibrary();
    groups_.clear();
    // The answers of an earlier listing still on their way would mix with this one's.
    const std::uint64_t listing = ++listing_;

    std::weak_ptr<CTAssetsGroupViewController> weak =
        std::static_pointer_cast<CTAssetsGroupViewController>(shared_from_this());
    // If the library changes during listing 1, listing_ becomes 2; answers still carrying 1 then
    // stop their enumeration and add nothing. A null group is taken as the end of an enumeration,
    // so the table can reload once for the camera roll and again for the rest.
    auto resultBlock = [weak, listing](const std::shared_ptr<services::AssetsGroup>& group, bool& stop) {
        auto self = weak.lock();
        if (!self || self->listing_ != listing) {
            stop = true;
            return;
        }
        if (group) self->addGroup(group);
        else self->reloadData();
    };
    auto failureBlock = [weak, listing](const foundation::Error&) {
        if (auto self = weak.lock(); self && self->listing_ == listing) self->showNotAllowed();
    };

    // The camera roll on its own first, so that it is listed (and shown) first.
    using namespace services::AssetsGroupType;
    assetsLibrary_->enumerateGroupsWithTypes(SavedPhotos, resultBlock, failureBlock);
    assetsLibrary_->enumerateGroupsWithTypes(Library | Album | Event | Faces | PhotoStream, resultBlock, failureBlock);
}

// The filter is set before the count is read, because the count decides whether the album is
// listed. Empty albums are dropped unless the picker asks for them.
void CTAssetsGroupViewController::addGroup(const std::shared_ptr<services::AssetsGroup>& group) {
    auto p = picker();
    group->setAssetsFilter(p ? p->assetsFilter() : services::AssetsFilter::AllAssets);
    const bool showsEmpty = p && p->showsEmptyGroups();
    if (group->numberOfAssets() <= 0 && !showsEmpty) return;
    groups_.push_back(group);
    // showedGrid_ stays set across listings. Without it, each library change would refill groups_
    // from empty and push another grid over whatever the user is looking at.
    if (groups_.size() != 1 || showedGrid_) return;

    showedGrid_ = true;
    auto grid = ui::make<CTAssetsViewController>();
    grid->setAssetsGroup(groups_.front());
    grid->setGroupArray(groups_);
    if (auto nav = navigationController()) nav->pushViewController(grid, false);
}

void CTAssetsGroupViewController::reloadData() {
    auto table = tableView();
    // A listing of no album may be followed by one that finds some.
    if (groups_.empty()) showNoAssets();
    else if (table) table->setBackgroundView(nullptr);
    if (table) table->reloadData();
}

// Stacks the views in a centred column behind the rows: the first pass measures, the second
// places. Heights 40, 20 and 30 give 90 + 2 * 8 = 106, with tops at 0, 48 and 76. The views must
// already have their sizes.
void CTAssetsGroupViewController::setBackground(const std::vector<std::shared_ptr<ui::View>>& stack) {
    auto table = tableView();
    if (!table) return;
    double width = 0;
    double height = 0;
    for (const auto& view : stack) {
        width = std::max(width, view->frame().width());
        height += view->frame().height();
    }
    // An empty stack is left out because size() - 1 is unsigned and would wrap to a huge number.
    if (!stack.empty()) height += kStandardSpacing * static_cast<double>(stack.size() - 1);

    auto container = ui::make<ui::View>(ui::Rect{0, 0, width, height});
    double y = 0;
    for (const auto& view : stack) {
        ui::Rect frame = view->frame();
        frame.origin = {(width - frame.width()) / 2, y};
        view->setFrame(frame);
        container->addSubview(view);
        y += frame.height() + kStandardSpacing;
    }
    // Width and height are captured by value since the rule outlives this call. In bounds of 320 x
    // 480, a 304 x 106 column lands at (8, 187).
    container->makeLayoutRule([width, height](const ui::Rect& bounds) {
        return ui::Rect{(bounds.width() - width) / 2, (bounds.height() - height) / 2, width, height};
    });

    auto background = ui::make<ui::View>(table->bounds());
    background->addSubview(container);
    table->setBackgroundView(background);

    // Without the top edge, viewWillAppear works out a top inset of 0 the next time it runs.
    if (ui::ViewController::respondsToExtendedLayout())
        setEdgesForExtendedLayout(ui::RectEdge::Left | ui::RectEdge::Bottom | ui::RectEdge::Right);
}

void CTAssetsGroupViewController::showNotAllowed() {
    setTitle("");
    const ui::Color color = ui::Color::rgb255(129, 136, 148);
    auto padlock = ui::make<ui::ImageView>(ui::Rect{}, ui::Image::named("CTAssetsPickerLocked"));
    // The image view starts with an empty frame; unless it takes the picture's size here,
    // setBackground would give it no room in the column.
    padlock->sizeToFit();
    auto title = backgroundLabel(localized("This app does not have access to your photos or videos."),
                                 ui::Font::boldSystemFont(17), color);
    auto message =
        backgroundLabel(localized("You can enable access in Privacy Settings."), ui::Font::systemFont(14), color);
    setBackground({padlock, title, message});
}

void CTAssetsGroupViewController::showNoAssets() {
    const ui::Color color = ui::Color::rgb255(153, 153, 153);
    auto title = backgroundLabel(localized("No Photos or Videos"), ui::Font::systemFont(26), color);
    // On a desktop the album is a folder of the person's: say which, where a phone would say
    // how to sync one.
    const std::string folder = services::PhotoLibrary::shared().folder().string();
    std::string text = localized("You can sync photos and videos onto your iPhone using iTunes.");
    if (!folder.empty()) {
        text = localized("Put photos into %@ to choose them here.");
        // A translation without the placeholder is shown as it stands; replacing at npos would
        // throw.
        if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, folder);
    }
    auto message = backgroundLabel(text, ui::Font::systemFont(18), color);
    setBackground({title, message});
}

// The delegate hears of the cancel before the dismissal is requested. A missing delegate does not
// stop the picker from closing, and without a picker nothing happens.
void CTAssetsGroupViewController::dismiss() {
    auto p = picker();
    if (!p) return;
    if (auto d = p->delegate()) d->assetsPickerControllerDidCancel(*p);
    if (auto presenter = p->presentingViewController()) presenter->dismissViewController(true);
}

int CTAssetsGroupViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(groups_.size()); }

std::shared_ptr<ui::TableViewCell> CTAssetsGroupViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                      const ui::IndexPath& indexPath) {
    auto cell =
        std::dynamic_pointer_cast<CTAssetsGroupViewCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) cell = ui::make<CTAssetsGroupViewCell>(ui::TableViewCell::kDefaultFrame, kCellIdentifier);
    // The table may still ask for a row of the previous listing after setupGroup has emptied
    // groups_, so the index is checked before it is used.
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < groups_.size())
        cell->bind(groups_[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

// A tap on a row that groups_ no longer holds does nothing. Unlike the automatic opening in
// addGroup, this push is animated and happens on every valid tap.
void CTAssetsGroupViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= groups_.size()) return;
    auto grid = ui::make<CTAssetsViewController>();
    grid->setAssetsGroup(groups_[static_cast<std::size_t>(indexPath.row)]);
    if (auto nav = navigationController()) nav->pushViewController(grid, true);
}
