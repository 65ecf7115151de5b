/*
 * Shows one user's shares as a paged list. loadShareReset asks for a page, its reply handler turns
 * the records into GGTopicItem objects in teacherShare_, and the table methods draw from that
 * vector. The last topic held serves as the cursor for the next page, so teacherShare_ has to keep
 * the order in which the pages came. Pulls on the table return through the delegate methods and
 * end in the same loader. userType_ and userId_ must be set before the view loads, since
 * viewDidLoad picks the title from the one and sends the first request with the other.
 */
#include "me/GGMyShareViewController.h"

#include "common/FeatureRoutes.h"
#include "core/OutsideText.h"
#include "foundation/Value.h"
#include "kit/FailedListLoad.h"
#include "kit/FreshRowTimes.h"
#include "kit/GGLoadingView.h"
#include "kit/Paging.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "me/GGMyShareCell.h"
#include "ui/NavigationController.h"

GGMyShareViewController::~GGMyShareViewController() = default;

std::shared_ptr<GGMyShareViewController> GGMyShareViewController::selfScreen() {
    // shared_from_this needs a shared_ptr that already owns the screen, so this cannot be called
    // from the constructor.
    return std::static_pointer_cast<GGMyShareViewController>(shared_from_this());
}

void GGMyShareViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    if (userType_ == 3) configTitleViewWithText("发布的分享");
    else if (userType_ == 2) configTitleViewWithText("我的分享");
    // Without a root view the table stays null while the request below still goes out, which is
    // why the handlers test shareListTableView_ before using it.
    if (auto root = view()) {
        shareListTableView_ = PullingRefreshTableView::initTableView(
            nullptr, ui::TableViewStyle::Plain, root->bounds(), ui::Color::rgb255(242, 242, 242), false,
            ui::TableViewCellSeparatorStyle::None, ui::Color::clear(), selfScreen());
        root->addSubview(shareListTableView_);
    }
    loadShareReset(false);
}

void GGMyShareViewController::loadShareReset(bool reset) {
    std::string timestamp;
    // The cursor is the topicTime of the last topic held: with ten topics shown, the tenth one's
    // time is sent. On a reset, or with nothing held yet, the timestamp stays empty.
    if (!reset && !teacherShare_.empty()) timestamp = teacherShare_.back()->topicTime.description();
    foundation::Dictionary parameters{{"uId", foundation::Value(outside_text::text(userId_))},
                                      {"type", foundation::Value(0)},
                                      {"timestamp", foundation::Value(timestamp)},
                                      {"size", foundation::Value(10)}};
    // The handlers hold the screen weakly, so a reply that comes after the screen has gone finds
    // nothing to lock and does nothing.
    std::weak_ptr<GGMyShareViewController> weak = selfScreen();
    ScreenRequest::get(kPath, foundation::Value(std::move(parameters)))
        .wantsList("status")
        .spinner()
        .onEnd([weak] {
            if (auto self = weak.lock(); self && self->shareListTableView_)
                self->shareListTableView_->tableViewDidFinishedLoading();
        })
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            if (auto self = weak.lock())
                showFailedListLoad(failure, self->shareListTableView_, !self->teacherShare_.empty());
        })
        .send(*this, [weak, reset](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            const auto* list = reply.payload("status").asArray();
            if (!list) return;
            if (self->shareListTableView_) GGLoadingView::hideAllLoadingViews(self->shareListTableView_);
            // The old topics go only once a reset has brought new ones. Clearing them when the
            // request is sent would empty the list on a failed refresh; as it is, a failure or an
            // empty reply leaves the rows standing.
            if (reset && !list->empty()) self->teacherShare_.clear();
            std::vector<std::shared_ptr<GGTopicItem>> page;
            // Records that give no topic are dropped, so a page of ten can add fewer than ten
            // rows.
            for (const auto& element : *list)
                if (auto topic = GGTopicItem::createByParameter(element)) page.push_back(topic);
            appendUnshown(self->teacherShare_, std::move(page), &GGTopicItem::topicId);
            if (self->shareListTableView_) self->shareListTableView_->reloadData();
        });
}

int GGMyShareViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(teacherShare_.size());
}

std::shared_ptr<ui::TableViewCell> GGMyShareViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGMyShareCell>(
        table.dequeueReusableCellWithIdentifier(GGMyShareCell::kReuseIdentifier));
    // Both an empty reuse queue and a cell of another class end up here. If the nib gives nothing
    // either, a plain cell goes back so that the table still gets one.
    if (!cell) {
        cell = GGMyShareCell::cellFromNib();
        if (!cell) return ui::make<ui::TableViewCell>();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    const auto row = static_cast<std::size_t>(path.row);
    // The sign is tested on the original int, because a negative row cast to size_t becomes a huge
    // number.
    if (path.row >= 0 && row < teacherShare_.size()) {
        cell->setMeeting(teacherShare_[row]);
        cell->layoutCellSubviews();
    }
    return cell;
}

std::optional<double> GGMyShareViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return GGMyShareCell::kRowHeight;
}

void GGMyShareViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    const auto row = static_cast<std::size_t>(path.row);
    // The same bounds as in cellForRowAtIndexPath: a tap on a row that teacherShare_ no longer
    // covers only deselects it.
    if (path.row < 0 || row >= teacherShare_.size()) return;
    openTopicDetail(teacherShare_[row], path.row);
}

void GGMyShareViewController::openTopicDetail(const std::shared_ptr<GGTopicItem>& topic, int row) {
    if (!topic) return;
    auto detail = FeatureRoutes::topicDetailOf(topic, row, true);
    detail->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(detail, true);
}

void GGMyShareViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // Compared by address, so the scrolling of some other scroll view is not passed to this table.
    if (shareListTableView_ && &scrollView == shareListTableView_.get())
        shareListTableView_->tableViewDidScroll(scrollView);
}

void GGMyShareViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (shareListTableView_ && &scrollView == shareListTableView_.get())
        shareListTableView_->tableViewDidEndDragging(scrollView);
}

void GGMyShareViewController::pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) {
    if (&table == shareListTableView_.get()) loadShareReset(true);
}

void GGMyShareViewController::pullingTableViewDidStartLoading(PullingRefreshTableView& table) {
    if (&table == shareListTableView_.get()) loadShareReset(false);
}

void GGMyShareViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    // Runs at each appearance, so also on the way back from a topic's detail, and sends no
    // request.
    renewVisibleRowTimes(shareListTableView_.get());
}
