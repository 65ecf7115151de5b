/*
 * Creates the page's header and then relays in both directions: the user and type go down into the
 * header, and the header's taps go up to the page's delegate. initParams must run before
 * loadViewWithUserInfo, which uses the header without a check. The delegate is locked afresh for
 * each tap, so a tap that comes after the page has gone is dropped, and the bool the page answers
 * with is not used.
 */
#include "me/ZJUserInfoView.h"

#include "core/GGUserItem.h"

ZJUserInfoView::~ZJUserInfoView() = default;

void ZJUserInfoView::initParams() {
    QVBaseView::initParams();
    userType_ = 0;
    p_initHeaderView();
}

void ZJUserInfoView::p_initHeaderView() {
    // The header takes the width this view has at this moment, so the frame should be set before
    // initParams runs.
    headerView_ = QVBaseView::viewWithFrame<ZJMyHeaderView>({0, 0, bounds().width(), kHeaderHeight});
    // shared_from_this needs a shared_ptr that already owns this view, so this cannot be called
    // from the constructor.
    headerView_->setDelegate(
        std::static_pointer_cast<ZJMyHeaderViewDelegate>(std::static_pointer_cast<ZJUserInfoView>(shared_from_this())));
    headerView_->loadView(nullptr, 0);
    addSubview(headerView_);
}

void ZJUserInfoView::loadViewWithUserInfo(const std::shared_ptr<GGUserItem>& user, int type) {
    userType_ = type;
    headerView_->loadView(user, type);
    // No table is built: the reload of the empty table does nothing.
    if (tableView_) tableView_->reloadData();
}

void ZJUserInfoView::headerListViewDidSelectIndex(ZJListView& listView, int index) {
    if (auto d = delegate()) d->headerListViewDidSelectIndex(listView, index);
}
void ZJUserInfoView::headerItemViewDidClickIndex(ZJItemView& itemView, int index) {
    if (auto d = delegate()) d->headerItemViewDidClickIndex(itemView, index);
}
void ZJUserInfoView::headerViewClickHeaderImageView(ui::ImageView& imageView) {
    if (auto d = delegate()) d->headerViewClickHeaderImageView(imageView);
}
void ZJUserInfoView::headerViewClickHelp() {
    if (auto d = delegate()) d->headerViewClickHelp();
}
void ZJUserInfoView::headerViewClickMessage() {
    if (auto d = delegate()) d->headerViewClickMessage();
}
void ZJUserInfoView::headerViewClickPhone() {
    if (auto d = delegate()) d->headerViewClickPhone();
}
void ZJUserInfoView::headerPersonalViewClickModify() {
    if (auto d = delegate()) d->headerPersonalViewClickModify();
}
void ZJUserInfoView::headerDetailViewClickModify() {
    if (auto d = delegate()) d->headerDetailViewClickModify();
}
void ZJUserInfoView::headerViewClickAddInfo() {
    if (auto d = delegate()) d->headerViewClickAddInfo();
}
void ZJUserInfoView::headerViewClickFollow(ui::Button& button) {
    if (auto d = delegate()) d->headerViewClickFollow(button);
}

std::optional<int> ZJUserInfoView::numberOfSectionsInTableView(ui::TableView&) { return 0; }
int ZJUserInfoView::numberOfRowsInSection(ui::TableView&, int) { return 0; }
// With zero sections there is no row to ask a cell for, so null is enough here.
std::shared_ptr<ui::TableViewCell> ZJUserInfoView::cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return nullptr;
}
