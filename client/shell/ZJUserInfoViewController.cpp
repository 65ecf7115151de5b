/*
 * Runs a profile form in two shapes, teacher and parent, and sends it to the server. The rows are
 * built once when the view loads, then stacked in the scroll view for the current shape each time
 * the screen appears. Identity, grade and subject code are kept in sex_, grade_ and subjectCode_,
 * while nickname and city are read from their rows on confirm. Confirming checks the rows, uploads
 * a chosen photo first, posts the profile with the picture's URL, stores the session data from the
 * reply and, after a delay, posts the notifications that announce the finished profile. Pickers,
 * network replies and the location lookup hold the controller weakly and do nothing once it is
 * gone.
 */
#include "shell/ZJUserInfoViewController.h"

#include <algorithm>
#include <cstdint>

#include "core/GGAPIUtil.h"
#include "core/GGUserItem.h"
#include "core/NotificationNames.h"
#include "core/ReplyEnvelope.h"
#include "core/SessionStore.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "kit/QVHeaderView.h"
#include "kit/ScreenRequest.h"
#include "kit/UIView+QVView.h"
#include "kit/ZJPickerView.h"
#include "services/AnalyticsReporter.h"
#include "shell/AccountScreenParts.h"
#include "shell/GGAppDelegate.h"
#include "shell/GGChooseCityViewController.h"
#include "shell/ZJLaunchProgress+Location.h"
#include "shell/ZJLaunchProgress.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/Control.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/TextTypes.h"

namespace {

using foundation::Value;

using account_screen::kFontName;
constexpr ui::Color kLabelGrey = ui::Color::rgb255(102, 102, 102);
constexpr double kRowTop = 15;
constexpr double kUserInfoRowHeight = 60;
constexpr double kLabelX = 15;
constexpr double kLabelWidth = 90;
constexpr double kUserInfoGap = 10;
constexpr ui::Size kParentButtonSize{82.5, 51.5};
constexpr double kParentButtonsGap = 24;
// A double like its neighbours, cast to int where it becomes the text limit.
constexpr double kNicknameLength = 8;
constexpr double kTeacherConfirmGap = 30;
constexpr double kParentConfirmGap = 20;
constexpr double kContentBelowConfirm = 30;
constexpr const char* kSubjectEvent = "me_subject";

}  // namespace

ZJUserInfoViewController::~ZJUserInfoViewController() = default;

// Needs an object already owned by a shared_ptr, so it can't be used in the constructor or the
// destructor.
std::shared_ptr<ZJUserInfoViewController> ZJUserInfoViewController::self() {
    return std::static_pointer_cast<ZJUserInfoViewController>(shared_from_this());
}

// --- Kit hooks ---

void ZJUserInfoViewController::initParams() {
    QVPhotoAlbumViewController::initParams();
    // A value set before this hook runs is lost; set the flag afterwards to get the prefilled form
    // that dismisses its navigation controller on back.
    isFromZEZ_ = false;
}

void ZJUserInfoViewController::initLoadedView() {
    QVPhotoAlbumViewController::initLoadedView();
    view()->setBackgroundColor(account_screen::kGround);
    initScrollView();
    // The header row has to exist before the status row, which takes its top from the bottom edge
    // of uploadView_.
    initHeaderView();
    initUserStatusView();
    initTextFields();
    initComfirmButton();

    // This return skips the location lookup alone because the lookup comes last. A building step
    // added below it would not run for users who have not allowed location.
    if (!launch_location::locationAllowed()) return;
    auto launch = ZJLaunchProgress::sharedInstance();
    launch_location::setUpLocation(*launch);
    // The lookup may finish after the screen has gone, so the callback must not keep the
    // controller alive.
    std::weak_ptr<ZJUserInfoViewController> weak = self();
    launch_location::updateLocationOnCompletion(*launch, [weak](const std::optional<std::string>& city) {
        auto me = weak.lock();
        if (!me || !me->positionTextField_) return;
        // The services-off warning is a message, not a city.
        if (city && *city == launch_location::kServicesOffWarning) return;
        // A lookup that found no city leaves the row empty, below the minimum length of one that
        // createTextFieldWithMaxInputText sets.
        me->positionTextField_->setText(city.value_or(""));
    });
}

std::vector<std::shared_ptr<ui::View>> ZJUserInfoViewController::getQVHeaderLeftViewsGroup() {
    return {account_screen::backButton(self())};
}

