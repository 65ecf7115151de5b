/*
 * Runs the screen of one conversation, a discussion group when group_ is set and a one-to-one chat
 * otherwise; that choice decides the request parameters, the history path and the title bar.
 * Messages are held oldest first in messages_, with rowHeights_ beside it entry for entry and
 * chatIds_ keeping a message from being added twice. History arrives in pages, the first when the
 * view loads and older ones when the list is scrolled to its top. A sent text comes back from the
 * server as a message and is appended from that reply. The keyboard and the growing input move the
 * bar, and the list's insets follow it.
 */
#include "contacts/GGGroupChatViewController.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "common/FeatureRoutes.h"
#include "contacts/GGGroupChatCell.h"
#include "contacts/GGSetupGroupViewController.h"
#include "foundation/KeptValue.h"
#include "foundation/Value.h"
#include "kit/FailedListLoad.h"
#include "kit/FreshRowTimes.h"
#include "kit/GGLoadingView.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "services/AnalyticsReporter.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/GeometryValue.h"
#include "ui/Keyboard.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"

namespace {

constexpr ui::Color kDisabledTitle = ui::Color::rgb255(145, 145, 145);
// Left edge of the input text while the pencil picture is in view, and below it the edge used once
// that picture is hidden.
constexpr double kTextX = 27;
constexpr double kTextXEditing = 10;

// The interface: the input bar along the bottom with its send button on the right.
void buildGGGroupChatViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGGroupChatViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto root = ui::make<ui::View>(ui::Rect(0, 0, screen.width(), screen.height()));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    const double barHeight = GGGroupChatViewController::kBarHeight;
    auto bar = ui::make<ui::View>(ui::Rect(0, screen.height() - barHeight, screen.width(), barHeight));
    bar->setBackgroundColor(ui::Color::rgb255(247, 247, 247));
    auto send = ui::make<ui::Button>(ui::Rect(screen.width() - 50, 10, 44, 34));
    send->setTitle(std::string("发送"), ui::ControlState::Normal);
    if (auto title = send->titleLabel()) title->setFont(ui::Font::systemFont(15));
    bar->addSubview(send);
    root->addSubview(bar);
    // The owner is the screen being loaded. Its outlets are set before setView hands over the
    // root, and the button holds the screen weakly because the screen owns the button through its
    // view.
    if (owner) {
        owner->setContainerView(bar);
        owner->setSendButton(send);
        std::weak_ptr<GGGroupChatViewController> weak = owner;
        send->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->sendButtonAction();
        });
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

// Turns a missing or null id into an empty text, so the request carries the key with a text value
// in either case.
foundation::Value textOrEmpty(const foundation::Value& value) {
    if (value.isNil() || value.isNull()) return foundation::Value("");
    return value;
}

ui::Image stretched(const char* name, double cap) { return ui::Image::named(name).resizable({cap, cap, cap, cap}); }

}  // namespace

GGGroupChatViewController::~GGGroupChatViewController() = default;

// Needs the screen to be owned by a shared_ptr already, so it cannot be used from the constructor
// or the destructor.
std::shared_ptr<GGGroupChatViewController> GGGroupChatViewController::selfScreen() {
    return std::static_pointer_cast<GGGroupChatViewController>(shared_from_this());
}

void GGGroupChatViewController::loadView() {
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGGroupChatViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    // The nib builder normally hands its root to this screen. If no view came of that, the base
    // class makes one, so viewDidLoad has a view to work on.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

// The order matters: the table goes in first, then the bar is filled and brought in front of it,
// and the history request goes out last, when the views its reply will touch exist. The observers
// hold the screen weakly, so a notification that comes after it is gone does nothing.
void GGGroupChatViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    std::weak_ptr<GGGroupChatViewController> weak = selfScreen();
    auto& center = foundation::NotificationCenter::defaultCenter();
    keyboardShowToken_ =
        center.addObserver(ui::kKeyboardWillShowNotification, [weak](const foundation::Notification& n) {
            if (auto self = weak.lock()) self->keyboardWillShow(n);
        });
    keyboardHideToken_ =
        center.addObserver(ui::kKeyboardWillHideNotification, [weak](const foundation::Notification& n) {
            if (auto self = weak.lock()) self->keyboardWillHide(n);
        });
    setUpTable();
    setUpInputBar();
    setUpNavigationBar();
    getGroupChatMessage(false, false);
}

void GGGroupChatViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    renewVisibleRowTimes(tableView_.get());
    // Takes the focus each time the screen appears, so the keyboard comes up without a tap on the
    // input.
    if (textView_) textView_->becomeFirstResponder();
    services::AnalyticsReporter::shared().beginLogPageView(kPageName);
}

void GGGroupChatViewController::viewDidDisappear(bool animated) {
    SubBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
}

void GGGroupChatViewController::setUpTable() {
    auto root = view();
    tableView_ = ui::make<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(ui::Color::rgb255(231, 230, 231));
    tableView_->setDataSource(selfScreen());
    tableView_->setDelegate(selfScreen());
    // The list ends where the resting bar begins. The keyboard handlers count on this: their
    // bottom insets cover just what rises above that line. The bar was added by the nib before the
    // table, so it has to be brought forward again.
    ui::Rect f = tableView_->frame();
    const double barHeight = containerView() ? containerView()->frame().height() : kBarHeight;
    f.size.height = root->bounds().height() - barHeight;
    tableView_->setFrame(f);
    root->addSubview(tableView_);
    if (auto bar = containerView()) root->bringSubviewToFront(bar.get());
}

// Builds the input inside the bar. Without a bar nothing is made and textView_ stays null, which
// is why the other methods test it before use.
void GGGroupChatViewController::setUpInputBar() {
    auto bar = containerView();
    if (!bar) return;
    if (auto send = sendButton()) {
        send->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleTopMargin);
        // The input starts empty, so the button starts at rest.
        setupSendButtonEnable(false);
    }
    textView_ = ui::make<widgets::GrowingTextView>(ui::Rect(kTextX, 7, 240, 40));
    textView_->setScrollable(false);
    textView_->setContentInset({0, 5, 0, 5});
    textView_->setMinNumberOfLines(1);
    textView_->setMaxNumberOfLines(6);
    textView_->setReturnKeyType(ui::ReturnKeyType::Default);
    textView_->setEnablesReturnKeyAutomatically(true);
    textView_->setFont(ui::Font::systemFont(15));
    textView_->setPlaceholder("输入内容");
    textView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    textView_->setBackgroundColor(ui::Color::clear());
    textView_->setDelegate(selfScreen());
    if (auto inner = textView_->internalTextView()) inner->setScrollIndicatorInsets({5, 0, 5, 0});

    const ui::Rect t = textView_->frame();
    // The box is drawn behind the text and starts 17 to its left, at x 10, which leaves room for
    // the pencil. Its flexible height lets it grow along with the bar.
    auto box = ui::make<ui::ImageView>(ui::Rect(t.x() - 17, t.y() - 2, t.width(), t.height() + 5));
    box->setImage(stretched("bg_group_chat_input", 3));
    box->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

    auto rule = ui::make<ui::View>(ui::Rect(0, 0, bar->frame().width(), 0.5));
    rule->setBackgroundColor(ui::Color::rgb255(187, 187, 187));

    inputImageView_ = ui::make<ui::ImageView>(ui::Rect(15, 15, 20, 20));
    inputImageView_->setImage(ui::Image::named("icon_group_chat_input"));

    // Added from back to front: the text view comes last so that it lies over the box and the
    // pencil and receives the touches.
    bar->addSubview(rule);
    bar->addSubview(box);
    bar->addSubview(inputImageView_);
    bar->addSubview(textView_);
    // The flexible top margin keeps the bar at the bottom edge when the root view changes its
    // height.
    bar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    if (auto root = view()) root->bringSubviewToFront(bar.get());
}

