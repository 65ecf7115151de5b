#include "me/ZJMyHeaderView.h"

#include "core/GGUserItem.h"
#include "kit/UIView+QVView.h"
#include "me/ZJListViewCell.h"
#include "ui/Color.h"

namespace {

struct EntryText {
    const char* title;
    const char* image;
};

constexpr EntryText kMessages{"我的消息(3)", "icon_my_information.png"};
constexpr EntryText kPhoneBook{"电话薄(3)", "icon_my_dianhuabo.png"};
constexpr EntryText kMeetings{"家长会(3)", "icon_my_parent.png"};
constexpr EntryText kShares{"分享(3)", "icon_my_share.png"};
constexpr EntryText kInvite{"邀请朋友使用", "icon_my_invite.png"};

}  // namespace

ZJMyHeaderView::~ZJMyHeaderView() = default;

std::shared_ptr<ZJMyHeaderView> ZJMyHeaderView::selfView() {
    return std::static_pointer_cast<ZJMyHeaderView>(shared_from_this());
}

void ZJMyHeaderView::initParams() {
    QVBaseView::initParams();
    setBackgroundColor(ui::Color::rgb255(232, 232, 232));
    p_initPersonalView();
    p_initItemView();
    p_initListView();
}

void ZJMyHeaderView::p_initPersonalView() {
    personalView_ = QVBaseView::viewWithFrame<ZJPersonalInfoView>({0, 0, bounds().width(), 140});
    personalView_->loadView(nullptr, userType_);
    personalView_->setDelegate(std::static_pointer_cast<ZJPersonalInfoViewDelegate>(selfView()));
    addSubview(personalView_);
}

void ZJMyHeaderView::p_initItemView() {
    itemView_ = ZJItemView::itemViewWithFrame({0, QVView::bottom(*personalView_), bounds().width(), 50});
    if (!itemView_) return;
    itemView_->setDelegate(std::static_pointer_cast<ZJItemViewDelegate>(selfView()));
    addSubview(itemView_);
}

void ZJMyHeaderView::p_initListView() {
    const double top = itemView_ ? QVView::bottom(*itemView_) : QVView::bottom(*personalView_);
    listView_ = QVBaseView::viewWithFrame<ZJListView>({0, top, bounds().width(), 0});
    listView_->setDelegate(std::static_pointer_cast<ZJListViewDelegate>(selfView()));
    addSubview(listView_);
    listView_->reloadData();
}

void ZJMyHeaderView::p_initDataArray() {
    std::vector<EntryText> shown;
    switch (userType_) {
        case 0:
        case 2: shown = {kMessages, kPhoneBook, kMeetings, kShares, kInvite}; break;
        case 1:
        case 3: shown = {kMeetings, kShares}; break;
        case 4: shown = {kMessages, kInvite}; break;
        default: break;
    }
    entries_.clear();
    for (const auto& e : shown) entries_.push_back({ui::AttributedString(e.title), e.image});
}

void ZJMyHeaderView::loadView(const std::shared_ptr<GGUserItem>& user, int type) {
    userType_ = type;
    p_reload(user);
}

void ZJMyHeaderView::p_reload(const std::shared_ptr<GGUserItem>& user) {
    personalView_->loadView(user, userType_);
    if (itemView_) QVView::setTop(*itemView_, QVView::bottom(*personalView_));
    QVView::setTop(*listView_, itemView_ ? QVView::bottom(*itemView_) : QVView::bottom(*personalView_));
    p_initDataArray();
    listView_->reloadData();
    QVView::setHeight(*this, QVView::bottom(*listView_) + 10);
}

int ZJMyHeaderView::listViewNumberOfRow() { return static_cast<int>(entries_.size()); }

std::shared_ptr<ui::View> ZJMyHeaderView::listViewCellForIndex(ZJListView&, int index) {
    auto cell = ZJListViewCell::cellWithFrame({0, 0, bounds().width(), 60});
    if (!cell || index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return cell;
    const auto& entry = entries_[static_cast<std::size_t>(index)];
    cell->setImage(ui::Image::named(entry.image), entry.title, false);
    return cell;
}

bool ZJMyHeaderView::listViewDidSelectRowAtIndex(ZJListView& listView, int index) {
    if (auto d = delegate()) d->headerListViewDidSelectIndex(listView, index);
    return true;
}

void ZJMyHeaderView::itemViewClickIndex(ZJItemView& itemView, int index) {
    if (auto d = delegate()) d->headerItemViewDidClickIndex(itemView, index);
}
void ZJMyHeaderView::personalInfoViewClickModify() {
    if (auto d = delegate()) d->headerPersonalViewClickModify();
}
void ZJMyHeaderView::personalInfoViewClickHeaderImageView(ui::ImageView& imageView) {
    if (auto d = delegate()) d->headerViewClickHeaderImageView(imageView);
}
void ZJMyHeaderView::personalInfoViewClickPhone() {
    if (auto d = delegate()) d->headerViewClickPhone();
}
void ZJMyHeaderView::personalInfoViewClickMessage() {
    if (auto d = delegate()) d->headerViewClickMessage();
}
void ZJMyHeaderView::personalInfoViewClickFollow(ui::Button& button) {
    if (auto d = delegate()) d->headerViewClickFollow(button);
}
void ZJMyHeaderView::personalInfoViewClickHelp() {
    if (auto d = delegate()) d->headerViewClickHelp();
}
void ZJMyHeaderView::personalInfoViewDetailViewClickModify() {
    if (auto d = delegate()) d->headerDetailViewClickModify();
}
void ZJMyHeaderView::personalInfoViewDetailViewClickAddInfo() {
    if (auto d = delegate()) d->headerViewClickAddInfo();
}
