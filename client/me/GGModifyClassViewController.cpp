/*
 * Runs the form on which a class and its head teacher's phone number are chosen and submitted, or
 * the class is left. loadView builds the views through a registered nib builder, connect stores
 * them, and viewDidLoad then styles and fills them. The picker puts a name into the class field
 * and its codes into gradeIndex_ and classIndex_; the request sends the codes, so name and codes
 * must change together. The reply's flag decides whether the screen closes or stays for another
 * try. Whether role_ is set decides which class the form starts from and whether a school is
 * required.
 */
#include "me/GGModifyClassViewController.h"

#include <cstdint>
#include <mutex>

#include "common/FeatureRoutes.h"
#include "common/GGPickerClassView.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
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
using Screen = GGModifyClassViewController;

constexpr ui::Color kModifyClassBorder = ui::Color::rgb255(192, 192, 192);
constexpr double kModifyClassRow = 44;

std::shared_ptr<ui::Label> caption(ui::View& box, double top, const std::string& text) {
    auto label = ui::make<ui::Label>(ui::Rect{16, top, 60, kModifyClassRow});
    label->setText(text);
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(ui::Color::rgb255(102, 102, 102));
    box.addSubview(label);
    return label;
}

std::shared_ptr<ui::TextField> field(ui::View& box, const ui::Rect& frame, const std::string& placeholder) {
    auto f = ui::make<ui::TextField>(frame);
    f->setFont(ui::Font::systemFont(15));
    f->setPlaceholder(placeholder);
    box.addSubview(f);
    return f;
}

// Lays the form out by hand from the screen width and collects the views the screen needs later in
// Outlets. Without an owner the views are still built and given to the nib, but nothing is
// connected.
void buildGGModifyClassViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<Screen>();
    const double width = ui::Screen::main().bounds().width();
    auto root = ui::make<ui::View>(ui::Screen::main().bounds());
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    Screen::Outlets o;

    // The box starts at -1 and is 2 wider than the screen, so the left and right sides of its
    // border fall outside and only the top and bottom lines show. Its height is 2 * 44 + 1 = 89,
    // so it ends at 104, and the phone box at 119 leaves the same gap of 15 as above.
    auto input = ui::make<ui::View>(ui::Rect{-1, 15, width + 2, 2 * kModifyClassRow + 1});
    input->setBackgroundColor(ui::Color::white());
    root->addSubview(input);
    caption(*input, 0, "学校");
    auto school = field(*input, {80, 0, width - 96, kModifyClassRow}, "");
    // The field only displays. The button added after it lies on top, covers the whole row and
    // takes the tap.
    school->setUserInteractionEnabled(false);
    input->addSubview(actionButton(owner, {0, 0, width + 2, kModifyClassRow}, &Screen::schoolButtonAction));
    // Takes up one unit between the rows, which is why the class row starts at 45. setupSubView
    // later thins the line to 0.5 without moving that row.
    auto separator = ui::make<ui::View>(ui::Rect{16, kModifyClassRow, width - 14, 1});
    separator->setBackgroundColor(kModifyClassBorder);
    input->addSubview(separator);
    caption(*input, kModifyClassRow + 1, "班级");
    auto klass = field(*input, {80, kModifyClassRow + 1, width - 96, kModifyClassRow}, "请选择班级");
    // The class cannot be typed: free text here would no longer match the codes in gradeIndex_ and
    // classIndex_ that are sent.
    klass->setUserInteractionEnabled(false);
    auto classButton =
        actionButton(owner, {0, kModifyClassRow + 1, width + 2, kModifyClassRow}, &Screen::classButtonAction);
    input->addSubview(classButton);

    auto phoneBox = ui::make<ui::View>(ui::Rect{-1, 119, width + 2, kModifyClassRow});
    phoneBox->setBackgroundColor(ui::Color::white());
    root->addSubview(phoneBox);
    // Ends 8 units before the contact button. On a width of 320 the field runs from 16 to 246 and
    // the button from 254 to 310.
    auto phone = field(*phoneBox, {16, 0, width - 90, kModifyClassRow}, "班主任手机号码");
    phone->setKeyboardType(ui::KeyboardType::NumberPad);
    auto contact = actionButton(owner, {width - 66, 7, 56, 30}, &Screen::contactButtonAction);
    contact->setTitle("通讯录", ui::ControlState::Normal);
    contact->setTitleColor(ui::Color::rgb255(29, 192, 138), ui::ControlState::Normal);
    contact->titleLabel()->setFont(ui::Font::systemFont(14));
    phoneBox->addSubview(contact);

    auto note = ui::make<ui::Label>(ui::Rect{16, 170, width - 32, 20});
    note->setFont(ui::Font::systemFont(12));
    note->setTextColor(ui::Color::rgb255(153, 153, 153));
    root->addSubview(note);

    auto leave = actionButton(owner, {-1, 215, width + 2, kModifyClassRow}, &Screen::deleteClassButtonAction);
    leave->setBackgroundColor(ui::Color::white());
    leave->setTitle("退出班级", ui::ControlState::Normal);
    leave->setTitleColor(ui::Color::rgb255(230, 70, 70), ui::ControlState::Normal);
    root->addSubview(leave);

    o.inputView = input;
    o.phoneView = phoneBox;
    o.separatorView = separator;
    o.school = school;
    o.klass = klass;
    o.phone = phone;
    o.classButton = classButton;
    o.contactButton = contact;
    o.deleteButton = leave;
    o.note = note;
    // The outlets are stored before the view is set, so they are in place by the time the screen
    // has a view.
    if (owner) {
        owner->connect(o);
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

// Accepts null, so setupSubView can pass its outlets without testing them first.
void border(const std::shared_ptr<ui::View>& view) {
    if (!view) return;
    view->layer().setBorderWidth(0.5);
    view->layer().setBorderColor(kModifyClassBorder);
}

}  // namespace

