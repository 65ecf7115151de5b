/*
 * Runs the profile form, which has two shapes chosen by the current user's role: staff get a
 * header, a list of class rows and a footer, parents a shorter header and one child row. Choices
 * from buttons and pickers land in members, getParameter checks them and builds the body, and a
 * chosen picture is uploaded before the body is posted. For a platform account the original school
 * and class names are kept aside, and comparing the choices with them sets the flag that leaves
 * the head teacher's phone out. The two class lists share one row index and must change together.
 */
#include "shell/GGUserInfoViewController.h"

#include "common/GGPickSubjectView.h"
#include "common/GGPickerClassView.h"
#include "core/GGAPIUtil.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/OutsideText.h"
#include "core/ReplyEnvelope.h"
#include "core/SessionStore.h"
#include "foundation/NotificationCenter.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "services/AnalyticsReporter.h"
#include "shell/GGAppDelegate.h"
#include "shell/GGChooseSchoolViewController.h"
#include "shell/GGTeacherInfoCell.h"
#include "shell/GGUserInfoCell.h"
#include "shell/ProfileFields.h"
#include "shell/ScreenNib.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "widgets/KeyboardAvoidingTableView.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

constexpr ui::Color kBarColor = ui::Color::rgb255(56, 204, 158);
constexpr ui::Color kUserInfoGround = ui::Color::rgb255(242, 242, 242);
constexpr ui::Color kAvatarBorder = ui::Color::rgb255(230, 230, 230);
// The layout is drawn for a width of 320. The avatar, for one, is centred by (320 - 64) / 2 = 128
// from the left.
constexpr double kUserInfoWidth = 320;

std::shared_ptr<ui::Label> rowLabel(const ui::Rect& frame, const std::string& text) {
    auto label = ui::make<ui::Label>(frame);
    label->setText(text);
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(ui::Color::rgb255(102, 102, 102));
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

template <class Action>
void onTap(const std::shared_ptr<ui::Button>& button, std::weak_ptr<GGUserInfoViewController> weak, Action action) {
    // The handler sits in a button that the form's own views hold, so it captures the form weakly.
    // A strong capture would close a circle and keep the form alive.
    button->addTarget(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control& sender) {
        if (auto me = weak.lock()) action(*me, static_cast<ui::Button&>(sender));
    });
}