void ZJUserInfoViewController::didBackAction() {
    // With the flag set, back closes the whole navigation controller instead of taking the
    // inherited way out.
    if (isFromZEZ_) {
        if (auto nav = navigationController()) nav->dismissViewController(true);
        return;
    }
    QVPhotoAlbumViewController::didBackAction();
}

std::vector<std::shared_ptr<ui::View>> ZJUserInfoViewController::getQVHeaderMidViewsGroup() {
    auto title = createNavLabelWithFont(ui::Font::withName(kFontName, 17));
    title->setText(kTitle);
    return {title};
}

void ZJUserInfoViewController::deployQVHeaderView(QVHeaderView& header) {
    header.setBackgroundColor(account_screen::kHeaderColor);
}

void ZJUserInfoViewController::willAppear() {
    QVPhotoAlbumViewController::willAppear();
    // isTeacher_ is first read for the layout here, not while the rows are built, so it can be set
    // at any time before the screen appears.
    configViewIsTeacher(isTeacher_);
}

// --- Building the form ---

void ZJUserInfoViewController::initScrollView() { scrollView_ = account_screen::addScrollView(*this); }

namespace {

// Returns the label without text. It ends at x 105 (15 + 90), and the controls of a row start 10
// further right.
std::shared_ptr<ui::Label> userInfoRowLabel(double rowHeight) {
    auto label = ui::make<ui::Label>(ui::Rect{kLabelX, 0, kLabelWidth, rowHeight});
    label->setFont(ui::Font::withName(kFontName, 20));
    label->setTextColor(kLabelGrey);
    label->setTextAlignment(ui::TextAlignment::Left);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

}  // namespace

void ZJUserInfoViewController::initHeaderView() {
    const double width = view()->bounds().width();
    uploadView_ = ui::make<ui::View>(ui::Rect{0, kRowTop, width, kUserInfoRowHeight});
    // Keeps the row as wide as the form when the view's width changes after loading.
    uploadView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    uploadHeaderLabel_ = userInfoRowLabel(kUserInfoRowHeight);
    uploadView_->addSubview(uploadHeaderLabel_);

    userHeaderImageBtn_ = ui::Button::withType(ui::ButtonType::Custom);
    userHeaderImageBtn_->setFrame(
        {QVView::right(*uploadHeaderLabel_) + kUserInfoGap, 0, kUserInfoRowHeight, kUserInfoRowHeight});
    // Half of the 60 side, so a radius of 30 turns the square button into a circle. The clipping
    // below is needed too, or the picture's corners would stick out of it.
    userHeaderImageBtn_->layer().setCornerRadius(kUserInfoRowHeight / 2);
    userHeaderImageBtn_->setClipsToBounds(true);
    userHeaderImageBtn_->imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    userHeaderImageBtn_->addTarget<ZJUserInfoViewController>(
        self(), ui::ControlEvent::TouchUpInside,
        [](ZJUserInfoViewController& me, ui::Control&) { me.userHeaderImageBtnAction(); });
    uploadView_->addSubview(userHeaderImageBtn_);
}

// The row and its two buttons are built for teachers as well, though only the parent layout adds
// them to the scroll view. Other methods can therefore use the buttons without a null check once
// the view has loaded.
void ZJUserInfoViewController::initUserStatusView() {
    const double width = view()->bounds().width();
    userStatusView_ =
        ui::make<ui::View>(ui::Rect{0, QVView::bottom(*uploadView_) + kUserInfoGap, width, kUserInfoRowHeight});
    userStatusView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    userStatusLabel_ = userInfoRowLabel(kUserInfoRowHeight);
    userStatusLabel_->setText("您的身份");
    userStatusView_->addSubview(userStatusLabel_);

    // Captures by reference, which is fine because the helper is only called before this method
    // returns. The button is centred in the row: (60 - 51.5) / 2 puts its top at 4.25.
    auto makeButton = [&](double x, const char* title, const char* normal, const char* selected, auto action) {
        auto button = ui::Button::withType(ui::ButtonType::Custom);
        button->setFrame({x, (kUserInfoRowHeight - kParentButtonSize.height) / 2, kParentButtonSize.width,
                          kParentButtonSize.height});
        button->setBackgroundImage(ui::Image::named(normal), ui::ControlState::Normal);
        button->setBackgroundImage(ui::Image::named(selected), ui::ControlState::Selected);
        // The pictures are plain: the title says which parent the button stands for.
        button->setTitle(title, ui::ControlState::Normal);
        button->setTitleColor(kLabelGrey, ui::ControlState::Normal);
        button->setTitleColor(ui::Color::white(), ui::ControlState::Selected);
        button->titleLabel()->setFont(ui::Font::withName(kFontName, 17));
        button->addTarget<ZJUserInfoViewController>(self(), ui::ControlEvent::TouchUpInside, action);
        userStatusView_->addSubview(button);
        return button;
    };
    // Starts at x 115: the label ends at 105 and the gap is 10.
    userStatusMomBtn_ =
        makeButton(QVView::right(*userStatusLabel_) + kUserInfoGap, "妈妈", "btn_user_mom_normal",
                   "btn_user_mom_selected", [](ZJUserInfoViewController& me, ui::Control&) { me.didSelectedMomBtn(); });
    // The first button ends at 197.5 (115 + 82.5), so this one starts at 221.5 and ends at 304. A
    // wider button or gap has to fit the narrowest screen with that in mind.
    userStatusDadBtn_ =
        makeButton(QVView::right(*userStatusMomBtn_) + kParentButtonsGap, "爸爸", "btn_user_dad_normal",
                   "btn_user_dad_selected", [](ZJUserInfoViewController& me, ui::Control&) { me.didSelectedDadBtn(); });
}

// The row is made at y 0 and gets its real place from placeBelow. The minimum of one character is
// what lets the confirm checks reject an empty row.
std::shared_ptr<QVTextField> ZJUserInfoViewController::createTextFieldWithMaxInputText(int maxLength) {
    auto field = account_screen::inputRow(0, view()->bounds().width());
    field->setMinInputTextLength(1);
    field->setMaxInputTextLength(maxLength);
    return field;
}

void ZJUserInfoViewController::initTextFields() {
    nicknameTextField_ = createTextFieldWithMaxInputText(static_cast<int>(kNicknameLength));
    nicknameTextField_->setPlaceholder(std::string("昵称"));
    nicknameTextField_->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    nicknameTextField_->setReturnKeyType(ui::ReturnKeyType::Done);
    // Routes the return key to textFieldShouldReturn; the tap-only rows below take no typing and
    // need no delegate.
    nicknameTextField_->setDelegate(std::static_pointer_cast<QVTextFieldDelegate>(self()));
    nicknameTextField_->prepared();

    std::weak_ptr<ZJUserInfoViewController> weak = self();
    // Makes a row that looks like a text field but is filled by code alone. With the inner field
    // disabled, a touch runs the action instead of bringing up the keyboard. The row belongs to
    // the controller, so its tap block holds the controller weakly to avoid a reference cycle.
    auto tapOnly = [&](void (ZJUserInfoViewController::*action)()) {
        auto field = createTextFieldWithMaxInputText(0);
        field->textField()->setUserInteractionEnabled(false);
        field->prepared();
        QVView::setTapActionWithBlock(*field, [weak, action] {
            if (auto me = weak.lock()) ((*me).*action)();
        });
        return field;
    };
    positionTextField_ = tapOnly(&ZJUserInfoViewController::didTapPositionTextField);
    positionTextField_->setPlaceholder(std::string("城市"));
    // Gets its placeholder from the teacher layout, the only one that shows it. The grade row gets
    // its own from either layout, since the wording differs between teachers and parents.
    classTextField_ = tapOnly(&ZJUserInfoViewController::didTapClassTextField);
    gradeTextField_ = tapOnly(&ZJUserInfoViewController::didTapGradeTextField);
}

void ZJUserInfoViewController::initComfirmButton() {
    comfirmBtn_ = account_screen::wideButton("确 定", 0, view()->bounds().width());
    comfirmBtn_->addTarget<ZJUserInfoViewController>(
        self(), ui::ControlEvent::TouchUpInside,
        [](ZJUserInfoViewController& me, ui::Control&) { me.didClickComfirmAction(); });
}

// --- Layout ---

void ZJUserInfoViewController::placeBelow(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::View>& above,
                                          double gap) {
    // Reads the current bottom edge of `above`, so rows must be placed from the top down. For
    // example, the upload row at 15 with a height of 60 ends at 75, and a gap of 10 puts the next
    // row at 85.
    QVView::setTop(*view, QVView::bottom(*above) + gap);
    scrollView_->addSubview(view);
}

// Rebuilds the stack from rows that already exist, so it can run any number of times and switch
// between the two shapes.
void ZJUserInfoViewController::configViewIsTeacher(bool isTeacher) {
    // Without a scroll view the rows have not been built yet, so there is nothing to lay out.
    if (!scrollView_) return;
    // Clears out rows that belong to the other shape, such as the identity row when changing to
    // teacher. The members still own the views, so they survive being removed.
    QVView::removeAllSubviews(*scrollView_);
    if (isTeacher) teacherLayoutViews();
    else parentsLayoutViews();
    // The confirm button is the lowest view in both shapes, so its bottom edge plus 30 gives the
    // scrollable height. This has to come after the layout call that places it.
    scrollView_->setContentSize({scrollView_->bounds().width(), QVView::bottom(*comfirmBtn_) + kContentBelowConfirm});
    if (isFromZEZ_) prefillFromCurrentUser();
}

void ZJUserInfoViewController::teacherLayoutViews() {
    uploadHeaderLabel_->setText("您的头像");
    setImageForUserHeaderByStatusIsTeacher(true, false, false);
    // The upload row keeps the top it was built with and anchors the chain; every later row is
    // measured from the one above.
    scrollView_->addSubview(uploadView_);
    placeBelow(nicknameTextField_, uploadView_, kUserInfoGap);
    placeBelow(positionTextField_, nicknameTextField_, kUserInfoGap);
    gradeTextField_->setPlaceholder(std::string("所在年级"));
    placeBelow(gradeTextField_, positionTextField_, kUserInfoGap);
    classTextField_->setPlaceholder(std::string("所教科目"));
    placeBelow(classTextField_, gradeTextField_, kUserInfoGap);
    placeBelow(comfirmBtn_, classTextField_, kTeacherConfirmGap);
}

void ZJUserInfoViewController::parentsLayoutViews() {
    uploadHeaderLabel_->setText("上传头像");
    // sex_ is tested for being a number first, so before a parent is chosen both flags are false
    // and the neutral picture is used, unless a photo has been picked.
    setImageForUserHeaderByStatusIsTeacher(false, sex_.isNumber() && sex_.intValue() == kMotherSex,
                                           sex_.isNumber() && sex_.intValue() == kFatherSex);
    scrollView_->addSubview(uploadView_);
    placeBelow(userStatusView_, uploadView_, kUserInfoGap);
    placeBelow(nicknameTextField_, userStatusView_, kUserInfoGap);
    placeBelow(positionTextField_, nicknameTextField_, kUserInfoGap);
    gradeTextField_->setPlaceholder(std::string("孩子所在年级"));
    placeBelow(gradeTextField_, positionTextField_, kUserInfoGap);
    placeBelow(comfirmBtn_, gradeTextField_, kParentConfirmGap);
}

void ZJUserInfoViewController::prefillFromCurrentUser() {
    auto user = GGAppDelegate::sharedDelegate()->currentUser();
    if (!user) return;
    nicknameTextField_->setText(user->sentUserName());
    // Only an empty row is filled from the account, so a city that was located or picked
    // beforehand is kept.
    if (positionTextField_->text().empty()) {
        positionTextField_->setText(user->cityName.isString() ? user->cityName.str() : std::string());
    }
    getGradesValueByGrades(user->grades);
    if (isTeacher_) {
        // Both parts are required, so the row can't show an account's subject while its code is
        // missing from what is sent.
        if (!user->subjectCode.isNilOrNull() && !user->subjectName.isNilOrNull()) {
            classTextField_->setText(user->subjectName.stringValue().str());
            subjectCode_ = user->subjectCode.stringValue().str();
        }
        // The rest concerns the mother and father buttons, which the teacher form does not show.
        return;
    }
    if (!user->userGender.isNilOrNull()) {
        // Stored as a number because both userConfirmAction and parentsLayoutViews test sex_ with
        // isNumber.
        sex_ = Value(user->userGender.intValue());
        userStatusMomBtn_->setSelected(sex_.intValue() == kMotherSex);
        userStatusDadBtn_->setSelected(sex_.intValue() == kFatherSex);
        // The layout drew the avatar before the account's gender was known, so it has to be drawn
        // again.
        didReselectedImages();
    }
}

// --- Avatar ---

void ZJUserInfoViewController::userHeaderImageBtnAction() {
    view()->endEditing(true);
    photoButtonAction();
}

void ZJUserInfoViewController::showPhotoAlbumAction() {
    weakImagePickerControllerBySourceType(services::ImagePickerSourceType::PhotoLibrary);
}

void ZJUserInfoViewController::showTakePhotoAction() {
    weakImagePickerControllerBySourceType(services::ImagePickerSourceType::Camera);
}

void ZJUserInfoViewController::weakImagePickerControllerBySourceType(services::ImagePickerSourceType type) {
    hidenSelectedView();
    // Tested before the picker is created or given its source, so a device without a camera gets a
    // message and no picker is presented.
    if (!services::ImagePickerController::isSourceTypeAvailable(type)) {
        showPromtWithWarnTitle(std::string(kNoSourceTitle), std::string(kNoSourceMessage), {}, kNoSourceDuration);
        return;
    }
    // One picker is made on first use and kept for both sources. That is why the source type is
    // set on each call, outside this block.
    if (!imagePickerController_) {
        imagePickerController_ = ui::make<services::ImagePickerController>();
        imagePickerController_->setPickerDelegate(
            std::static_pointer_cast<services::ImagePickerControllerDelegate>(self()));
        imagePickerController_->setAllowsEditing(true);
    }
    imagePickerController_->setSourceType(type);
    // Presents from the navigation controller when there is one, otherwise from this screen
    // itself.
    if (auto nav = navigationController()) nav->presentViewController(imagePickerController_, true);
    else presentViewController(imagePickerController_, true);
}

void ZJUserInfoViewController::didFinishPickingMediaWithInfo(services::ImagePickerController& picker,
                                                             const services::ImagePickerMediaInfo& info) {
    // Editing is switched on for the picker, so the user's cropped picture is preferred and the
    // original is the fallback.
    const ui::Image image = info.editedImage.isNull() ? info.originalImage : info.editedImage;
    // The list is replaced with a single picture, the one that the avatar and the upload take from
    // its front. If both pictures are null, the earlier choice stays.
    if (!image.isNull()) setPhotoImags({image});
    std::weak_ptr<ZJUserInfoViewController> weak = self();
    // The avatar is redrawn once the picker has gone, and the controller may have been released by
    // then.
    picker.dismissViewController(true, [weak] {
        if (auto me = weak.lock()) me->didReselectedImages();
    });
}

void ZJUserInfoViewController::didReselectedImages() {
    std::weak_ptr<ZJUserInfoViewController> weak = self();
    // The redraw is queued on the main thread, and the photo and button states are read when it
    // runs, not when it is requested. A caller may therefore still change them after calling this.
    foundation::dispatchAsyncMain([weak] {
        auto me = weak.lock();
        if (!me) return;
        if (me->isTeacher_) me->setImageForUserHeaderByStatusIsTeacher(true, false, false);
        else
            me->setImageForUserHeaderByStatusIsTeacher(false, me->userStatusMomBtn_->isSelected(),
                                                       me->userStatusDadBtn_->isSelected());
    });
}

// The first match wins: a chosen photo, then teacher, mother, father and finally the neutral
// picture. A teacher who has picked a photo sees the photo, and the parent flags have no effect
// when isTeacher is true.
void ZJUserInfoViewController::setImageForUserHeaderByStatusIsTeacher(bool isTeacher, bool isMom, bool isFather) {
    if (!userHeaderImageBtn_) return;
    ui::Image image;
    if (!photoImags().empty()) image = photoImags().front();
    else if (isTeacher) image = ui::Image::named("teacher_header_default");
    else if (isMom) image = ui::Image::named("user_mom_default");
    else if (isFather) image = ui::Image::named("user_dad_default");
    else image = ui::Image::named("user_header_default");
    userHeaderImageBtn_->setImage(image, ui::ControlState::Normal);
}

// Cuts the largest centred square out of the picture and scales it to `size`. A picture of 300 by
// 400 at scale 2 is 600 by 800 pixels, so side is 600 and the cut starts at (0, 100), dropping 100
// pixels at the top and at the bottom.
ui::Image ZJUserInfoViewController::reSizeImage(const ui::Image& image, ui::Size size) {
    if (image.isNull()) return image;
    // Turned upright first, so that width and height mean what the viewer sees when the centre is
    // worked out.
    const ui::Image upright = image.upright();
    const double scale = upright.scale();
    // The crop rectangle is in pixels, while size() is in points, hence the multiplication by the
    // scale.
    const double w = upright.size().width * scale;
    const double h = upright.size().height * scale;
    const double side = std::min(w, h);
    const ui::Image square = upright.cropped({(w - side) / 2, (h - side) / 2, side, side});
    // At scale 1 the requested size is also the pixel size of the result.
    return square.resized(size, 1);
}

// --- Identity, city, grade, subject ---

void ZJUserInfoViewController::didSelectedMomBtn() {
    view()->endEditing(true);
    // sex_ is what gets submitted and the button states are what the avatar is chosen by, so both
    // must change together. The buttons don't know of each other, so each handler also clears the
    // other one. Tapping a selected button again leaves it selected.
    sex_ = Value(kMotherSex);
    userStatusMomBtn_->setSelected(true);
    userStatusDadBtn_->setSelected(false);
    didReselectedImages();
}

void ZJUserInfoViewController::didSelectedDadBtn() {
    view()->endEditing(true);
    sex_ = Value(kFatherSex);
    userStatusDadBtn_->setSelected(true);
    userStatusMomBtn_->setSelected(false);
    didReselectedImages();
}

void ZJUserInfoViewController::didTapPositionTextField() {
    view()->endEditing(true);
    auto chooser = ui::make<GGChooseCityViewController>();
    chooser->setDelegate(std::static_pointer_cast<CityViewControllerDelegate>(self()));
    // The chooser answers through didSelectedCityWithName. It is pushed, so without a navigation
    // controller the tap has no effect.
    if (auto nav = navigationController()) nav->pushViewController(chooser, true);
}

void ZJUserInfoViewController::didSelectedCityWithName(const std::string& name) {
    view()->endEditing(true);
    // The row itself holds the city: confirm reads the name back from its text, and no separate
    // member has to be kept in step.
    if (positionTextField_) positionTextField_->setText(name);
}

// Serves both the grade and the subject row; isGrade decides which row and which member receive
// the choice.
void ZJUserInfoViewController::showPicker(Value rows, bool isGrade) {
    auto picker = ZJPickerView::pickerView();
    if (!picker) return;
    picker->setDataArray(std::move(rows));
    std::weak_ptr<ZJUserInfoViewController> weak = self();
    picker->showWithComfirmBlock(
        [weak, isGrade](const Value& picked) {
            auto me = weak.lock();
            // Confirming with nothing picked leaves the row and its code as they were.
            if (!me || picked.count() == 0) return;
            // The picker hands back an array and only its first entry is used. The cast gives null
            // for anything that is not a ZJPickerItem.
            auto item = picked[0].as<ZJPickerItem>();
            if (!item) return;
            if (isGrade) {
                me->gradeTextField_->setText(item->itemTitle());
                // The visible title and the submitted value are set together, because the confirm
                // checks look only at the row's text. The grade stays a number, as in 3, while the
                // subject code below becomes text, as in "03".
                me->grade_ = item->itemValue();
            } else {
                me->classTextField_->setText(item->itemTitle());
                me->subjectCode_ = item->itemValue().stringValue().str();
            }
        },
        nullptr);
}

void ZJUserInfoViewController::didTapClassTextField() {
    view()->endEditing(true);
    // Counts taps on the row, whether or not a subject is picked afterwards.
    services::AnalyticsReporter::shared().event(kSubjectEvent);
    showPicker(getClassesDataSoaurce(), false);
}

void ZJUserInfoViewController::didTapGradeTextField() {
    view()->endEditing(true);
    showPicker(getGradesDataSource(), true);
}

// --- Tables ---

const Value& ZJUserInfoViewController::getGradeDictionary() {
    // Built on the first call and shared from then on, so the reference that is returned stays
    // valid.
    static const Value table = [] {
        static constexpr const char* titles[] = {
            "幼儿园托儿班", "幼儿园小小班", "幼儿园小班", "幼儿园中班", "幼儿园大班", "幼儿园学前班", "幼儿园",
            "学前班",       "小一",         "小二",       "小三",       "小四",       "小五",         "小六",
            "初一",         "初二",         "初三",       "高一",       "高二",       "高三"};
        Value dict{foundation::Dictionary{}};
        // The index is the code plus 7, as the first title belongs to -7. So -1 gives titles[6], 0
        // gives titles[7], 1 gives titles[8] and 12 gives titles[19], the last one. The loop
        // bounds, the offset and the list must change together. Keys are text, so lookups need
        // to_string.
        for (int code = -7; code <= 12; ++code) dict.set(std::to_string(code), titles[code + 7]);
        return dict;
    }();
    return table;
}

// Offers 13 choices: -1 for kindergarten as a whole, then 1 to 12. The other codes stay in the
// table so that a grade already stored in an account can still be shown.
Value ZJUserInfoViewController::getGradesDataSource() {
    foundation::Array rows;
    const Value& table = getGradeDictionary();
    rows.push_back(Value(ZJPickerItem::itemWithTitle(table["-1"].str(), -1)));
    for (int code = 1; code <= 12; ++code) {
        rows.push_back(Value(ZJPickerItem::itemWithTitle(table[std::to_string(code)].str(), code)));
    }
    return Value(std::move(rows));
}

void ZJUserInfoViewController::getGradesValueByGrades(const Value& grades) {
    // Only the first grade counts, and it must be a number: [3] is looked up as "3" and shows 小三.
    // An empty array, another type or a code outside the table falls through to clearing the row.
    if (grades.isArray() && grades.count() > 0 && grades[0].isNumber()) {
        const Value& title = getGradeDictionary()[std::to_string(grades[0].intValue())];
        if (title.isString()) {
            grade_ = Value(grades[0].intValue());
            gradeTextField_->setText(title.str());
            return;
        }
    }
    // grade_ keeps its value here, but the empty row holds back the confirm until a grade is
    // picked.
    gradeTextField_->setText("");
}

Value ZJUserInfoViewController::getClassesDataSoaurce() {
    static constexpr const char* subjects[] = {"语文", "数学",     "英语",     "自然", "社会", "音乐", "美术",
                                               "体育", "思想品德", "劳动",     "地理", "生物", "化学", "物理",
                                               "历史", "政治",     "信息技术", "俄语", "日语"};
    foundation::Array rows;
    // The code is the position in the list counted from 1, so inserting or moving a subject would
    // change the codes of those after it. New ones belong at the end.
    int code = 1;
    for (const char* subject : subjects) {
        // Padded to two digits: the third subject gets "03" and the eleventh "11".
        const std::string value = (code < 10 ? "0" : "") + std::to_string(code);
        rows.push_back(Value(ZJPickerItem::itemWithTitle(subject, value)));
        ++code;
    }
    return Value(std::move(rows));
}

// --- Submitting ---

void ZJUserInfoViewController::showCheckFailure(const char* message) {
    showPromtWithTitle(std::string(kCheckTitle), std::string(message), kCheckDuration);
}

void ZJUserInfoViewController::didClickComfirmAction() {
    // Ends typing first, so the keyboard is put away before a message or prompt appears.
    view()->endEditing(true);
    if (isTeacher_) teacherConfirmAction();
    else userConfirmAction();
}

// The checks follow the rows from top to bottom and stop at the first failure, so the user sees
// one message at a time.
void ZJUserInfoViewController::userConfirmAction() {
    if (!sex_.isNumber()) return showCheckFailure(kNoIdentity);
    if (!nicknameTextField_->avaliableChecker()) return showCheckFailure(kNoNickname);
    if (!positionTextField_->avaliableChecker()) return showCheckFailure(kNoCity);
    // Testing the row's text stands in for testing grade_, because the code that fills the row
    // with a title sets grade_ as well.
    if (!gradeTextField_->avaliableChecker()) return showCheckFailure(kNoGrade);
    postToServerWithParameters(Value{{"grade", grade_},
                                     {"cityName", positionTextField_->text()},
                                     {"nickName", nicknameTextField_->text()},
                                     {"sex", sex_}});
}

// Teachers are not asked for an identity, so `sex` is left out and a subject code is sent instead.
// Neither form adds the picture here; uploadReply does that.
void ZJUserInfoViewController::teacherConfirmAction() {
    if (!nicknameTextField_->avaliableChecker()) return showCheckFailure(kNoNickname);
    if (!positionTextField_->avaliableChecker()) return showCheckFailure(kNoCity);
    if (!gradeTextField_->avaliableChecker()) return showCheckFailure(kNoGrade);
    if (!classTextField_->avaliableChecker()) return showCheckFailure(kNoSubject);
    postToServerWithParameters(Value{{"grade", grade_},
                                     {"cityName", positionTextField_->text()},
                                     {"nickName", nicknameTextField_->text()},
                                     {"subjectCode", subjectCode_}});
}

void ZJUserInfoViewController::postToServerWithParameters(const Value& parameters) {
    // Without a newly chosen photo the profile goes out at once and carries no imageUrl.
    if (photoImags().empty()) {
        postAllInfomationToServerWithParameters(parameters);
        return;
    }
    showPromtWithMode(QVPromt::Mode::Indeterminate, std::string(kUploadingTitle), std::nullopt, false, 0);
    const ui::Image& photo = photoImags().front();
    // The shorter side is used for both width and height, so the square cut in reSizeImage is
    // scaled evenly and not distorted.
    const double side = std::min(photo.size().width, photo.size().height);
    const foundation::Bytes jpeg = reSizeImage(photo, {side, side}).jpegData(1.0);
    // The checked parameters travel along with the upload's callback, and the profile is posted
    // only from its reply, since it needs the URL found there.
    std::weak_ptr<ZJUserInfoViewController> weak = self();
    ScreenRequest::post(kUploadPath, Value{{"type", 1}})
        .multipart([jpeg](net::MultipartForm& form) { form.appendFile("image", "picture.jpg", "image/jpeg", jpeg); })
        .send(*this, [weak, parameters](ReplyEnvelope& reply) {
            if (auto me = weak.lock()) me->uploadReply(reply.reply(), parameters);
        });
}

// Takes the parameters by value because it adds the picture's URL to them before passing them on.
void ZJUserInfoViewController::uploadReply(const Value& reply, Value parameters) {
    // An unsuccessful upload ends the submission here, and the profile is not posted.
    if (!ReplyEnvelope(reply).isSuccess()) return;
    const Value& url = reply["image"]["url"];
    if (!url.isString() || url.str().empty()) {
        // Saving the profile without the picture the user chose would lose it silently.
        showPromtWithErrorTitle(std::string(kUploadFailedTitle), std::nullopt, {}, kCheckDuration);
        return;
    }
    parameters.set("imageUrl", url);
    // The wait before the second request holds the controller weakly: if the screen is released
    // meanwhile, the profile is not posted, although the picture has been uploaded.
    std::weak_ptr<ZJUserInfoViewController> weak = self();
    foundation::dispatchAfter(kSubmitAfterUpload, [weak, parameters] {
        if (auto me = weak.lock()) me->postAllInfomationToServerWithParameters(parameters);
    });
}

// Both ways meet here, with or without a picture, so this is the single place that posts the
// profile.
void ZJUserInfoViewController::postAllInfomationToServerWithParameters(const Value& parameters) {
    showPromtWithMode(QVPromt::Mode::Indeterminate, std::string(kSubmittingTitle), std::nullopt, false, 0);
    std::weak_ptr<ZJUserInfoViewController> weak = self();
    // A reply that lands after a logout completes nobody's profile: the request drops it.
    ScreenRequest::post(kSetInfoPath, parameters).send(*this, [weak](ReplyEnvelope& reply) {
        if (auto me = weak.lock()) me->didPostInfomationToServerWith(reply.reply());
    });
}

void ZJUserInfoViewController::didPostInfomationToServerWith(const Value& reply) {
    // The success prompt takes the waiting prompt's place.
    showPromtWithCompleteTitle(std::string(kSubmittedTitle), std::nullopt, {}, kFinishDelay);
    // A reply with a user record is stored as a full sign-in, while one with just a token replaces
    // only the token. Either is done before updateUserInformation, so that call starts with the
    // session already up to date.
    if (reply["user"].isDictionary()) {
        (void)SessionStore::storeSignIn(reply);
    } else if (reply["accessToken"].isString()) {
        SessionStore::setAccessToken(reply["accessToken"].str());
    }
    GGAPIUtil::updateUserInformation();
    ZJLaunchProgress::setCurrentUserHadSetNickname(nicknameTextField_->text());
    // Uses the same delay as the success prompt, so the notifications go out when the prompt has
    // had its time on screen.
    foundation::performAfterDelay<ZJUserInfoViewController>(
        self(), kFinishDelay, [](ZJUserInfoViewController& me) { me.completedUserInformation(); });
}

// The form does not close itself; it only announces that it is done, first the reload of the
// user's data and then the login.
void ZJUserInfoViewController::completedUserInformation() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(NOII_RELOAD_USER_INFO);
    center.post(NOTI_LOGIN_SUCCESS);
}

// --- Keyboard and return key ---

std::optional<bool> ZJUserInfoViewController::textFieldShouldReturn(ui::TextField& textField) {
    // The return key only puts the keyboard away; the form is submitted by the confirm button
    // alone.
    textField.resignFirstResponder();
    return true;
}

void ZJUserInfoViewController::keyboardWillShowWithSize(ui::Size size, double duration) {
    // Shrinks the scroll view to the part above the keyboard, so the lower rows can still be
    // scrolled into view: a view 667 high with a keyboard of 216 leaves 451. Passing on the
    // keyboard's duration lets both move together.
    account_screen::fitScrollView(*scrollView_, view()->bounds().height() - size.height, duration);
}

void ZJUserInfoViewController::keyboardWillHideWithSize(ui::Size, double duration) {
    // The full height is read from the view again rather than remembered, so it is right even if
    // the view changed size while the keyboard was up.
    account_screen::fitScrollView(*scrollView_, view()->bounds().height(), duration);
}
