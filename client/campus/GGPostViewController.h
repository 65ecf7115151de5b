#pragma once
// The composer of a class topic: a text (at most 1000 UTF-16 units) with up to six photos,
// published as "topic/publish.do". Staff publish a share ("发布分享") and may restrict who
// sees it; a parent asks a question ("提问") through the same request. In meeting mode it
// writes one custom theme of a parent meeting (a title of at most 40 units, a text and
// photos) and hands it on to the meeting composer.
//
// Photos are kept as library addresses (the photo road of PhotoAlbumScreen) and are sent
// in the order the user chose them. A restricted topic carries the chosen users' ids in
// the topic's `UIDs`; restricted with no id to send is refused before anything goes out.
// While a topic is on its way the screen takes no touches.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGContactsViewControllerDelegate.h"
#include "common/GGPostViewControllerDelegate.h"
#include "foundation/NotificationCenter.h"
#include "foundation/ValueDecl.h"
#include "kit/FirstBaseViewController.h"
#include "kit/ScreenDresses.h"
#include "sharing/PhotoAlbumScreen.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"
#include "ui/TextViewDelegate.h"
#include "widgets/GrowingTextViewInternal.h"

class GGPrePostMeetingItem;
class GGStudentItem;
class GGUserItem;

class GGPostViewController : public FirstBaseViewController,
                             public PhotoAlbumScreen,
                             public ui::TextFieldDelegate,
                             public ui::TextViewDelegate,
                             public GGContactsViewControllerDelegate {
  public:
    static constexpr const char* kPublishPath = "topic/publish.do";
    static constexpr long kTitleLimit = 40;
    static constexpr long kTextLimit = 1000;
    // Photo thumbnails are tagged from here on, in the order of the photos.
    static constexpr int kPhotoTagBase = 200;
    static constexpr const char* kNoUserText = "未验证或激活的用户，不能发布";
    static constexpr const char* kEmptyText = "请输入发布的内容";
    static constexpr const char* kEmptyTitle = "请输入家长会主题名称";
    static constexpr const char* kNoVisibleUsersText = "请选择可见用户";
    static constexpr const char* kMembersPlaceholder = "设定可见用户";
    static constexpr const char* kLeaveQuestion = "当前有内容在编辑中,是否要退出?";
    static constexpr double kToolbarHeight = 44;
    static constexpr double kCheckRowHeight = 44;

    GGPostViewController();
    ~GGPostViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // --- Actions ---
    void checkButtonAction();
    void buttonAction(const std::shared_ptr<ui::Button>& toggle);
    // Right button in class-topic mode.
    void postTopic();
    // Right button in meeting mode.
    void nextAction();
    // Left button: asks first when there is something to lose.
    void cancelAction();
    void configLeftButtonWithoutEnable(bool enable);
    void popToZEZ();
    // Whether leaving would lose what the user wrote (a text or photos).
    bool hasDraft() const;
    // A draft of a composer whose view has loaded (before, nothing was written in it).
    bool hasUnsentDraft() const override { return isViewLoaded() && hasDraft(); }

    // --- Member chooser ---
    void didSelectedMembers(const std::vector<std::shared_ptr<GGStudentItem>>& members,
                            const std::vector<std::shared_ptr<GGUserItem>>& teachers) override;

    // --- Photos ---
    void didReselectedImages() override;
    // A thumbnail's tap: the editor for the photo at the thumbnail's tag minus 200.
    void tapThumbnail(ui::GestureRecognizer& recognizer);

    // --- Text limits ---
    std::optional<bool> shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                      const std::string& text) override;
    std::optional<bool> shouldChangeTextInRange(ui::TextView& view, ui::Range range, const std::string& text) override;

    // --- Settings of the opener ---
    bool isPostMeeting() const { return isPostMeeting_; }
    void setIsPostMeeting(bool on) { isPostMeeting_ = on; }
    bool shouldDismiss() const { return shouldDismiss_; }
    void setShouldDismiss(bool on) { shouldDismiss_ = on; }
    bool isFromZEZ() const { return isFromZEZ_; }
    void setIsFromZEZ(bool on) { isFromZEZ_ = on; }
    const std::string& ZEZ_UID() const { return zezUid_; }
    void setZEZ_UID(std::string uid) { zezUid_ = std::move(uid); }
    std::shared_ptr<GGPostViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGPostViewControllerDelegate> d) { delegate_ = std::move(d); }

    // --- State and views ---
    const std::vector<std::string>& uIds() const { return uIds_; }
    const std::vector<std::shared_ptr<foundation::Object>>& addMembers() const { return addMembers_; }
    const ui::Image& weiboImage() const { return weiboImage_; }
    double keyBoardHeight() const { return keyBoardHeight_; }
    const std::shared_ptr<widgets::GrowingTextViewInternal>& contentTextView() const { return contentTextView_; }
    const std::shared_ptr<ui::TextField>& titleTextField() const { return titleTextField_; }
    const std::shared_ptr<ui::View>& photoView() const { return photoView_; }
    const std::shared_ptr<ui::View>& bottomView() const { return bottomView_; }
    const std::shared_ptr<ui::View>& checkView() const { return checkView_; }
    const std::shared_ptr<ui::Button>& checkButton() const { return checkButton_; }
    const std::shared_ptr<ui::Label>& memberLabel() const { return memberLabel_; }
    const std::shared_ptr<ui::Button>& photoButton() const { return photoButton_; }
    const std::shared_ptr<ui::Button>& weiboButton() const { return weiboButton_; }
    const std::shared_ptr<ui::Button>& qqButton() const { return qqButton_; }
    const std::shared_ptr<ui::Button>& davivazezarButton() const { return davivazezarButton_; }
    const std::shared_ptr<ui::ScrollView>& contentScrollView() const { return contentScrollView_; }

  protected:
    ui::ViewController& photoHost() override { return *this; }
    // Full-screen images: they are posted and the first is shared to the microblogs.
    PhotoAlbumModel::ImageKind photoImageKind() const override { return PhotoAlbumModel::ImageKind::FullScreen; }
    // Pushes the contacts chooser of the users who may see the topic.
    virtual void openMemberChooser();
    // Pushes the meeting composer with the theme written here.
    virtual void openMeetingComposer(const std::shared_ptr<GGPrePostMeetingItem>& item);

  private:
    std::shared_ptr<GGPostViewController> selfComposer();
    void buildViews();
    void setupNavigation();
    void observeKeyboard();
    void keyboardWillShow(const foundation::Notification& note);
    void keyboardWillHide(const foundation::Notification& note);
    void layoutViews();
    void sendTopic();
    void handlePublishReply(const foundation::Value& reply, bool withPhotos);
    void shareToMicroblogs(const foundation::Value& topicId, const std::string& text, bool withPhotos);
    void shareToMicroblog(int network, const std::string& message, bool withPhotos);
    void leave();
    double textTop() const;

    bool isPostMeeting_ = false;
    bool shouldDismiss_ = false;
    bool isFromZEZ_ = false;
    std::string zezUid_;
    std::weak_ptr<GGPostViewControllerDelegate> delegate_;

    std::vector<std::shared_ptr<ui::View>> divisionViews_;
    std::shared_ptr<ui::View> bottomView_;
    std::shared_ptr<ui::View> checkView_;
    std::shared_ptr<ui::ScrollView> contentScrollView_;
    std::shared_ptr<widgets::GrowingTextViewInternal> contentTextView_;
    std::shared_ptr<ui::View> photoView_;
    std::shared_ptr<ui::TextField> titleTextField_;
    std::shared_ptr<ui::View> separatorView_;
    std::shared_ptr<ui::Button> davivazezarButton_;
    std::shared_ptr<ui::Button> weiboButton_;
    std::shared_ptr<ui::Button> qqButton_;
    std::shared_ptr<ui::Button> checkButton_;
    std::shared_ptr<ui::Label> memberLabel_;
    std::shared_ptr<ui::Button> photoButton_;

    ui::Image weiboImage_;
    std::vector<std::shared_ptr<foundation::Object>> addMembers_;
    std::vector<std::string> uIds_;
    double keyBoardHeight_ = 0;
    // The keyboard's top in the view's coordinates while it is up.
    std::optional<double> keyboardTop_;
    std::vector<foundation::ObserverToken> keyboardTokens_;
};