// Builds the views of both shapes whatever the role. The headers and the footer are not attached
// to the table here; setupTableView picks the ones that fit the user.
void buildGGUserInfoViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<GGUserInfoViewController>();
    const ui::Rect screen = ui::Screen::main().bounds();
    auto table = ui::make<widgets::KeyboardAvoidingTableView>(ui::Rect{0, 0, screen.width(), screen.height()},
                                                              ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    GGUserInfoViewController::Outlets o;
    o.tableView = table;

    // The staff header: avatar, name, gender, school, subject.
    auto header = ui::make<ui::View>(ui::Rect{0, 0, kUserInfoWidth, 300});
    header->setBackgroundColor(kUserInfoGround);
    auto ground = ui::make<ui::ImageView>(ui::Rect{0, 90, kUserInfoWidth, 200});
    header->addSubview(ground);
    auto avatar = ui::make<ui::ImageView>(ui::Rect{(kUserInfoWidth - 64) / 2, 15, 64, 64});
    header->addSubview(avatar);
    header->addSubview(rowLabel({15, 100, 50, 40}, "姓名"));
    auto name = profile_fields::makeField({65, 100, 240, 40}, "请填写您的姓名");
    header->addSubview(name);
    header->addSubview(rowLabel({15, 148, 50, 32}, "性别"));
    auto male = profile_fields::makeTitleButton({65, 148, 80, 32}, "男", true);
    auto female = profile_fields::makeTitleButton({155, 148, 80, 32}, "女", true);
    header->addSubview(male);
    header->addSubview(female);
    header->addSubview(rowLabel({15, 190, 50, 40}, "学校"));
    auto school = profile_fields::makeField({65, 190, 240, 40}, "请选择学校");
    header->addSubview(school);
    // A button with the same frame as the school field, added after it. Its tap opens the school
    // chooser, so the school id comes from a choice and not from typing. The subject field below
    // works the same way.
    auto schoolCover = profile_fields::makeCover(school->frame());
    header->addSubview(schoolCover);
    header->addSubview(rowLabel({15, 240, 50, 40}, "科目"));
    auto subject = profile_fields::makeField({65, 240, 240, 40}, "请选择科目");
    header->addSubview(subject);
    auto subjectCover = profile_fields::makeCover(subject->frame());
    header->addSubview(subjectCover);
    auto headerLine = ui::make<ui::View>(ui::Rect{0, 299, kUserInfoWidth, 1});
    headerLine->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
    header->addSubview(headerLine);

    auto footer = ui::make<ui::View>(ui::Rect{0, 0, kUserInfoWidth, 64});
    footer->setBackgroundColor(kUserInfoGround);
    auto addClass = profile_fields::makeTitleButton({15, 12, 290, 40}, "+ 添加班级", false);
    addClass->setBackgroundColor(ui::Color::white());
    profile_fields::frameField(*addClass);
    footer->addSubview(addClass);

    // The parent header: mother or father, and the nickname.
    auto parentHeader = ui::make<ui::View>(ui::Rect{0, 0, kUserInfoWidth, 110});
    parentHeader->setBackgroundColor(kUserInfoGround);
    auto parentGround = ui::make<ui::ImageView>(ui::Rect{0, 0, kUserInfoWidth, 110});
    parentHeader->addSubview(parentGround);
    parentHeader->addSubview(rowLabel({15, 12, 90, 36}, "您是孩子的"));
    auto mother = profile_fields::makeTitleButton({115, 12, 80, 36}, GGUserInfoViewController::kMother, true);
    auto father = profile_fields::makeTitleButton({205, 12, 80, 36}, GGUserInfoViewController::kFather, true);
    parentHeader->addSubview(mother);
    parentHeader->addSubview(father);
    parentHeader->addSubview(rowLabel({15, 60, 50, 40}, "昵称"));
    auto nickname = profile_fields::makeField({65, 60, 240, 40}, "您的昵称");
    parentHeader->addSubview(nickname);
    auto parentLine = ui::make<ui::View>(ui::Rect{0, 109, kUserInfoWidth, 1});
    parentLine->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
    parentHeader->addSubview(parentLine);

    o.headerView = header;
    o.teacherFooterView = footer;
    o.parentHeaderView = parentHeader;
    o.teacherHeadImageView = avatar;
    o.teacherNameTextField = name;
    // Index 0 is the button preselected for a new form and the one sent as "0" in the staff
    // request, so swapping the pair changes what is saved.
    o.genderButttons = {male, female};
    o.schoolTextField = school;
    o.subjectTextField = subject;
    o.schoolButton = schoolCover;
    o.subjectButton = subjectCover;
    o.addClassButton = addClass;
    // Mother is index 0 and father index 1. The nickname, the preselection for platform accounts
    // and the request rely on this order.
    o.parentButtons = {mother, father};
    o.nickNameTextField = nickname;
    o.inputBgImageViews = {ground, parentGround};
    o.separatorViews = {headerLine, parentLine};
    // Without an owner the views are still built and returned as a top-level object, but no button
    // gets a handler.
    if (owner) {
        std::weak_ptr<GGUserInfoViewController> weak = owner;
        for (const auto& b : {male, female})
            onTap(b, weak, [](GGUserInfoViewController& me, ui::Button& s) { me.genderButtonAction(s); });
        for (const auto& b : {mother, father})
            onTap(b, weak, [](GGUserInfoViewController& me, ui::Button& s) { me.parentButtonAction(s); });
        onTap(schoolCover, weak, [](GGUserInfoViewController& me, ui::Button&) { me.chooseSchoolButtonAction(); });
        onTap(subjectCover, weak, [](GGUserInfoViewController& me, ui::Button&) { me.subjectButtonAction(); });
        onTap(addClass, weak, [](GGUserInfoViewController& me, ui::Button&) { me.addClassButtonAction(); });
        // Moves the outlets away, so nothing may read `o` after this line. The handlers above use
        // the local pointers instead.
        owner->setOutlets(std::move(o));
        owner->setView(table);
    }
    nib.addTopLevel(table);
}

// A button that is gone stays in the result as null instead of being skipped. Dropping it would
// shift the others, and index 1 would no longer mean the second button.
std::vector<std::shared_ptr<ui::Button>> locked(const std::vector<std::weak_ptr<ui::Button>>& weak) {
    std::vector<std::shared_ptr<ui::Button>> buttons;
    for (const auto& w : weak) buttons.push_back(w.lock());
    return buttons;
}

bool isSelected(const std::vector<std::shared_ptr<ui::Button>>& buttons, std::size_t index) {
    return index < buttons.size() && buttons[index] && buttons[index]->isSelected();
}

}  // namespace

