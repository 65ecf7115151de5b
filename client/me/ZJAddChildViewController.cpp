/*
 * Runs the form that registers a child, from building its views to sending the request. The
 * school, class and address-book screens report back through delegate methods, which fill the
 * fields and keep the chosen school, grade and class beside them. Choosing a school resets the
 * grade and class, since those belong to the school before. Submitting checks the phone number,
 * then looks for blanks, and sends the typed texts with the kept choices. The reply's user is
 * stored even when the form has closed by then.
 */
#include "me/ZJAddChildViewController.h"

#include <cstdint>
#include <mutex>

#include "common/FeatureRoutes.h"
#include "common/GGPickerClassView.h"
#include "core/NSString+Blank.h"
#include "core/SessionStore.h"
#include "ext/NSString+ZJCheck.h"
#include "foundation/Value.h"
#include "kit/ScreenRequest.h"
#include "me/ActionButton.h"
#include "me/MeUserReply.h"
#include "me/TeacherPhoneField.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "widgets/BlockAlertView.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;
using AddChildScreen = ZJAddChildViewController;

constexpr double kAddChildRow = 44;

// One white row with its caption and field; a button over it when the row is chosen, not
// typed.
std::shared_ptr<ui::TextField> addChildRow(ui::View& root, double top, const std::string& caption,
                                           const std::string& placeholder, bool typed) {
    const double width = root.bounds().width();
    // One point wider than the root on both sides, so the left and right borders fall outside it:
    // at width 320 the box runs from -1 to 321 and just the top and bottom lines show.
    auto box = ui::make<ui::View>(ui::Rect{-1, top, width + 2, kAddChildRow});
    box->setBackgroundColor(ui::Color::white());
    box->layer().setBorderWidth(0.5);
    box->layer().setBorderColor(ui::Color::rgb255(192, 192, 192));
    root.addSubview(box);
    auto label = ui::make<ui::Label>(ui::Rect{16, 0, 90, kAddChildRow});
    label->setText(caption);
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(ui::Color::rgb255(102, 102, 102));
    box->addSubview(label);
    // Starts where the caption ends (16 + 90 = 106) and leaves 14 points of the root's width free:
    // at 320 it is 200 wide and ends at 306.
    auto field = ui::make<ui::TextField>(ui::Rect{106, 0, width - 120, kAddChildRow});
    field->setFont(ui::Font::systemFont(15));
    field->setPlaceholder(placeholder);
    // A row that is chosen ignores touches in its field; the button laid over it takes the tap
    // instead.
    field->setUserInteractionEnabled(typed);
    box->addSubview(field);
    return field;
}

// Lays a button over the whole row of a field. It copies the frame of the field's box, which is in
// root's coordinates, so the field must already sit in a box that is a direct child of this same
// root. Added after the box, the button lies above it.
std::shared_ptr<ui::Button> over(ui::View& root, const std::shared_ptr<ui::TextField>& field,
                                 const std::shared_ptr<AddChildScreen>& owner,
                                 void (AddChildScreen::*action)(ui::Control*)) {
    auto b = actionButton(owner, field->superview()->frame(), action);
    root.addSubview(b);
    return b;
}

void buildZJAddChildViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<AddChildScreen>();
    auto scroll = ui::make<ui::ScrollView>(ui::Screen::main().bounds());
    scroll->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    AddChildScreen::Outlets o;
    auto name = addChildRow(*scroll, 15, "孩子姓名", "请输入孩子姓名", true);
    auto school = addChildRow(*scroll, 74, "学校", "请选择学校", false);
    // Moved up half a point so that its top border covers the bottom border of the school row: 74
    // + 44 - 0.5 = 117.5. Otherwise the two lines would show as one of double thickness.
    auto klass = addChildRow(*scroll, 74 + kAddChildRow - 0.5, "班级", "请选择班级", false);
    auto phone = addChildRow(*scroll, 177, "班主任手机", "请输入班主任手机号码", true);
    phone->setKeyboardType(ui::KeyboardType::NumberPad);
    const double width = scroll->bounds().width();
    // The field reaches the address-book button, and its hint is a size smaller than what is
    // typed, so the whole hint shows beside the button.
    phone->setFrame({106, 0, width - 176, kAddChildRow});
    ui::TextAttributes hint;
    hint.font = ui::Font::systemFont(13);
    phone->setAttributedPlaceholder(ui::AttributedString("请输入班主任手机号码", hint));
    auto contact = ui::Button::withType(ui::ButtonType::Custom);
    // In the row's own coordinates, because the button is added to the phone's box. At width 320
    // it starts at 254, while the phone field ends at 106 + 144 = 250, so the two don't overlap; 7
    // above and below centres its 30 points in the row of 44.
    contact->setFrame({width - 66, 7, 56, 30});
    contact->setTitle("通讯录", ui::ControlState::Normal);
    contact->setTitleColor(ui::Color::rgb255(29, 192, 138), ui::ControlState::Normal);
    contact->titleLabel()->setFont(ui::Font::systemFont(14));
    if (owner) {
        contact->addTarget<AddChildScreen>(
            owner, ui::ControlEvent::TouchUpInside,
            [](AddChildScreen& s, ui::Control& sender) { s.contactButtonAction(&sender); });
    }
    phone->superview()->addSubview(contact);
    auto submit = ui::Button::withType(ui::ButtonType::Custom);
    submit->setFrame({16, 251, width - 32, 44});
    submit->setBackgroundColor(ui::Color::rgb255(29, 192, 138));
    submit->layer().setCornerRadius(4);
    submit->setTitle("提交", ui::ControlState::Normal);
    submit->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    if (owner) {
        submit->addTarget<AddChildScreen>(owner, ui::ControlEvent::TouchUpInside,
                                          [](AddChildScreen& s, ui::Control& sender) { s.submitDidClick(&sender); });
    }
    scroll->addSubview(submit);
    o.name = name;
    o.school = school;
    o.klass = klass;
    o.phone = phone;
    o.schoolButton = over(*scroll, school, owner, &AddChildScreen::schoolDidClick);
    o.classButton = over(*scroll, klass, owner, &AddChildScreen::classDidClick);
    o.submitButton = submit;
    // connect keeps weak references, so setView matters for them too: the scroll view held by the
    // screen keeps the fields and buttons alive after the builder ends.
    if (owner) {
        owner->connect(o);
        owner->setView(scroll);
    }
    nib.addTopLevel(scroll);
}

}  // namespace

