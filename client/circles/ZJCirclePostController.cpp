/*
 * Runs the screen for writing a circle post, either a topic or a question to the experts, from
 * typing to sending. The send button leads through the form's own check, a network check and a
 * wait for the photos before the upload starts. A successful reply triggers optional sharing to
 * two microblogs, refreshes the lists and closes the screen. The form view holds the typed text,
 * while the photos come from the album base class. Callbacks that outlive a step hold the screen
 * weakly, so closing it early ends the chain.
 */
#include "circles/ZJCirclePostController.h"

#include <fmt/format.h>

#include "circles/CircleComposers.h"
#include "circles/CircleLinks.h"
#include "core/NotificationNames.h"
#include "core/ReplyEnvelope.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "services/AnalyticsReporter.h"
#include "ui/BackKey.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "widgets/ProgressPrompt.h"

namespace {

void circlePostReport(const char* event) { services::AnalyticsReporter::shared().event(event); }

std::shared_ptr<ui::Button> circlePostTitleButton(const char* title) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setFrame({0, 0, 50, 34});
    button->setTitle(title, ui::ControlState::Normal);
    button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    if (auto label = button->titleLabel()) label->setFont(ui::Font::systemFont(18));
    return button;
}

}  // namespace

ZJCirclePostController::~ZJCirclePostController() = default;

std::vector<std::shared_ptr<ui::View>> ZJCirclePostController::getQVHeaderLeftViewsGroup() {
    auto cancel = circlePostTitleButton("取消");
    // Goes to this class's didBackAction, so leaving by this button is reported as a cancel.
    cancel->addTarget<ZJCirclePostController>(selfScreen(), ui::ControlEvent::TouchUpInside,
                                              [](ZJCirclePostController& me, ui::Control&) { me.didBackAction(); });
    ui::markAsBackControl(cancel);
    return {cancel};
}

std::vector<std::shared_ptr<ui::View>> ZJCirclePostController::getQVHeaderMidViewsGroup() {
    auto title = circle_composers::makeTitle(getQVHeaderHeight());
    // Kept so that setPostTitle and setIsSeekHelp can change the heading later. Until the header
    // is built they are null, which is why both setters test them.
    upLabel_ = title.up;
    downLabel_ = title.down;
    return {title.holder};
}

std::vector<std::shared_ptr<ui::View>> ZJCirclePostController::getQVHeaderRightViewsGroup() {
    auto send = circlePostTitleButton("发布");
    send->addTarget<ZJCirclePostController>(selfScreen(), ui::ControlEvent::TouchUpInside,
                                            [](ZJCirclePostController& me, ui::Control&) { me.postAction(); });
    return {send};
}

void ZJCirclePostController::initParams() {
    QVPhotoAlbumViewController::initParams();
    // The view loads now, so the setters below reach the visible labels at once.
    view()->setBackgroundColor(ui::Color::white());
    // Starts as a plain topic. It comes last because it writes to the heading and the form; a
    // caller that wants a question must call the setter after this has run, or it is reset here.
    setIsSeekHelp(false);
}

void ZJCirclePostController::initLoadedView() {
    QVPhotoAlbumViewController::initLoadedView();
    initPostView();
    // The form covers the whole view and was added last, so without this it would lie over the
    // header.
    if (const auto& header = getQVHeaderView()) view()->bringSubviewToFront(header.get());
}

void ZJCirclePostController::initPostView() {
    postView_ = QVBaseView::viewWithFrame<ZJCirclePostView>(view()->bounds());
    postView_->setDelegate(std::static_pointer_cast<ZJCirclePostViewDelegate>(selfScreen()));
    postView_->prepared();
    postView_->setBackgroundColor(ui::Color::white());
    postView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    view()->addSubview(postView_);
}

// This is the lower line of the heading, not the title that is sent; postDictionary takes that one
// from the form.
void ZJCirclePostController::setPostTitle(const std::string& title) {
    postTitle_ = title;
    if (downLabel_) downLabel_->setText(title);
}