GGUserInfoViewController::~GGUserInfoViewController() = default;

// Needs the form to be held by a shared_ptr already, so it cannot be used in the constructor or
// the destructor.
std::shared_ptr<GGUserInfoViewController> GGUserInfoViewController::self() {
    return std::static_pointer_cast<GGUserInfoViewController>(shared_from_this());
}

// Role 0, or no current user, means the parent form; another role means staff. The answer is
// worked out at each call and not stored, while the header and footer are chosen once in
// setupTableView.
bool GGUserInfoViewController::isStaffForm() const {
    auto user = GGAppDelegate::sharedDelegate()->currentUser();
    return user && user->role.intValue() != 0;
}

std::vector<std::shared_ptr<ui::Button>> GGUserInfoViewController::genderButttons() const {
    return locked(outlets_.genderButttons);
}

std::vector<std::shared_ptr<ui::Button>> GGUserInfoViewController::parentButtons() const {
    return locked(outlets_.parentButtons);
}

// Gives null for staff, for a missing table and when the table returns no child cell at section 0,
// row 0. Callers have to test it before reading the row.
std::shared_ptr<GGUserInfoCell> GGUserInfoViewController::childRow() const {
    auto table = tableView();
    if (!table || isStaffForm()) return nullptr;
    return std::dynamic_pointer_cast<GGUserInfoCell>(table->cellForRowAtIndexPath({0, 0}));
}

// --- Appearance ---

void GGUserInfoViewController::loadView() {
    screen_nib::load(*this, kNibName, buildGGUserInfoViewControllerNib);
    // Falls back to the base class's view when loading the nib left the form without one.
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

void GGUserInfoViewController::viewWillAppear(bool animated) {
    // The bar is painted first: the back button picks its chevron by the bar it sits on.
    if (auto nav = navigationController())
        nav->navigationBar()->setBackgroundImage(GGUtil::imageWithColor(kBarColor), ui::BarMetrics::Default);
    SubBaseViewController::viewWillAppear(animated);
}

void GGUserInfoViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    setupSubViews();
    // A platform account is filled from the user's stored data and skips the defaults below.
    // Otherwise the form starts with one blank class, so the staff list has a row to fill in, and
    // with the first gender selected.
    if (isZEZ_) {
        initDataFromZEZ();
        return;
    }
    teacherClasses_.push_back(std::make_shared<GGClassItem>());
    const auto genders = genderButttons();
    if (!genders.empty()) profile_fields::choose(genders, genders[0].get());
}

void GGUserInfoViewController::setupSubViews() {
    setupNavigationBar();
    setupBackgrounds();
    setupBorders();
    setupSeparators();
    setupHeadImageView();
    setupTableView();
    // Sends typing in the staff name field through shouldChangeCharactersInRange, which limits its
    // length.
    if (auto name = teacherNameTextField()) name->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self()));
}

void GGUserInfoViewController::setupNavigationBar() {
    std::weak_ptr<GGUserInfoViewController> weak = self();
    configRightItemWithTitle(kConfirm, [weak] {
        auto me = weak.lock();
        if (!me) return;
        // The role is asked at the moment of the tap, so the same button leads to the staff or the
        // parent save.
        if (me->isStaffForm()) me->handleTeacherInformation();
        else me->handlChildInformation();
    });
    configTitleViewWithText(isStaffForm() ? kStaffTitle : kParentTitle);
}

void GGUserInfoViewController::setupBackgrounds() {
    for (const auto& weak : outlets_.inputBgImageViews)
        if (auto ground = weak.lock()) ground->setImage(profile_fields::inputBackground());
}

void GGUserInfoViewController::setupBorders() {
    for (const auto& field : {teacherNameTextField(), subjectTextField(), schoolTextField()})
        if (field) profile_fields::frameField(*field);
}

void GGUserInfoViewController::setupSeparators() {
    std::vector<std::shared_ptr<ui::View>> lines;
    for (const auto& weak : outlets_.separatorViews) lines.push_back(weak.lock());
    profile_fields::thinLines(lines);
}

