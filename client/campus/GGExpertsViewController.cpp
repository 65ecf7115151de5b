/*
 * Shows a question as the header of a pull-to-refresh table, loads its answers page by page under
 * it and sends a new answer from a box that follows the keyboard. viewDidLoad builds the pieces in
 * a fixed order, since the header and the first load both need the table. loadReplys is the one
 * path that fills replys_, which the table callbacks then read by row; the first load, a pull,
 * load-more and the end of replyQuestion go through it. Server and keyboard callbacks hold the
 * screen weakly and do nothing once it is gone.
 */
#include "campus/GGExpertsViewController.h"

#include <cmath>
#include <limits>

#include "campus/GGExpertsCell.h"
#include "common/FeatureRoutes.h"
#include "core/GGUserItem.h"
#include "core/ReplyEnvelope.h"
#include "core/SessionStore.h"
#include "kit/FailedListLoad.h"
#include "kit/FreshRowTimes.h"
#include "kit/GGLoadingView.h"
#include "kit/Paging.h"
#include "kit/ScreenRequest.h"
#include "services/AnalyticsReporter.h"
#include "ui/Animation.h"
#include "ui/Font.h"
#include "ui/GeometryValue.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"

namespace {

using foundation::Value;

// The begin and end calls of the page view share this name, so a visit is closed under the name it
// was opened with.
constexpr const char* kExpertsPage = "school_expert_questiondetail";

}  // namespace

// Relies on shared_from_this, so the screen must already be owned by a shared_ptr. That is why
// views, delegates and observers are set up in viewDidLoad and not in the constructor.
std::shared_ptr<GGExpertsViewController> GGExpertsViewController::selfScreen() {
    return std::static_pointer_cast<GGExpertsViewController>(shared_from_this());
}

void GGExpertsViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    configTitleViewWithText("专家答疑");
    auto root = view();
    const ui::Rect b = root->bounds();
    // The table pane and the reply box split the height: in a root 600 high the pane takes 0 to
    // 546 and the box 546 to 600. On a resize the pane stretches, while the flexible top margin
    // keeps the box at the bottom with its height unchanged.
    tableContentView_ = ui::make<ui::View>(ui::Rect(0, 0, b.width(), b.height() - kBoxHeight));
    tableContentView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->addSubview(tableContentView_);
    containerView_ = ui::make<ui::View>(ui::Rect(0, b.height() - kBoxHeight, b.width(), kBoxHeight));
    containerView_->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
    containerView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    root->addSubview(containerView_);

    tableView_ = PullingRefreshTableView::initTableView(
        nullptr, ui::TableViewStyle::Plain, tableContentView_->bounds(), ui::Color::rgb255(242, 242, 242), false,
        ui::TableViewCellSeparatorStyle::None, ui::Color::clear(), selfScreen());
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    tableContentView_->addSubview(tableView_);
    // The table has to exist by now: setupQuestions hangs the header on it, and loadReplys reports
    // its outcome to it.
    setupQuestions();
    loadReplys(true, false);
    addNotifiCation();
    setupCommentView();
    // With no user, or with role 0, the box is hidden and the table pane takes the whole root. The
    // box's contents are built before this all the same, so textView_ and sendButton_ are set for
    // these users too, and moveBox leaves a hidden box alone.
    auto me = SessionStore::currentUser();
    if (!me || me->role.integerValue() == 0) {
        containerView_->setHidden(true);
        tableContentView_->setFrame(b);
    }
}

void GGExpertsViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    renewVisibleRowTimes(tableView_.get());
    services::AnalyticsReporter::shared().beginLogPageView(kExpertsPage);
}

void GGExpertsViewController::viewDidDisappear(bool animated) {
    SubBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kExpertsPage);
}

