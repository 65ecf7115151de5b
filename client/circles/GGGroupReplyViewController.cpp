/*
 * Runs the reply screen from typing to the posted reply. A tap on the reply button copies the text
 * into the item and locks the back and reply buttons; after a short delay doResponseAction()
 * checks the text and the network, and sendReply() posts once the photo model has loaded. A path
 * that ends without a posted reply must go through endSending(), or the back button stays
 * disabled. The reply item has to be set before the view loads, since the placeholder is taken
 * from it then.
 */
#include "circles/GGGroupReplyViewController.h"

#include "circles/CircleComposers.h"
#include "core/ReplyEnvelope.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "kit/UIView+QVView.h"
#include "services/AnalyticsReporter.h"
#include "ui/Animation.h"
#include "ui/BackKey.h"
#include "ui/Font.h"
#include "widgets/ProgressPrompt.h"

GGGroupReplyViewController::~GGGroupReplyViewController() = default;

void GGGroupReplyViewController::initParams() { QVPhotoAlbumViewController::initParams(); }

void GGGroupReplyViewController::initLoadedView() {
    QVPhotoAlbumViewController::initLoadedView();
    initReplayView();
    if (const auto& background = getBackgroundImageView()) background->setBackgroundColor(ui::Color::white());
    view()->setBackgroundColor(ui::Color::white());
    // The reply view fills the whole screen and was added later, so it would cover the header if
    // this were not done after initReplayView().
    if (const auto& header = getQVHeaderView()) view()->bringSubviewToFront(header.get());
}

void GGGroupReplyViewController::willAppear() {
    QVPhotoAlbumViewController::willAppear();
    if (replayView_) replayView_->becomeFirstResponder();
}

std::vector<std::shared_ptr<ui::View>> GGGroupReplyViewController::getQVHeaderLeftViewsGroup() {
    // Kept in a member because sending disables it and endSending() enables it again.
    backBtn_ = ui::Button::withType(ui::ButtonType::Custom);
    backBtn_->setFrame({0, 0, 50, 21});
    backBtn_->setImage(ui::Image::named("icon_back"), ui::ControlState::Normal);
    backBtn_->setImage(ui::Image::named("icon_back_highlight"), ui::ControlState::Highlighted);
    backBtn_->addTarget<GGGroupReplyViewController>(
        selfScreen(), ui::ControlEvent::TouchUpInside,
        [](GGGroupReplyViewController& me, ui::Control&) { me.didBackAction(); });
    ui::markAsBackControl(backBtn_);
    return {backBtn_};
}

std::vector<std::shared_ptr<ui::View>> GGGroupReplyViewController::getQVHeaderMidViewsGroup() {
    auto title = createNavLabelWithFont(ui::Font::withName("MicrosoftYaHei", 17));
    title->setText("回复");
    return {title};
}

// Serves the back button and also closes the screen after a posted reply, when
// doResponseActionSuccess() calls it.
void GGGroupReplyViewController::didBackAction() {
    services::AnalyticsReporter::shared().event("reply_cancle");
    view()->endEditing(true);
    dismissViewController(true);
}

void GGGroupReplyViewController::initReplayView() {
    replayView_ = QVBaseView::viewWithFrame<GGGroupReplyView>(view()->bounds());
    replayView_->setDelegate(std::static_pointer_cast<GGGroupReplyViewDelegate>(selfScreen()));
    replayView_->prepared();
    replayView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    view()->addSubview(replayView_);
    // Replaces the placeholder that the reply view gave itself when it was created.
    replayView_->setPlaceholder(replyItem_ ? replyItem_->getDefaultReplyText() : GGGroupReplyItem::kDefaultText);
}

void GGGroupReplyViewController::gGGReplyViewDidClickSelectImageButton(bool selected) {
    services::AnalyticsReporter::shared().event("reply_photo");
    // Without a photo the tap goes straight to choosing one. With one attached, the user first
    // picks between deleting and replacing it, since only one is allowed.
    if (!selected) {
        photoButtonAction();
        return;
    }
    view()->endEditing(true);
    showActionSheetWithIdentity(kPhotoSheet, std::nullopt, std::string("取消"), std::nullopt, {"删除照片", "重新选择"});
}

void GGGroupReplyViewController::actionSheetDidHideWithIdentity(int identity, long buttonIndex,
                                                                const std::string& buttonTitle) {
    if (identity != kPhotoSheet) {
        QVPhotoAlbumViewController::actionSheetDidHideWithIdentity(identity, buttonIndex, buttonTitle);
        return;
    }
    // The indexes follow the order of the titles given to the sheet: 0 deletes, 1 chooses again.
    // Another index does nothing.
    if (buttonIndex == 0) {
        deletePhotoAtIndex(0);
    } else if (buttonIndex == 1) {
        photoButtonAction();
    }
}

void GGGroupReplyViewController::gGGReplyViewDidClickAnonymousButton(bool anonymous) {
    // Changes the type that will be posted: 4 when switched on, 8 when switched off.
    if (replyItem_) replyItem_->setAnonymous(anonymous);
}

