/*
 * Builds and runs the form row for one child: picture, name, gender, school, class and head
 * teacher's phone. layoutCellViews fills the controls from the student and keeps the school id,
 * grade code and class index beside them. User actions open a chooser, picker or photo sheet with
 * the cell as its delegate; the answer comes back to a callback here that updates the controls
 * and, for school and class, the kept codes. Name, gender, school and class are then passed to the
 * form's delegate, while a picture stays in headerImage_ and a picked phone in its field. The
 * outlets must be set before awakeFromNib.
 */
#include "shell/GGUserInfoCell.h"

#include <mutex>

#include "common/FeatureRoutes.h"
#include "common/GGPickerClassView.h"
#include "core/GGUtil.h"
#include "core/OutsideText.h"
#include "core/ServerAddress.h"
#include "kit/ShownText.h"
#include "shell/GGChooseSchoolViewController.h"
#include "shell/ProfileFields.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/RemoteImage.h"
#include "ui/TapGestureRecognizer.h"

namespace {

using foundation::Value;

// The background and the line are both derived from this: at 270 the background is 250 high and
// runs from y = 10 to 260, and the line sits at 270 - 10 = 260, on its lower edge.
constexpr double kUserInfoCellHeight = 270;

void buildGGUserInfoCellNib(ui::NibContext& nib) {
    auto cell = ui::make<GGUserInfoCell>(ui::Rect{0, 0, 320, kUserInfoCellHeight}, ui::TableViewCellStyle::Default,
                                         GGUserInfoCell::kReuseIdentifier);
    cell->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    auto content = cell->contentView();
    // Added first so that it lies behind the other controls; its image is set in awakeFromNib.
    auto ground = ui::make<ui::ImageView>(ui::Rect{0, 10, 320, kUserInfoCellHeight - 20});
    content->addSubview(ground);

    auto avatar = ui::make<ui::ImageView>(ui::Rect{15, 20, GGUserInfoCell::kAvatarSide, GGUserInfoCell::kAvatarSide});
    avatar->setImage(ui::Image::named(GGUserInfoCell::kPlaceholderImage));
    content->addSubview(avatar);
    auto name = profile_fields::makeField({95, 20, 210, 40}, "孩子姓名");
    content->addSubview(name);
    // Index 0 stands for gender code 1, index 1 for code 0.
    auto boy = profile_fields::makeTitleButton({95, 66, 100, 30}, "男孩", true);
    auto girl = profile_fields::makeTitleButton({205, 66, 100, 30}, "女孩", true);
    content->addSubview(boy);
    content->addSubview(girl);
    auto school = profile_fields::makeField({15, 110, 290, 40}, "孩子所在学校");
    content->addSubview(school);
    // Covers the school field exactly and is added after it, so a tap opens the chooser instead of
    // the keyboard. The class field gets the same treatment below.
    auto schoolCover = profile_fields::makeCover(school->frame());
    content->addSubview(schoolCover);
    auto cls = profile_fields::makeField({15, 160, 290, 40}, "孩子所在班级");
    content->addSubview(cls);
    auto classCover = profile_fields::makeCover(cls->frame());
    content->addSubview(classCover);
    auto phone = profile_fields::makeField({15, 210, 230, 40}, "班主任手机号码");
    phone->setKeyboardType(ui::KeyboardType::NumberPad);
    content->addSubview(phone);
    auto contact = profile_fields::makeTitleButton({250, 210, 55, 40}, "通讯录", false);
    content->addSubview(contact);
    auto line = ui::make<ui::View>(ui::Rect{0, kUserInfoCellHeight - 10, 320, 1});
    line->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
    content->addSubview(line);

    GGUserInfoCell::Outlets outlets;
    outlets.headImageView = avatar;
    outlets.childNameTextField = name;
    // The order carries meaning: layoutCellViews, awakeFromNib and genderButtonAction all pick the
    // gender by position in this list.
    outlets.genderButttons = {boy, girl};
    outlets.chooseSchoolTextFeild = school;
    outlets.classTextField = cls;
    outlets.headTeacherTextField = phone;
    outlets.contactButton = contact;
    outlets.chooseSchoolButton = schoolCover;
    outlets.chooseClassButton = classCover;
    outlets.inputBackgroundImageView = ground;
    outlets.spearatorView = line;
    cell->setOutlets(std::move(outlets));

    // The handlers are kept by controls inside the cell; a strong pointer would form a cycle and
    // keep the cell alive for good.
    std::weak_ptr<GGUserInfoCell> weak = cell;
    for (const auto& button : {boy, girl}) {
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
            // The cast relies on this handler being attached to buttons only, which the loop
            // guarantees.
            if (auto me = weak.lock()) me->genderButtonAction(static_cast<ui::Button&>(sender));
        });
    }
    auto send = [weak](void (GGUserInfoCell::*action)()) {
        return [weak, action](ui::Control&) {
            if (auto me = weak.lock()) ((*me).*action)();
        };
    };
    schoolCover->addTarget(ui::ControlEvent::TouchUpInside, send(&GGUserInfoCell::chooseSchoolAction));
    classCover->addTarget(ui::ControlEvent::TouchUpInside, send(&GGUserInfoCell::chooseClassButtonAction));
    contact->addTarget(ui::ControlEvent::TouchUpInside, send(&GGUserInfoCell::contactButtonAction));
    nib.addTopLevel(cell);
}

}  // namespace