// The settings button exists for a group alone; a one-to-one chat shows the other person's name
// and no button.
void GGGroupChatViewController::setUpNavigationBar() {
    if (group_) {
        configTitleViewWithText(shownText(group_->groupName));
        std::weak_ptr<GGGroupChatViewController> weak = selfScreen();
        configRightItemWithImgNornalName("btn_setup_normal", "btn_setup_selected", [weak] {
            if (auto self = weak.lock()) self->openGroupSettings();
        });
    } else {
        configTitleViewWithText(shownText(userName_));
    }
}

// Switches the button by its touch handling and its look rather than by a disabled state. That is
// why both branches set the Normal title colour and image, and why resting also clears the
// Highlighted image that the enabled look had put there.
void GGGroupChatViewController::setupSendButtonEnable(bool enabled) {
    auto send = sendButton();
    if (!send) return;
    send->setUserInteractionEnabled(enabled);
    if (enabled) {
        send->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
        send->setBackgroundImage(ui::Image::named("bg_group_send_normal"), ui::ControlState::Normal);
        send->setBackgroundImage(ui::Image::named("bg_group_send_selected"), ui::ControlState::Highlighted);
    } else {
        send->setTitleColor(kDisabledTitle, ui::ControlState::Normal);
        send->setBackgroundImage(ui::Image::named("bg_group_send"), ui::ControlState::Normal);
        send->setBackgroundImage(ui::Image(), ui::ControlState::Highlighted);
    }
}

int GGGroupChatViewController::nextPageNumber() const { return historyPages_.next(); }

std::shared_ptr<GGGroupChatListItem> GGGroupChatViewController::keptMessage(const foundation::Value& element) {
    // Held for as long as the chat shows: texts of its own rather than pieces of the reply,
    // each of which would keep its reply's blocks with it.
    auto record = GGGroupChatListItem::creatByparameter(foundation::keptCopy(element));
    // Taken from the reply itself and not from the copy, as it serves only for comparison here;
    // what is kept for longer is copied below.
    const foundation::Value& sender = element["user"];
    // Without a sender dictionary there is nothing to share, and the record keeps its own fields.
    if (!record->user || !sender.isDictionary()) return record;
    // One sender record for every message its sender sent as they are now; a sender whose
    // details changed starts a new one.
    auto [kept, added] = senders_.try_emplace(record->user->userId.description());
    // A known id is not enough: the whole sender dictionary must be equal. Someone who changed
    // their picture between two messages thus keeps the old one on the earlier message and shows
    // the new one on the later.
    if (!added && kept->second.sender == sender) {
        const GGGroupChatListItem& first = *kept->second.message;
        record->user = first.user;
        // Equal fields share one text too: the sender's, and the group and kind the messages
        // of one chat have in common.
        for (auto field : {&GGGroupChatListItem::uId, &GGGroupChatListItem::userName, &GGGroupChatListItem::userRole,
                           &GGGroupChatListItem::imageUrl, &GGGroupChatListItem::groupId, &GGGroupChatListItem::type}) {
            foundation::Value& mine = (*record).*field;
            // The kind is compared as well as the value, so a role decoded as a number is not
            // replaced by one decoded as text.
            if (mine.kind() == (first.*field).kind() && mine == first.*field) mine = first.*field;
        }
        return record;
    }
    // Reached for a new sender and for a changed one. Replacing the entry leaves earlier messages
    // alone, since they hold their user record through pointers of their own.
    kept->second = KeptSender{foundation::keptCopy(sender), record};
    return record;
}

// Records the message's id and tells whether the message is to be added. Callers skip it on false,
// so this is called once for a message, just before it would go into the list.
bool GGGroupChatViewController::remember(const GGGroupChatListItem& message) { return chatIds_.admit(message.chatId); }