void GGUserInfoViewController::setupHeadImageView() {
    auto avatar = teacherHeadImageView();
    if (!avatar) return;
    avatar->layer().setBorderWidth(1);
    avatar->layer().setBorderColor(kAvatarBorder);
    avatar->layer().setCornerRadius(5);
    // Clips the picture to the rounded corners; the radius alone would shape the border and leave
    // the image square.
    avatar->layer().setMasksToBounds(true);
    avatar->setImage(ui::Image::named(kPlaceholderImage));
    // The view has to accept touches for the tap recognizer added below to fire.
    avatar->setUserInteractionEnabled(true);
    std::weak_ptr<GGUserInfoViewController> weak = self();
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget([weak](ui::GestureRecognizer&) {
        if (auto me = weak.lock()) me->didtapHeadImageView();
    });
    avatar->addGestureRecognizer(tap);
}

void GGUserInfoViewController::setupTableView() {
    auto table = tableView();
    if (!table) return;
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    table->setBackgroundColor(kUserInfoGround);
    if (isStaffForm()) {
        table->setTableHeaderView(outlets_.headerView);
        table->setTableFooterView(outlets_.teacherFooterView);
    } else {
        table->setTableHeaderView(outlets_.parentHeaderView);
    }
}

// Fills the form from the platform's data and records the original school and class as the
// baseline for later comparisons. A missing user, or one not marked as a platform user, leaves the
// form as it is.
void GGUserInfoViewController::initDataFromZEZ() {
    auto user = GGAppDelegate::sharedDelegate()->currentUser();
    if (!user || !user->isZEZUser.boolValue()) return;
    if (isStaffForm()) {
        const auto genders = genderButttons();
        if (!genders.empty()) profile_fields::choose(genders, genders[0].get());
        if (auto field = teacherNameTextField()) field->setText(user->sentUserName());
        if (auto field = subjectTextField()) field->setText(outside_text::text(user->subjectName));
        subjectCode_ = outside_text::text(user->subjectCode);
        if (user->schoolItem) {
            // schoolId_ follows later choices, while zezSchoolId_ stays as the platform's school
            // for didSelectSchool to compare with.
            schoolId_ = zezSchoolId_ = outside_text::text(user->schoolItem->schoolId);
            if (auto field = schoolTextField()) field->setText(outside_text::text(user->schoolItem->schoolName));
        }
        if (user->classItems) {
            for (const auto& item : *user->classItems) {
                // Skipped before either list grows, so a null item cannot put teacherClasses_ and
                // zezClassNames_ out of step.
                if (!item) continue;
                item->zezClasss = true;
                // Adds the user's own class object, not a copy, so a later pick overwrites the
                // name inside it. That is why the original name is stored separately as text on
                // the next line.
                teacherClasses_.push_back(item);
                zezClassNames_.push_back(outside_text::text(item->className));
            }
        }
        // Nothing has been changed yet, so the form starts out as matching the platform and asks
        // for no phone.
        shouldHideTeacherPoneTextField_ = true;
        reloadTable();
        return;
    }
    if (!user->studentItems || user->studentItems->empty() || !user->studentItems->front()) return;
    auto child = user->studentItems->front();
    childName_ = outside_text::text(child->studentName);
    // Father is the starting choice, so the nickname is the child's name followed by kFather and
    // the father button is selected to match.
    if (auto field = nickNameTextField()) field->setText(childName_ + kFather);
    const auto parents = parentButtons();
    if (parents.size() == 2) profile_fields::choose(parents, parents[1].get());
    student_ = child;
    // The baseline is copied out as text because choosing a school or class later writes into this
    // same student object. Comparing with the object itself would then find no difference.
    zezSchoolId_ = child->schoolItem ? outside_text::text(child->schoolItem->schoolId) : std::string();
    zezClassName_ = child->classItem ? outside_text::text(child->classItem->className) : std::string();
    shouldHideTeacherPoneTextField_ = true;
}

void GGUserInfoViewController::reloadTable() {
    if (auto table = tableView()) table->reloadData();
}

// --- Staff choices ---

void GGUserInfoViewController::genderButtonAction(ui::Button& sender) {
    profile_fields::choose(genderButttons(), &sender);
}

void GGUserInfoViewController::subjectButtonAction() {
    services::AnalyticsReporter::shared().event("me_subject");
    view()->endEditing(true);
    auto picker = GGPickSubjectView::pickSubjectView(self());
    if (!picker) return;
    std::optional<std::string> schoolType;
    // The type is known after a school was picked on this form. A school filled in from the
    // platform sets schoolId_ but not selectedSchool_, so the picker then gets no type.
    if (selectedSchool_ && !selectedSchool_->schoolType.isNilOrNull())
        schoolType = selectedSchool_->schoolType.description();
    picker->showWithDelegate(std::static_pointer_cast<GGPickSubjectViewDelegate>(self()), schoolType, view());
}

