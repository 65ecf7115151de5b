#pragma once
// "消息": the notices the server keeps for the signed-in user, ten a page, newest first as
// the server orders them. A tap opens what the notice is about, chosen by its type; a
// page holding a system notice of type 6, 7 or 12 refreshes the user's own data.

#include <memory>
#include <optional>
#include <vector>

#include "core/GGTopicItem.h"
#include "kit/Paging.h"
#include "kit/PullingRefreshTableView.h"
#include "kit/PullingRefreshTableViewDelegate.h"
#include "kit/ScreenDresses.h"
#include "kit/ScreenRequest.h"
#include "kit/SubBaseViewController.h"
#include "me/GGMessageCellDelegate.h"
#include "me/GGMessageNew.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGMessageViewController : public SubBaseViewController,
                                public PullingRefreshTableViewDelegate,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public GGMessageCellDelegate {
  public:
    static constexpr const char* kTitle = "消息";
    // Said over the list when the server keeps no notice for the user.
    static constexpr const char* kEmptyText = "暂无消息";
    static constexpr const char* kPagingPath = "message/paging.do";
    static constexpr const char* kPageName = "message_page";
    static constexpr int kPageSize = 10;

    // Where a tap on a notice leads, by its type.
    enum class Route { None, Chat, TopicDetail, ExpertQuestion, ProfileEditor, Follower, MeetingDetail, CirclePost };
    static Route routeForType(long long type);
    // The topic shown by the topic detail until its own load returns.
    static std::shared_ptr<GGTopicItem> placeholderTopic(const GGMessageNew& message);

    GGMessageViewController() { setDress(ScreenDresses::kWithBar); }
    ~GGMessageViewController() override;

    void setShouldDismiss(bool on) { shouldDismiss_ = on; }
    bool shouldDismiss() const { return shouldDismiss_; }
    const std::vector<std::shared_ptr<GGMessageNew>>& messages() const { return messages_; }
    const std::shared_ptr<PullingRefreshTableView>& tableView() const { return tableView_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The next page, or the first one with `reset` (whose good reply replaces the list).
    void loadMessageList(bool reset);
    void backBtnAction(ui::Control* sender) override;

    // --- Routes ---
    void jumpToGroupChatView(const GGMessageNew& message);
    void jumpToCircleDetailView(const GGMessageNew& message, bool openTheReplyKeyBoard);
    void jumpToExpertDetailView(const GGMessageNew& message);
    void pushToModifyProfileController();
    void jumpToFollwer(const GGMessageNew& message);
    void pushToMeetingDetailControllerWithMessage(const GGMessageNew& message);
    void jumpToCircleDetailViewControllerWith(const GGMessageNew& message);

    void didClickUserNameWithUserId(const std::string& userId, bool isTeacher) override;

    // --- Table ---
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void pullingTableViewDidStartRefreshing(PullingRefreshTableView& tableView) override;
    void pullingTableViewDidStartLoading(PullingRefreshTableView& tableView) override;

  private:
    std::shared_ptr<GGMessageViewController> selfScreen();
    void handleReply(const foundation::Value& reply, bool reset);
    void pushUserPage(const std::string& userId);
    void pushRoute(const std::shared_ptr<ui::ViewController>& screen);

    bool shouldDismiss_ = false;
    std::shared_ptr<PullingRefreshTableView> tableView_;
    std::vector<std::shared_ptr<GGMessageNew>> messages_;
    // A list came (its empty word shown, when it had none): a later failure keeps what it showed.
    bool listCame_ = false;
    PageCursor pages_{kPageSize};
};