// Asks for one page of history. With loadBefore the page goes above the messages held, otherwise
// it is appended and the list moves to its end; reload first empties what is held.
void GGGroupChatViewController::getGroupChatMessage(bool reload, bool loadBefore) {
    if (!messages_) messages_ = makeMutableList<GGGroupChatListItem>();
    if (reload) {
        // These are emptied together. Ids left behind would make remember turn away the same
        // messages when they arrive again, and heights left behind would no longer belong to their
        // rows.
        messages_->clear();
        rowHeights_.clear();
        senders_.clear();
        chatIds_.clear();
        historyPages_.reset();
    }
    // One history request at a time; past the oldest message there is nothing to ask for.
    if (loadingHistory_ || (loadBefore && historyPages_.noMore())) return;

    foundation::Dictionary parameters;
    if (group_) {
        parameters["gId"] = textOrEmpty(group_->groupId);
    } else {
        parameters["uId"] = textOrEmpty(userId_);
    }
    parameters["page"] = foundation::Value(nextPageNumber());
    parameters["size"] = foundation::Value(kPageSize);
    // The oldest message held anchors the page, so messages that arrived meanwhile do not
    // shift it.
    if (loadBefore && !messages_->empty()) {
        // The list is oldest first, so the front is the anchor. An empty id is left out of the
        // request altogether.
        const std::string oldest = messages_->front()->chatId.description();
        if (!oldest.empty()) parameters["lastId"] = foundation::Value(oldest);
    }

    // Set before the request goes out, so that scroll events arriving while it runs do not start a
    // second one.
    loadingHistory_ = true;
    std::weak_ptr<GGGroupChatViewController> weak = selfScreen();
    ScreenRequest::get(group_ ? kGroupHistoryPath : kPrivateHistoryPath, foundation::Value(std::move(parameters)))
        .wantsList("message")
        .onEnd([weak] {
            if (auto self = weak.lock()) self->loadingHistory_ = false;
        })
        // A history that could not be had is no empty conversation; scrolling to the top
        // asks for it again.
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (!self) return;
            // The last argument tells whether rows are already on show. The placeholder is then
            // fitted to the visible part of the list, as the keyboard may be covering its lower
            // end.
            showFailedListLoad(failure, self->tableView_, self->messages_ && !self->messages_->empty());
            self->placeLoadingViewsInSight();
        })
        .send(*this, [weak, loadBefore](ReplyEnvelope& reply) {
            auto self = weak.lock();
            if (!self) return;
            // Clears the placeholder that an earlier failed attempt may have left over the list.
            if (self->tableView_) GGLoadingView::hideAllLoadingViews(self->tableView_);
            // Marked as loading again while the rows go in, so the scrolling that the reload
            // causes asks for nothing.
            self->loadingHistory_ = true;
            self->handleHistoryReply(reply.reply(), loadBefore);
            // Lowered again only once the rows are in and the list has been scrolled; from here
            // on, reaching the top asks for the next page.
            self->loadingHistory_ = false;
        });
}

