/*
 * Runs the screen of one topic and its replies. A topic handed in by the caller is shown first,
 * then loadTopicDetail() fetches it afresh; both go through initializedDataWithTopic(), which
 * fills the header, the reply rows in comments_ and the reply bar. commentPages_ remembers which
 * page of replies comes next, so that loading more adds to comments_ while a refresh starts over.
 * sendType_, commentId_ and parentReply_ hold what the typed text will answer. Requests hold the
 * screen weakly, apart from the sending of a reply, and the delegate hears of reloads and of a
 * deletion.
 */
#include "campus/GGCircleDetailViewController.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "campus/GGDetailCommentTableViewCell.h"
#include "campus/ParameterText.h"
#include "common/FeatureRoutes.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "core/UserRole.h"
#include "core/ViewImageLoader.h"
#include "foundation/Value.h"
#include "kit/FreshRowTimes.h"
#include "kit/Paging.h"
#include "kit/PlainLabel.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "services/AnalyticsReporter.h"
#include "sharing/MoreMenuHelper.h"
#include "ui/Animation.h"
#include "ui/Font.h"
#include "ui/GeometryValue.h"
#include "ui/Keyboard.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "widgets/BlockAlertView.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

constexpr const char* kPage = "topic_page";

void report(const char* event) { services::AnalyticsReporter::shared().event(event); }

}  // namespace

GGCircleDetailViewController::GGCircleDetailViewController() { setDress(ScreenDresses::kWithBar); }
GGCircleDetailViewController::~GGCircleDetailViewController() = default;

std::shared_ptr<GGCircleDetailViewController> GGCircleDetailViewController::selfScreen() {
    // shared_from_this() needs a shared pointer that already owns the screen, so this must not be
    // called from the constructor; the views and blocks that use it are made from viewDidLoad()
    // on.
    return std::static_pointer_cast<GGCircleDetailViewController>(shared_from_this());
}

void GGCircleDetailViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    // The views must exist before a topic is shown, as initializedDataWithTopic() writes straight
    // into them. It does nothing when the caller gave no item, and the screen then waits for the
    // load, which goes by topicId_.
    buildViews();
    observeKeyboard();
    initializedDataWithTopic(topicItem_);
    loadTopicDetail(true, topicId_, false, false);
    configTitleViewWithText(kTitle);
}

void GGCircleDetailViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    renewVisibleRowTimes(tableView_.get());
    services::AnalyticsReporter::shared().beginLogPageView(kPage);
    // The keyboard comes up by itself only if the caller asked for it and the bar is on show, that
    // is, if the user may reply. sendType_ 0 makes the text answer the topic.
    if (showCommetInput_ && containerView_ && !containerView_->isHidden()) {
        sendType_ = 0;
        textView_->internalTextView()->becomeFirstResponder();
    }
}

void GGCircleDetailViewController::viewDidDisappear(bool animated) {
    SubBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPage);
}

// ---------------------------------------------------------------------------------------
// Views

void GGCircleDetailViewController::buildViews() {
    auto root = view();
    const ui::Rect bounds = root->bounds();
    tableView_ = PullingRefreshTableView::initTableView(
        nullptr, ui::TableViewStyle::Plain, bounds, ui::Color::rgb255(242, 242, 242), false,
        ui::TableViewCellSeparatorStyle::None, ui::Color::clear(), selfScreen());
    tableView_->setContentInset({0, 0, 5, 0});
    root->addSubview(tableView_);

    buildHeaderViews();

    // Starts hidden; initializedDataWithTopic() shows it once it is known that the user may
    // interact. It is added after the table so that it lies on top, and must exist before
    // setupCommentView(), which measures it.
    containerView_ = ui::make<ui::View>(ui::Rect(0, bounds.height() - kBarHeight, bounds.width(), kBarHeight));
    containerView_->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
    containerView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    containerView_->setHidden(true);
    root->addSubview(containerView_);
    setupCommentView();
}

