#pragma once
// The conversation of a discussion group (a group is set) or of two users (only the other
// user's id and name). History comes ten messages at a time, newest page first, and is
// shown oldest at the top; reaching the very top asks for the next older page, keyed by
// the oldest message held. Messages are kept once by their id. Sending keeps the typed
// text until the server has taken the message; a send that fails says so and can be sent
// again. Nothing is polled.
//
// Replies of a request sent before a logout are dropped unread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/GGGroupChatItem.h"
#include "contacts/GGGroupChatCellDelegate.h"
#include "contacts/GGGroupChatListItem.h"
#include "contacts/GGGroupChatViewControllerDelegate.h"
#include "contacts/GGSetupGroupViewControllerDelegate.h"
#include "core/MutableList.h"
#include "foundation/NotificationCenter.h"
#include "kit/Paging.h"
#include "kit/ScreenDresses.h"
#include "kit/ScreenRequest.h"
#include "kit/SubBaseViewController.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "widgets/GrowingTextView.h"
#include "widgets/GrowingTextViewDelegate.h"

class GGGroupChatViewController : public SubBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public widgets::GrowingTextViewDelegate,
                                  public GGSetupGroupViewControllerDelegate,
                                  public GGGroupChatCellDelegate {
  public:
    static constexpr const char* kNibName = "GGGroupChatViewController";
    static constexpr const char* kGroupHistoryPath = "message/groupChat/list.do";
    static constexpr const char* kPrivateHistoryPath = "message/private/list.do";
    static constexpr const char* kPushPath = "message/push.do";
    static constexpr const char* kPageName = "addressbook_forum_page";
    static constexpr const char* kEmptyInputWarning = "请输入内容";
    static constexpr const char* kSendFailedWarning = "发送失败，请重试";
    static constexpr int kPageSize = 10;
    static constexpr double kBarHeight = 54;

    GGGroupChatViewController() : SubBaseViewController(kNibName) { setDress(ScreenDresses::kWithBar); }
    ~GGGroupChatViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The first flag empties the list first; the second asks for the page older than the
    // oldest message held, to go above the list.
    void getGroupChatMessage(bool reload, bool loadBefore);
    void sendButtonAction();
    void insertRowToTableViewWithMessage(const std::shared_ptr<GGGroupChatListItem>& message);
    void setupSendButtonEnable(bool enabled);
    // The page number sent with the next history request: the page after those loaded.
    int nextPageNumber() const;

    // --- From the group settings and the cells ---
    void didUpdateGroupInformation(const std::string& groupName) override;
    void didClickHeaderImageViewWithParentId(const std::string& parentId, const std::string& teacherId) override;

    // --- The table ---
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // --- The input ---
    void growingTextViewDidChange(widgets::GrowingTextView& textView) override;
    void growingTextViewWillChangeHeight(widgets::GrowingTextView& textView, double height) override;

    // --- Set by the opener ---
    const std::shared_ptr<GGGroupChatItem>& group() const { return group_; }
    void setGroup(std::shared_ptr<GGGroupChatItem> group) { group_ = std::move(group); }
    const foundation::Value& userId() const { return userId_; }
    void setUserId(foundation::Value id) { userId_ = std::move(id); }
    const foundation::Value& userName() const { return userName_; }
    void setUserName(foundation::Value name) { userName_ = std::move(name); }
    std::shared_ptr<GGGroupChatViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGGroupChatViewControllerDelegate> d) { delegate_ = std::move(d); }

    // --- Views and state ---
    std::shared_ptr<ui::View> containerView() const { return containerView_.lock(); }
    void setContainerView(std::weak_ptr<ui::View> v) { containerView_ = std::move(v); }
    std::shared_ptr<ui::Button> sendButton() const { return sendButton_.lock(); }
    void setSendButton(std::weak_ptr<ui::Button> b) { sendButton_ = std::move(b); }
    const std::shared_ptr<widgets::GrowingTextView>& textView() const { return textView_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::ImageView>& inputImageView() const { return inputImageView_; }
    const MutableList<GGGroupChatListItem>& messages() const { return messages_; }
    bool isLoadingHistory() const { return loadingHistory_; }
    bool hasReachedHistoryEnd() const { return historyPages_.noMore(); }
    bool isSending() const { return sending_; }

  private:
    std::shared_ptr<GGGroupChatViewController> selfScreen();
    void setUpTable();
    void setUpInputBar();
    void setUpNavigationBar();
    void handleHistoryReply(const foundation::Value& reply, bool loadBefore);
    // `sentText`: what the request carried, which leaves the input once taken.
    void handleSendReply(const foundation::Value& reply, const std::string& sentText);
    void handleSubViewsKeyBoardShow(bool showing);
    // The placeholder of a history that could not be had, in the part of the list a person
    // sees: above the input bar and the keyboard, which the list runs under.
    void placeLoadingViewsInSight();
    void keyboardWillShow(const foundation::Notification& notification);
    void keyboardWillHide(const foundation::Notification& notification);
    void scrollToLastRow(ui::TableViewScrollPosition position, bool animated);
    // A message of a history page as the screen holds it.
    std::shared_ptr<GGGroupChatListItem> keptMessage(const foundation::Value& element);
    // Whether the message is to be shown: false when a message of its id is held already.
    bool remember(const GGGroupChatListItem& message);
    // Opens the group's settings.
    void openGroupSettings();
    // Opens a user's page from a sender's avatar.
    void openUserPage(const std::string& parentId, const std::string& teacherId);

    std::shared_ptr<GGGroupChatItem> group_;
    foundation::Value userId_;
    foundation::Value userName_;
    std::weak_ptr<GGGroupChatViewControllerDelegate> delegate_;
    std::weak_ptr<ui::View> containerView_;
    std::weak_ptr<ui::Button> sendButton_;
    std::shared_ptr<widgets::GrowingTextView> textView_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::ImageView> inputImageView_;
    MutableList<GGGroupChatListItem> messages_;
    // The ids of `messages_`, kept beside them so that a page costs the same however long the
    // chat has grown.
    ShownIds chatIds_;
    // The row height of each held message, in the same order, with the table width it was
    // measured at.
    struct RowHeight {
        double width = -1;
        double height = 0;
    };
    std::vector<RowHeight> rowHeights_;
    // By sender id: the sender's details as last received and the first message that carried
    // them, whose sender record later messages share.
    struct KeptSender {
        foundation::Value sender;
        std::shared_ptr<GGGroupChatListItem> message;
    };
    std::unordered_map<std::string, KeptSender> senders_;
    // Counts history only: a message sent from here does not shift the pages.
    PageCursor historyPages_{kPageSize};
    bool loadingHistory_ = false;
    bool sending_ = false;
    foundation::ObserverToken keyboardShowToken_;
    foundation::ObserverToken keyboardHideToken_;
};
