/*
 * Fetches the ready-made topics and serves them to the list view as its delegate. Loading the view
 * creates the list, sets the delegate and sends the request; a good reply replaces the stored
 * items and reloads the table, which then asks back for the count and titles. Row taps and the
 * button under the list come back through the same delegate and push the next screen.
 */
#include "campus/GGShareTopicsController.h"

#include <fmt/format.h>

#include "campus/GGPostViewController.h"
#include "campus/GGShareTopicsDetailController.h"
#include "core/OutsideText.h"
#include "kit/FailedListLoad.h"
#include "kit/GGLoadingView.h"
#include "kit/ScreenRequest.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace {

using foundation::Value;

// The move-in transition from the top.
constexpr int kFromTop = 3;

}  // namespace

std::shared_ptr<GGShareTopicsController> GGShareTopicsController::selfScreen() {
    // shared_from_this needs a shared pointer that already owns the screen, so this cannot be
    // called from a constructor.
    return std::static_pointer_cast<GGShareTopicsController>(shared_from_this());
}

void GGShareTopicsController::initLoadedView() {
    GGViewController::initLoadedView();
    topicsView_ = ui::make<GGShareTopicsView>(view()->bounds());
    topicsView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    topicsView_->setDelegate(selfScreen());
    view()->addSubview(topicsView_);
    // Comes last, because the reply handlers use topicsView_.
    setUpData();
}

void GGShareTopicsController::initNavigationBar() {
    GGViewController::initNavigationBar();
    setNavigationBarTitle("选择话题");
    navigationItem()->setLeftBarButtonItem(barButtonItemWithButtonNormalImageName<GGShareTopicsController>(
        "btn_nav_cancle_normal.png", "", &GGShareTopicsController::backBtnAction, true));
}

void GGShareTopicsController::willAppear() {
    GGViewController::willAppear();
    // The bounds can differ from those at load time, so the list is fitted again before it shows.
    if (topicsView_) topicsView_->setFrame(view()->bounds());
}

void GGShareTopicsController::backBtnAction(ui::Control*) {
    auto nav = navigationController();
    if (!nav) return;
    // Dismissing through the navigation controller closes the whole modal stack, not just this
    // screen.
    nav->dismissViewController(true);
}

void GGShareTopicsController::setUpData() {
    // The handlers hold the screen weakly, so a pending request does not keep a closed screen
    // alive.
    std::weak_ptr<GGShareTopicsController> weak = selfScreen();
    // Topics that could not be had say so under the header, and its button asks again.
    ScreenRequest::get(kListPath)
        .wantsList("topics")
        .onFailure([weak](const ScreenRequest::Failure& failure) {
            auto self = weak.lock();
            if (!self || !self->topicsView_) return;
            // The flag tells whether rows from an earlier reply are still on show, as a failure
            // leaves the stored items untouched.
            showFailedListLoad(failure, self->topicsView_->qvTable(), self->shareTopicsNumberOfItemsInTopics() > 0,
                               [weak] {
                                   if (auto again = weak.lock()) again->setUpData();
                               });
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            auto self = weak.lock();
            const auto* topics = reply.payload("topics").asArray();
            if (!self || !topics) return;
            GGLoadingView::hideAllLoadingViews(self->topicsView_->qvTable());
            std::vector<std::shared_ptr<GGShareTopicsItem>> items;
            for (const auto& entry : *topics) {
                // Entries that give no item are left out, so row numbers follow this filtered list
                // and not the reply: if the second of three entries is dropped, the third becomes
                // row 1.
                if (auto item = GGShareTopicsItem::createByParameter(entry)) items.push_back(item);
            }
            // Must be stored before reloadData, since the table reads its count and titles from
            // this array.
            self->topicItemsArray_ = std::move(items);
            self->topicsView_->reloadData();
        });
}

long GGShareTopicsController::shareTopicsNumberOfItemsInTopics() {
    // No reply yet and an empty list both count as 0.
    return topicItemsArray_ ? static_cast<long>(topicItemsArray_->size()) : 0;
}

std::string GGShareTopicsController::shareTopicsTitleAtIndex(long index) {
    if (topicItemsArray_ && index >= 0 && static_cast<std::size_t>(index) < topicItemsArray_->size()) {
        const Value& title = (*topicItemsArray_)[static_cast<std::size_t>(index)]->title;
        return outside_text::shown(title);
    }
    // An index outside the list still gets a text: 5 in a list of three gives "没有标题5".
    return fmt::format("没有标题{}", index);
}

void GGShareTopicsController::shareTopicsSelectedTopicsAtIndex(long index) {
    if (!topicItemsArray_ || index < 0 || static_cast<std::size_t>(index) >= topicItemsArray_->size()) return;
    auto preview = GGShareTopicsDetailController::controller<GGShareTopicsDetailController>();
    // The preview sends its request as soon as its view loads, so the id has to be set before the
    // push.
    preview->setTopicId((*topicItemsArray_)[static_cast<std::size_t>(index)]->topicId);
    pushViewController(preview, kFromTop);
}

void GGShareTopicsController::shareTopicsSelectedUserDefineTopics() {
    auto composer = ui::make<GGPostViewController>();
    composer->setIsPostMeeting(false);
    if (auto nav = navigationController()) nav->pushViewController(composer, true);
}