void GGCircleDetailViewController::setupCommentView() {
    const double width = containerView_->bounds().width();
    auto line = ui::make<ui::View>(ui::Rect(0, 0, width, 0.5));
    line->setBackgroundColor(ui::Color::rgb255(187, 187, 187));
    line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    containerView_->addSubview(line);
    textView_ = ui::make<widgets::GrowingTextView>(ui::Rect(8, 8, width - 80, kBarHeight - 16));
    textView_->setMinNumberOfLines(1);
    textView_->setMaxNumberOfLines(6);
    textView_->setFont(ui::Font::systemFont(15));
    textView_->setPlaceholder(kPlaceholder);
    textView_->setScrollable(false);
    textView_->setContentInset(ui::EdgeInsets{0, 5, 0, 5});
    textView_->setEnablesReturnKeyAutomatically(true);
    // Transparent, so that the background image added beneath it shows through. That image is
    // larger by 2 points at the sides and 3 above and below, and both stretch with the bar when
    // the text grows.
    textView_->setBackgroundColor(ui::Color::clear());
    textView_->setDelegate(selfScreen());
    textView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto ground = ui::make<ui::ImageView>(ui::Rect(6, 5, width - 76, kBarHeight - 10));
    ground->setImage(ui::Image::named("bg_group_chat_input").resizable(ui::EdgeInsets{3, 3, 3, 3}));
    ground->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    containerView_->addSubview(ground);
    containerView_->addSubview(textView_);
    sendButton_ = ui::make<ui::Button>(ui::Rect(width - 64, 8, 56, kBarHeight - 16));
    sendButton_->setTitle(std::string("发送"), ui::ControlState::Normal);
    sendButton_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleTopMargin);
    sendButton_->addTarget<GGCircleDetailViewController>(
        selfScreen(), ui::ControlEvent::TouchUpInside,
        [](GGCircleDetailViewController& self, ui::Control&) { self.sendButtonAction(); });
    containerView_->addSubview(sendButton_);
    setupSendButtonEnable(false);
}

void GGCircleDetailViewController::setupSendButtonEnable(bool enable) {
    sendButton_->setEnabled(enable);
    sendButton_->setTitleColor(enable ? ui::Color::white() : ui::Color::rgb255(145, 145, 145),
                               ui::ControlState::Normal);
    sendButton_->setTitleColor(ui::Color::rgb255(145, 145, 145), ui::ControlState::Disabled);
    const char* normal = enable ? "bg_group_send_normal" : "bg_group_send";
    const char* pressed = enable ? "bg_group_send_selected" : "bg_group_send";
    sendButton_->setBackgroundImage(ui::Image::named(normal), ui::ControlState::Normal);
    sendButton_->setBackgroundImage(ui::Image::named(pressed), ui::ControlState::Highlighted);
    sendButton_->setBackgroundImage(ui::Image::named(normal), ui::ControlState::Disabled);
}

// ---------------------------------------------------------------------------------------
// Keyboard: the reply bar rides on it and goes back to the bottom when it hides.

void GGCircleDetailViewController::observeKeyboard() {
    // The blocks hold the screen weakly, since the notification center outlives it and would
    // otherwise keep it alive.
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<GGCircleDetailViewController> weak = selfScreen();
    keyboardTokens_.push_back(center.addObserver(ui::kKeyboardWillShowNotification, [weak](const auto& note) {
        if (auto self = weak.lock()) self->keyboardWillShow(note);
    }));
    keyboardTokens_.push_back(center.addObserver(ui::kKeyboardWillHideNotification, [weak](const auto& note) {
        if (auto self = weak.lock()) self->keyboardWillHide(note);
    }));
}