GGModifyClassViewController::~GGModifyClassViewController() = default;

std::shared_ptr<GGModifyClassViewController> GGModifyClassViewController::selfScreen() {
    return std::static_pointer_cast<GGModifyClassViewController>(shared_from_this());
}

void GGModifyClassViewController::connect(const Outlets& o) {
    inputView_ = o.inputView;
    phoneView_ = o.phoneView;
    separatorView_ = o.separatorView;
    schoolTextField_ = o.school;
    classTextFiled_ = o.klass;
    headerTeacherTextField_ = o.phone;
    classButton_ = o.classButton;
    contactButton_ = o.contactButton;
    deleteClassButton_ = o.deleteButton;
    noteLabel_ = o.note;
}

void GGModifyClassViewController::loadView() {
    static std::once_flag registered;
    // The registry is shared by the whole process, so the builder is registered once, however many
    // of these screens are opened.
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGModifyClassViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    // Falls back to the base class when loading the nib left the screen without a view.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGModifyClassViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setupSubView();
    initUserProfile();
}

void GGModifyClassViewController::setupSubView() {
    std::weak_ptr<GGModifyClassViewController> weak = selfScreen();
    // The bar item belongs to the screen and keeps this callback. A strong pointer in it would
    // form a cycle, and the screen would never be freed.
    configRightItemWithTitle("提交", [weak] {
        if (auto self = weak.lock()) self->updateClassProfile();
    });
    configTitleViewWithText(kTitle);
    if (auto note = noteLabel()) note->setText(kNote);
    border(inputView());
    border(phoneView());
    border(deleteClassButton());
    if (auto separator = separatorView()) QVView::setHeight(*separator, 0.5);
    // Makes the screen answer shouldChangeCharactersInRange for this field; without it the typing
    // limit would not be applied.
    if (auto phone = headerTeacherTextField())
        phone->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(selfScreen()));
}

// With a role_ the form starts from classItem_, and the leave button shows only when there is one.
// Without a role_ it starts from the student's class and the leave button stays hidden. When
// neither class exists, the class and phone fields and both codes are left untouched.
void GGModifyClassViewController::initUserProfile() {
    if (auto f = schoolTextField()) {
        f->setText(school_ ? shownText(school_->schoolName) : std::string());
        f->setPlaceholder(lacksSchool() ? std::string(kNoSchoolPlaceholder) : std::string());
    }
    auto leave = deleteClassButton();
    // The names do not line up: gradeIndex_ takes the item's gradeNumber, and classIndex_ takes
    // the item's gradeIndex. The request sends them as "grade" and "index" in that order, so
    // swapping them to match the names would submit another class.
    auto fillFrom = [this](const GGClassItem& item) {
        gradeIndex_ = item.gradeNumber;
        classIndex_ = item.gradeIndex;
        if (auto f = classTextFiled()) f->setText(shownText(item.className));
        if (auto f = headerTeacherTextField()) f->setText(outside_text::text(item.headerTeacherPhoneNumber));
    };
    if (role_) {
        if (leave) leave->setHidden(!classItem_);
        if (classItem_) fillFrom(*classItem_);
        return;
    }
    if (leave) leave->setHidden(true);
    if (student_ && student_->classItem) fillFrom(*student_->classItem);
}

// --- The school and the class ---

