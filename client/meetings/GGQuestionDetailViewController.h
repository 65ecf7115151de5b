/*
 * Declares the question screen, which acts as data source and delegate for its own table and as
 * delegate for the links in the askers line. Set the question before the view loads, because
 * viewDidLoad reads it to fill the header and to request the answers. The answers, the reversed
 * askers list and the default reply are filled later by the request, so they start out empty.
 * Views arrive through connect while the nib loads.
 */
#pragma once
// One question under a meeting theme: the question, the parents who asked it too (a line
// of links, "同问" to join them) and the staff's answers. Staff get a bar at the bottom
// that opens the answer composer. Openers set `question` and `canInteracts` (whether the
// viewer belongs to the meeting's classes) and push it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/UserLinkLine.h"
#include "core/GGQuestionItem.h"
#include "core/GGReplyMsgItem.h"
#include "core/MutableList.h"
#include "foundation/NotificationCenter.h"
#include "kit/PullingRefreshTableView.h"
#include "kit/PullingRefreshTableViewDelegate.h"
#include "kit/SubBaseViewController.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "widgets/LinkLabel.h"
#include "widgets/LinkLabelDelegate.h"

class GGUserItem;

class GGQuestionDetailViewController : public SubBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public PullingRefreshTableViewDelegate,
                                       public widgets::LinkLabelDelegate {
  public:
    static constexpr const char* kNibName = "GGQuestionDetailViewController";
    static constexpr const char* kQuestionPath = "theme/getThemeQuestion.do";
    static constexpr const char* kAlsoAskPath = "theme/alsoAsk.do";
    static constexpr const char* kPageName = "questiondetail_page";

    // A run of the askers line: the shown name and who it is.
    using UserLink = ::UserLink;
    using UserLinkString = ::UserLinkString;

    GGQuestionDetailViewController() : SubBaseViewController(kNibName) {}
    ~GGQuestionDetailViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Never null: both lists are created on first access. They are handles to the stored lists, so
    // changes made through them reach the screen's own data.
    MutableList<GGReplyMsgItem> answers();
    MutableList<GGUserItem> sameQuestionNamelist();

    void addNotifiCation();
    void PushView(const foundation::Notification& note);
    void setup();
    void initTableView();
    void setupTableViewShouldHideCommentView(bool hide);
    void setupCommentView();
    void initDetailWithQuestionDetial(const std::shared_ptr<GGQuestionItem>& question);
    UserLinkString creatUserLinkString(const MutableList<GGUserItem>& users, int maxCount) const;
    UserLink linkStringWith(const GGUserItem& user) const;
    // Pass true for needScrollToLast to bring the newest row position, the end of the list, into
    // view once the reply has been loaded into the table.
    void loadAnswerList(const foundation::Value& questionId, bool needScrollToLast);
    void sameQuestionWithQuestionId(const foundation::Value& questionId);
    void sameQuestionButtonAction(ui::Control* sender);
    void sameNumButtonAction(ui::Control* sender);
    // Not a silent test: it shows an alert when it returns false.
    bool isApproveToInterAction();
    void answerButtonAction(ui::Control* sender);
    void didSelectLinkWithURL(widgets::LinkLabel& label, const std::string& url) override;

    void pullingTableViewDidStartRefreshing(PullingRefreshTableView& tableView) override;
    void pullingTableViewDidStartLoading(PullingRefreshTableView& tableView) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    const std::shared_ptr<GGQuestionItem>& question() const { return question_; }
    // The item is shared, not copied. Joining the askers updates it in place, so an opener that
    // keeps the same pointer sees the new state.
    void setQuestion(std::shared_ptr<GGQuestionItem> question) { question_ = std::move(question); }
    bool canInteracts() const { return canInteracts_; }
    void setCanInteracts(bool on) { canInteracts_ = on; }
    const std::string& mreplyDefault() const { return mreplyDefault_; }
    const std::shared_ptr<PullingRefreshTableView>& tableView() const { return tableView_; }

    // The header views are held strongly because the head view belongs to no view tree until it
    // becomes the table's header. The bar and its buttons are held weakly, since the root view
    // owns them, and must be locked before use.
    struct Outlets {
        std::shared_ptr<ui::View> headView;
        std::shared_ptr<ui::Label> questionContent;
        std::shared_ptr<ui::View> nameView;
        std::shared_ptr<widgets::LinkLabel> nameList;
        std::shared_ptr<ui::Button> sameNumButton;
        std::shared_ptr<ui::Button> askersButton;  // opens the askers list
        std::weak_ptr<ui::View> containerView;
        std::weak_ptr<ui::Button> sendAnswerButton;
        std::weak_ptr<ui::Button> answerButton;
    };
    const Outlets& outlets() const { return outlets_; }
    void connect(Outlets outlets) { outlets_ = std::move(outlets); }

    // --- The answer composer and the askers list ---
    void openAnswerComposer();
    void openAskersList();

  private:
    std::shared_ptr<GGQuestionDetailViewController> selfScreen();
    int viewerRole() const;

    std::shared_ptr<GGQuestionItem> question_;
    // Off by default, so unless the opener turns it on, both asking along and answering end in an
    // alert.
    bool canInteracts_ = false;
    MutableList<GGReplyMsgItem> answers_;
    MutableList<GGUserItem> sameQuestionNamelist_;
    std::string mreplyDefault_;
    // Matches the links now in the askers label, whose URLs are indexes into it. Replace it only
    // together with the label's text and links, or a tap opens the wrong person's page.
    UserLinkString askers_;
    std::shared_ptr<PullingRefreshTableView> tableView_;
    Outlets outlets_;
    foundation::ObserverToken pushToken_;
};