void GGCircleDetailViewController::keyboardWillShow(const foundation::Notification& note) {
    auto root = view();
    if (!containerView_ || !root) return;
    const ui::Rect keyboard = ui::GeometryValue::rectValue(note.userInfo[ui::kKeyboardFrameEndUserInfoKey]);
    const double duration = note.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    // The notification gives the keyboard's frame in window coordinates, for which nullptr stands;
    // the bar needs it in those of the root view. If the keyboard's top lands at 400 and the bar
    // is 50 high, the bar goes to 350.
    const ui::Rect local = root->convertRectFromView(keyboard, nullptr);
    const double top = local.origin.y - containerView_->frame().height();
    std::weak_ptr<ui::View> bar = containerView_;
    ui::animate(duration, [bar, top] {
        if (auto b = bar.lock()) {
            ui::Rect f = b->frame();
            f.origin.y = top;
            b->setFrame(f);
        }
    });
}

void GGCircleDetailViewController::keyboardWillHide(const foundation::Notification& note) {
    auto root = view();
    if (!containerView_ || !root) return;
    const double duration = note.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    // Uses the bar's present height, which may be more than kBarHeight while several lines are
    // typed, so its lower edge meets the bottom of the view.
    const double top = root->bounds().height() - containerView_->frame().height();
    std::weak_ptr<ui::View> bar = containerView_;
    ui::animate(duration, [bar, top] {
        if (auto b = bar.lock()) {
            ui::Rect f = b->frame();
            f.origin.y = top;
            b->setFrame(f);
        }
    });
}

void GGCircleDetailViewController::setCountText(const char* format, std::size_t count) {
    commentCountLabel_->setText(fmt::format(fmt::runtime(format), count));
}

// ---------------------------------------------------------------------------------------
// Showing a topic

bool GGCircleDetailViewController::canInteract() const { return topic_ && topic_->canInteracts.boolValue(); }

// Shows a topic in place of the present one; called with the caller's item first and with each
// loaded copy after that. A null topic changes nothing.
void GGCircleDetailViewController::initializedDataWithTopic(const std::shared_ptr<GGTopicItem>& topic) {
    if (!topic) return;
    auto me = SessionStore::currentUser();
    const bool isAuthor = me && topic->topicUser && topic->topicUser->userId.description() == me->userId.description();
    const double height = view()->bounds().height();
    if (topic->canInteracts.boolValue() && !shouldHideBottomBar_) {
        std::weak_ptr<GGCircleDetailViewController> weak = selfScreen();
        configRightItemWithImgNornalName("btn_topic_detail_more", "", [weak, isAuthor] {
            auto self = weak.lock();
            if (!self) return;
            // The menu takes topic_ at the time of the tap, so a later reload is included, while
            // isAuthor is fixed when the button is placed.
            MoreMenuHelper::shareInstance()->showMoreMenuViewWith(self->topic_, isAuthor, false, self);
        });
        moreButtonPlaced_ = true;
        containerView_->setHidden(false);
        // The table gives up the bar's height, so the last reply is not hidden behind it: a view
        // 568 high with a bar of 50 leaves 518.
        tableView_->setFrame(ui::Rect(0, 0, view()->bounds().width(), height - containerView_->frame().height()));
    } else {
        containerView_->setHidden(true);
        tableView_->setFrame(view()->bounds());
    }
    // Has to be set before fillHeader(), which ends up laying out the praise bar from topic_ and
    // not from its argument.
    topic_ = topic;

    const std::size_t replies = topic->replys ? topic->replys->size() : 0;
    setCountText("全部{}条回复", replies);
    replyView_->setHidden(replies == 0);
    praiseButton_->setSelected(topic->isPraise.boolValue());

    fillHeader(*topic);

    // Without replies in the topic, comments_ is left alone, which a load that keeps the list
    // relies on. Otherwise the rows are rebuilt from this first page.
    if (topic->replys && !topic->replys->empty()) {
        comments_.clear();
        appendUnshown(comments_, *topic->replys, &GGReplyMsgItem::replyId);
        tableView_->reloadData();
    }
}