void GGUserInfoViewController::didSelectedSubjectName(const std::string& subjectName, const std::string& subjectCode) {
    if (auto field = subjectTextField()) field->setText(subjectName);
    // The code is what the request sends and checks; the name in the field is for display.
    subjectCode_ = subjectCode;
}

void GGUserInfoViewController::chooseSchoolButtonAction() {
    services::AnalyticsReporter::shared().event("me_school");
    auto chooser = ui::make<GGChooseSchoolViewController>();
    chooser->setDelegate(std::static_pointer_cast<GGChooseSchoolViewControllerDelegate>(self()));
    if (auto nav = navigationController()) nav->pushViewController(chooser, true);
}

void GGUserInfoViewController::didSelectSchool(const std::shared_ptr<GGSchoolItem>& school) {
    if (!school) return;
    if (auto field = schoolTextField()) field->setText(outside_text::text(school->schoolName));
    schoolId_ = outside_text::text(school->schoolId);
    selectedSchool_ = school;
    if (isZEZ_) {
        // Going back to the original school turns the flag on again. With the platform school
        // "12", picking "15" gives false and picking "12" afterwards gives true.
        shouldHideTeacherPoneTextField_ = schoolId_ == zezSchoolId_;
        reloadTable();
    }
}

void GGUserInfoViewController::addClassButtonAction() {
    services::AnalyticsReporter::shared().event("me_addclass");
    if (!isStaffForm()) return;
    teacherClasses_.push_back(std::make_shared<GGClassItem>());
    // The blank name keeps the two lists the same length, so a later row's index still finds its
    // own platform name.
    if (isZEZ_) zezClassNames_.emplace_back();
    auto table = tableView();
    if (!table) return;
    // The new class is already in the list, so its row is the size less one: adding a third class
    // gives index 2. The table insert has to come after the list has grown, because the row count
    // is read from it.
    const ui::IndexPath last{0, static_cast<int>(teacherClasses_.size()) - 1};
    table->insertRowsAtIndexPaths({last}, ui::TableViewRowAnimation::Automatic);
    // Redraws the older rows too. Going from one class to two, row 0 needs this to show its delete
    // button again.
    table->reloadData();
    table->scrollToRowAtIndexPath(last, ui::TableViewScrollPosition::Top, true);
}

bool GGUserInfoViewController::didclickChooseClassbutton(const ui::IndexPath& indexPath) {
    view()->endEditing(true);
    auto picker = GGPickerClassView::pickerClassView();
    if (!picker) return true;
    std::optional<std::string> schoolType;
    if (selectedSchool_ && !selectedSchool_->schoolType.isNilOrNull())
        schoolType = selectedSchool_->schoolType.description();
    // The row's path goes along with the picker, since didSelectedClassName ignores an answer that
    // names no row.
    picker->showWithDelegate(std::static_pointer_cast<GGPickerClassViewDelegate>(self()), view(), schoolType,
                             indexPath);
    // The wheels open at the row's class, so OK without turning keeps it.
    if (indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < teacherClasses_.size()) {
        const auto& item = teacherClasses_[static_cast<std::size_t>(indexPath.row)];
        if (item) picker->selectClass(outside_text::text(item->gradeNumber), outside_text::text(item->gradeIndex));
    }
    return true;
}

// Compares by class name, and a row without a platform name never matches. The caller must have
// checked that the row lies inside teacherClasses_.
bool GGUserInfoViewController::sameAsPlatformClass(std::size_t row) const {
    return row < zezClassNames_.size() && outside_text::text(teacherClasses_[row]->className) == zezClassNames_[row];
}

void GGUserInfoViewController::didSelectedClassName(const std::string& className, const std::string& gradeCode,
                                                    const std::string& classsIndex,
                                                    const std::optional<ui::IndexPath>& indexPath) {
    // Drops an answer without a path or for a row outside the list, which protects the indexing
    // below.
    if (!indexPath || indexPath->row < 0 || static_cast<std::size_t>(indexPath->row) >= teacherClasses_.size()) return;
    const auto row = static_cast<std::size_t>(indexPath->row);
    auto& item = teacherClasses_[row];
    item->className = Value(className);
    // The class index is stored as gradeIndex and the grade code as gradeNumber; the request sends
    // them as `index` and `grade`.
    item->gradeIndex = Value(classsIndex);
    item->gradeNumber = Value(gradeCode);
    // Rows the user added are not marked as platform classes, or have only a blank name to match,
    // so just the platform's own rows move the flag here.
    if (isZEZ_ && row < zezClassNames_.size() && item->zezClasss) {
        shouldHideTeacherPoneTextField_ = sameAsPlatformClass(row);
        reloadTable();
    }
    if (auto table = tableView()) table->reloadRowsAtIndexPaths({*indexPath}, ui::TableViewRowAnimation::None);
}