void GGGroupChatViewController::handleHistoryReply(const foundation::Value& reply, bool loadBefore) {
    if (auto d = delegate()) d->didSuccessfullLoadData();
    const foundation::Array* page = reply["message"].asArray();
    // Counts what the server sent, before repeats are dropped, and is told of an empty page too,
    // which is why it stands ahead of the return.
    historyPages_.arrived(page ? page->size() : 0);
    if (!page || page->empty()) return;

    if (loadBefore) {
        // Pages come newest first: the oldest message goes to the very top. The rows go in
        // above those held, which keep their measured heights, so a page costs the same
        // however long the chat has grown.
        std::vector<std::shared_ptr<GGGroupChatListItem>> older;
        for (const auto& element : *page) {
            auto record = keptMessage(element);
            if (remember(*record)) older.push_back(std::move(record));
        }
        // A page of nothing but repeats leaves the table and the scroll position as they were.
        if (older.empty()) return;
        const int added = static_cast<int>(older.size());
        // Inserted in reverse to keep the list oldest first: a page of 9, 8, 7 put above 10 gives
        // 7, 8, 9, 10.
        messages_->insert(messages_->begin(), older.rbegin(), older.rend());
        // Blank entries go in at the same place so that measured heights stay with their messages.
        // If the two lengths differed, heightForRowAtIndexPath would drop all heights and measure
        // the chat again.
        rowHeights_.insert(rowHeights_.begin(), older.size(), RowHeight{});
        std::vector<ui::IndexPath> rows;
        rows.reserve(older.size());
        // With 20 messages added, rows 0 to 19 are new and the former first row is now 20.
        // Scrolling row 19 to the top keeps the reader next to where they were, with the older
        // messages above.
        for (int row = 0; row < added; ++row) rows.push_back({0, row});
        tableView_->insertRowsAtIndexPaths(rows, ui::TableViewRowAnimation::None);
        tableView_->scrollToRowAtIndexPath({0, added - 1}, ui::TableViewScrollPosition::Top, false);
        return;
    }
    // Walks the page backwards, from its oldest message to its newest, so that appending leaves
    // the newest at the end.
    for (auto it = page->rbegin(); it != page->rend(); ++it) {
        auto record = keptMessage(*it);
        if (!remember(*record)) continue;
        messages_->push_back(record);
        rowHeights_.emplace_back();
    }
    tableView_->reloadData();
    if (!messages_->empty()) scrollToLastRow(ui::TableViewScrollPosition::Bottom, false);
}

// Sends what is in the input. An empty input gets a warning and no request, and a tap while
// another text is on its way does nothing.
void GGGroupChatViewController::sendButtonAction() {
    if (!textView_) return;
    const std::string text = textView_->text();
    if (text.empty()) {
        widgets::ProgressPrompt::showWarning(kEmptyInputWarning);
        return;
    }
    if (sending_) return;
    foundation::Dictionary parameters;
    if (group_) {
        parameters["gId"] = textOrEmpty(group_->groupId);
    } else {
        parameters["uId"] = textOrEmpty(userId_);
    }
    // The same text is also captured for the reply handler, which has to know what to take out of
    // an input that may have changed by then.
    parameters["content"] = foundation::Value(text);

    // The text stays in the input until the server has taken it; meanwhile the button
    // rests so the same text does not go out twice.
    sending_ = true;
    setupSendButtonEnable(false);
    std::weak_ptr<GGGroupChatViewController> weak = selfScreen();
    ScreenRequest::post(kPushPath, foundation::Value(std::move(parameters)))
        .spinner()
        .onEnd([weak] {
            auto self = weak.lock();
            if (!self) return;
            // Runs however the request ended. The button follows what the input holds at that
            // moment, so after a failure the text that stayed can be sent again at once.
            self->sending_ = false;
            self->setupSendButtonEnable(self->textView_ && !self->textView_->text().empty());
        })
        .onFailure([](const ScreenRequest::Failure& failure) {
            // Offline, the engine has said so; a message that never reached the server says
            // it failed, and the text stays for another try.
            using Kind = ScreenRequest::Failure::Kind;
            if (failure.kind == Kind::Transfer || failure.kind == Kind::NoEnvelope)
                widgets::ProgressPrompt::showWarning(kSendFailedWarning);
        })
        .send(*this, [weak, text](ReplyEnvelope& reply) {
            if (auto self = weak.lock()) self->handleSendReply(reply.reply(), text);
        });
}

void GGGroupChatViewController::handleSendReply(const foundation::Value& reply, const std::string& sentText) {
    // Words typed while the message was on its way stay: only the sent text leaves the input.
    if (textView_) {
        std::string left = textView_->text();
        // Removes the first place where the sent text occurs. If "ok" was sent and the input now
        // reads "ok see you", " see you" stays; if the sent text is no longer there, the input is
        // left as it is.
        if (const auto at = left.find(sentText); at != std::string::npos) left.erase(at, sentText.size());
        textView_->setText(left);
        setupSendButtonEnable(!left.empty());
    }
    // Here "message" is a single dictionary, unlike the list that the history reply has under the
    // same key. Without it the text still counts as sent, but no row is added.
    const foundation::Value& sent = reply["message"];
    if (!sent.isDictionary()) return;
    auto record = GGGroupChatListItem::creatByparameter(sent);
    // Noting the id here keeps a later history page that contains this message from showing it
    // twice. If history brought it first, no second row is made.
    if (remember(*record)) insertRowToTableViewWithMessage(record);
}