// Puts back the rows that the fresh first page did not bring. With A, B, C, D kept and new copies
// of A and B loaded, all four differ as pointers, but appendUnshown() drops A and B by their ids
// and adds C and D. The result tells the caller whether the table must be reloaded.
bool GGCircleDetailViewController::keepRowsBeyond(const std::vector<std::shared_ptr<GGReplyMsgItem>>& rows) {
    // A first page that did not come keeps the rows themselves, those without an id among them.
    std::vector<std::shared_ptr<GGReplyMsgItem>> beyond;
    for (const auto& row : rows)
        if (std::find(comments_.begin(), comments_.end(), row) == comments_.end()) beyond.push_back(row);
    const bool added = appendUnshown(comments_, std::move(beyond), &GGReplyMsgItem::replyId) > 0;
    if (added) setCountText("全部{}条回复", comments_.size());
    return added;
}

void GGCircleDetailViewController::endLoading() {
    if (tableView_) tableView_->tableViewDidFinishedLoading();
}

// Asks for the topic with the first page of replies. With reset the list starts over; without it
// the pages loaded so far stay. shouldCallBack has the delegate told once the new copy is on
// screen.
void GGCircleDetailViewController::loadTopicDetail(bool reset, const Value& topicId, bool shouldCallBack, bool) {
    std::weak_ptr<GGCircleDetailViewController> weak = selfScreen();
    // Of the refusals only a deleted topic is told; any other, like a failure, leaves what
    // shows and says it may be old.
    ScreenRequest::get(kGetPath, Value{{"id", parameterText(topicId)}, {"page", 1}, {"size", kPageSize}})
        .wantsRecord("status", "id", outside_text::text(topicId))
        .quietRefusal()
        .onEnd([weak] {
            if (auto self = weak.lock()) self->endLoading();
        })
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (self && !failure.saysNothing()) self->showPartialTopic();
        })
        .onRefusal([weak](const ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            if (!reply.hasCode(kDeletedCode)) {
                self->showPartialTopic();
                return;
            }
            self->tableView_->setTableHeaderView(nullptr);
            widgets::BlockAlertView::show("提示", "该分享已被删除", std::string("返回"), {}, nullptr, [weak] {
                if (auto screen = weak.lock()) screen->leave();
            });
        })
        .send(*this, [weak, reset, shouldCallBack](ReplyEnvelope& reply) {
            auto self = weak.lock();
            const Value& status = reply.payload("status");
            if (!self) return;
            // Only an answer with content clears the rows and starts the paging again; after the
            // reset next() is 1, which makes the following step count the page just received.
            if (status.count() > 0 && reset) {
                self->comments_.clear();
                self->commentPages_.reset();
            }
            // The topic brings the first page of its replies; brought again to keep the pages
            // loaded by "more", it does not take the list back to its first page.
            if (self->commentPages_.next() == 1) {
                const auto* firstPage = status["replyMsg"].asArray();
                self->commentPages_.arrived(1, firstPage ? firstPage->size() : 0);
            }
            auto topic = GGTopicItem::createByParameter(status);
            // A load that keeps the list (after a praise) brings only the first page:
            // the pages loaded by "more" stay below it.
            const auto kept = reset ? decltype(self->comments_){} : self->comments_;
            // Must come after the copy above, since this clears comments_ when the topic brings
            // replies.
            self->initializedDataWithTopic(topic);
            if (self->keepRowsBeyond(kept)) self->tableView_->reloadData();
            if (shouldCallBack) {
                // In spite of its name this call follows a praise or a pull to refresh;
                // topicIndex_ lets the receiver find its own row.
                if (auto d = self->delegate()) d->didSuccessfullyReplyTopic(*topic, self->topicIndex_);
            }
        });
}

void GGCircleDetailViewController::showPartialTopic() {
    // The praise and the replies may be missing or old; a pull asks again.
    if (!replyView_ || !commentCountLabel_) return;
    // Takes the place of the reply count, and the line is then unhidden, as it is hidden while a
    // topic has no replies.
    commentCountLabel_->setText(kPartialText);
    replyView_->setHidden(false);
}