GGUserInfoCell::~GGUserInfoCell() = default;

// Works only while a shared_ptr owns the cell, so it must not be called from a constructor or the
// destructor.
std::shared_ptr<GGUserInfoCell> GGUserInfoCell::self() {
    return std::static_pointer_cast<GGUserInfoCell>(shared_from_this());
}

std::shared_ptr<GGUserInfoCell> GGUserInfoCell::cellFromNib() {
    // Registration happens on the first call only, guarded against concurrent callers; loading
    // happens on every call.
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGUserInfoCellNib); });
    return ui::NibRegistry::loadAs<GGUserInfoCell>(kNibName);
}

// An expired button stays in the list as a null entry, so the positions keep their gender meaning.
// A size of 2 therefore doesn't prove that both buttons exist, and callers that dereference an
// entry have to test it.
std::vector<std::shared_ptr<ui::Button>> GGUserInfoCell::genderButttons() const {
    std::vector<std::shared_ptr<ui::Button>> buttons;
    for (const auto& weak : outlets_.genderButttons) buttons.push_back(weak.lock());
    return buttons;
}

// One-time setup that relies on the outlets being in place. Each control is tested first, so a
// missing one just loses its styling or handler.
void GGUserInfoCell::awakeFromNib() {
    if (auto ground = std::dynamic_pointer_cast<ui::ImageView>(outlets_.inputBackgroundImageView.lock()))
        ground->setImage(profile_fields::inputBackground());
    if (auto avatar = headImageView()) {
        avatar->setUserInteractionEnabled(true);
        // The avatar holds the recogniser and the recogniser holds this handler, so the cell is
        // captured weakly here as well.
        std::weak_ptr<GGUserInfoCell> weak = self();
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        tap->addTarget([weak](ui::GestureRecognizer&) {
            if (auto me = weak.lock()) me->tapHeadImageView();
        });
        avatar->addGestureRecognizer(tap);
        avatar->layer().setCornerRadius(5);
        // Clips the picture to the rounded corners; the radius alone would not cut the image.
        avatar->layer().setMasksToBounds(true);
    }
    const auto buttons = genderButttons();
    // Preselects the second button, which stands for code 0, only while no student is set, so that
    // a choice already made from a student isn't overwritten. The delegate isn't told of this
    // default.
    if (!student_ && buttons.size() == 2) profile_fields::choose(buttons, buttons[1].get());
    auto asDelegate = std::static_pointer_cast<ui::TextFieldDelegate>(self());
    // Only the name and phone fields get the cell as delegate; school and class are filled from
    // choosers. The length rule in shouldChangeCharactersInRange depends on there being just these
    // two.
    if (auto field = childNameTextField()) field->setDelegate(asDelegate);
    if (auto field = headTeacherTextField()) field->setDelegate(asDelegate);
    profile_fields::thinLines({outlets_.spearatorView.lock()});
    for (const auto& field : {childNameTextField(), chooseSchoolTextFeild(), headTeacherTextField(), classTextField()})
        if (field) profile_fields::frameField(*field);
    if (auto contact = contactButton()) contact->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Center);
}