// One flag decides four things: the heading, the form's placeholders, the type sent to the server
// and the wording of the success message. Switching leaves text already typed alone as far as this
// method goes.
void ZJCirclePostController::setIsSeekHelp(bool seekHelp) {
    isSeekHelp_ = seekHelp;
    if (upLabel_) upLabel_->setText(seekHelp ? "问专家" : "发话题");
    if (postView_) {
        postView_->setPlaceholderForTitle(seekHelp ? "您的疑惑..." : "标题",
                                          seekHelp ? "详细说明(我们会把您的问题投递给合适的专家)" : "内容");
    }
}

void ZJCirclePostController::didBackAction() {
    // Reported only here. A finished post calls the base class's didBackAction directly, so it is
    // not counted as a cancel.
    circlePostReport("written_cancle");
    QVPhotoAlbumViewController::didBackAction();
}

void ZJCirclePostController::didReselectedImages() {
    if (postView_) postView_->setPhotos(photoImageViews());
}

void ZJCirclePostController::postAction() {
    circlePostReport("written_issue");
    // Editing ends before the check, so the keyboard is dismissed even when the check fails and
    // nothing is sent.
    view()->endEditing(true);
    if (postView_ && postView_->avaliableCheck()) postToApiAction();
}

// Builds the form fields for the upload; photos travel separately. The type goes as text, "64" for
// a question to the experts and "8" for a topic. Without a form view the title and content are
// empty strings.
foundation::Value ZJCirclePostController::postDictionary() const {
    return foundation::Value{{"circleId", foundation::Value(postId_)},
                             {"title", foundation::Value(postView_ ? postView_->topicTitle() : std::string())},
                             {"content", foundation::Value(postView_ ? postView_->topicContent() : std::string())},
                             {"type", foundation::Value(isSeekHelp_ ? "64" : "8")}};
}

void ZJCirclePostController::postToApiAction() {
    // The bar starts at 0 and is moved by the progress callback in sendPost.
    showPromtWithMode(QVPromt::Mode::DeterminateHorizontalBar, std::string("正在发布"), std::nullopt, false, 0);
    if (!checkNetWorkAvaliabel()) return;
    std::weak_ptr<ZJCirclePostController> weak = selfScreen();
    // Picked photos may still be loading, so the upload waits for them. If the screen is closed
    // meanwhile, the lock fails and nothing is sent.
    photoModel().whenLoaded([weak] {
        if (auto screen = weak.lock()) screen->sendPost();
    });
}

void ZJCirclePostController::sendPost() {
    std::weak_ptr<ZJCirclePostController> weak = selfScreen();
    // The three callbacks are, in order, the server's reply, a failed request and the upload's
    // progress. A reply can still be a refusal, so it is checked before the post counts as done; a
    // failed request shows its own message and leaves the text in place.
    circle_composers::postWithPhotos(
        *this, kPath, kField, postDictionary(),
        [weak](const foundation::Value& reply) {
            auto screen = weak.lock();
            // A refused post stays open with the server's words, so nothing is lost.
            if (!screen || !ReplyEnvelope(reply).isSuccess()) return;
            screen->postActionDoneWeakUpShareActionWithRecord(reply);
        },
        [weak](const foundation::Error&) {
            if (auto screen = weak.lock()) {
                screen->showPromtWithErrorTitle(std::string("发布失败"), std::nullopt, ui::Image(), 1.5);
            }
        },
        [weak](float fraction) {
            auto screen = weak.lock();
            // The prompt may be gone by the time progress arrives, so it is looked up afresh for
            // every report.
            if (screen && screen->promt() && screen->promt()->hud()) screen->promt()->hud()->setProgress(fraction);
        });
}