void GGGroupReplyViewController::gGGReplyViewDidClickReplyButton() {
    // The item takes the text as it is at the tap; the check and the request use this copy, so
    // later edits are not sent.
    if (replyItem_ && replayView_) replyItem_->content = replayView_->text();
    if (backBtn_) backBtn_->setEnabled(false);
    // The reply goes out after a short delay: a second tap meanwhile must not post it twice.
    const auto& tool = replayView_ ? replayView_->toolView() : nullptr;
    // The returned function frees the reply button again. It is kept until endSending() calls it;
    // before the first tap the member holds a function that does nothing.
    releaseReplyButton_ = SubmitGuard::hold(tool ? tool->replyBtn() : nullptr);
    std::weak_ptr<GGGroupReplyViewController> weak = selfScreen();
    foundation::dispatchAfter(kSendDelay, [weak] {
        if (auto screen = weak.lock()) screen->doResponseAction();
    });
}

void GGGroupReplyViewController::doResponseAction() {
    services::AnalyticsReporter::shared().event("reply_issue");
    // A missing item is handled like an empty text. The buttons are freed so that the user can
    // correct the text and tap again.
    if (!replyItem_ || !replyItem_->avaliableCheck()) {
        endSending();
        hiddenPromt();
        widgets::ProgressPrompt::showWarning(kEmptyText);
        return;
    }
    showPromtWithMode(QVPromt::Mode::Indeterminate, std::string("正在发布.."), std::nullopt, false, 0);
    // Offline the request road answers nothing: the screen stays closable.
    if (!checkNetWorkAvaliabel()) {
        endSending();
        return;
    }
    std::weak_ptr<GGGroupReplyViewController> weak = selfScreen();
    // The photo goes out in the same request as the text, so the request is built only after the
    // photos have loaded.
    photoModel().whenLoaded([weak] {
        if (auto screen = weak.lock()) screen->sendReply();
    });
}

void GGGroupReplyViewController::sendReply() {
    std::weak_ptr<GGGroupReplyViewController> weak = selfScreen();
    const bool sent = circle_composers::postWithPhotos(
        *this, kPath, kField, replyItem_->postDictionary(),
        [weak](const foundation::Value& reply) {
            auto screen = weak.lock();
            if (!screen) return;
            // Only an answer with a dictionary under "postReply" counts as posted. Another answer
            // frees the buttons and shows an error with the server's refusal text.
            if (reply["postReply"].isDictionary()) {
                screen->doResponseActionSuccess(reply["postReply"]);
                return;
            }
            screen->endSending();
            screen->showPromtWithErrorTitle(std::string("服务器数据错误"), ReplyEnvelope(reply).refusalText(),
                                            ui::Image(), 2);
        },
        [weak](const foundation::Error&) {
            if (auto screen = weak.lock()) screen->endSending();
        },
        {});
    // A false result means that the send did not start, so the buttons are freed here.
    if (!sent) endSending();
}

void GGGroupReplyViewController::endSending() {
    if (backBtn_) backBtn_->setEnabled(true);
    releaseReplyButton_();
}

void GGGroupReplyViewController::doResponseActionSuccess(const foundation::Value& postReply) {
    // Only the back button is freed. The release function of the reply button is left uncalled, so
    // that the same text is not posted again in the 0.25 seconds before the screen closes.
    if (backBtn_) backBtn_->setEnabled(true);
    showPromtWithCompleteTitle(std::nullopt, std::string("发布成功"), ui::Image(), 1.0);
    const auto& index = postReply["index"];
    // Listeners get the index only when it is a number, otherwise an empty value.
    foundation::NotificationCenter::defaultCenter().post(kJumpNotification,
                                                         index.isNumber() ? index : foundation::Value());
    std::weak_ptr<GGGroupReplyViewController> weak = selfScreen();
    foundation::dispatchAfter(kCloseDelay, [weak] {
        if (auto screen = weak.lock()) screen->didBackAction();
    });
}

void GGGroupReplyViewController::fitReplyView(double height, double duration) {
    if (!replayView_) return;
    std::weak_ptr<GGGroupReplyView> weak = replayView_;
    // Starting from the current state lets a keyboard that hides while still sliding in reverse
    // the movement without a jump.
    ui::animate(duration, 0, ui::AnimationOption::BeginFromCurrentState | ui::AnimationOption::CurveEaseInOut,
                [weak, height] {
                    if (auto bar = weak.lock()) QVView::setHeight(*bar, height);
                });
    // The animation changes only the outer height; this places the bar and the text area inside it
    // afterwards.
    replayView_->rePrepare();
}

void GGGroupReplyViewController::keyboardWillShowWithSize(ui::Size size, double duration) {
    QVPhotoAlbumViewController::keyboardWillShowWithSize(size, duration);
    // A view 568 high with a keyboard of 216 leaves 352 for the reply view; hiding the keyboard
    // gives it the full 568 again.
    fitReplyView(view()->bounds().height() - size.height, duration);
}

void GGGroupReplyViewController::keyboardWillHideWithSize(ui::Size size, double duration) {
    QVPhotoAlbumViewController::keyboardWillHideWithSize(size, duration);
    fitReplyView(view()->bounds().height(), duration);
}

void GGGroupReplyViewController::didReselectedImages() {
    if (!replayView_) return;
    // At most one photo can be chosen, so the first is the one to show. An empty list means that
    // it was deleted, and the button returns to its normal icon.
    if (!photoImags().empty()) {
        replayView_->setToolImage(photoImags().front());
    } else {
        replayView_->reset();
    }
}

bool GGGroupReplyViewController::hasUnsentDraft() const {
    if (!photoImags().empty()) return true;
    // Spaces alone count as a draft here, although avaliableCheck() would refuse to send them.
    return replayView_ && !replayView_->text().empty();
}