void GGCircleDetailViewController::loadMoreComment() {
    // The number is fixed here and passed on to arrived(), so the page is booked as the one that
    // was asked for even if next() has changed meanwhile.
    const int page = commentPages_.next();
    std::weak_ptr<GGCircleDetailViewController> weak = selfScreen();
    ScreenRequest::get(
        kRepliesPath,
        Value{{"topicId", parameterText(topic_ ? topic_->topicId : Value())}, {"page", page}, {"size", kPageSize}})
        .onEnd([weak] {
            if (auto self = weak.lock()) self->endLoading();
        })
        .send(*this, [weak, page](ReplyEnvelope& reply) {
            auto self = weak.lock();
            const auto* rows = reply.payload("replyMsg").asArray();
            // An answer without a list leaves both rows and paging as they are, so the same page
            // is asked for next time.
            if (!self || !rows) return;
            // Counts the rows as sent, before repeats and unusable ones are dropped, because
            // leaving those out would make a full page look short.
            self->commentPages_.arrived(page, rows->size());
            // A reply sent from here may come again on a later page, as may one the page before
            // ended with.
            std::vector<std::shared_ptr<GGReplyMsgItem>> more;
            for (const auto& row : *rows)
                if (auto item = GGReplyMsgItem::createByparameter(row)) more.push_back(std::move(item));
            appendUnshown(self->comments_, std::move(more), &GGReplyMsgItem::replyId);
            self->setCountText("全部{}条回复", self->comments_.size());
            self->tableView_->reloadData();
        });
}

// ---------------------------------------------------------------------------------------
// Actions

void GGCircleDetailViewController::praiseButtonAction() {
    report("topic_interact_favor");
    // This also proves that topic_ is set, which the request below relies on.
    if (!canInteract()) {
        GGUtil::showAlert(kNotMemberText, "提示");
        return;
    }
    std::weak_ptr<GGCircleDetailViewController> weak = selfScreen();
    // The operation carries the state before the tap: 1 if the topic is praised now, 0 if not.
    ScreenRequest::get(kPraisePath, Value{{"topicId", parameterText(topic_->topicId)},
                                          {"operation", topic_->isPraise.boolValue() ? 1 : 0}})
        .spinner()
        .quietRefusal()
        .send(*this, [weak](ReplyEnvelope&) {
            // The button is not switched here; the reload brings the new praise state and the
            // names, keeps the replies and tells the delegate.
            if (auto self = weak.lock())
                self->loadTopicDetail(false, self->topic_ ? self->topic_->topicId : Value(), true, false);
        });
}

void GGCircleDetailViewController::sendButtonAction() {
    const std::string text = textView_->text();
    // A nil reply id marks an answer to the topic itself; commentId_ may still hold an earlier
    // choice, so only sendType_ decides whether it counts.
    if (sendType_ == 0) {
        report("topic_interact_reply");
        replyTopicWithContent(text, topicId_, Value());
    } else if (sendType_ == 1) {
        replyTopicWithContent(text, topicId_, commentId_);
    }
}

