#pragma once
// One parent meeting: a header with the meeting (scope, state, publisher, content, the
// sign-in block), then by the number of its themes either the one theme with its
// questions and its discussion (mode 0), or the list of its themes (mode 1). A theme row
// opens a second screen of this class in theme-detail mode (mode 3), which loads the theme
// itself.
//
// Openers set `topic` (at least its topicId; a bare record shows "加载中..." until the
// meeting arrives) and the optional properties, then push it, or present it inside a
// navigation controller with shouldDismiss.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGMeetingDetailViewControllerDelegate.h"
#include "common/UserLinkLine.h"
#include "core/GGQuestionItem.h"
#include "core/GGReplyMsgItem.h"
#include "core/GGThemesItem.h"
#include "core/GGTopicItem.h"
#include "core/MutableList.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "kit/PullingRefreshTableView.h"
#include "kit/PullingRefreshTableViewDelegate.h"
#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "meetings/GGMeetingCommentLeftCellDelegate.h"
#include "meetings/GGMeetingCommentRightCellDelegate.h"
#include "meetings/GGMeetingDetailQesionCellDelegate.h"
#include "meetings/GGRepostViewControllerDelegate.h"
#include "services/MessageComposeViewControllerDelegate.h"
#include "sharing/MoreMenuHelperDelegate.h"
#include "sharing/ShareType.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "widgets/GrowingTextView.h"
#include "widgets/GrowingTextViewDelegate.h"
#include "widgets/LinkLabel.h"
#include "widgets/LinkLabelDelegate.h"

class GGUserItem;

