#pragma once
// Completes the profile of a user whose account exists but who has not finished
// registering: an avatar, a nickname, a city and a grade, plus the subject taught (staff
// form) or whether the user is the mother or the father (parent form). The avatar is
// uploaded first ("image/upload.do"), then the form goes to "user/setInfo.do"; the reply's
// session is stored and the sign-in is finished with NOII_RELOAD_USER_INFO and
// NOTI_LOGIN_SUCCESS, on which the root screen shows the tabs.
//
// The login and registration screens push it; after the outside platform's sign-in the
// root screen presents it in a navigation controller of its own (isFromZEZ), and then the
// form is filled from the current user each time it is shown and back dismisses.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ValueDecl.h"
#include "kit/QVPhotoAlbumViewController.h"
#include "kit/QVTextField.h"
#include "kit/QVTextFieldDelegate.h"
#include "kit/ZJPickerItem.h"
#include "services/ImagePickerController.h"
#include "shell/CityViewControllerDelegate.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

class ZJUserInfoViewController : public QVPhotoAlbumViewController,
                                 public CityViewControllerDelegate,
                                 public QVTextFieldDelegate {
  public:
    static constexpr const char* kTitle = "完善资料";
    static constexpr const char* kUploadPath = "image/upload.do";
    static constexpr const char* kSetInfoPath = "user/setInfo.do";
    static constexpr const char* kCheckTitle = "温馨提示";
    static constexpr const char* kNoIdentity = "您还没有选择身份哦";
    static constexpr const char* kNoNickname = "您还没有选择昵称哦";
    static constexpr const char* kNoCity = "您还没有选择地区哦";
    static constexpr const char* kNoGrade = "您还没有选择年级哦";
    static constexpr const char* kNoSubject = "您还没有选择科目哦";
    static constexpr const char* kUploadingTitle = "正在提交，请稍候..";
    static constexpr const char* kSubmittingTitle = "正在提交";
    static constexpr const char* kSubmittedTitle = "提交成功";
    // An upload the server accepted without saying where the picture went.
    static constexpr const char* kUploadFailedTitle = "头像上传失败，请重试";
    static constexpr const char* kNoSourceTitle = "设备未支持功能";
    static constexpr const char* kNoSourceMessage = "请确认设备具有相册和摄像头，并未在系统设置中关闭支持";
    static constexpr double kCheckDuration = 2;
    static constexpr double kNoSourceDuration = 3;
    static constexpr double kSubmitAfterUpload = 0.1;
    static constexpr double kFinishDelay = 1.0;
    static constexpr int kMotherSex = 1;
    static constexpr int kFatherSex = 0;

    ~ZJUserInfoViewController() override;

    // --- Kit hooks ---
    // Clears isFromZEZ (the opener sets it afterwards).
    void initParams() override;
    // The grey ground, the form, then the located city into the city field.
    void initLoadedView() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderLeftViewsGroup() override;
    // Dismisses the navigation controller after the platform's sign-in; else the kit's pop.
    void didBackAction() override;
    std::vector<std::shared_ptr<ui::View>> getQVHeaderMidViewsGroup() override;
    void deployQVHeaderView(QVHeaderView& header) override;
    // Lays the form out again for the form in use.
    void willAppear() override;
    long maxNumberOfPhotos() const override { return 1; }

    void initScrollView();
    void initHeaderView();
    void initUserStatusView();
    void initTextFields();
    void initComfirmButton();
    std::shared_ptr<QVTextField> createTextFieldWithMaxInputText(int maxLength);

    // --- Avatar ---
    void userHeaderImageBtnAction();
    void didClickPhotoAlbumButton() override { showPhotoAlbumAction(); }
    void didClickTakePhotoButton() override { showTakePhotoAction(); }
    void showPhotoAlbumAction();
    void showTakePhotoAction();
    // Shows the chosen photo, or the default picture of the form and identity.
    void didReselectedImages() override;
    void weakImagePickerControllerBySourceType(services::ImagePickerSourceType type);
    // The edited square becomes the one photo.
    void didFinishPickingMediaWithInfo(services::ImagePickerController& picker,
                                       const services::ImagePickerMediaInfo& info) override;
    void setImageForUserHeaderByStatusIsTeacher(bool isTeacher, bool isMom, bool isFather);

    // --- Identity, city, grade, subject ---
    void didSelectedMomBtn();
    void didSelectedDadBtn();
    void didTapPositionTextField();
    void didSelectedCityWithName(const std::string& name) override;
    void didTapClassTextField();
    void didTapGradeTextField();

    // --- Submitting ---
    void didClickComfirmAction();
    void userConfirmAction();
    void teacherConfirmAction();
    // Uploads the chosen avatar first when there is one.
    void postToServerWithParameters(const foundation::Value& parameters);
    void postAllInfomationToServerWithParameters(const foundation::Value& parameters);
    void didPostInfomationToServerWith(const foundation::Value& reply);
    void completedUserInformation();

    // --- Layout ---
    void configViewIsTeacher(bool isTeacher);
    void teacherLayoutViews();
    void parentsLayoutViews();

    // --- Tables ---
    // Grade code -> title, the 20 grades.
    static const foundation::Value& getGradeDictionary();
    // The 13 grades the picker offers: kindergarten, then the twelve school years.
    static foundation::Value getGradesDataSource();
    // Takes the first code of `grades` when it is a known grade.
    void getGradesValueByGrades(const foundation::Value& grades);
    // The 19 subjects with their codes.
    static foundation::Value getClassesDataSoaurce();

    std::optional<bool> textFieldShouldReturn(ui::TextField& textField) override;
    void keyboardWillShowWithSize(ui::Size size, double duration) override;
    void keyboardWillHideWithSize(ui::Size size, double duration) override;

    // The largest centred square of the upright image, drawn at `size`.
    static ui::Image reSizeImage(const ui::Image& image, ui::Size size);

    // --- Accessors ---
    bool isTeacher() const { return isTeacher_; }
    void setIsTeacher(bool on) { isTeacher_ = on; }
    bool isFromZEZ() const { return isFromZEZ_; }
    void setIsFromZEZ(bool on) { isFromZEZ_ = on; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::View>& uploadView() const { return uploadView_; }
    const std::shared_ptr<ui::Label>& uploadHeaderLabel() const { return uploadHeaderLabel_; }
    const std::shared_ptr<ui::Button>& userHeaderImageBtn() const { return userHeaderImageBtn_; }
    const std::shared_ptr<ui::View>& userStatusView() const { return userStatusView_; }
    const std::shared_ptr<ui::Button>& userStatusMomBtn() const { return userStatusMomBtn_; }
    const std::shared_ptr<ui::Button>& userStatusDadBtn() const { return userStatusDadBtn_; }
    const std::shared_ptr<QVTextField>& nicknameTextField() const { return nicknameTextField_; }
    const std::shared_ptr<QVTextField>& positionTextField() const { return positionTextField_; }
    const std::shared_ptr<QVTextField>& classTextField() const { return classTextField_; }
    const std::shared_ptr<QVTextField>& gradeTextField() const { return gradeTextField_; }
    const std::shared_ptr<ui::Button>& comfirmBtn() const { return comfirmBtn_; }
    const foundation::Value& grade() const { return grade_; }
    const foundation::Value& sex() const { return sex_; }
    const std::string& subjectCode() const { return subjectCode_; }
    const std::shared_ptr<services::ImagePickerController>& imagePickerController() const {
        return imagePickerController_;
    }

  private:
    std::shared_ptr<ZJUserInfoViewController> self();
    void showCheckFailure(const char* message);
    void uploadReply(const foundation::Value& reply, foundation::Value parameters);
    void showPicker(foundation::Value rows, bool isGrade);
    void placeBelow(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::View>& above, double gap);
    void prefillFromCurrentUser();

    bool isTeacher_ = false;
    bool isFromZEZ_ = false;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::View> uploadView_;
    std::shared_ptr<ui::Label> uploadHeaderLabel_;
    std::shared_ptr<ui::Button> userHeaderImageBtn_;
    std::shared_ptr<ui::View> userStatusView_;
    std::shared_ptr<ui::Label> userStatusLabel_;
    std::shared_ptr<ui::Button> userStatusMomBtn_;
    std::shared_ptr<ui::Button> userStatusDadBtn_;
    std::shared_ptr<QVTextField> nicknameTextField_;
    std::shared_ptr<QVTextField> positionTextField_;
    std::shared_ptr<QVTextField> classTextField_;
    std::shared_ptr<QVTextField> gradeTextField_;
    std::shared_ptr<ui::Button> comfirmBtn_;
    foundation::Value grade_;
    foundation::Value sex_;
    std::string subjectCode_;
    std::shared_ptr<services::ImagePickerController> imagePickerController_;
};