// A teacher's class is found by its school; a child's is known by its own id.
bool GGModifyClassViewController::lacksSchool() const {
    // False whenever role_ is unset, even with no school at all. With a role_ it is true both when
    // school_ is missing and when its id is empty.
    return role_ && !(school_ && !GGUtil::stringIsEmpty(school_->schoolId));
}

// The school cannot be changed here. The tap only explains why it is missing and does nothing when
// there is one.
void GGModifyClassViewController::schoolButtonAction(ui::Control*) {
    if (lacksSchool()) widgets::ProgressPrompt::showWarning(kNoSchoolText);
}

void GGModifyClassViewController::classButtonAction(ui::Control*) {
    // Closes the number pad first so that it does not cover the picker.
    if (auto v = view()) v->endEditing(true);
    auto picker = GGPickerClassView::pickerClassView();
    if (!picker) return;
    // Stays empty when the school or its type is unknown, and the picker is then shown without a
    // type.
    std::optional<std::string> type;
    if (school_ && !school_->schoolType.isNilOrNull()) type = school_->schoolType.description();
    picker->showWithDelegate(std::static_pointer_cast<GGPickerClassViewDelegate>(selfScreen()), view(), type);
    // The wheels open at the class the field shows, so OK without turning keeps it.
    if (!gradeIndex_.isNilOrNull()) picker->selectClass(gradeIndex_.description(), classIndex_.description());
}

// Changes the form only; nothing is sent until the user submits. Both codes are replaced together,
// because classButtonAction tests gradeIndex_ alone before it passes the pair back to the picker.
void GGModifyClassViewController::didSelectedClassName(const std::string& className, const std::string& gradeCode,
                                                       const std::string& classIndex,
                                                       const std::optional<ui::IndexPath>&) {
    if (auto f = classTextFiled()) f->setText(className);
    gradeIndex_ = Value(gradeCode);
    classIndex_ = Value(classIndex);
}

// --- The head teacher's number ---

std::optional<bool> GGModifyClassViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                               const std::string& replacement) {
    // The return key arrives as "\n" and is let through before the limit is tested. Fields other
    // than the phone number are not limited.
    if (replacement == "\n") return true;
    if (&field != headerTeacherTextField().get()) return true;
    return TeacherPhoneField::fits(field.text(), range, replacement);
}

void GGModifyClassViewController::contactButtonAction(ui::Control*) {
    // The phone address-book picker answers in selectContactPhone.
    auto self = std::static_pointer_cast<GGModifyClassViewController>(shared_from_this());
    FeatureRoutes::pushPhoneContactPicker(self, self);
}

// Text set from code does not pass through shouldChangeCharactersInRange, so a number from the
// address book is first checked by validateMobile on submitting.
void GGModifyClassViewController::selectContactPhone(const std::string& phone) {
    if (auto f = headerTeacherTextField()) f->setText(phone);
}

// --- Submitting ---

void GGModifyClassViewController::updateClassProfile() {
    auto classField = classTextFiled();
    auto phoneField = headerTeacherTextField();
    const std::string className = classField ? classField->text() : std::string();
    const std::string phone = phoneField ? phoneField->text() : std::string();
    // No class is found without its school: the server would only refuse it.
    if (lacksSchool()) {
        widgets::ProgressPrompt::showWarning(kNoSchoolText);
        return;
    }
    // The checks run one by one and stop at the first that fails, so the user sees a single
    // warning. An empty number is tested before its format to get a message of its own.
    if (GGUtil::stringIsEmpty(Value(className))) {
        widgets::ProgressPrompt::showWarning("请选择班级");
        return;
    }
    if (GGUtil::stringIsEmpty(Value(phone))) {
        widgets::ProgressPrompt::showWarning("请填写班主任手机号码");
        return;
    }
    if (!GGUtil::validateMobile(phone)) {
        widgets::ProgressPrompt::showWarning("手机号码格式不对");
        return;
    }
    if (auto v = view()) v->endEditing(true);

    Value id;
    // After a failed verification the id the server returned then takes precedence over the
    // others, so the next try refers to that same record.
    if (!failureClassId_.isNil()) {
        id = failureClassId_;
    } else {
        // With a student the id comes from the student's class and is nil when there is none;
        // without a student it is classId_. The next line overrides both when role_ and classItem_
        // are set.
        id = student_ ? (student_->classItem ? student_->classItem->classId : Value()) : classId_;
        if (role_ && classItem_) id = classItem_->classId;
    }
    // A nil value is sent as an empty string, so the request carries all five keys even for a
    // first class that has no id yet.
    auto orBlank = [](const Value& v) { return v.isNil() ? Value(std::string()) : v; };
    foundation::Dictionary parameters{{"id", orBlank(id)},
                                      {"schoolId", orBlank(school_ ? school_->schoolId : Value())},
                                      {"grade", orBlank(gradeIndex_)},
                                      {"index", orBlank(classIndex_)},
                                      {"teacherPhone", Value(phone)}};
    std::weak_ptr<GGModifyClassViewController> weak = selfScreen();
    // A refusal's text still shows when the screen has closed meanwhile.
    ScreenRequest::post(kValidPath, Value(std::move(parameters)))
        .spinner()
        .heardAfterClose()
        .send(*this, [weak](ReplyEnvelope& reply) {
            auto self = weak.lock();
            // A reply without a flag changes nothing, and neither does one that comes after the
            // screen is gone.
            if (!self || reply.payload("flag").isNilOrNull()) return;
            self->hadleSubmitResultWithFlag(reply.payload("flag").integerValue(), reply.reply());
        });
}