// Copies the student into the controls. Without a student nothing is touched, so the earlier
// contents stay.
void GGUserInfoCell::layoutCellViews() {
    if (!student_) return;
    if (auto avatar = headImageView()) {
        // The placeholder goes in first, so the previous picture doesn't stay visible while the
        // new one loads, or when there is no address or the load fails.
        avatar->setImage(ui::Image::named(kPlaceholderImage));
        const std::string url = outside_text::text(student_->imageUrl);
        if (!url.empty()) {
            std::weak_ptr<GGUserInfoCell> weak = self();
            ui::loadRemoteImage(ServerAddress::resolve(url), ui::drawnPixels(*avatar),
                                [weak](const net::ImageCache::Result&, const ui::Image& image) {
                                    // The cell may be gone by the time the image arrives, hence
                                    // the weak pointer. A null image ends here too, leaving both
                                    // the placeholder and headerImage_ as they were.
                                    auto me = weak.lock();
                                    if (!me || image.isNull()) return;
                                    me->headerImage_ = image;
                                    if (auto view = me->headImageView()) view->setImage(image);
                                });
        }
    }
    if (auto field = childNameTextField()) field->setText(outside_text::text(student_->studentName));
    const auto buttons = genderButttons();
    if (buttons.size() == 2)
        profile_fields::choose(buttons, (student_->studentGender.intValue() != 0 ? buttons[0] : buttons[1]).get());
    const auto& cls = student_->classItem;
    const auto& school = student_->schoolItem;
    if (auto field = classTextField()) field->setText(cls ? outside_text::text(cls->className) : std::string());
    if (auto field = chooseSchoolTextFeild())
        field->setText(school ? outside_text::text(school->schoolName) : std::string());
    // A missing school or class resets its codes to empty strings, so those of an earlier student
    // can't linger and reach the class picker.
    schoolId_ = school ? outside_text::text(school->schoolId) : std::string();
    gradeCode_ = cls ? outside_text::text(cls->gradeNumber) : std::string();
    classIndex_ = cls ? outside_text::text(cls->gradeIndex) : std::string();
}

// Moves the selection to the tapped button, then reads the code back from the first button's
// state. Tapping the second button leaves the first unselected, so the delegate gets 0; tapping
// the first gives 1.
void GGUserInfoCell::genderButtonAction(ui::Button& sender) {
    const auto buttons = genderButttons();
    profile_fields::choose(buttons, &sender);
    const bool first = !buttons.empty() && buttons[0] && buttons[0]->isSelected();
    if (auto d = delegate()) d->didChooseChildGender(first ? 1 : 0);
}

void GGUserInfoCell::chooseSchoolAction() {
    auto chooser = ui::make<GGChooseSchoolViewController>();
    chooser->setDelegate(std::static_pointer_cast<GGChooseSchoolViewControllerDelegate>(self()));
    // The screen is held weakly and may not be inside a navigation controller; in either case the
    // chooser is dropped and nothing is shown.
    auto screen = superViewController();
    if (auto nav = screen ? screen->navigationController() : nullptr) nav->pushViewController(chooser, true);
}

// Answer of the school chooser. The field, the id and the kept school are updated before the
// delegate is called, so a delegate that reads the cell sees the new choice. A null school changes
// nothing.
void GGUserInfoCell::didSelectSchool(const std::shared_ptr<GGSchoolItem>& school) {
    if (!school) return;
    if (auto field = chooseSchoolTextFeild()) field->setText(outside_text::text(school->schoolName));
    schoolId_ = outside_text::text(school->schoolId);
    selectedSchool_ = school;
    if (auto d = delegate()) d->didChooseSchoolWithSchool(school);
}

