/*
 * Declares a screen that is at once the table's data source and delegate and the delegate of its
 * cells, pull states and text box, so their callbacks meet in one object and share its state. The
 * opener sets the question's id and text before the view loads, because viewDidLoad reads both.
 * The views are made in viewDidLoad, and their getters return null before it.
 */
#pragma once
// "专家答疑": one question put to the school's experts with its answers, page by page; a
// staff user answers it in the reply box at the bottom. The question text is the one the
// opener gives; only the answers come from the server.
//
// The typed answer is kept until the server took it; a refusal shows the server's words.

#include <memory>
#include <string>
#include <vector>

#include "campus/GGExpertsCellDelegate.h"
#include "campus/GGReply.h"
#include "foundation/NotificationCenter.h"
#include "kit/Paging.h"
#include "kit/PullingRefreshTableView.h"
#include "kit/PullingRefreshTableViewDelegate.h"
#include "kit/ScreenDresses.h"
#include "kit/SubBaseViewController.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "widgets/GrowingTextView.h"
#include "widgets/GrowingTextViewDelegate.h"

class GGExpertsViewController : public SubBaseViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate,
                                public PullingRefreshTableViewDelegate,
                                public GGExpertsCellDelegate,
                                public widgets::GrowingTextViewDelegate {
  public:
    GGExpertsViewController() { setDress(ScreenDresses::kWithBar); }
    static constexpr const char* kRepliesPath = "question/replys.do";
    static constexpr const char* kReplyPath = "question/reply.do";
    // Serves both as the size asked of the server and as the measure of a full page, so a shorter
    // page marks the end of the list.
    static constexpr int kPageSize = 10;
    // Height of the reply box with a single line of text; it grows from here as lines are added.
    static constexpr double kBoxHeight = 54;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // With reset the list starts again at page 1 and is replaced when that page arrives; without
    // it the next page is appended.
    void loadReplys(bool reset, bool scrollToBottom);
    void replyQuestion();
    void setupSendButtonEnable(bool enable);

    void didTapHeaderImageView(const std::shared_ptr<GGReply>& reply) override;

    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) override;
    void pullingTableViewDidStartLoading(PullingRefreshTableView& table) override;
    void growingTextViewDidChange(widgets::GrowingTextView& view) override;
    void growingTextViewWillChangeHeight(widgets::GrowingTextView& view, double height) override;

    const std::string& questionID() const { return questionID_; }
    // Read anew for each request, unlike the content, which is copied into the label once when the
    // view loads.
    void setQuestionID(std::string id) { questionID_ = std::move(id); }
    const std::string& questionContent() const { return questionContent_; }
    void setQuestionContent(std::string text) { questionContent_ = std::move(text); }

    const std::vector<std::shared_ptr<GGReply>>& replys() const { return replys_; }
    const std::shared_ptr<PullingRefreshTableView>& tableView() const { return tableView_; }
    const std::shared_ptr<widgets::GrowingTextView>& textView() const { return textView_; }
    const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }
    const std::shared_ptr<ui::View>& containerView() const { return containerView_; }
    const std::shared_ptr<ui::Label>& questionLabel() const { return questionLabel_; }

  protected:
    // Expects a reply with a replyer; didTapHeaderImageView checks this before calling. Being
    // virtual, it lets a subclass lead the tap elsewhere.
    virtual void openUserPage(const std::shared_ptr<GGReply>& reply);

  private:
    std::shared_ptr<GGExpertsViewController> selfScreen();
    void setupQuestions();
    void setupCommentView();
    void addNotifiCation();
    // Shared by the show and hide notifications; `up` decides whether the keyboard's height is
    // subtracted.
    void moveBox(const foundation::Notification& note, bool up);

    std::string questionID_;
    std::string questionContent_;
    // Rows in table order, indexed directly by the row of an index path. Changed only together
    // with pages_ in loadReplys, followed by a reload of the table.
    std::vector<std::shared_ptr<GGReply>> replys_;
    // The pages behind `replys_`, counted in the entries each listed, those that make no row too.
    PageCursor pages_{kPageSize};
    std::shared_ptr<PullingRefreshTableView> tableView_;
    // Holds the table, so that the pane can be resized to the full screen when the reply box is
    // hidden.
    std::shared_ptr<ui::View> tableContentView_;
    std::shared_ptr<ui::View> headerContentView_;
    std::shared_ptr<ui::View> headerResizeView_;
    std::shared_ptr<ui::Label> questionLabel_;
    std::shared_ptr<ui::View> containerView_;
    std::shared_ptr<widgets::GrowingTextView> textView_;
    std::shared_ptr<ui::Button> sendButton_;
    // One token each for the show and hide observers, kept for as long as the screen lives.
    std::vector<foundation::ObserverToken> keyboardTokens_;
};