// Flag 0 means submitted and waiting for the school, 1 verified, 2 refused. The first two tell the
// delegate and close the screen, 2 keeps it open, and another flag is ignored.
void GGModifyClassViewController::hadleSubmitResultWithFlag(long long flag, const Value& record) {
    auto classField = classTextFiled();
    const std::string className = classField ? classField->text() : std::string();
    switch (flag) {
        case 0:
        case 1:
            if (auto d = delegate()) d->didSuccessfullModifyClass();
            // A waiting class waits on a person at the school, not on a moment: say so.
            widgets::ProgressPrompt::showSuccess(className + (flag == 0 ? "已提交，等待学校确认" : "验证成功"));
            updateUserInformationShouldPop(true);
            break;
        case 2:
            widgets::ProgressPrompt::showWarning(className + "验证失败，请重新填写班级信息");
            // Kept for the next updateClassProfile. If it is nil, that call picks the id in the
            // usual way.
            failureClassId_ = record["classObjId"];
            // The user's data is reloaded after a refusal too, but the form stays open for
            // correction.
            updateUserInformationShouldPop(false);
            break;
        default: break;
    }
}

void GGModifyClassViewController::updateUserInformationShouldPop(bool pop) {
    std::weak_ptr<GGModifyClassViewController> weak = selfScreen();
    // The server has taken the change: the screen closes at once instead of waiting for the
    // reload, whose reply the rest of the app picks up when it comes.
    MeUserReply::reloadUser(*this, kMyInfoPath, [weak] {
        auto self = weak.lock();
        // Runs even when the screen is gone, which is the usual case after a pop: the topic list
        // and the contacts still have to learn of the change. The notification then carries an
        // empty value in place of the screen.
        foundation::NotificationCenter::defaultCenter().post(
            NOTI_RELOAD_TOPIC_LIST, self ? Value(std::static_pointer_cast<foundation::Object>(self)) : Value());
        auto& defaults = foundation::UserDefaults::standard();
        defaults.setBool(SessionStore::kShouldReloadContactKey, true);
        defaults.synchronize();
    });
    if (!pop) return;
    auto nav = navigationController();
    // The reply may come after the user has gone back or opened another screen. Popping without
    // this test would close whichever screen is on top by then.
    if (nav && nav->topViewController().get() == this) nav->popViewController(true);
}

// --- Leaving the class ---

void GGModifyClassViewController::deleteClassButtonAction(ui::Control*) {
    std::weak_ptr<GGModifyClassViewController> weak = selfScreen();
    widgets::BlockAlertView::show(
        "提示", "您确定退出此班级？", std::string("取消"), {"退出"},
        [weak](long) {
            // The class is looked up when the user confirms, not when the alert opens, so nothing
            // is sent if the screen or its class is gone by then.
            auto self = weak.lock();
            if (self && self->classItem()) self->exitClassWithClassid(self->classItem()->classId);
        },
        nullptr);
}

void GGModifyClassViewController::exitClassWithClassid(const Value& classId) {
    foundation::Dictionary parameters{{"classObjId", classId.isNil() ? Value(std::string()) : classId}};
    std::weak_ptr<GGModifyClassViewController> weak = selfScreen();
    ScreenRequest::get(kExitPath, Value(std::move(parameters)))
        .spinner()
        .heardAfterClose()
        .send(*this, [weak](ReplyEnvelope&) {
            // Said before the weak pointer is tested, so the user learns of the result even after
            // closing the screen.
            widgets::ProgressPrompt::showSuccess("退出班级成功");
            if (auto self = weak.lock()) self->updateUserInformationShouldPop(true);
        });
}
