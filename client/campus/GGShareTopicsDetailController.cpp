/*
 * Shows one topic and publishes it. Loading the view builds the preview and fetches the topic by
 * topicId_, which must be set by then. The button reaches shareTopicsDetailAskPushAction through
 * the view's delegate, and its good reply leads to shareTopicsPublishSuccess. Both requests put up
 * a spinner first and take it down in onEnd.
 */
#include "campus/GGShareTopicsDetailController.h"

#include "core/NotificationNames.h"
#include "core/OutsideText.h"
#include "foundation/NotificationCenter.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

// The reveal transition towards the bottom.
constexpr int kToBottom = 2;

}  // namespace

std::shared_ptr<GGShareTopicsDetailController> GGShareTopicsDetailController::selfScreen() {
    return std::static_pointer_cast<GGShareTopicsDetailController>(shared_from_this());
}

void GGShareTopicsDetailController::initLoadedView() {
    GGViewController::initLoadedView();
    detailView_ = ui::make<GGShareTopicsDetailView>(view()->bounds());
    detailView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    detailView_->setDelegate(selfScreen());
    view()->addSubview(detailView_);
    setUpData();
}

void GGShareTopicsDetailController::initNavigationBar() {
    GGViewController::initNavigationBar();
    setNavigationBarTitle("预览");
    navigationItem()->setLeftBarButtonItem(barButtonItemWithButtonNormalImageName<GGShareTopicsDetailController>(
        "btn_nav_cancle_normal.png", "", &GGShareTopicsDetailController::backBtnAction, true));
}

void GGShareTopicsDetailController::willAppear() {
    GGViewController::willAppear();
    if (detailView_) detailView_->setFrame(view()->bounds());
}

// Goes back to the list only, while a successful publish dismisses the whole stack.
void GGShareTopicsDetailController::backBtnAction(ui::Control*) { popViewControllerByDirection(kToBottom); }

void GGShareTopicsDetailController::showSpinner(const char* text) {
    auto prompt = widgets::ProgressPrompt::showAddedTo(view(), true);
    if (prompt) prompt->setLabelText(text);
}

void GGShareTopicsDetailController::hideSpinner() {
    // A reply can end after the view is gone, and view() is dereferenced here, so the loaded state
    // is asked first.
    if (isViewLoaded()) widgets::ProgressPrompt::hidePromptForView(*view(), true);
}

// Where the answer does not say what happened (a failed transfer, a reply without the
// topic), the spinner goes and the preview stays as it is.
void GGShareTopicsDetailController::setUpData() {
    showSpinner("正在加载,请稍候");
    // Weak, so a slow reply finds nothing to do once the screen has been closed.
    std::weak_ptr<GGShareTopicsDetailController> weak = selfScreen();
    ScreenRequest::get(kGetPath, Value{{"id", Value(outside_text::text(topicId_))}})
        .onEnd([weak] {
            if (auto self = weak.lock()) self->hideSpinner();
        })
        .send(*this, [weak](ReplyEnvelope& reply) {
            auto self = weak.lock();
            auto item = GGShareTopicsDetailItem::createByParameter(reply.payload("topic"));
            // The item is null unless the payload is a dictionary; returning here keeps any item
            // loaded before.
            if (!self || !item) return;
            self->detailItem_ = item;
            // The title and content are raw reply values and pass through shownText to become
            // strings. The preview gets the pictures from image, not those from smallImage.
            self->detailView_->setTitle(shownText(item->title), shownText(item->content), item->image);
        });
}

void GGShareTopicsDetailController::shareTopicsDetailAskPushAction() {
    showSpinner("正在发布");
    std::weak_ptr<GGShareTopicsDetailController> weak = selfScreen();
    // The id comes from topicId_, the same one the preview was fetched with, and not from the
    // loaded item.
    ScreenRequest::get(kPublishPath, Value{{"id", Value(outside_text::text(topicId_))}})
        .onEnd([weak] {
            if (auto self = weak.lock()) self->hideSpinner();
        })
        .send(*this, [weak](ReplyEnvelope&) {
            // The reply's content is not read: reaching this handler is what counts as published.
            if (auto self = weak.lock()) self->shareTopicsPublishSuccess();
        });
}

void GGShareTopicsDetailController::shareTopicsPublishSuccess() {
    hideSpinner();
    // Posted before the navigation controller is looked up, so observers hear of the new topic
    // even when there is nothing to dismiss.
    foundation::NotificationCenter::defaultCenter().post(NOTI_SUCCEES_POST_TOPIC, Value(), Value());
    auto nav = navigationController();
    if (!nav) return;
    nav->dismissViewController(true);
}