void GGGroupChatViewController::insertRowToTableViewWithMessage(const std::shared_ptr<GGGroupChatListItem>& message) {
    if (!message) return;
    if (!messages_) messages_ = makeMutableList<GGGroupChatListItem>();
    // The message and its blank height go in before the table is told: the table asks for its row
    // count during the insert, and that count must already include the new row.
    messages_->push_back(message);
    rowHeights_.emplace_back();
    const int row = static_cast<int>(messages_->size()) - 1;
    tableView_->insertRowsAtIndexPaths({{0, row}}, ui::TableViewRowAnimation::Bottom);
    scrollToLastRow(ui::TableViewScrollPosition::Top, true);
}

void GGGroupChatViewController::scrollToLastRow(ui::TableViewScrollPosition position, bool animated) {
    // An empty list has no last row; the index below would come out as -1.
    if (!tableView_ || !messages_ || messages_->empty()) return;
    tableView_->scrollToRowAtIndexPath({0, static_cast<int>(messages_->size()) - 1}, position, animated);
}

void GGGroupChatViewController::didUpdateGroupInformation(const std::string& groupName) {
    configTitleViewWithText(groupName);
}

void GGGroupChatViewController::didClickHeaderImageViewWithParentId(const std::string& parentId,
                                                                    const std::string& teacherId) {
    openUserPage(parentId, teacherId);
}

void GGGroupChatViewController::openGroupSettings() {
    auto settings = ui::make<GGSetupGroupViewController>();
    settings->setDelegate(std::static_pointer_cast<GGSetupGroupViewControllerDelegate>(selfScreen()));
    settings->setGroupItem(group_);
    if (auto nav = navigationController()) nav->pushViewController(settings, true);
}

// A parent id takes precedence when it is not empty; otherwise the other id is passed as uid.
// Callers leave one of the two empty to choose.
void GGGroupChatViewController::openUserPage(const std::string& parentId, const std::string& teacherId) {
    FeatureRoutes::UserPageIds ids;
    if (!parentId.empty()) {
        ids.parentId = foundation::Value(parentId);
    } else {
        ids.uid = foundation::Value(teacherId);
    }
    if (auto nav = navigationController()) nav->pushViewController(FeatureRoutes::userPage(ids), true);
}

int GGGroupChatViewController::numberOfRowsInSection(ui::TableView&, int) {
    // The table gets its data source before the first history request creates the list, so a
    // missing list has to read as no rows.
    return messages_ ? static_cast<int>(messages_->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> GGGroupChatViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                    const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<GGGroupChatCell>(
        table.dequeueReusableCellWithIdentifier(GGGroupChatCell::kReuseIdentifier));
    if (!cell) cell = GGGroupChatCell::cellFromNib();
    const auto row = static_cast<std::size_t>(path.row);
    // The message must be set before layoutCellSubviews, which reads it. A row outside the list
    // gives the cell no message.
    cell->setGroupChat(messages_ && path.row >= 0 && row < messages_->size() ? (*messages_)[row] : nullptr);
    cell->setDelegate(std::static_pointer_cast<GGGroupChatCellDelegate>(selfScreen()));
    cell->layoutCellSubviews();
    return cell;
}

std::optional<double> GGGroupChatViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) {
    const auto row = static_cast<std::size_t>(path.row);
    if (!messages_ || path.row < 0 || row >= messages_->size()) return 0.0;
    // Measuring a text is the dear part of a row: each message is measured once for a width.
    if (rowHeights_.size() != messages_->size()) rowHeights_.assign(messages_->size(), RowHeight{});
    const double width = tableView_ ? tableView_->bounds().width() : 0;
    RowHeight& kept = rowHeights_[row];
    // A height is kept together with the table width it was measured for. When the width changes,
    // say from 320 to 480, a row is measured anew when the table next asks for it, not all rows at
    // once.
    if (kept.width != width) kept = {width, GGGroupChatCell::cellHeightWith((*messages_)[row])};
    return kept.height;
}

void GGGroupChatViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    // A tap on a row serves to put the keyboard away.
    if (textView_) textView_->resignFirstResponder();
}

void GGGroupChatViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (&scrollView != tableView_.get()) return;
    // Fires when the offset is exactly 0, which can happen many times in a row;
    // getGroupChatMessage turns the extra calls away while a page is loading or when no older one
    // is left. After a failed first load this is also the way to try again.
    if (scrollView.contentOffset().y == 0) getGroupChatMessage(false, true);
}

void GGGroupChatViewController::growingTextViewDidChange(widgets::GrowingTextView& textView) {
    // While a text is on its way the button has to stay at rest whatever is typed; the end of the
    // request sets it from the input.
    if (!sending_) setupSendButtonEnable(!textView.text().empty());
}

void GGGroupChatViewController::growingTextViewWillChangeHeight(widgets::GrowingTextView& textView, double height) {
    auto bar = containerView();
    if (!bar || !tableView_) return;
    // The frame still has the old height here, so growing gives a negative d. From 40 to 58 it is
    // -18: the bar becomes 18 taller and starts 18 higher, which leaves its bottom edge where it
    // was, on the keyboard or at the screen's end.
    const double d = textView.frame().height() - height;
    ui::Rect f = bar->frame();
    f.size.height -= d;
    f.origin.y += d;
    bar->setFrame(f);
    ui::EdgeInsets inset = tableView_->contentInset();
    inset.bottom = inset.bottom - d + 4;
    tableView_->setContentInset(inset);
    scrollToLastRow(ui::TableViewScrollPosition::Top, true);
}

// Switches the input between its resting and its editing look. Text left in the input keeps the
// editing look after the keyboard has gone; otherwise the pencil would come back on top of the
// words.
void GGGroupChatViewController::handleSubViewsKeyBoardShow(bool showing) {
    if (!textView_) return;
    const bool editingLook = showing || !textView_->text().empty();
    if (showing && tableView_) tableView_->setContentOffset(tableView_->contentOffset(), false);
    ui::Rect f = textView_->frame();
    f.origin.x = editingLook ? kTextXEditing : kTextX;
    textView_->setFrame(f);
    if (inputImageView_) inputImageView_->setHidden(editingLook);
}

void GGGroupChatViewController::keyboardWillShow(const foundation::Notification& notification) {
    handleSubViewsKeyBoardShow(true);
    auto root = view();
    auto bar = containerView();
    if (!root || !bar) return;
    const ui::Rect end = ui::GeometryValue::rectValue(notification.userInfo[ui::kKeyboardFrameEndUserInfoKey]);
    // The keyboard's frame is converted into the root view's coordinates before its height is
    // used, so that it can be subtracted from the root's height below.
    const double keyboardHeight = root->convertRectFromView(end, nullptr).height();
    const double duration = notification.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    const auto curve = static_cast<unsigned>(notification.userInfo[ui::kKeyboardAnimationCurveUserInfoKey].intValue());
    auto self = selfScreen();
    // The keyboard's curve number is shifted to where the animation options hold their curve. With
    // that and the keyboard's own duration, the bar moves in step with it, starting from wherever
    // an earlier animation has brought it.
    ui::animate(duration, 0, ui::AnimationOption::BeginFromCurrentState | (curve << 16),
                [self, root, bar, keyboardHeight] {
                    ui::Rect f = bar->frame();
                    // With a root 568 high, a bar of 50 and a keyboard of 216 the bar goes to y
                    // 302 and ends at 352, right on top of the keyboard.
                    f.origin.y = root->bounds().height() - (f.height() + keyboardHeight);
                    bar->setFrame(f);
                    if (self->tableView_) {
                        ui::EdgeInsets inset = self->tableView_->contentInset();
                        // The list already stops above the resting bar, so the keyboard's height
                        // is what has to be added for its last rows to scroll clear.
                        inset.bottom = keyboardHeight;
                        self->tableView_->setContentInset(inset);
                        ui::EdgeInsets indicator = self->tableView_->scrollIndicatorInsets();
                        indicator.bottom = keyboardHeight;
                        self->tableView_->setScrollIndicatorInsets(indicator);
                    }
                    // Comes after the insets, because how far the list can scroll depends on them.
                    self->scrollToLastRow(ui::TableViewScrollPosition::Top, true);
                    root->bringSubviewToFront(bar.get());
                    self->placeLoadingViewsInSight();
                });
}