ZJAddChildViewController::~ZJAddChildViewController() = default;

// Needs the screen to be held by a shared_ptr already, so it can't be used in the constructor,
// where shared_from_this throws.
std::shared_ptr<ZJAddChildViewController> ZJAddChildViewController::selfScreen() {
    return std::static_pointer_cast<ZJAddChildViewController>(shared_from_this());
}

std::shared_ptr<ui::ScrollView> ZJAddChildViewController::scrollView() {
    // Null before the view is loaded, and also when the loaded view is not a scroll view, so
    // callers have to test the result.
    return std::dynamic_pointer_cast<ui::ScrollView>(isViewLoaded() ? view() : nullptr);
}

void ZJAddChildViewController::connect(const Outlets& o) {
    nameTextFiled_ = o.name;
    schoolTextFiled_ = o.school;
    classTextFiled_ = o.klass;
    phoneText_ = o.phone;
    schoolButton_ = o.schoolButton;
    classButton_ = o.classButton;
    submitButton_ = o.submitButton;
}

void ZJAddChildViewController::loadView() {
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildZJAddChildViewControllerNib); });
    // The builder receives this screen as its owner and sets the view on it; the base class steps
    // in when that left no view.
    ui::NibRegistry::load(kNibName, selfScreen());
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void ZJAddChildViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    configTitleViewWithText(kTitle);
    auto me = selfScreen();
    // The school and class fields get no delegate, as their text is set by code and not typed.
    for (const auto& field : {nameTextFiled(), phoneText()}) {
        if (field) field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(me));
    }
    if (auto scroll = scrollView()) {
        // Thirty points taller than the visible area, so the form can scroll even where it would
        // fit: a height of 480 gives 510. Scrolling is also what puts the keyboard away.
        scroll->setContentSize({scroll->bounds().width(), scroll->bounds().height() + 30});
        scroll->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(me));
    }
}

// Covers the two fields that can be typed in; the others never hold the keyboard.
void ZJAddChildViewController::resignFields() {
    if (auto f = nameTextFiled()) f->resignFirstResponder();
    if (auto f = phoneText()) f->resignFirstResponder();
}

// --- School and class ---

void ZJAddChildViewController::schoolDidClick(ui::Control*) {
    resignFields();
    auto chooser =
        FeatureRoutes::schoolChooser(std::static_pointer_cast<GGChooseSchoolViewControllerDelegate>(selfScreen()));
    if (auto nav = navigationController()) nav->pushViewController(chooser, true);
}

// Runs for the same school chosen again as well. The emptied class text makes hasBlankInfo refuse
// the form until a class is picked, and the null grade keeps classDidClick from turning the wheels
// to a class of the former school. A null school also empties the school text, and classDidClick
// then asks for a school first.
void ZJAddChildViewController::didSelectSchool(const std::shared_ptr<GGSchoolItem>& school) {
    schoolItem_ = school;
    if (auto f = schoolTextFiled())
        f->setText(school && !school->schoolName.isNilOrNull() ? school->schoolName.description() : std::string());
    if (auto f = classTextFiled()) f->setText("");
    gradeIndex_ = Value();
    classIndex_ = Value();
}