// The delegate hears of the tap before the picker is made, and so is told even when no picker can
// be created.
void GGUserInfoCell::chooseClassButtonAction() {
    if (auto d = delegate()) d->didclickChooseClassbutton();
    auto picker = GGPickerClassView::pickerClassView();
    if (!picker) return;
    // Stays empty when no picked school is held or its type is null, so the picker can tell "no
    // type" from a type that is an empty string.
    std::optional<std::string> schoolType;
    if (selectedSchool_ && !selectedSchool_->schoolType.isNilOrNull())
        schoolType = selectedSchool_->schoolType.description();
    picker->showWithDelegate(std::static_pointer_cast<GGPickerClassViewDelegate>(self()), self(), schoolType);
    // The wheels open at the class the field shows, so OK without turning keeps it.
    picker->selectClass(gradeCode_, classIndex_);
}

// Keeps the grade code and class index as well as the name, because the next opening of the picker
// is positioned by the codes and not by the text in the field.
void GGUserInfoCell::didSelectedClassName(const std::string& className, const std::string& gradeCode,
                                          const std::string& classsIndex, const std::optional<ui::IndexPath>&) {
    if (auto field = classTextField()) field->setText(className);
    gradeCode_ = gradeCode;
    classIndex_ = classsIndex;
    if (auto d = delegate()) d->didChooseClassWithClassIndex(classsIndex, gradeCode, className);
}

void GGUserInfoCell::tapHeadImageView() { selectPhoto(); }

// Shows the sheet with the cell as delegate; the choice comes back in clickedButtonAtIndex.
void GGUserInfoCell::selectPhoto() {
    profile_fields::showPhotoSheet(std::static_pointer_cast<ui::ActionSheetDelegate>(self()));
}

void GGUserInfoCell::clickedButtonAtIndex(ui::ActionSheet&, long buttonIndex) {
    const auto source = profile_fields::photoSourceForButton(buttonIndex);
    auto screen = superViewController();
    // Some buttons may stand for no photo source; those end here, as does a tap after the screen
    // has gone. The dereferences below depend on this test.
    if (!source || !screen) return;
    profile_fields::presentPicker(imagePickerController_,
                                  std::static_pointer_cast<services::ImagePickerControllerDelegate>(self()), *source,
                                  *screen);
}

// Prefers the edited picture and falls back to the original when there was no edit. If both are
// null the avatar and headerImage_ stay unchanged, but the picker is still dismissed.
void GGUserInfoCell::didFinishPickingMediaWithInfo(services::ImagePickerController& picker,
                                                   const services::ImagePickerMediaInfo& info) {
    const ui::Image image = info.editedImage.isNull() ? info.originalImage : info.editedImage;
    if (!image.isNull()) {
        // Shown small, uploaded at full size.
        headerImage_ = image;
        if (auto avatar = headImageView()) avatar->setImage(image.resized({kAvatarSide, kAvatarSide}));
    }
    profile_fields::dismissPicker(picker);
}

// Cancelling only closes the picker; the picture chosen or loaded before is kept.
void GGUserInfoCell::imagePickerControllerDidCancel(services::ImagePickerController& picker) {
    profile_fields::dismissPicker(picker);
}

void GGUserInfoCell::contactButtonAction() { openContactPicker(); }

// The cell passes itself as receiver, and the picked number arrives in selectContactPhone.
void GGUserInfoCell::openContactPicker() { FeatureRoutes::pushPhoneContactPicker(superViewController(), self()); }

// Puts the number into the field only; the delegate isn't called for a phone.
void GGUserInfoCell::selectContactPhone(const std::string& phone) {
    if (auto field = headTeacherTextField()) field->setText(phone);
}

// Reports the name once editing ends, not on each keystroke. The phone field also ends up here, as
// it shares this delegate, and is ignored.
void GGUserInfoCell::textFieldDidEndEditing(ui::TextField& field) {
    if (&field != childNameTextField().get()) return;
    if (auto d = delegate()) d->didInputChildName(field.text());
}

std::optional<bool> GGUserInfoCell::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                  const std::string& text) {
    // Comes before the length check, so a lone blank is refused in the name and the phone alike,
    // however short the text is.
    if (profile_fields::isLoneBlank(text)) return false;
    // The fields are told apart by address; whatever isn't the name field gets the phone limit.
    const long limit = &field == childNameTextField().get() ? kNameLength : kPhoneLength;
    return GGUtil::textField(field, range, text, limit);
}