class GGMeetingDetailViewController : public SubBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public PullingRefreshTableViewDelegate,
                                      public widgets::GrowingTextViewDelegate,
                                      public widgets::LinkLabelDelegate,
                                      public MoreMenuHelperDelegate,
                                      public GGMeetingCommentLeftCellDelegate,
                                      public GGMeetingCommentRightCellDelegate,
                                      public GGMeetingDetailQesionCellDelegate,
                                      public GGRepostViewControllerDelegate,
                                      public services::MessageComposeViewControllerDelegate {
  public:
    static constexpr const char* kNibName = "GGMeetingDetailViewController";
    static constexpr const char* kMeetingPath = "pm/get.do";
    static constexpr const char* kThemePath = "theme/get.do";
    static constexpr const char* kSignInPath = "pm/signIn.do";
    static constexpr const char* kRepliesPath = "theme/listReplies.do";
    static constexpr const char* kReplyPath = "theme/reply.do";
    // A reply the server never had, as the chat says it; the text stays for another try.
    static constexpr const char* kSendFailedWarning = "发送失败，请重试";
    // Where the questions' footer and the discussion's placeholder would say there is nothing,
    // while the theme could not be had at all (an empty list there would be a guess): this
    // after a failed load, the server's own words after a refusal.
    static constexpr const char* kLoadFailed = "网络不给力";
    static constexpr const char* kReportPath = "theme/report.do";
    static constexpr const char* kAlsoAskPath = "theme/alsoAsk.do";
    static constexpr const char* kDeletePath = "pm/del.do";
    static constexpr const char* kDeletedCode = "20150";
    static constexpr const char* kLoadTopicDetailNotification = "NOTI_LOAD_TOPIC_DETAIL";
    static constexpr const char* kPageName = "meeting_page";
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr const char* kMoreImage = "btn_topic_detail_more";
    static constexpr const char* kReplyPlaceholder = "我要发言，参与主题讨论";
    static constexpr int kRepliesPageSize = 15;
    static constexpr double kTipDelay = 15;
    static constexpr double kTipsHeight = 55;

    // The display modes.
    enum { kSingleTheme = 0, kThemeList = 1, kThemeDetail = 3 };

    // A run of the signers line that opens a user's page: the shown text and who it is,
    // kept apart from any text so an id is never read back out of what is shown.
    using UserLink = ::UserLink;
    using UserLinkString = ::UserLinkString;

    GGMeetingDetailViewController() : SubBaseViewController(kNibName) { setDress(ScreenDresses::kWithBar); }
    ~GGMeetingDetailViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // --- Closing ---
    // Dismissed when shouldDismiss (then back to the outside platform when isFromZEZ),
    // else popped.
    void backBtnAction(ui::Control* sender) override;
    void popToZEZ();

    // --- Set-up and the header ---
    void addNotifiCation();
    void setup();
    void initTableView();
    // Hiding gives the table the whole view; showing leaves 50 for the reply bar.
    void setupTableViewShouldHideCommentView(bool hide);
    void setupCommentView();
    // Builds the header for the meeting (topic) or, in theme detail, for the theme.
    void initDetailWithTopic(const std::shared_ptr<GGTopicItem>& topic, const std::shared_ptr<GGThemesItem>& theme,
                             bool showTipsView);
    // Stacks up to 6 pictures in the view; returns its new frame.
    ui::Rect addPhotoToView(ui::View& view, const MutableList<GGImageItem>& photos);

    // --- Loading ---
    // A theme id loads the theme, else a meeting id the meeting; neither sends nothing.
    void loadTopicDetailWithtopicId(const foundation::Value& topicId, const foundation::Value& themeId,
                                    bool refreshQuestions, bool refreshComments, bool scrollToBottom);
    void handleThemeDetailWithTheme(const std::shared_ptr<GGThemesItem>& theme, bool refreshQuestion,
                                    bool refreshComments);

    // --- Sign-in, tips and links ---
    void checkinButtonAction(ui::Control* sender);
    void viewSiginUserButtonAction(ui::Control* sender);
    void closeButtonAction(ui::Control* sender);
    void tapAvatarImageView();
    void showTips();
    UserLinkString creatUserLinkString(const MutableList<GGUserItem>& users, int maxCount) const;
    UserLink linkStringWith(const GGUserItem& user) const;
    // Whether the signed-in user may interact at all; a refusal shows its alert.
    bool isApproveToInterAction();
    void didSelectLinkWithURL(widgets::LinkLabel& label, const std::string& url) override;

    // --- Questions ---
    void loadMoreQuestions();
    void askButtonAction(ui::Control* sender);
    void sameQuestionWithQuestionId(const std::shared_ptr<GGQuestionItem>& question, const ui::IndexPath& indexPath);
    void didClickSameQuestionWithQuestion(const std::shared_ptr<GGQuestionItem>& question,
                                          const ui::IndexPath& indexPath) override;
    // The ask composer reports the question it sent.
    void didSuccessFullAskWithQuestion(const std::shared_ptr<GGQuestionItem>& question) override;

    // --- Discussion ---
    void loadMoreComment();
    void sendButtonAction(ui::Control* sender);
    void replyThemeWithContent(const std::string& content, const foundation::Value& themeId);
    void reportWithStatusId(const foundation::Value& statusId, const foundation::Value& replyMsgId,
                            const ui::IndexPath& indexPath);
    void removeCommentWithIndexPath(const ui::IndexPath& indexPath);
    void setupSendButtonEnable(bool enable);
    void keyboardWillShow(const foundation::Notification& note);
    void keyboardWillHide(const foundation::Notification& note);
    void didLongPressCommentWithReply(const std::shared_ptr<GGReplyMsgItem>& reply,
                                      const ui::IndexPath& indexPath) override;
    void didTapHeaderImageViewWithReply(const std::shared_ptr<GGReplyMsgItem>& reply) override;
    void growingTextViewDidBeginEditing(widgets::GrowingTextView&) override {}
    void growingTextViewDidChange(widgets::GrowingTextView& view) override;
    void growingTextViewWillChangeHeight(widgets::GrowingTextView& view, double height) override;

    // --- The menu: share, delete, the not-signed-in list ---
    void didclickUnSiginListButtonWithTopic(const std::shared_ptr<GGTopicItem>& topic) override;
    void didClickDeletebuttonWithTopic(const std::shared_ptr<GGTopicItem>& topic) override;
    // A share target chosen for the meeting: SMS, WeChat, moments, QQ, or a microblog
    // through its editor (after authorising the account when needed).
    void didClickShareType(ShareType type, const std::shared_ptr<GGTopicItem>& topic) override;
    void showMessageView(const std::string& text);
    void messageComposeViewControllerDidFinish(services::MessageComposeViewController& controller,
                                               services::MessageComposeResult result) override;
    void showAuthView(ShareType type, const std::shared_ptr<GGTopicItem>& topic);
    void showShareEditViewController(ShareType type, const std::shared_ptr<GGTopicItem>& topic);
    void shareToPlatformWithType(ShareType type, const std::shared_ptr<GGTopicItem>& topic);
    // The meeting's page on the share-page host ("ts/" and its id, encoded).
    static std::string shareLink(const GGTopicItem& topic);
    // "<publisher>发布了【<title>】家长会，快来参加吧！", with the app's mark and the link for
    // texts and microblogs.
    static std::string shareText(const GGTopicItem& topic, bool withLink);

    // --- Table ---
    void pullingTableViewDidStartRefreshing(PullingRefreshTableView& tableView) override;
    void pullingTableViewDidStartLoading(PullingRefreshTableView& tableView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    std::optional<int> numberOfSectionsInTableView(ui::TableView& table) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView& table, int section) override;

    // --- Configuration ---
    const std::shared_ptr<GGTopicItem>& topic() const { return topic_; }
    void setTopic(std::shared_ptr<GGTopicItem> topic) { topic_ = std::move(topic); }
    int topicIndex() const { return topicIndex_; }
    void setTopicIndex(int index) { topicIndex_ = index; }
    std::shared_ptr<GGMeetingDetailViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGMeetingDetailViewControllerDelegate> d) { delegate_ = std::move(d); }
    bool shouldDismiss() const { return shouldDismiss_; }
    void setShouldDismiss(bool on) { shouldDismiss_ = on; }
    bool isFromZEZ() const { return isFromZEZ_; }
    void setIsFromZEZ(bool on) { isFromZEZ_ = on; }
    const std::shared_ptr<GGThemesItem>& theme() const { return theme_; }
    void setTheme(std::shared_ptr<GGThemesItem> theme) { theme_ = std::move(theme); }
    const std::shared_ptr<GGTopicItem>& parentTopic() const { return parentTopic_; }
    void setParentTopic(std::shared_ptr<GGTopicItem> topic) { parentTopic_ = std::move(topic); }
    bool isTopicDetail() const { return isTopicDetail_; }
    void setIsTopicDetail(bool on) { isTopicDetail_ = on; }

    // --- State ---
    int meetingDetailType() const { return meetingDetailType_; }
    MutableList<GGThemesItem> themes();
    MutableList<GGQuestionItem> allQuestions();
    MutableList<GGQuestionItem> quesions();
    MutableList<GGReplyMsgItem> comments();
    bool showLoadmore() const { return showLoadmore_; }
    bool hasShowTips() const { return hasShowTips_; }
    bool hasShowYellowTips() const { return hasShowYellowTips_; }
    const std::shared_ptr<foundation::Timer>& timer() const { return timer_; }

    // --- Views ---
    const std::shared_ptr<PullingRefreshTableView>& tableView() const { return tableView_; }
    std::shared_ptr<ui::View> headerView() const { return headerView_; }
    const std::shared_ptr<widgets::GrowingTextView>& textView() const { return textView_; }

    // The interface's views (owned by the view tree).
    struct Outlets {
        std::weak_ptr<ui::View> containerView;
        std::weak_ptr<ui::Button> sendButton;
        std::weak_ptr<ui::View> meetingView;
        std::weak_ptr<ui::View> checkInView;
        std::weak_ptr<ui::View> contentView;
        std::weak_ptr<ui::View> topicView;
        std::weak_ptr<ui::View> tipsView;
        std::weak_ptr<ui::Label> titleLabel;
        std::weak_ptr<ui::Label> markLabel;
        std::weak_ptr<ui::Label> meetingDateLabel;
        std::weak_ptr<ui::Label> meetingSubTitleLabel;
        std::weak_ptr<ui::Label> nameLabel;
        std::weak_ptr<ui::Label> discriptionLabel;
        std::weak_ptr<widgets::LinkLabel> contentLabel;
        std::weak_ptr<ui::Label> topicTitleLabel;
        std::weak_ptr<widgets::LinkLabel> topicContentLabel;
        std::weak_ptr<ui::Label> statusLabel;
        std::weak_ptr<widgets::LinkLabel> praiseLabel;
        std::weak_ptr<ui::ImageView> clockImageView;
        std::weak_ptr<ui::ImageView> avatarImageView;
        std::weak_ptr<ui::Button> siginButton;
        std::weak_ptr<ui::View> photoView;
        std::weak_ptr<ui::Button> viewSiginUserButton;
        std::weak_ptr<ui::Button> closeButton;
    };
    const Outlets& outlets() const { return outlets_; }
    void connect(Outlets outlets, std::shared_ptr<ui::View> header);

    // --- Links into screens of other features (kept in one place each) ---
    // The signers list, opened on its signed-in (0) or not-signed-in (1) tab.
    void openSiginList(const std::shared_ptr<GGTopicItem>& topic, int meetingUserType);
    // A user's page: a staff user's by uid, a parent's by parent id.
    void openUserPage(const foundation::Value& userId, bool parent);
    void openQuestionDetail(const std::shared_ptr<GGQuestionItem>& question, bool canInteracts);
    void openAskComposer();

  private:
    std::shared_ptr<GGMeetingDetailViewController> selfScreen();
    void applyMeetingReply(const foundation::Value& reply);
    void showDeletedAlert();
    void closeScreen();
    void buildSignInBlock(const GGTopicItem& topic);
    void layoutTips(const foundation::Value& status, bool showTipsView);
    void considerUnreadTip(const GGTopicItem& meeting);
    std::shared_ptr<ui::View> questionsHeader();
    std::shared_ptr<ui::View> discussionHeader();
    std::shared_ptr<ui::TableViewCell> questionCell(ui::TableView& table, const ui::IndexPath& path);
    std::shared_ptr<ui::TableViewCell> commentCell(ui::TableView& table, const ui::IndexPath& path);
    void openMenu();
    bool listsTheme() const { return meetingDetailType_ == kSingleTheme || meetingDetailType_ == kThemeDetail; }
    // No theme reply has come and a load failed or was refused.
    bool listsUnknown() const { return !themeLoaded_ && !listsUnknownText_.empty(); }
    void sayListsUnknown(std::string text);

    // Configuration.
    std::shared_ptr<GGTopicItem> topic_;
    int topicIndex_ = 0;
    std::weak_ptr<GGMeetingDetailViewControllerDelegate> delegate_;
    bool shouldDismiss_ = false;
    bool isFromZEZ_ = false;
    std::shared_ptr<GGThemesItem> theme_;
    std::shared_ptr<GGTopicItem> parentTopic_;
    bool isTopicDetail_ = false;

    // State.
    int meetingDetailType_ = kSingleTheme;
    MutableList<GGThemesItem> themes_;
    MutableList<GGQuestionItem> allQuestions_;
    MutableList<GGQuestionItem> quesions_;
    MutableList<GGReplyMsgItem> comments_;
    bool showLoadmore_ = false;
    bool hasShowTips_ = false;
    bool hasShowYellowTips_ = false;
    bool themeLoaded_ = false;
    std::string listsUnknownText_;
    std::shared_ptr<foundation::Timer> timer_;
    UserLinkString signers_;

    std::shared_ptr<PullingRefreshTableView> tableView_;
    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<widgets::GrowingTextView> textView_;
    Outlets outlets_;
    std::vector<foundation::ObserverToken> keyboardTokens_;
};