// Builds the header from the inside out. The label is measured at its fixed width with unlimited
// height, and the frames around it follow from the result: a text 40 high gives a white box of 40
// + 15 = 55 and a header of 8 + 55 + 8 = 71. The text is read once here, so a later
// setQuestionContent does not change the label.
void GGExpertsViewController::setupQuestions() {
    const double width = view()->bounds().width();
    headerContentView_ = ui::make<ui::View>(ui::Rect(0, 0, width, 60));
    headerResizeView_ = ui::make<ui::View>(ui::Rect(8, 8, width - 16, 40));
    headerResizeView_->setBackgroundColor(ui::Color::white());
    headerResizeView_->layer().setBorderWidth(0.5);
    headerResizeView_->layer().setBorderColor(ui::Color::rgb255(199, 199, 199));
    questionLabel_ = ui::make<ui::Label>(ui::Rect(10, 8, width - 36, 20));
    questionLabel_->setNumberOfLines(0);
    questionLabel_->setFont(ui::Font::systemFont(15));
    questionLabel_->setText(questionContent_);
    const double textHeight =
        std::ceil(questionLabel_->sizeThatFits({width - 36, std::numeric_limits<double>::max()}).height);
    questionLabel_->setFrame(ui::Rect(10, 8, width - 36, textHeight));
    headerResizeView_->setFrame(ui::Rect(8, 8, width - 16, textHeight + 15));
    headerResizeView_->addSubview(questionLabel_);
    headerContentView_->addSubview(headerResizeView_);
    headerContentView_->setFrame(ui::Rect(0, 0, width, 8 + headerResizeView_->frame().height() + 8));
    // Set last, when the header's height is final, because the rows begin below that height.
    tableView_->setTableHeaderView(headerContentView_);
}

// Fills the reply box. In a box 320 wide the text view spans 10 to 254 and the send button 260 to
// 312. The background picture is added before the text view so that it lies behind it, and it
// stretches with the box as the text grows. The button's flexible top margin keeps it beside the
// last line.
void GGExpertsViewController::setupCommentView() {
    const double width = containerView_->bounds().width();
    textView_ = ui::make<widgets::GrowingTextView>(ui::Rect(10, 7, width - 76, 40));
    textView_->setMinNumberOfLines(1);
    textView_->setMaxNumberOfLines(6);
    textView_->setScrollable(false);
    textView_->setContentInset(ui::EdgeInsets{0, 5, 0, 5});
    textView_->setFont(ui::Font::systemFont(15));
    textView_->setEnablesReturnKeyAutomatically(true);
    textView_->setPlaceholder("输入内容");
    textView_->setBackgroundColor(ui::Color::clear());
    textView_->setDelegate(selfScreen());
    textView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    auto ground = ui::make<ui::ImageView>(ui::Rect(12, 5, width - 80, 45));
    ground->setImage(ui::Image::named("bg_group_chat_input").resizable(ui::EdgeInsets{3, 3, 3, 3}));
    ground->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto line = ui::make<ui::View>(ui::Rect(0, 0, width, 0.5));
    line->setBackgroundColor(ui::Color::rgb255(187, 187, 187));
    line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    sendButton_ = ui::make<ui::Button>(ui::Rect(width - 60, 9, 52, 36));
    sendButton_->setTitle(std::string("发送"), ui::ControlState::Normal);
    sendButton_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleTopMargin);
    sendButton_->addTarget<GGExpertsViewController>(
        selfScreen(), ui::ControlEvent::TouchUpInside,
        [](GGExpertsViewController& self, ui::Control&) { self.replyQuestion(); });
    containerView_->addSubview(ground);
    containerView_->addSubview(textView_);
    containerView_->addSubview(line);
    containerView_->addSubview(sendButton_);
    setupSendButtonEnable(false);
}

// Switches the button's enabled flag together with its colours and pictures, so that the look
// cannot drift from the state. Callers pass whether there is text to send.
void GGExpertsViewController::setupSendButtonEnable(bool enable) {
    sendButton_->setEnabled(enable);
    sendButton_->setTitleColor(enable ? ui::Color::white() : ui::Color::rgb255(145, 145, 145),
                               ui::ControlState::Normal);
    sendButton_->setTitleColor(ui::Color::rgb255(145, 145, 145), ui::ControlState::Disabled);
    const char* normal = enable ? "bg_group_send_normal" : "bg_group_send";
    sendButton_->setBackgroundImage(ui::Image::named(normal), ui::ControlState::Normal);
    sendButton_->setBackgroundImage(ui::Image::named(enable ? "bg_group_send_selected" : "bg_group_send"),
                                    ui::ControlState::Highlighted);
    sendButton_->setBackgroundImage(ui::Image::named(normal), ui::ControlState::Disabled);
}