bool GGUserInfoViewController::didPickClassItem(const std::shared_ptr<GGClassItem>& item,
                                                const ui::IndexPath& indexPath) {
    if (!item || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= teacherClasses_.size()) return true;
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Replaces the whole item in the slot, so the platform mark tested next is the new item's. The
    // stored platform name stays, as the row is still the same one.
    teacherClasses_[row] = item;
    if (isZEZ_ && item->zezClasss && row < zezClassNames_.size()) {
        shouldHideTeacherPoneTextField_ = sameAsPlatformClass(row);
        reloadTable();
    }
    return true;
}

bool GGUserInfoViewController::didclickDeleteButton(const ui::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= teacherClasses_.size()) return true;
    const auto row = static_cast<std::size_t>(indexPath.row);
    teacherClasses_.erase(teacherClasses_.begin() + static_cast<long>(row));
    // Removes the same index from the platform names. Without this, deleting row 0 would leave the
    // old row 1 compared with the name of the deleted class.
    if (isZEZ_ && row < zezClassNames_.size()) zezClassNames_.erase(zezClassNames_.begin() + static_cast<long>(row));
    if (auto table = tableView()) {
        table->deleteRowsAtIndexPaths({indexPath}, ui::TableViewRowAnimation::Fade);
        // The remaining rows carry the path they were drawn with. After row 0 of three is deleted,
        // the old row 1 is row 0 and needs redrawing to report the right index.
        table->reloadData();
    }
    return true;
}

// --- Parent choices ---

void GGUserInfoViewController::updateNickname() {
    if (auto field = nickNameTextField())
        field->setText(childName_ + (isSelected(parentButtons(), 1) ? kFather : kMother));
}

void GGUserInfoViewController::parentButtonAction(ui::Button& sender) {
    // Selects first, because updateNickname reads the selection to choose the ending.
    profile_fields::choose(parentButtons(), &sender);
    updateNickname();
}

bool GGUserInfoViewController::didclickChooseClassbutton() {
    // Closes the keyboard and leaves the rest to the row, which opens its own class picker. The
    // overload with a path serves the staff rows instead.
    view()->endEditing(true);
    return true;
}

bool GGUserInfoViewController::didInputChildName(const std::string& name) {
    // The row is laid out from this student on a redraw, so the name is written back here or the
    // old one would return. childName_ is kept as well, because a new form may have no student.
    if (student_) student_->studentName = Value(name);
    childName_ = name;
    updateNickname();
    return true;
}

bool GGUserInfoViewController::didChooseChildGender(int gender) {
    // Kept as the text "1" or "0" for the next redraw; the request reads the row's buttons
    // instead.
    if (student_) student_->studentGender = Value(std::to_string(gender));
    return true;
}

bool GGUserInfoViewController::didChooseSchoolWithSchool(const std::shared_ptr<GGSchoolItem>& school) {
    // Outside a platform form there is no original school to compare with, and the request takes
    // the school id from the row itself.
    if (!isZEZ_ || !school) return true;
    if (student_) {
        if (!student_->schoolItem) student_->schoolItem = std::make_shared<GGSchoolItem>();
        // Copies the id and the name into the student's own school item, so the student does not
        // share the object that came from the chooser.
        student_->schoolItem->schoolId = school->schoolId;
        student_->schoolItem->schoolName = school->schoolName;
    }
    const bool sameSchool =
        student_ && student_->schoolItem && outside_text::text(student_->schoolItem->schoolId) == zezSchoolId_;
    const bool sameClass =
        student_ && student_->classItem && outside_text::text(student_->classItem->className) == zezClassName_;
    // Both must match the platform. With the original school "12" and class "A", choosing school
    // "15" turns the flag off, and returning to "12" turns it on if the class is still "A".
    // Without a student both tests are false.
    shouldHideTeacherPoneTextField_ = sameSchool && sameClass;
    // The redraw lays the row out from student_, so the new school has to be written before it.
    reloadTable();
    return true;
}