void GGCircleDetailViewController::replyTopicWithContent(const std::string& content, const Value& topicId,
                                                         const Value& replyId) {
    if (content.empty()) {
        widgets::ProgressPrompt::showWarning("请输入内容");
        return;
    }
    view()->endEditing(true);
    // The reply being sent keeps the screen until its answer has been handled; a refusal
    // keeps what the user typed for another try.
    auto self = selfScreen();
    // Taken now, because the user can pick another reply to answer while this one is on its way.
    const auto answered = replyId.isNil() ? nullptr : parentReply_;
    ScreenRequest::post(
        kReplyPath,
        Value{{"content", content}, {"topicId", parameterText(topicId)}, {"parentId", parameterText(replyId)}})
        .spinner()
        .onFailure([](const ScreenRequest::Failure& failure) {
            // Offline, the engine has said so.
            using Kind = ScreenRequest::Failure::Kind;
            if (failure.kind == Kind::Transfer || failure.kind == Kind::NoEnvelope)
                widgets::ProgressPrompt::showWarning(kSendFailedWarning);
        })
        .send(*this, [self, content, answered](ReplyEnvelope& reply) {
            self->textView_->setText("");
            self->setupSendButtonEnable(false);
            widgets::ProgressPrompt::showSuccess("回复成功");
            self->sendType_ = 0;
            self->textView_->setPlaceholder(kPlaceholder);
            const Value& sent = reply.payload("reply");
            // The new reply is shown at once only in a short list: with 14 rows it becomes the
            // fifteenth, with 15 it is left for a later load. Its text and author are filled in
            // from what is known here, not from the answer.
            if (self->comments_.size() <= 14 && sent.isDictionary()) {
                auto item = GGReplyMsgItem::createByparameter(sent);
                item->replyContent = Value(content);
                item->replyUser = SessionStore::currentUser();
                if (answered) item->parentReply = answered;
                self->comments_.push_back(item);
                self->setCountText("全部{}条评论", self->comments_.size());
                self->tableView_->reloadData();
                self->tableView_->scrollToRowAtIndexPath({0, static_cast<int>(self->comments_.size()) - 1},
                                                         ui::TableViewScrollPosition::Bottom, false);
            }
        });
}

// Reports either the topic or one reply; statusId wins if both are given. Only a reported reply is
// taken off the list, and only for a signed-in user with a role. indexPath merely says that a row
// was meant, as its number may be out of date.
void GGCircleDetailViewController::reportWithStatusId(const Value& statusId, const Value& replyMsgId,
                                                      std::optional<ui::IndexPath> indexPath) {
    Value parameters = Value(foundation::Dictionary{});
    if (!statusId.isNil()) {
        parameters.set("statusId", parameterText(statusId));
    } else if (!replyMsgId.isNil()) {
        parameters.set("replyId", parameterText(replyMsgId));
    }
    std::weak_ptr<GGCircleDetailViewController> weak = selfScreen();
    const bool isReply = statusId.isNil() && !replyMsgId.isNil();
    ScreenRequest::get(kReportPath, parameters)
        .spinner()
        .send(*this, [weak, indexPath, isReply, replyMsgId](ReplyEnvelope&) {
            auto self = weak.lock();
            if (!self) return;
            widgets::ProgressPrompt::showSuccess("举报成功");
            auto me = SessionStore::currentUser();
            if (!isReply || !indexPath || !me || me->role.isNil()) return;
            // The row is found by the reply's id: the list may have changed meanwhile.
            const std::string id = outside_text::text(replyMsgId);
            for (std::size_t i = 0; i < self->comments_.size(); ++i) {
                if (outside_text::text(self->comments_[i]->replyId) == id) {
                    self->removeCommentWithIndexPath({0, static_cast<int>(i)});
                    break;
                }
            }
        });
}

void GGCircleDetailViewController::removeCommentWithIndexPath(const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= comments_.size()) return;
    // The row leaves comments_ first: the table asks numberOfRowsInSection() for the new count
    // during the update, and it has to match the deleted rows.
    comments_.erase(comments_.begin() + indexPath.row);
    tableView_->beginUpdates();
    tableView_->deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Automatic);
    tableView_->endUpdates();
    setCountText("全部{}条回复", comments_.size());
    if (comments_.empty()) {
        replyView_->setHidden(true);
        layoutHeader();
    }
}