void GGExpertsViewController::addNotifiCation() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The notification center keeps these handlers, so they hold the screen weakly; a strong
    // pointer here would keep the screen alive for as long as they stay registered.
    std::weak_ptr<GGExpertsViewController> weak = selfScreen();
    keyboardTokens_.push_back(center.addObserver(ui::kKeyboardWillShowNotification, [weak](const auto& note) {
        if (auto self = weak.lock()) self->moveBox(note, true);
    }));
    keyboardTokens_.push_back(center.addObserver(ui::kKeyboardWillHideNotification, [weak](const auto& note) {
        if (auto self = weak.lock()) self->moveBox(note, false);
    }));
}

// Puts the box on top of the keyboard, or back at the bottom. With a root 600 high, a box of 54
// and a keyboard of 250, the box goes to y = 296, and on hiding to 546. The box's present height
// is used, so one that has grown with its text still ends at the keyboard's edge.
void GGExpertsViewController::moveBox(const foundation::Notification& note, bool up) {
    auto root = view();
    if (!root || containerView_->isHidden()) return;
    const double duration = note.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    const ui::Rect keyboard = ui::GeometryValue::rectValue(note.userInfo[ui::kKeyboardFrameEndUserInfoKey]);
    const double top = root->bounds().height() - containerView_->frame().height() - (up ? keyboard.height() : 0);
    root->bringSubviewToFront(containerView_.get());
    std::weak_ptr<ui::View> box = containerView_;
    ui::animate(duration, [box, top] {
        if (auto b = box.lock()) {
            // The frame is read again here and only y is replaced, which keeps the width and
            // height the box has at that moment.
            ui::Rect f = b->frame();
            f.origin.y = top;
            b->setFrame(f);
        }
    });
}

void GGExpertsViewController::loadReplys(bool reset, bool) {
    std::weak_ptr<GGExpertsViewController> weak = selfScreen();
    // The answers shown stay until a page comes: one that could not be had says so below the
    // question when there are none, and a pull asks again.
    const int page = reset ? 1 : pages_.next();
    // The page number is taken from pages_ but not recorded here; the cursor moves only when a
    // page has arrived. A failed load-more therefore asks for the same page next time.
    ScreenRequest::post(kRepliesPath, Value{{"page", page}, {"size", kPageSize}, {"id", questionID_}})
        .wantsList("replys")
        .onEnd([weak] {
            // The table's refresh or load-more state ends on every outcome.
            if (auto self = weak.lock()) self->tableView_->tableViewDidFinishedLoading();
        })
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (!self) return;
            // The last argument tells whether answers are already on show, so the failure can be
            // presented differently for a filled and an empty list.
            showFailedListLoad(failure, self->tableView_, !self->replys_.empty());
        })
        .send(*this, [weak, reset](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            GGLoadingView::hideAllLoadingViews(self->tableView_);
            // The old rows go only now that their replacement is here. The cursor is reset before
            // arrived() counts the new page, otherwise page 1 would be added to the pages of the
            // old list.
            if (reset) {
                self->replys_.clear();
                self->pages_.reset();
            }
            std::size_t count = 0;
            if (const auto* rows = reply.payload("replys").asArray()) {
                count = rows->size();
                self->pages_.arrived(count);
                std::vector<std::shared_ptr<GGReply>> page;
                for (const auto& row : *rows) {
                    // An entry that makes no item is left out of the rows but stays in count,
                    // which is what the cursor and the end test work with.
                    if (auto item = GGReply::createByParameter(row)) page.push_back(item);
                }
                // replyId is the key by which an answer already in the list is recognized, for
                // pages can overlap when new answers come in between two loads.
                appendUnshown(self->replys_, std::move(page), &GGReply::replyId);
            }
            // A page shorter than kPageSize is taken as the last one: 7 entries end the list, 10
            // leave load-more open. The test uses the entries received, so 10 entries of which one
            // made no row do not end it. A reply without an array counts 0 and ends it as well.
            self->tableView_->setReachedTheEnd(count < static_cast<std::size_t>(kPageSize));
            self->tableView_->reloadData();
        });
}