bool GGUserInfoViewController::didChooseClassWithClassIndex(const std::string& classIndex,
                                                            const std::string& gradeIndex,
                                                            const std::string& className) {
    if (!isZEZ_) return true;
    if (student_) {
        if (!student_->classItem) student_->classItem = std::make_shared<GGClassItem>();
        // The names cross over here: the class index fills gradeIndex, and the parameter called
        // gradeIndex holds the grade code and fills gradeNumber.
        student_->classItem->gradeIndex = Value(classIndex);
        student_->classItem->gradeNumber = Value(gradeIndex);
        student_->classItem->className = Value(className);
    }
    const bool sameSchool =
        student_ && student_->schoolItem && outside_text::text(student_->schoolItem->schoolId) == zezSchoolId_;
    const bool sameClass =
        student_ && student_->classItem && outside_text::text(student_->classItem->className) == zezClassName_;
    shouldHideTeacherPoneTextField_ = sameSchool && sameClass;
    reloadTable();
    return true;
}

// --- The table ---

int GGUserInfoViewController::numberOfRowsInSection(ui::TableView&, int) {
    // The parent form shows its one row even without a student, so there is a place to enter a new
    // child.
    return isStaffForm() ? static_cast<int>(teacherClasses_.size()) : 1;
}

std::shared_ptr<ui::TableViewCell> GGUserInfoViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                   const ui::IndexPath& path) {
    if (isStaffForm()) {
        auto cell = std::dynamic_pointer_cast<GGTeacherInfoCell>(
            table.dequeueReusableCellWithIdentifier(GGTeacherInfoCell::kReuseIdentifier));
        // The cast gives null when nothing is waiting for reuse, and a new row is then made from
        // the nib.
        if (!cell) cell = GGTeacherInfoCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto& analytics = services::AnalyticsReporter::shared();
        analytics.event("me_class");
        if (teacherClasses_.size() == 1) analytics.event("me_class");
        // The last remaining class cannot be deleted, so the staff list keeps at least one row
        // once it has one.
        if (auto remove = cell->deleteButton()) remove->setHidden(teacherClasses_.size() == 1);
        const auto row = static_cast<std::size_t>(path.row);
        cell->setClassItem(row < teacherClasses_.size() ? teacherClasses_[row] : nullptr);
        // A reused row still holds the path of its earlier place, so the path is set at every
        // draw; the delete and class picker calls use it to find the item.
        cell->setIndexPath(path);
        cell->setDelegate(std::static_pointer_cast<GGTeacherInfoCellDelegate>(self()));
        cell->setSuperViewController(self());
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<GGUserInfoCell>(
        table.dequeueReusableCellWithIdentifier(GGUserInfoCell::kReuseIdentifier));
    if (!cell) cell = GGUserInfoCell::cellFromNib();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (student_) {
        // Has to come before layoutCellViews, which reads the student. Without one the layout is
        // skipped and the row keeps what it shows.
        cell->setStudent(student_);
        cell->layoutCellViews();
    }
    cell->setDelegate(std::static_pointer_cast<GGUserInfoCellDelegate>(self()));
    cell->setSuperViewController(self());
    return cell;
}

std::optional<double> GGUserInfoViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    return isStaffForm() ? kClassRowHeight : kChildRowHeight;
}

// --- Staff avatar ---

void GGUserInfoViewController::didtapHeadImageView() { selectPhoto(); }

void GGUserInfoViewController::selectPhoto() {
    profile_fields::showPhotoSheet(std::static_pointer_cast<ui::ActionSheetDelegate>(self()));
}

void GGUserInfoViewController::clickedButtonAtIndex(ui::ActionSheet&, long buttonIndex) {
    const auto source = profile_fields::photoSourceForButton(buttonIndex);
    // A sheet button that stands for no photo source ends here with nothing changed.
    if (!source) return;
    profile_fields::presentPicker(imagePickerController_,
                                  std::static_pointer_cast<services::ImagePickerControllerDelegate>(self()), *source,
                                  *this);
}

void GGUserInfoViewController::didFinishPickingMediaWithInfo(services::ImagePickerController& picker,
                                                             const services::ImagePickerMediaInfo& info) {
    // Prefers the edited picture and falls back to the original when there was no edit.
    const ui::Image image = info.editedImage.isNull() ? info.originalImage : info.editedImage;
    if (!image.isNull()) {
        if (auto avatar = teacherHeadImageView()) avatar->setImage(image);
        // The avatar view holds a placeholder from the start, so its image alone cannot tell
        // whether a photo was chosen. This flag keeps the placeholder from being uploaded.
        headImagePicked_ = true;
    }
    profile_fields::dismissPicker(picker);
}

