#pragma once
// "详情": one campus topic with its replies. The user praises it, replies to it or to one
// reply, reports a reply, and deletes or shares a topic of their own through the share
// sheet. The opener sets the topic id and the item to show at once, then pushes the
// screen (or presents it in a navigation controller with shoulDismiss set).
//
// Replies that a further page brings are appended only when their replyId is not listed
// yet; the typed reply is kept unless the server took it.

#include <memory>
#include <string>
#include <vector>

#include "campus/GGCircleDetailViewControllerDelegate.h"
#include "campus/GGDetailCommentTableViewCellDelegate.h"
#include "common/UserLinkLine.h"
#include "core/GGReplyMsgItem.h"
#include "core/GGTopicItem.h"
#include "foundation/NotificationCenter.h"
#include "kit/Paging.h"
#include "kit/PullingRefreshTableView.h"
#include "kit/PullingRefreshTableViewDelegate.h"
#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "services/MessageComposeViewControllerDelegate.h"
#include "sharing/MoreMenuHelperDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "widgets/GrowingTextView.h"
#include "widgets/GrowingTextViewDelegate.h"
#include "widgets/LinkLabel.h"
#include "widgets/LinkLabelDelegate.h"

class GGCircleDetailViewController : public SubBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public PullingRefreshTableViewDelegate,
                                     public MoreMenuHelperDelegate,
                                     public GGDetailCommentTableViewCellDelegate,
                                     public widgets::GrowingTextViewDelegate,
                                     public widgets::LinkLabelDelegate,
                                     public services::MessageComposeViewControllerDelegate {
  public:
    static constexpr const char* kTitle = "详情";
    static constexpr const char* kGetPath = "topic/get.do";
    static constexpr const char* kRepliesPath = "topic/replyMsg/list.do";
    static constexpr const char* kPraisePath = "topic/praise.do";
    static constexpr const char* kReplyPath = "topic/reply.do";
    static constexpr const char* kReportPath = "topic/report.do";
    static constexpr const char* kDeletePath = "topic/del.do";
    static constexpr const char* kPlaceholder = "参与是态度，回复是互助";
    static constexpr const char* kNotMemberText = "您不是本班成员，暂时不能互动";
    static constexpr const char* kDeletedCode = "20150";
    static constexpr int kPageSize = 15;
    static constexpr double kBarHeight = 50;
    static constexpr const char* kRepostGoneText = "原话题已被屏蔽或删除";
    // Over the replies of a topic whose load never came: what shows is what the opener
    // had, in the feed's words for rows kept from before.
    static constexpr const char* kPartialText = "网络不给力，这是上次保存的内容";
    // A reply the server never had, as the chat says it; the text stays for another try.
    static constexpr const char* kSendFailedWarning = "发送失败，请重试";
    static constexpr const char* kRemainFavorFormat = "等{}人赞";
    // Praise names shown while the list is collapsed.
    static constexpr std::size_t kFavorNames = 3;
    static constexpr std::size_t kMaxPhotos = 6;

    GGCircleDetailViewController();
    ~GGCircleDetailViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // --- Loading and showing ---
    void loadTopicDetail(bool reset, const foundation::Value& topicId, bool shouldCallBack, bool scrollToBottom);
    void loadMoreComment();
    void initializedDataWithTopic(const std::shared_ptr<GGTopicItem>& topic);

    // --- The header: author, text, photos, the quoted topic of a repost, praise names ---
    void initializedFavorLabelWithFavors(const MutableList<GGUserItem>& favors, std::size_t maxCount, bool animation);
    // The praise names: the names as plain text, one link range over each. A link's URL is
    // only its place in the line, so a name is shown as written and never read as mark-up.
    using UserLink = ::UserLink;
    using UserLinkString = ::UserLinkString;
    static UserLinkString creatUserLinkString(const MutableList<GGUserItem>& users, std::size_t maxCount);
    static UserLink linkStringWith(const GGUserItem& user);
    void setupHeaderButtomWithFavorLabelSize(ui::Size favorLabelSize, const std::shared_ptr<GGTopicItem>& topic,
                                             bool animation);
    // Stacks up to six photos down the view, each as wide as the view.
    static void addPhotoToView(ui::View& view, const MutableList<GGImageItem>& photos);
    void moreFavorUserButtonAction();
    void didClickHeaderView();
    void tapParentContent();
    void didSelectLinkWithURL(widgets::LinkLabel& label, const std::string& url) override;

    // --- Actions ---
    void praiseButtonAction();
    void sendButtonAction();
    void replyTopicWithContent(const std::string& content, const foundation::Value& topicId,
                               const foundation::Value& replyId);
    void reportWithStatusId(const foundation::Value& statusId, const foundation::Value& replyMsgId,
                            std::optional<ui::IndexPath> indexPath);
    void removeCommentWithIndexPath(const ui::IndexPath& indexPath);
    bool isApproveToInterAction();
    void setupSendButtonEnable(bool enable);
    void backBtnAction(ui::Control* sender) override;

    // --- The share sheet ---
    // Shares the topic (the quoted one of a repost) to the chosen target.
    void didClickShareType(ShareType type, const std::shared_ptr<GGTopicItem>& topic) override;
    // A news item (link, text, picture) to WeChat friend, WeChat moments or QQ friend.
    void shareToPlatformWithType(ShareType type, const std::shared_ptr<GGTopicItem>& topic);
    // The microblog editor for Sina or Tencent Weibo, starting with the share message.
    void showShareEditViewController(ShareType type, const std::shared_ptr<GGTopicItem>& topic);
    // Authorises the microblog account first, then opens the editor.
    void showAuthView(ShareType type, const std::shared_ptr<GGTopicItem>& topic);
    void showMessageView(const std::string& text);
    void messageComposeViewControllerDidFinish(services::MessageComposeViewController& controller,
                                               services::MessageComposeResult result) override;
    // The link, the message and the news texts a shared topic is made into.
    static std::string shareLink(const GGTopicItem& topic);
    static std::string shareMessage(const GGTopicItem& topic);
    static std::string newsText(const GGTopicItem& topic);
    static std::string newsImageUrl(const GGTopicItem& topic);
    void didClickDeletebuttonWithTopic(const std::shared_ptr<GGTopicItem>& topic) override;
    void didClickReportbuttonWithTopic(const std::shared_ptr<GGTopicItem>& topic) override;

    // --- Rows ---
    void didClickCommentButtonWithReply(const std::shared_ptr<GGReplyMsgItem>& reply) override;
    void didTapHeaderImageViewWithReply(const std::shared_ptr<GGReplyMsgItem>& reply) override;
    void didLongPressCommentWithReply(const std::shared_ptr<GGReplyMsgItem>& reply,
                                      const ui::IndexPath& indexPath) override;

    // --- Table, pulling, text ---
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) override;
    void pullingTableViewDidStartLoading(PullingRefreshTableView& table) override;
    void growingTextViewDidChange(widgets::GrowingTextView& view) override;
    void growingTextViewWillChangeHeight(widgets::GrowingTextView& view, double height) override;

    // --- Settings of the opener ---
    const foundation::Value& topicId() const { return topicId_; }
    void setTopicId(foundation::Value id) { topicId_ = std::move(id); }
    const std::shared_ptr<GGTopicItem>& topicItem() const { return topicItem_; }
    void setTopicItem(std::shared_ptr<GGTopicItem> item) { topicItem_ = std::move(item); }
    long topicIndex() const { return topicIndex_; }
    void setTopicIndex(long index) { topicIndex_ = index; }
    bool showCommetInput() const { return showCommetInput_; }
    void setShowCommetInput(bool on) { showCommetInput_ = on; }
    bool shoulDismiss() const { return shoulDismiss_; }
    void setShoulDismiss(bool on) { shoulDismiss_ = on; }
    bool shouldHideBottomBar() const { return shouldHideBottomBar_; }
    void setShouldHideBottomBar(bool on) { shouldHideBottomBar_ = on; }
    std::shared_ptr<GGCircleDetailViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGCircleDetailViewControllerDelegate> d) { delegate_ = std::move(d); }

    // --- State ---
    const std::shared_ptr<GGTopicItem>& topic() const { return topic_; }
    const std::vector<std::shared_ptr<GGReplyMsgItem>>& comments() const { return comments_; }
    int sendType() const { return sendType_; }
    const std::shared_ptr<PullingRefreshTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<widgets::GrowingTextView>& textView() const { return textView_; }
    const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }
    const std::shared_ptr<ui::Button>& praiseButton() const { return praiseButton_; }
    const std::shared_ptr<ui::Label>& commentCountLabel() const { return commentCountLabel_; }
    const std::shared_ptr<ui::View>& replyView() const { return replyView_; }
    const std::shared_ptr<ui::View>& containerView() const { return containerView_; }
    const std::shared_ptr<widgets::LinkLabel>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::Label>& userNameLabel() const { return userNameLabel_; }
    const std::shared_ptr<ui::Label>& noteLabel() const { return noteLabel_; }
    const std::shared_ptr<ui::ImageView>& headerImageView() const { return avatarImageView_; }
    const std::shared_ptr<ui::View>& headerView() const { return headerView_; }
    const std::shared_ptr<ui::View>& photoView() const { return photoView_; }
    const std::shared_ptr<ui::View>& repostView() const { return repostView_; }
    const std::shared_ptr<ui::Label>& repostUserNameLabel() const { return repostUserNameLabel_; }
    const std::shared_ptr<widgets::LinkLabel>& repostContentLabel() const { return repostContentLabel_; }
    const std::shared_ptr<ui::View>& repostPhotoView() const { return repostPhotoView_; }
    const std::shared_ptr<widgets::LinkLabel>& favorLabel() const { return favorLabel_; }
    const std::shared_ptr<ui::Label>& remainFavorCountLabel() const { return remainFavorCountLabel_; }
    const std::shared_ptr<ui::Button>& moreFavorButton() const { return moreFavorButton_; }

  protected:
    virtual void openUserPage(const std::shared_ptr<GGReplyMsgItem>& reply);

  private:
    std::shared_ptr<GGCircleDetailViewController> selfScreen();
    void buildViews();
    void buildHeaderViews();
    void fillHeader(const GGTopicItem& topic);
    void layoutHeader();
    void pushUserPage(const foundation::Value& uid, const foundation::Value& parentId);
    // Appends the rows of `rows` that are not listed; whether any was.
    bool keepRowsBeyond(const std::vector<std::shared_ptr<GGReplyMsgItem>>& rows);
    void setupCommentView();
    void setCountText(const char* format, std::size_t count);
    // A load of the topic that brought nothing: the reply heading says that what shows is
    // partial, until a load comes.
    void showPartialTopic();
    void endLoading();
    bool canInteract() const;
    void leave();
    void observeKeyboard();
    void keyboardWillShow(const foundation::Notification& note);
    void keyboardWillHide(const foundation::Notification& note);

    foundation::Value topicId_;
    std::shared_ptr<GGTopicItem> topicItem_;
    long topicIndex_ = 0;
    bool showCommetInput_ = false;
    bool shoulDismiss_ = false;
    bool shouldHideBottomBar_ = false;
    std::weak_ptr<GGCircleDetailViewControllerDelegate> delegate_;

    std::shared_ptr<GGTopicItem> topic_;
    std::vector<std::shared_ptr<GGReplyMsgItem>> comments_;
    // The pages behind `comments_`, the topic's own first page among them: a reply sent from
    // here, one already listed or one deleted moves no page.
    PageTrail commentPages_;
    int sendType_ = 0;
    foundation::Value commentId_;
    std::shared_ptr<GGReplyMsgItem> parentReply_;

    std::shared_ptr<PullingRefreshTableView> tableView_;
    std::shared_ptr<ui::View> headerView_;
    std::shared_ptr<ui::View> topicContentView_;
    std::shared_ptr<ui::ImageView> avatarImageView_;
    std::shared_ptr<ui::Label> userNameLabel_;
    std::shared_ptr<ui::Label> noteLabel_;
    std::shared_ptr<ui::Label> timeLabel_;
    std::shared_ptr<widgets::LinkLabel> contentLabel_;
    std::shared_ptr<ui::View> photoView_;
    std::shared_ptr<ui::View> repostView_;
    std::shared_ptr<ui::ImageView> repostSeparatorImageView_;
    std::shared_ptr<ui::Label> repostUserNameLabel_;
    std::shared_ptr<ui::Label> repostVipImageView_;
    std::shared_ptr<widgets::LinkLabel> repostContentLabel_;
    std::shared_ptr<ui::View> repostPhotoView_;
    std::shared_ptr<ui::View> bottomView_;
    std::shared_ptr<widgets::LinkLabel> favorLabel_;
    UserLinkString favors_;  // what favorLabel_ shows
    std::shared_ptr<ui::Label> remainFavorCountLabel_;
    std::shared_ptr<ui::Button> moreFavorButton_;
    std::shared_ptr<ui::View> separatorView1_;
    std::shared_ptr<ui::Button> praiseButton_;
    std::shared_ptr<ui::View> replyView_;
    std::shared_ptr<ui::Label> commentCountLabel_;
    std::shared_ptr<ui::View> containerView_;
    std::shared_ptr<widgets::GrowingTextView> textView_;
    std::shared_ptr<ui::Button> sendButton_;
    bool moreButtonPlaced_ = false;
    std::vector<foundation::ObserverToken> keyboardTokens_;
};