bool GGCircleDetailViewController::isApproveToInterAction() {
    auto user = SessionStore::currentUser();
    bool approved = true;
    // A teacher needs at least one class; a parent needs a class for the first child, and further
    // children are not looked at. Other roles, and no user at all (-1), pass.
    const long long role = user ? user->role.integerValue() : -1;
    if (role == UserRoleTeacher) {
        approved = user->classItems && !user->classItems->empty();
    } else if (role == UserRoleParent) {
        const auto& children = user->studentItems;
        approved = children && !children->empty() && children->front() && children->front()->classItem;
    }
    if (!approved) GGUtil::showAlert("您没有通过班级验证，暂时不能互动哦！", "提示");
    return approved;
}

void GGCircleDetailViewController::leave() {
    // shoulDismiss_ tells how the screen is to be closed: a presented navigation controller has to
    // be dismissed as a whole, a pushed screen is popped off it.
    if (shoulDismiss_) {
        if (auto nav = navigationController()) nav->dismissViewController(true);
        return;
    }
    if (auto nav = navigationController()) nav->popViewController(true);
}

void GGCircleDetailViewController::backBtnAction(ui::Control*) { leave(); }

void GGCircleDetailViewController::didClickDeletebuttonWithTopic(const std::shared_ptr<GGTopicItem>& topic) {
    report("topic_interact_del");
    std::weak_ptr<GGCircleDetailViewController> weak = selfScreen();
    // Copied now, so the topic deleted is the one the user was asked about, even if the screen has
    // loaded a newer copy by then.
    const Value id = topic ? topic->topicId : Value();
    widgets::BlockAlertView::show(
        "提示", "您确定删除？", std::string("取消"), {"删除"},
        [weak, id](long) {
            auto self = weak.lock();
            if (!self) return;
            ScreenRequest::get(kDeletePath, Value{{"id", parameterText(id)}})
                .spinner()
                .send(*self, [weak](ReplyEnvelope&) {
                    auto s = weak.lock();
                    if (!s) return;
                    widgets::ProgressPrompt::showSuccess("删除成功");
                    // The delegate hears of the deletion before the screen leaves, so the list
                    // behind can drop the row by the time it shows again.
                    if (auto d = s->delegate()) d->didSuccessfullyDeleteTopicWithIndex(s->topicIndex_);
                    s->leave();
                });
        },
        nullptr);
}

void GGCircleDetailViewController::didClickReportbuttonWithTopic(const std::shared_ptr<GGTopicItem>& topic) {
    report("topic_interact_report");
    reportWithStatusId(topic ? topic->topicId : Value(), Value(), std::nullopt);
}

// ---------------------------------------------------------------------------------------
// Rows

void GGCircleDetailViewController::didClickCommentButtonWithReply(const std::shared_ptr<GGReplyMsgItem>& reply) {
    report("topic_interact_comment");
    if (!canInteract()) {
        GGUtil::showAlert(kNotMemberText, "提示");
        return;
    }
    // These fields together aim the next send at this reply: its id goes to the server,
    // parentReply_ becomes the quoted reply of the new row, and topicId_ follows the reply's topic
    // if it names one. Starting to drag the list undoes the choice.
    commentId_ = reply->replyId;
    if (!reply->statusId.isNil()) topicId_ = reply->statusId;
    sendType_ = 1;
    parentReply_ = reply;
    const std::string name = reply->replyUser ? shownText(reply->replyUser->userName()) : shownText(reply->userName);
    textView_->setPlaceholder(fmt::format("回复{}:", name));
    textView_->internalTextView()->becomeFirstResponder();
}

void GGCircleDetailViewController::didTapHeaderImageViewWithReply(const std::shared_ptr<GGReplyMsgItem>& reply) {
    report("topic_share_user");
    openUserPage(reply);
}