void GGUserInfoViewController::imagePickerControllerDidCancel(services::ImagePickerController& picker) {
    profile_fields::dismissPicker(picker);
}

std::optional<bool> GGUserInfoViewController::shouldChangeCharactersInRange(ui::TextField& field, ui::Range range,
                                                                            const std::string& text) {
    // A blank typed by itself is refused before the length check; other input is left to GGUtil
    // with the limit kNameLength.
    if (profile_fields::isLoneBlank(text)) return false;
    return GGUtil::textField(field, range, text, kNameLength);
}

// --- Saving ---

void GGUserInfoViewController::handleTeacherInformation() {
    view()->endEditing(true);
    // Checks the form before the upload, so no picture is sent for a form that could not be saved.
    // A failed check has already shown its warning.
    if (!getParameter()) return;
    auto avatar = teacherHeadImageView();
    if (headImagePicked_ && avatar && !avatar->image().isNull()) uploadImage(Value{{"type", "1"}}, avatar->image());
    else saveUserInformation();
}

void GGUserInfoViewController::handlChildInformation() {
    // Ends editing before the values are read, so that a field still being edited can report its
    // text first.
    view()->endEditing(true);
    auto row = childRow();
    if (!getParameter()) return;
    // The row keeps a chosen picture in headerImage, so a null one means there is nothing to
    // upload. imageUrl_ then goes out as it stands.
    if (row && !row->headerImage().isNull()) uploadImage(Value{{"type", "1"}}, row->headerImage());
    else saveUserInformation();
}

void GGUserInfoViewController::uploadImage(const Value& parameters, const ui::Image& image) {
    std::weak_ptr<GGUserInfoViewController> weak = self();
    ScreenRequest::postImage(kUploadPath, parameters, image.jpegData(1.0))
        .spinner()
        .send(*this, [weak](ReplyEnvelope& reply) {
            // The form may be closed while the upload runs; the weak pointer lets the reply end
            // quietly in that case.
            auto me = weak.lock();
            if (!me) return;
            const Value& url = reply.payload("image")["url"];
            if (!url.isString() || url.str().empty()) {
                // Saving without the picture the user chose would lose it silently.
                widgets::ProgressPrompt::showError(kUploadFailed);
                return;
            }
            // Set before the save, because saveUserInformation builds the body anew and takes the
            // address from here.
            me->imageUrl_ = url.str();
            me->saveUserInformation();
        });
}

void GGUserInfoViewController::saveUserInformation() {
    // Builds the body again instead of reusing the earlier check, so it includes the uploaded
    // picture's address and any edits made during the upload, which are checked once more.
    auto body = getParameter();
    if (!body) return;
    std::weak_ptr<GGUserInfoViewController> weak = self();
    // A reply that lands after a logout completes nobody's profile: the request drops it.
    ScreenRequest::post(isStaffForm() ? kTeacherPath : kParentPath, *body)
        .spinner()
        .send(*this, [weak](ReplyEnvelope& reply) {
            if (auto me = weak.lock()) me->saveReply(reply.reply());
        });
}

void GGUserInfoViewController::saveReply(const Value& reply) {
    // A reply with a `user` dictionary is stored as a complete sign-in. One with just an access
    // token replaces the token, and one with neither goes straight on to the refresh.
    if (reply["user"].isDictionary()) {
        if (!SessionStore::storeSignIn(reply)) {
            widgets::ProgressPrompt::showError("保存失败，请重试");
            // Leaves before the pop and the notifications, so the form stays open with its values
            // and the user can try again.
            return;
        }
    } else if (reply["accessToken"].isString()) {
        SessionStore::setAccessToken(reply["accessToken"].str());
    }
    GGAPIUtil::updateUserInformation();
    // Popping the form may release the last outside reference to it, and it is still sent with the
    // notifications below. This pointer keeps it alive until the end.
    auto keep = self();
    // Fetched before the pop, since a form taken off the stack may no longer find its navigation
    // controller, which is needed again for the dismissal.
    auto nav = navigationController();
    if (isEditProfile_ && nav) nav->popViewController(true);
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(NOII_RELOAD_USER_INFO, Value(std::static_pointer_cast<foundation::Object>(keep)));
    if (nav && nav->presentedViewController()) nav->dismissViewController(false);
    // An edited profile is no new sign-in: the tabs are already shown.
    if (!isEditProfile_) center.post(NOTI_LOGIN_SUCCESS, Value(std::static_pointer_cast<foundation::Object>(keep)));
}