// Sends the typed text, which is copied before editing ends. Empty text is dropped without a
// message; the send button is disabled in that state anyway.
void GGExpertsViewController::replyQuestion() {
    services::AnalyticsReporter::shared().event("school_expert_answer");
    const std::string text = textView_->text();
    if (text.empty()) return;
    view()->endEditing(true);
    std::weak_ptr<GGExpertsViewController> weak = selfScreen();
    // Either answer reloads the answers; a refusal keeps what the user typed for another try.
    auto reload = [weak] {
        if (auto self = weak.lock()) self->loadReplys(true, true);
    };
    ScreenRequest::post(kReplyPath, Value{{"id", questionID_}, {"replyContent", text}})
        .spinner()
        .onRefusal([reload](const ReplyEnvelope&) { reload(); })
        .send(*this, [weak, reload](ReplyEnvelope&) {
            if (auto self = weak.lock()) {
                // The box is emptied only after the server accepted the answer. The button is
                // disabled explicitly, so this does not depend on setText causing a change
                // callback.
                self->textView_->setText("");
                self->setupSendButtonEnable(false);
            }
            reload();
        });
}

void GGExpertsViewController::didTapHeaderImageView(const std::shared_ptr<GGReply>& reply) {
    // openUserPage dereferences the replyer, so a reply without one must stop here.
    if (!reply || !reply->replyer) return;
    openUserPage(reply);
}

void GGExpertsViewController::openUserPage(const std::shared_ptr<GGReply>& reply) {
    auto page = FeatureRoutes::userPage(
        FeatureRoutes::UserPageIds::ofRole(reply->replyer->userId, reply->replyer->role.integerValue(), false));
    if (auto nav = navigationController()) nav->pushViewController(page, true);
}

int GGExpertsViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(replys_.size()); }

std::shared_ptr<ui::TableViewCell> GGExpertsViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                  const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGExpertsCell>(
        table.dequeueReusableCellWithIdentifier(GGExpertsCell::kReuseIdentifier));
    if (!cell) cell = ui::make<GGExpertsCell>();
    // A row outside the list yields a bare cell instead of reading past the end. The last-row flag
    // is set on each use because cells are recycled: with 10 answers it is true for row 9 only,
    // and after a further page the reload clears it there.
    if (path.row >= 0 && static_cast<std::size_t>(path.row) < replys_.size()) {
        cell->setReply(replys_[static_cast<std::size_t>(path.row)]);
        cell->setDelegate(selfScreen());
        cell->layoutCellSubviews();
        cell->setIsLast(static_cast<std::size_t>(path.row) + 1 == replys_.size());
    }
    return cell;
}

std::optional<double> GGExpertsViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    // Same range test as for the cell, so a stale row takes no height.
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= replys_.size()) return 0.0;
    return GGExpertsCell::cellHeightWith(replys_[static_cast<std::size_t>(path.row)]);
}

void GGExpertsViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    view()->endEditing(true);
}

void GGExpertsViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // The pull states of the table are driven by these scroll callbacks, here and at the end of a
    // drag. The identity test keeps another scroll view's movement from being taken for a pull.
    if (&scrollView == tableView_.get()) tableView_->tableViewDidScroll(scrollView);
}

void GGExpertsViewController::scrollViewWillBeginDragging(ui::ScrollView&) { view()->endEditing(true); }

void GGExpertsViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool) {
    if (&scrollView == tableView_.get()) tableView_->tableViewDidEndDragging(scrollView);
}

// A pull at the top starts over from page 1; the load-more callback below asks for the page after
// the ones that arrived.
void GGExpertsViewController::pullingTableViewDidStartRefreshing(PullingRefreshTableView& table) {
    if (&table == tableView_.get()) loadReplys(true, false);
}

void GGExpertsViewController::pullingTableViewDidStartLoading(PullingRefreshTableView& table) {
    if (&table == tableView_.get()) loadReplys(false, false);
}

void GGExpertsViewController::growingTextViewDidChange(widgets::GrowingTextView& box) {
    // Only emptiness counts, so a text of blanks enables the button; replyQuestion applies the
    // same test.
    setupSendButtonEnable(!box.text().empty());
}

// Called while the text view still has its old height, which is what makes the difference
// computable. Growing from 40 to 58 gives 18: the box moves up by 18 and gets 18 higher, so its
// bottom edge stays on the keyboard. Shrinking gives a negative difference and works the same way.
void GGExpertsViewController::growingTextViewWillChangeHeight(widgets::GrowingTextView& box, double height) {
    const double diff = height - box.frame().height();
    ui::Rect f = containerView_->frame();
    f.origin.y -= diff;
    f.size.height += diff;
    containerView_->setFrame(f);
}