// Shares first, while the form and photos are still there to read, and closes the screen last.
void ZJCirclePostController::postActionDoneWeakUpShareActionWithRecord(const foundation::Value& reply) {
    // Both flags are false without a form view, so postView_ can be used inside the branch without
    // another test.
    const bool sina = postView_ && postView_->isNeedShareToSinaWeibo();
    const bool tx = postView_ && postView_->isNeedShareToTencentWeibo();
    if (sina || tx) {
        const auto& id = reply["circlePost"]["id"];
        const std::string title = postView_->topicTitle();
        // The link needs the id of the new post and the text needs a title. If one is absent only
        // the sharing is skipped; the post itself still counts as done below.
        if (!id.isNilOrNull() && !title.empty()) {
            // An id of 12 gives a link ending in "post-details.html?postId=12".
            const std::string link =
                fmt::format("{}circle/post-details.html?postId={}", circle_links::sharePageBase(), id.description());
            const std::string text = fmt::format("我在Tolvane发表了一个话题:{},快来看看吧!{}", title, link);
            // Only the first photo is shared; a post without photos passes an empty image.
            const ui::Image image = photoImags().empty() ? ui::Image() : photoImags().front();
            if (sina) {
                circlePostReport("written_tongbu_sina");
                synShareToSinaWeiBoWithContent(text, image, link);
            }
            if (tx) {
                circlePostReport("written_tongbu_qq");
                synShareToTencentWeiBoWithContent(text, image, link);
            }
        }
    }
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The refresh goes out before the screen closes, so the lists learn of the new post on success
    // only.
    center.post(NOTI_CIRCLE_LISTVIEW_REFRESH);
    center.post(NOTI_CIRCLE_MAINVIEW_REFRESH, foundation::Value(true));
    hiddenPromt();
    // Shown through ProgressPrompt after the screen's own prompt is hidden, since the next line
    // leaves the screen.
    widgets::ProgressPrompt::showSuccess(isSeekHelp_ ? "发表成功，大批专家正在赶来现场" : "发表成功");
    QVPhotoAlbumViewController::didBackAction();
}

void ZJCirclePostController::zjCirclePostViewDidClickPhotoBtn() {
    circlePostReport("written_photo");
    photoButtonAction();
}

// Turning a share switch off needs no permission, so it is confirmed with true at once. Turning it
// on hands the completion over to the authorization check, which then has to answer it.
void ZJCirclePostController::toggleShare(ShareType type, bool switchOn, ToggleCompletion completion) {
    if (!switchOn) {
        if (completion) completion(true);
        return;
    }
    checkAuthorizeWithType(type, std::move(completion));
}

void ZJCirclePostController::zjCirclePostViewDidClickSinaBtn(bool switchOn, ToggleCompletion completion) {
    toggleShare(ShareTypeSinaWeibo, switchOn, std::move(completion));
}

void ZJCirclePostController::zjCirclePostViewDidClickTxBtn(bool switchOn, ToggleCompletion completion) {
    toggleShare(ShareTypeTencentWeibo, switchOn, std::move(completion));
}

void ZJCirclePostController::zjCirclePostViewAskShowPromtWithMess(const std::string& mess) {
    showPromtWithWarnTitle(std::nullopt, mess, ui::Image(), 1.2);
}

void ZJCirclePostController::keyboardWillShowWithSize(ui::Size size, double duration) {
    QVPhotoAlbumViewController::keyboardWillShowWithSize(size, duration);
    // The form shrinks to the part above the keyboard: a view 568 high with a keyboard of 216
    // leaves 352. The last argument tells the form whether the keyboard is showing.
    if (postView_) postView_->animatingFitHeight(view()->bounds().height() - size.height, duration, true);
}

void ZJCirclePostController::keyboardWillHideWithSize(ui::Size size, double duration) {
    QVPhotoAlbumViewController::keyboardWillHideWithSize(size, duration);
    // Uses the view's full current height instead of adding the keyboard's back, so repeated or
    // unpaired hide calls give the same result.
    if (postView_) postView_->animatingFitHeight(view()->bounds().height(), duration, false);
}

// One photo, or a non-empty title or content, is enough. The chosen kind of post and the heading
// do not count as a draft.
bool ZJCirclePostController::hasUnsentDraft() const {
    if (!photoImags().empty()) return true;
    return postView_ && (!postView_->topicTitle().empty() || !postView_->topicContent().empty());
}
