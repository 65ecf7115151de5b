#pragma once
// The screen on which a member writes a topic for a circle ("发话题") or asks its experts
// ("问专家"): title, content and up to six photos, sent in one multipart POST
// "circle/publishPost.do", optionally followed by a notice on Sina Weibo and Tencent Weibo.
// After publishing it asks the circle page and the circles tab to refresh and closes.
//
// Made with QVViewController::controller<ZJCirclePostController>() (which loads its view),
// given postTitle, postId and isSeekHelp, and pushed.

#include <memory>
#include <string>
#include <vector>

#include "circles/ZJCirclePostView.h"
#include "circles/ZJCirclePostViewDelegate.h"
#include "kit/QVPhotoAlbumViewController.h"
#include "ui/Label.h"

class ZJCirclePostController : public QVPhotoAlbumViewController, public ZJCirclePostViewDelegate {
  public:
    static constexpr const char* kPath = "circle/publishPost.do";
    static constexpr const char* kField = "publishCirclePost";

    ~ZJCirclePostController() override;

    std::vector<std::shared_ptr<ui::View>> getQVHeaderLeftViewsGroup() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderRightViewsGroup() override;
    void initParams() override;
    void initLoadedView() override;
    void initPostView();
    void setPostTitle(const std::string& title);
    void setIsSeekHelp(bool seekHelp);
    void didBackAction() override;
    long maxNumberOfPhotos() const override { return 6; }
    void didReselectedImages() override;
    void postAction();
    void postToApiAction();
    void postActionDoneWeakUpShareActionWithRecord(const foundation::Value& reply);
    void zjCirclePostViewDidClickPhotoBtn() override;
    void zjCirclePostViewDidClickSinaBtn(bool switchOn, ToggleCompletion completion) override;
    void zjCirclePostViewDidClickTxBtn(bool switchOn, ToggleCompletion completion) override;
    void zjCirclePostViewAskShowPromtWithMess(const std::string& mess) override;
    void keyboardWillShowWithSize(ui::Size size, double duration) override;
    void keyboardWillHideWithSize(ui::Size size, double duration) override;
    // Whether the user has written or chosen something not sent yet.
    bool hasUnsentDraft() const override;

    const std::string& postId() const { return postId_; }
    void setPostId(std::string id) { postId_ = std::move(id); }
    const std::string& postTitle() const { return postTitle_; }
    bool isSeekHelp() const { return isSeekHelp_; }
    const std::shared_ptr<ZJCirclePostView>& postView() const { return postView_; }
    const std::shared_ptr<ui::Label>& upLabel() const { return upLabel_; }
    const std::shared_ptr<ui::Label>& downLabel() const { return downLabel_; }

  private:
    std::shared_ptr<ZJCirclePostController> selfScreen() {
        return std::static_pointer_cast<ZJCirclePostController>(shared_from_this());
    }
    foundation::Value postDictionary() const;
    void sendPost();
    void toggleShare(ShareType type, bool switchOn, ToggleCompletion completion);

    std::string postId_;
    std::string postTitle_;
    bool isSeekHelp_ = false;
    std::shared_ptr<ZJCirclePostView> postView_;
    std::shared_ptr<ui::Label> upLabel_;
    std::shared_ptr<ui::Label> downLabel_;
};
