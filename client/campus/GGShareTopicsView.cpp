/*
 * Lays out a table above a fixed bottom button and serves as the table's data source and delegate.
 * It stores no topics: row count and titles are fetched from its own delegate whenever the table
 * asks, and taps on rows or the button are passed back to it. initParams creates both subviews and
 * must run before reloadData.
 */
#include "campus/GGShareTopicsView.h"

#include "campus/GGShareTopicsCell.h"
#include "campus/GGShareTopicsHeader.h"
#include "services/AnalyticsReporter.h"
#include "ui/Font.h"
#include "ui/ImageView.h"

// Needs the view to be owned by a shared_ptr already, so initParams, which calls this, cannot run
// from a constructor.
std::shared_ptr<GGShareTopicsView> GGShareTopicsView::selfView() {
    return std::static_pointer_cast<GGShareTopicsView>(shared_from_this());
}

void GGShareTopicsView::initParams() {
    const ui::Rect b = bounds();
    setBackgroundColor(ui::Color::rgb255(243, 243, 243));

    // Button and table split the height: in a view 480 points high the table takes 0 to 430 and
    // the button 430 to 480. The flexible top margin keeps the button at the bottom when the view
    // grows, while the table absorbs the extra height.
    userDefineBtn_ = ui::make<ui::Button>(ui::Rect(0, b.height() - kButtonHeight, b.width(), kButtonHeight));
    userDefineBtn_->setBackgroundColor(ui::Color::white());
    userDefineBtn_->setTitle(std::string("+您也可以自定义主题"), ui::ControlState::Normal);
    userDefineBtn_->setTitleColor(ui::Color::rgb255(24, 195, 225), ui::ControlState::Normal);
    userDefineBtn_->setTitleColor(ui::Color::rgb255(100, 100, 100), ui::ControlState::Highlighted);
    userDefineBtn_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    // A 17-point square ending 10 points from the right edge and centred vertically: (50 - 17) / 2
    // puts it at 16.5.
    auto arrow = ui::make<ui::ImageView>(ui::Rect(b.width() - 10 - 17, (kButtonHeight - 17) / 2, 17, 17));
    arrow->setImage(ui::Image::named("icon_arrow_right"));
    arrow->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    userDefineBtn_->addSubview(arrow);
    userDefineBtn_->addTarget<GGShareTopicsView>(
        selfView(), ui::ControlEvent::TouchUpInside,
        [](GGShareTopicsView& self, ui::Control&) { self.userDefineBtnClickAction(); });
    addSubview(userDefineBtn_);

    qvTable_ =
        ui::make<ui::TableView>(ui::Rect(0, 0, b.width(), b.height() - kButtonHeight), ui::TableViewStyle::Plain);
    qvTable_->setBackgroundColor(ui::Color::rgb255(243, 243, 243));
    qvTable_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    qvTable_->setShowsVerticalScrollIndicator(false);
    qvTable_->setShowsHorizontalScrollIndicator(false);
    qvTable_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    qvTable_->setDataSource(selfView());
    qvTable_->setDelegate(selfView());
    addSubview(qvTable_);
}

void GGShareTopicsView::reloadData() { qvTable_->reloadData(); }

void GGShareTopicsView::userDefineBtnClickAction() {
    services::AnalyticsReporter::shared().event("publish_topiccustom");
    if (auto d = delegate_.lock()) d->shareTopicsSelectedUserDefineTopics();
}

// A delegate that has gone away gives an empty table instead of a failure.
int GGShareTopicsView::numberOfRowsInSection(ui::TableView&, int) {
    auto d = delegate_.lock();
    return d ? static_cast<int>(d->shareTopicsNumberOfItemsInTopics()) : 0;
}

std::shared_ptr<ui::TableViewCell> GGShareTopicsView::cellForRowAtIndexPath(ui::TableView& table,
                                                                            const ui::IndexPath& path) {
    // The cast gives null both for an empty reuse queue and for a cell of another type; either way
    // a new cell is made below.
    auto cell = std::dynamic_pointer_cast<GGShareTopicsCell>(
        table.dequeueReusableCellWithIdentifier(GGShareTopicsCell::kReuseIdentifier));
    if (!cell) cell = ui::make<GGShareTopicsCell>();
    auto d = delegate_.lock();
    // Set for reused cells too, so an old title is replaced, by an empty one if the delegate is
    // gone.
    cell->setTitle(d ? d->shareTopicsTitleAtIndex(path.row) : std::string(), path.row);
    return cell;
}

std::optional<double> GGShareTopicsView::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return GGShareTopicsCell::cellHeight();
}

std::optional<double> GGShareTopicsView::heightForHeaderInSection(ui::TableView&, int) {
    return GGShareTopicsHeader::headerHeight();
}

// Makes a new heading for each request; its height comes from the same headerHeight that
// heightForHeaderInSection reports, so the two agree.
std::shared_ptr<ui::View> GGShareTopicsView::viewForHeaderInSection(ui::TableView& table, int) {
    auto header =
        ui::make<GGShareTopicsHeader>(ui::Rect(0, 0, table.bounds().width(), GGShareTopicsHeader::headerHeight()));
    header->setTitle(kHeaderTitle);
    return header;
}

void GGShareTopicsView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    // Deselects before telling the delegate, so the row does not stay selected whatever the
    // delegate does next.
    table.deselectRowAtIndexPath(path, true);
    if (auto d = delegate_.lock()) d->shareTopicsSelectedTopicsAtIndex(path.row);
}
