#pragma once
// A second composer of a circle topic ("发话题"): a title (20 characters at most), a content
// (1000 at most, with a counter of what is left), up to six photos in rows of four, an
// anonymity box and the Sina and Tencent microblog toggles. It posts "circle/publishPost.do"
// on the shared client itself, checks the reply's code, and on success closes the modal
// presentation it lives in; its back action pops, asking first when something was entered.
//
// The strip shows library thumbnails; the full-screen images are read only when sending,
// and go out as JPEG at quality 0.5. The layout follows the keyboard.

#include <memory>
#include <string>
#include <vector>

#include "foundation/ValueDecl.h"
#include "kit/QVPhotoAlbumViewController.h"
#include "sharing/PhotoAlbumModel.h"
#include "sharing/ShareType.h"
#include "ui/Button.h"
#include "ui/GestureRecognizer.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"
#include "ui/TextViewDelegate.h"
#include "widgets/GrowingTextViewInternal.h"

class GGPostCircleViewController : public QVPhotoAlbumViewController,
                                   public ui::TextFieldDelegate,
                                   public ui::TextViewDelegate {
  public:
    static constexpr const char* kPath = "circle/publishPost.do";
    static constexpr const char* kField = "publishCirclePost";
    static constexpr long kTitleLimit = 20;
    static constexpr long kContentLimit = 1000;
    static constexpr const char* kNoContent = "请输入发布的内容";
    static constexpr const char* kNoTitle = "请输入发布的标题";
    static constexpr const char* kNothing = "不能发布空白帖";
    static constexpr const char* kLeaveQuestion = "当前有内容在编辑中,是否要退出?";
    static constexpr int kPhotoTagBase = 200;
    static constexpr double kBottomHeight = 44;
    static constexpr const char* kUploadPath = "image/upload.do";
    static constexpr const char* kUploadFailed = "图片上传失败，请重试";

    ~GGPostCircleViewController() override;

    // --- Set-up ---
    void initLoadedView() override;
    void willAppear() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderLeftViewsGroup() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderRightViewsGroup() override;
    void setupSubView();
    void setupDivisionViews();

    // --- Actions ---
    void backAction();
    void postAction();
    void checkBoxButtonAction();
    // Target of both microblog toggles.
    void buttonAction(const std::shared_ptr<ui::Button>& toggle);
    void configLeftButtonWithoutEnable(bool enable);

    // --- Sending ---
    // Reads the photos' full-screen images, then posts.
    void postButtonAction();
    void postTopicWithPhotos(const std::vector<ui::Image>& images, const std::vector<std::string>& photoUrls,
                             const foundation::Value& parameters);
    // The microblog notices of a published topic.
    void checkShareWithTopicId(const foundation::Value& topicId);
    void shareMe(ShareType type, const foundation::Value& circleID);
    void showAuthView(ShareType type);
    void startToShare(ShareType type, const foundation::Value& circleID);

    // --- Photos first, then the post by their addresses ---
    // Nothing on the screen takes this road. Each image goes to "image/upload.do" in turn;
    // once all are in, the post's fields go out with the collected addresses. Any failed
    // upload ends the road with nothing posted and the screen usable again.
    void postToServer(const foundation::Value& parameters, std::vector<ui::Image> images);
    void uploadImage(std::size_t index, std::vector<ui::Image> imageArray);
    void increaseProgress();
    void dismissProgress();
    const foundation::Array& uploadImageArray() const { return uploadImageArray_; }
    const foundation::Array& uploadSmallImageArray() const { return uploadSmallImageArray_; }

    // --- Photos ---
    // Unlike the shared photo road's action of the same name, the chooser comes a moment
    // after the keyboard was asked to go.
    void photoButtonAction();
    void showPhotoPoupView();
    void didClickPhotoAlbumButton() override;
    void didClickTakePhotoButton() override;
    void didReselectedImages() override;
    // A thumbnail's tap: the editor on that photo.
    void tapPhoto(ui::GestureRecognizer& recognizer);

    // --- Text ---
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& text) override;
    std::optional<bool> shouldChangeTextInRange(ui::TextView& view, ui::Range range, const std::string& text) override;
    void textViewDidChange(ui::TextView& view) override;

    // --- Keyboard ---
    void keyboardWillShowWithSize(ui::Size size, double duration) override;
    void keyboardWillHideWithSize(ui::Size size, double duration) override;

    // --- Accessors ---
    const std::string& cirCleID() const { return cirCleID_; }
    void setCirCleID(std::string id) { cirCleID_ = std::move(id); }
    const std::string& circleTitle() const { return circleTitle_; }
    void setCircleTitle(std::string title);
    bool isAnonymous() const { return isAnonymous_; }
    const ui::Image& weiboImage() const { return weiboImage_; }
    const std::shared_ptr<ui::TextField>& titleTextField() const { return titleTextField_; }
    const std::shared_ptr<ui::View>& separatorView() const { return separatorView_; }
    const std::shared_ptr<widgets::GrowingTextViewInternal>& contentTextView() const { return contentTextView_; }
    const std::shared_ptr<ui::View>& photoView() const { return photoView_; }
    const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }
    const std::shared_ptr<ui::ScrollView>& contentScrollView() const { return contentScrollView_; }
    const std::shared_ptr<ui::Button>& weiboButton() const { return weiboButton_; }
    const std::shared_ptr<ui::Button>& qqButton() const { return qqButton_; }
    const std::shared_ptr<ui::Button>& checkButton() const { return checkButton_; }
    const std::shared_ptr<ui::Button>& photoButton() const { return photoButton_; }
    const std::shared_ptr<ui::Label>& numLabel() const { return numLabel_; }
    const std::shared_ptr<ui::Label>& circleLabel() const { return circleLabel_; }
    const std::vector<std::shared_ptr<ui::View>>& divisionViews() const { return divisionViews_; }

  protected:
    PhotoAlbumModel::ImageKind photoImageKind() const override { return PhotoAlbumModel::ImageKind::Thumbnail; }

  private:
    std::shared_ptr<GGPostCircleViewController> selfScreen() {
        return std::static_pointer_cast<GGPostCircleViewController>(shared_from_this());
    }
    bool hasEntries() const;
    void showCount();
    void handlePublishReply(const foundation::Value& reply);
    void uploadFailed(const std::string& warning);
    void publishUploaded();
    void unblock();
    void layoutResting();
    double textTop() const;

    std::string cirCleID_;
    std::string circleTitle_;
    bool isAnonymous_ = false;
    ui::Image weiboImage_;
    // Reads the full-screen images of a post being sent.
    PhotoAlbumModel sendingPhotos_;
    // The post's fields and the addresses of its uploaded photos, full and small, position
    // by position.
    foundation::Value roadParameters_;
    std::size_t roadPhotoCount_ = 0;
    foundation::Array uploadImageArray_;
    foundation::Array uploadSmallImageArray_;

    std::shared_ptr<ui::TextField> titleTextField_;
    std::shared_ptr<ui::View> separatorView_;
    std::shared_ptr<widgets::GrowingTextViewInternal> contentTextView_;
    std::shared_ptr<ui::View> photoView_;
    std::shared_ptr<ui::View> bottomView_;
    std::shared_ptr<ui::ScrollView> contentScrollView_;
    std::shared_ptr<ui::Button> weiboButton_;
    std::shared_ptr<ui::Button> qqButton_;
    std::shared_ptr<ui::Button> checkButton_;
    std::shared_ptr<ui::Button> photoButton_;
    std::shared_ptr<ui::Label> numLabel_;
    std::shared_ptr<ui::Label> circleLabel_;
    std::vector<std::shared_ptr<ui::View>> divisionViews_;
};
