#pragma once
// The modal screen on which a member replies to a post or to one of its replies, with a
// text and at most one photo, in one multipart POST "circle/postReply.do". After a reply
// it tells the post detail the new floor, shows "发布成功" and closes.
//
// Made with QVViewController::controller<GGGroupReplyViewController>(), given its reply
// with setReplyItem(), and presented inside a QVNavigationController.

#include <memory>
#include <string>
#include <vector>

#include "circles/GGGroupReplyItem.h"
#include "circles/GGGroupReplyView.h"
#include "circles/GGGroupReplyViewDelegate.h"
#include "kit/QVPhotoAlbumViewController.h"
#include "kit/SubmitGuard.h"
#include "ui/Button.h"

class GGGroupReplyViewController : public QVPhotoAlbumViewController, public GGGroupReplyViewDelegate {
  public:
    static constexpr const char* kPath = "circle/postReply.do";
    static constexpr const char* kField = "postReply";
    static constexpr const char* kJumpNotification = "NOTI_CIRCLE_DETAIL_JUMPTOREPORT";
    static constexpr const char* kEmptyText = "亲，回复内容不能为空";
    static constexpr int kPhotoSheet = 100;
    static constexpr double kSendDelay = 0.3;
    static constexpr double kCloseDelay = 0.25;

    ~GGGroupReplyViewController() override;

    void initParams() override;
    void initLoadedView() override;
    void willAppear() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderLeftViewsGroup() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override;
    void didBackAction() override;
    long maxNumberOfPhotos() const override { return 1; }
    void initReplayView();
    void gGGReplyViewDidClickSelectImageButton(bool selected) override;
    void actionSheetDidHideWithIdentity(int identity, long buttonIndex, const std::string& buttonTitle) override;
    void gGGReplyViewDidClickAnonymousButton(bool anonymous) override;
    void gGGReplyViewDidClickReplyButton() override;
    void doResponseAction();
    void doResponseActionSuccess(const foundation::Value& postReply);
    void keyboardWillShowWithSize(ui::Size size, double duration) override;
    void keyboardWillHideWithSize(ui::Size size, double duration) override;
    void didReselectedImages() override;
    // Whether the user has written something or picked photos not sent yet.
    bool hasUnsentDraft() const override;

    const std::shared_ptr<GGGroupReplyItem>& replyItem() const { return replyItem_; }
    void setReplyItem(std::shared_ptr<GGGroupReplyItem> item) { replyItem_ = std::move(item); }
    const std::shared_ptr<GGGroupReplyView>& replayView() const { return replayView_; }
    const std::shared_ptr<ui::Button>& backBtn() const { return backBtn_; }

  private:
    std::shared_ptr<GGGroupReplyViewController> selfScreen() {
        return std::static_pointer_cast<GGGroupReplyViewController>(shared_from_this());
    }
    void sendReply();
    // The send ended without a reply posted: back and reply buttons answer again.
    void endSending();
    void fitReplyView(double height, double duration);

    std::shared_ptr<GGGroupReplyItem> replyItem_;
    std::shared_ptr<GGGroupReplyView> replayView_;
    std::shared_ptr<ui::Button> backBtn_;
    SubmitGuard::Release releaseReplyButton_ = [] {};
};