// Fits the loading placeholders to the part of the list that can be seen. The frame is worked out
// in the table's own coordinates, where the visible area starts at the scroll offset, so it has to
// be redone whenever the bar or the insets have moved.
void GGGroupChatViewController::placeLoadingViewsInSight() {
    if (!tableView_) return;
    const ui::Rect shown = tableView_->bounds();
    const ui::EdgeInsets inset = tableView_->contentInset();
    const double top = shown.y() + inset.top;
    double bottom = shown.maxY() - inset.bottom;
    auto bar = containerView();
    // The bar's frame is in its parent's coordinates and is converted before the comparison. The
    // higher of the two edges wins: for a list showing 0 to 500 with a bottom inset of 216 and the
    // bar's top at 270, the placeholder ends at 270 and not at 284.
    if (auto holder = bar ? bar->superview() : nullptr)
        bottom = std::min(bottom, tableView_->convertRectFromView(bar->frame(), holder.get()).y());
    for (const auto& placeholder : GGLoadingView::allLoadingViewForView(tableView_))
        placeholder->setFrame({shown.x(), top, shown.width(), std::max(0.0, bottom - top)});
}

// Undoes keyboardWillShow with the same timing: the bar returns to the bottom edge, and the input
// keeps its editing look if text remains.
void GGGroupChatViewController::keyboardWillHide(const foundation::Notification& notification) {
    handleSubViewsKeyBoardShow(false);
    auto root = view();
    auto bar = containerView();
    if (!root || !bar) return;
    const double duration = notification.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    const auto curve = static_cast<unsigned>(notification.userInfo[ui::kKeyboardAnimationCurveUserInfoKey].intValue());
    auto self = selfScreen();
    ui::animate(duration, 0, ui::AnimationOption::BeginFromCurrentState | (curve << 16), [self, root, bar] {
        ui::Rect f = bar->frame();
        f.origin.y = root->bounds().height() - f.height();
        bar->setFrame(f);
        if (self->tableView_) {
            // A bar that has grown with its text still covers part of the list: one 86 high needs
            // an inset of 36, one of 50 needs none.
            const double bottom = f.height() - 50;
            ui::EdgeInsets inset = self->tableView_->contentInset();
            inset.bottom = bottom;
            self->tableView_->setContentInset(inset);
            ui::EdgeInsets indicator = self->tableView_->scrollIndicatorInsets();
            indicator.bottom = bottom;
            self->tableView_->setScrollIndicatorInsets(indicator);
            // The list scrolled to its end under the keyboard would hang past its content
            // now that the room is gone: it comes back to its end.
            const ui::Point offset = self->tableView_->contentOffset();
            const double most = self->tableView_->maximumContentOffset().y;
            // An offset of 700 with 484 as the furthest possible goes back to 484, while a reader
            // further up in the chat stays where they are. The limit is read after the new inset
            // is set, since it depends on it.
            if (offset.y > most) self->tableView_->setContentOffset({offset.x, most}, false);
        }
        // Last, because it reads the bar's new frame and the new inset.
        self->placeLoadingViewsInSight();
    });
}