void GGCircleDetailViewController::openUserPage(const std::shared_ptr<GGReplyMsgItem>& reply) {
    const auto& user = reply->replyUser;
    // The nested user wins; the reply's own userId and role serve when it did not come. Any role
    // but parent is opened as 1.
    const Value uid = user ? user->userId : reply->userId;
    const long long role = user ? user->role.integerValue() : reply->role.integerValue();
    auto ids = FeatureRoutes::UserPageIds::ofRole(uid, role == UserRoleParent ? 0 : 1, false);
    ids.shouldHideBottomBar = shouldHideBottomBar_;
    auto page = FeatureRoutes::userPage(ids);
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

void GGCircleDetailViewController::didLongPressCommentWithReply(const std::shared_ptr<GGReplyMsgItem>& reply,
                                                                const ui::IndexPath& indexPath) {
    auto me = SessionStore::currentUser();
    if (me && outside_text::text(reply->userId) == outside_text::text(me->userId)) {
        widgets::ProgressPrompt::showWarning("不能举报自己!");
        return;
    }
    report("topic_interact_reportreply");
    std::weak_ptr<GGCircleDetailViewController> weak = selfScreen();
    widgets::BlockAlertView::show(
        "提示", "是否举报该评论？", std::string("取消"), {"举报"},
        [weak, reply, indexPath](long) {
            // The block keeps the reply itself, so the right id is sent even if the row has moved
            // or gone while the question was open.
            if (auto self = weak.lock()) self->reportWithStatusId(Value(), reply->replyId, indexPath);
        },
        nullptr);
}

// ---------------------------------------------------------------------------------------
// Table, pulling, text

int GGCircleDetailViewController::numberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(comments_.size());
}

std::shared_ptr<ui::TableViewCell> GGCircleDetailViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                       const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGDetailCommentTableViewCell>(
        table.dequeueReusableCellWithIdentifier(GGDetailCommentTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell = GGDetailCommentTableViewCell::cell();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    // Delegate and index path are set on each pass, since a reused cell still carries those of its
    // last row. A row beyond the list gives back a cell that was not filled here.
    if (path.row >= 0 && static_cast<std::size_t>(path.row) < comments_.size()) {
        cell->setReply(comments_[static_cast<std::size_t>(path.row)]);
        cell->setDelegate(selfScreen());
        cell->setIndexPath(path);
        cell->layoutCellSubviews();
    }
    return cell;
}

std::optional<double> GGCircleDetailViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= comments_.size()) return 0.0;
    return GGDetailCommentTableViewCell::cellHeightWith(comments_[static_cast<std::size_t>(path.row)]);
}

void GGCircleDetailViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (tableView_ && &scrollView == tableView_.get()) tableView_->tableViewDidScroll(scrollView);
}

void GGCircleDetailViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    // Dragging drops the chosen reply: the next send answers the topic again. The typed text stays
    // in the field.
    view()->endEditing(true);
    sendType_ = 0;
    textView_->setPlaceholder(kPlaceholder);
}

void GGCircleDetailViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (tableView_ && &scrollView == tableView_.get()) tableView_->tableViewDidEndDragging(scrollView);
}

void GGCircleDetailViewController::pullingTableViewDidStartRefreshing(PullingRefreshTableView&) {
    // Until a load has succeeded or the caller gave an item, topic_ is null and the id the screen
    // was opened with is used.
    loadTopicDetail(true, topic_ ? topic_->topicId : topicId_, true, false);
}

void GGCircleDetailViewController::pullingTableViewDidStartLoading(PullingRefreshTableView&) { loadMoreComment(); }

void GGCircleDetailViewController::growingTextViewDidChange(widgets::GrowingTextView& view) {
    setupSendButtonEnable(!view.text().empty());
}

void GGCircleDetailViewController::growingTextViewWillChangeHeight(widgets::GrowingTextView& view, double height) {
    // Called before the text view changes, so its frame still has the old height. Growing from 36
    // to 54 gives 18: the bar rises by 18 and gets 18 higher, and its lower edge stays put. A
    // shrinking text gives a negative difference and goes the other way.
    const double diff = height - view.frame().height();
    ui::Rect f = containerView_->frame();
    f.origin.y -= diff;
    f.size.height += diff;
    containerView_->setFrame(f);
}