void ZJAddChildViewController::classDidClick(ui::Control*) {
    resignFields();
    if (!schoolItem_) {
        widgets::ProgressPrompt::showWarning("请先选择孩子所在学校");
        return;
    }
    auto picker = GGPickerClassView::pickerClassView();
    if (!picker) return;
    std::optional<std::string> type;
    // Stays empty when the school has no type, and the picker is then told so rather than given an
    // empty string.
    if (!schoolItem_->schoolType.isNilOrNull()) type = schoolItem_->schoolType.description();
    picker->showWithDelegate(std::static_pointer_cast<GGPickerClassViewDelegate>(selfScreen()), view(), type);
    // The wheels open at the class the field shows, so OK without turning keeps it.
    if (!gradeIndex_.isNilOrNull()) picker->selectClass(gradeIndex_.description(), classIndex_.description());
}

void ZJAddChildViewController::didSelectedClassName(const std::string& className, const std::string& gradeCode,
                                                    const std::string& classIndex,
                                                    const std::optional<ui::IndexPath>&) {
    if (auto f = classTextFiled()) f->setText(className);
    // Grade and class are set together here and cleared together in didSelectSchool, which is why
    // classDidClick tests just the grade before using both.
    gradeIndex_ = Value(gradeCode);
    classIndex_ = Value(classIndex);
}

// --- The head teacher's number ---

std::optional<bool> ZJAddChildViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                            const std::string& replacement) {
    // The limit applies to the phone field alone; the name takes any change. With 11 digits
    // present, replacing 3 by 2 gives 11 - 3 + 2 = 10 and is accepted, while inserting one more
    // gives 12 and is refused.
    if (&field != phoneText().get()) return true;
    return TeacherPhoneField::fits(field.text(), range, replacement);
}

void ZJAddChildViewController::contactButtonAction(ui::Control*) {
    // The phone address-book picker answers in selectContactPhone.
    auto self = std::static_pointer_cast<ZJAddChildViewController>(shared_from_this());
    FeatureRoutes::pushPhoneContactPicker(self, self);
}

void ZJAddChildViewController::selectContactPhone(const std::string& phone) {
    // The field's text is what counts later: submitDidClick checks and sends it and overwrites
    // phoneNumber_, so a picked number that is edited afterwards goes out as edited.
    if (auto f = phoneText()) f->setText(phone);
    phoneNumber_ = phone;
}

void ZJAddChildViewController::scrollViewDidScroll(ui::ScrollView& scrollView) { scrollView.endEditing(true); }

// --- Submitting ---

bool ZJAddChildViewController::hasBlankInfo() const {
    for (const auto& field : {nameTextFiled(), phoneText(), schoolTextFiled(), classTextFiled()}) {
        // One blank field settles the answer. A field that no longer exists is tested as a null
        // value instead of being skipped.
        if (isBlankString(field ? Value(field->text()) : Value())) return true;
    }
    return false;
}

void ZJAddChildViewController::submitDidClick(ui::Control*) {
    resignFields();
    auto phone = phoneText();
    const std::string phoneText = phone ? phone->text() : std::string();
    // Checked before the blanks, so a wrong number is reported first and its field gets the
    // keyboard back, even when other fields are still empty.
    if (!checkPhoneNumInput(phoneText)) {
        widgets::ProgressPrompt::showWarning("请填写正确手机号!");
        if (phone) phone->becomeFirstResponder();
        return;
    }
    if (hasBlankInfo()) {
        widgets::BlockAlertView::show("错误", "填入信息不完整", std::nullopt, {"确定"}, nullptr, nullptr);
        return;
    }
    auto name = nameTextFiled();
    nameString_ = name ? name->text() : std::string();
    phoneNumber_ = phoneText;
    foundation::Dictionary parameters{
        {"name", Value(nameString_)},
        {"schoolId", schoolItem_ ? schoolItem_->schoolId : Value()},
        {"grade", Value(gradeIndex_.integerValue())},
        {"index", Value(classIndex_.integerValue())},
        {"teacherPhone", Value(phoneNumber_)},
    };
    // Taken before sending, so storeUser can tell whether the reply still belongs to the session
    // that asked.
    const std::uint64_t generation = SessionStore::generation();
    // The handler may run after the screen has closed; a weak reference keeps the waiting request
    // from holding the screen alive.
    std::weak_ptr<ZJAddChildViewController> weak = selfScreen();
    ScreenRequest::post(kPath, Value(std::move(parameters)))
        .spinner()
        .heardAfterClose()
        .send(*this, [weak, generation](ReplyEnvelope& reply) {
            widgets::ProgressPrompt::showSuccess("添加成功");
            // Comes before the screen is looked up, so the new user is stored even if the screen
            // is gone. Moved below the return, a closed form would leave the signed-in user
            // without the child.
            MeUserReply::storeUser(generation, reply.payload("user"));
            auto self = weak.lock();
            if (!self) return;
            if (auto nav = self->navigationController()) nav->popViewController(true);
        });
}
