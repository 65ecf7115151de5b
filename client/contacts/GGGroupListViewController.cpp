#include "contacts/GGGroupListViewController.h"

#include <mutex>

#include "contacts/GGContactViewController.h"
#include "contacts/GGGroupChatViewController.h"
#include "contacts/GGGroupListCell.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "kit/FailedListLoad.h"
#include "kit/GGLoadingView.h"
#include "kit/QVNavigationController.h"
#include "kit/ScreenRequest.h"
#include "services/AnalyticsReporter.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"

namespace {

void buildGGGroupListViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGGroupListViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, screen.width(), screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto table = ui::make<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    root->addSubview(table);
    if (owner) {
        owner->setTableView(table);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGGroupListViewController::~GGGroupListViewController() = default;

std::shared_ptr<GGGroupListViewController> GGGroupListViewController::selfScreen() {
    return std::static_pointer_cast<GGGroupListViewController>(shared_from_this());
}

void GGGroupListViewController::loadView() {
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGGroupListViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGGroupListViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    if (auto table = tableView()) {
        table->setDataSource(selfScreen());
        table->setDelegate(selfScreen());
        table->setSeparatorInset({0, 0, 0, 0});
    }
    configTitleViewWithText("讨论组");
    auto me = SessionStore::currentUser();
    if (me && me->role.integerValue() != 0) {
        std::weak_ptr<GGGroupListViewController> weak = selfScreen();
        configRightItemWithTitle("创建", [weak] {
            if (auto self = weak.lock()) self->openCreator();
        });
    }
}

void GGGroupListViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    getGroupChatList(true);
    services::AnalyticsReporter::shared().beginLogPageView(kPageName);
}

void GGGroupListViewController::viewDidDisappear(bool animated) {
    SubBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
}

void GGGroupListViewController::openCreator() {
    services::AnalyticsReporter::shared().event("addressbook_forum_bulid");
    auto chooser = ui::make<GGContactViewController>();
    chooser->setContactType(GGContactViewController::kCreateGroup);
    chooser->setDelegate(std::static_pointer_cast<GGContactViewControllerDelegate>(selfScreen()));
    auto nav = ui::make<QVNavigationController>(chooser);
    presentViewController(nav, true);
}

void GGGroupListViewController::getGroupChatList(bool reset) {
    loading_ = true;
    std::weak_ptr<GGGroupListViewController> weak = selfScreen();
    // Once the list came, the placeholder follows what it holds.
    auto placeholder = [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->groups_.empty()) {
            GGLoadingView::showLoadingEmptyData2To(self->view(), kEmptyText);
        } else {
            GGLoadingView::hideAllLoadingViews(self->view());
        }
    };
    ScreenRequest::get(kListPath)
        .spinner()
        .quietRefusal()
        .wantsList("groupChat")
        .onEnd([weak] {
            if (auto self = weak.lock()) self->loading_ = false;
        })
        // A refusal too is a list that could not be had; the groups shown stay.
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (!self) return;
            showFailedListLoad(failure, self->view(), !self->groups_.empty(), [weak] {
                if (auto again = weak.lock()) again->getGroupChatList(true);
            });
        })
        .send(*this, [weak, reset, placeholder](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            if (reset) self->groups_.clear();
            if (const auto* list = reply.payload("groupChat").asArray())
                for (const auto& element : *list) self->groups_.push_back(GGGroupChatItem::createByParamters(element));
            if (auto table = self->tableView()) table->reloadData();
            placeholder();
        });
}

void GGGroupListViewController::pushToGroupChatDetailController(const std::shared_ptr<GGGroupChatItem>& group) {
    auto chat = ui::make<GGGroupChatViewController>();
    chat->setGroup(group);
    chat->setDelegate(std::static_pointer_cast<GGGroupChatViewControllerDelegate>(selfScreen()));
    if (auto nav = navigationController()) nav->pushViewController(chat, true);
}

void GGGroupListViewController::didSuccessCreateGroup(const std::shared_ptr<GGGroupChatItem>& group) {
    if (!group) return;
    groups_.push_back(group);
    if (auto table = tableView()) table->reloadData();
    pushToGroupChatDetailController(group);
}

void GGGroupListViewController::didSuccessfullLoadData() { getGroupChatList(true); }

int GGGroupListViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(groups_.size()); }

std::shared_ptr<ui::TableViewCell> GGGroupListViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGGroupListCell>(
        table.dequeueReusableCellWithIdentifier(GGGroupListCell::kReuseIdentifier));
    if (!cell) {
        cell = GGGroupListCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    const auto row = static_cast<std::size_t>(path.row);
    if (path.row >= 0 && row < groups_.size()) cell->group = groups_[row];
    cell->layoutCellSubViews();
    return cell;
}

std::optional<double> GGGroupListViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return GGGroupListCell::kRowHeight;
}

void GGGroupListViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    const auto row = static_cast<std::size_t>(path.row);
    if (path.row >= 0 && row < groups_.size()) pushToGroupChatDetailController(groups_[row]);
}
