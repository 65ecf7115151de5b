/*
 * Runs the profile form of the signed-in user: staff see their own details over a list of classes,
 * a parent sees the first child over the parent's details. setupTableView picks the form when the
 * view loads. initUserProfile copies the session user into fields and row lists, and runs again
 * when the screen appears, a reload is announced or a photo was uploaded. Nickname, school,
 * subject and photo are sent separately as soon as they are chosen, with no common save. A school
 * chosen here wins over the session's. Reply callbacks hold the screen weakly, since a reply may
 * come after it closed.
 */
#include "me/GGModifyProfileViewController.h"

#include <cstdint>
#include <mutex>

#include "common/FeatureRoutes.h"
#include "common/GGPickSubjectView.h"
#include "common/LaunchServices.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "core/UserRole.h"
#include "core/ViewImageLoader.h"
#include "foundation/Value.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "me/ActionButton.h"
#include "me/ClassBadge.h"
#include "me/GGClassTableViewCell.h"
#include "me/GGModifyClassViewController.h"
#include "me/GGTeacherClassTableViewCell.h"
#include "me/MeUserReply.h"
#include "me/ZJAddChildViewController.h"
#include "me/ZJModifyNameViewController.h"
#include "services/AnalyticsReporter.h"
#include "ui/Application.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"
#include "widgets/BlockActionSheet.h"
#include "widgets/BlockAlertView.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;
using ModifyProfileScreen = GGModifyProfileViewController;

constexpr ui::Color kLineGrey = ui::Color::rgb255(192, 192, 192);
// Height of one line in the framed boxes. The header and footer heights and the separator
// positions below are computed from it, so changing it moves them together.
constexpr double kModifyProfileLine = 44;
// Also the height of the single "+添加孩子信息" row a parent without a child gets.
constexpr double kStaffRowHeight = 45;
constexpr double kChildRowHeight = 150;

void modifyProfileEvent(const char* id) { services::AnalyticsReporter::shared().event(id); }

// One line of a framed box: its caption, a display-only field and a button over both.
std::shared_ptr<ui::TextField> line(ui::View& box, double top, const std::string& caption,
                                    const std::shared_ptr<ModifyProfileScreen>& owner,
                                    void (ModifyProfileScreen::*action)(ui::Control*),
                                    std::weak_ptr<ui::Button>& buttonOut) {
    // Everything is placed from the box's width. In a box 300 wide the field runs from 80 to 270
    // and the arrow from 280 to 288, 15.5 below the line's top, which centres its 13 points in 44.
    const double width = box.bounds().width();
    auto label = ui::make<ui::Label>(ui::Rect{12, top, 60, kModifyProfileLine});
    label->setText(caption);
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(ui::Color::rgb255(102, 102, 102));
    box.addSubview(label);
    auto field = ui::make<ui::TextField>(ui::Rect{80, top, width - 110, kModifyProfileLine});
    field->setFont(ui::Font::systemFont(15));
    field->setTextAlignment(ui::TextAlignment::Right);
    // The field is for display: touches must reach the button laid over the line, and no keyboard
    // may open here.
    field->setUserInteractionEnabled(false);
    box.addSubview(field);
    // Without an action the line gets neither arrow nor button, and buttonOut stays as the caller
    // passed it. The button is added last so that it lies over the caption, field and arrow and
    // takes the tap anywhere on the line.
    if (action) {
        auto arrow = ui::make<ui::ImageView>(ui::Rect{width - 20, top + (kModifyProfileLine - 13) / 2, 8, 13});
        arrow->setImage(ui::Image::named("icon_my_arrow"));
        box.addSubview(arrow);
        auto button = actionButton(owner, {0, top, width, kModifyProfileLine}, action);
        box.addSubview(button);
        buttonOut = button;
    }
    return field;
}

// Adds a separator inset 12 from the left and records it in `lines`, through which setupSubViews
// later gives it its colour and its final height of 0.5. The height of 1 set here is provisional.
std::shared_ptr<ui::View> hairline(ui::View& box, double top, std::vector<std::shared_ptr<ui::View>>& lines) {
    auto v = ui::make<ui::View>(ui::Rect{12, top, box.bounds().width() - 12, 1});
    box.addSubview(v);
    lines.push_back(v);
    return v;
}

// Builds the views of both forms, whatever the role: the table fills the root, while the staff
// header, the staff footer and the parent footer stay outside the view tree. The outlets keep
// those three alive until setupTableView hands the table the ones that fit the role.
void buildGGModifyProfileViewControllerNib(ui::NibContext& nib) {
    auto owner = nib.ownerAs<ModifyProfileScreen>();
    const double width = ui::Screen::main().bounds().width();
    auto root = ui::make<ui::View>(ui::Screen::main().bounds());
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto table = ui::make<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    root->addSubview(table);
    ModifyProfileScreen::Outlets o;
    o.tableView = table;

    // Staff: the photo over the box of name, school, nickname and subject.
    auto header = ui::make<ui::View>(ui::Rect{0, 0, width, 100 + 4 * kModifyProfileLine + 15});
    // Centred: on a screen 320 wide the photo starts at 125. It ends at 85, which leaves 15 above
    // the box that starts at 100. The header is 100 + 4 * 44 + 15 = 291 high, the last 15 being
    // the gap before the first class row.
    auto photo = ui::make<ui::ImageView>(ui::Rect{(width - 70) / 2, 15, 70, 70});
    header->addSubview(photo);
    o.headerImageView = photo;
    auto profile = ui::make<ui::View>(ui::Rect{10, 100, width - 20, 4 * kModifyProfileLine});
    profile->setBackgroundColor(ui::Color::white());
    header->addSubview(profile);
    o.teacherProfileView = profile;
    o.teacherNameText =
        line(*profile, 0, "姓名", owner, &ModifyProfileScreen::teacherNameButtonAction, o.teacherNameButton);
    hairline(*profile, kModifyProfileLine, o.separatorViews);
    o.teacherSchoolText = line(*profile, kModifyProfileLine, "学校", owner,
                               &ModifyProfileScreen::teacherSchoolButtonAction, o.teacherSchoolButton);
    hairline(*profile, 2 * kModifyProfileLine, o.separatorViews);
    o.teacherNicknameField = line(*profile, 2 * kModifyProfileLine, "昵称", owner,
                                  &ModifyProfileScreen::teacherNickNameButtonAction, o.teacherNickNameButton);
    hairline(*profile, 3 * kModifyProfileLine, o.separatorViews);
    o.teacherSubjectText = line(*profile, 3 * kModifyProfileLine, "科目", owner,
                                &ModifyProfileScreen::teacherSubjectButtonAction, o.teacherSubjectButton);
    o.teacherTableHeaderView = header;

    // The button covers 10 to 50 of the 60 points, so a margin of 10 stays above and below it.
    auto staffFooter = ui::make<ui::View>(ui::Rect{0, 0, width, 60});
    auto addClass = actionButton(owner, {10, 10, width - 20, 40}, &ModifyProfileScreen::addClassButtonAction);
    addClass->setBackgroundColor(ui::Color::white());
    addClass->setTitle("+添加班级", ui::ControlState::Normal);
    addClass->setTitleColor(ui::Color::rgb255(29, 192, 138), ui::ControlState::Normal);
    addClass->titleLabel()->setFont(ui::Font::systemFont(15));
    staffFooter->addSubview(addClass);
    o.addClassButton = addClass;
    o.teacherTableFooterView = staffFooter;

    // Parent: the photo, the place in the family and the nickname.
    auto footer = ui::make<ui::View>(ui::Rect{0, 0, width, 30 + 60 + 2 * kModifyProfileLine + 20});
    auto caption = ui::make<ui::Label>(ui::Rect{0, 4, width, 23});
    caption->setText("我的信息");
    caption->setTextAlignment(ui::TextAlignment::Center);
    caption->setFont(ui::Font::systemFont(18));
    caption->setTextColor(ui::Color::lightGray());
    footer->addSubview(caption);
    // The box holds a photo line of 60 and two text lines of 44, 148 in all. With 30 above for the
    // caption and 20 below, that makes the footer's 198.
    auto box = ui::make<ui::View>(ui::Rect{10, 30, width - 20, 60 + 2 * kModifyProfileLine});
    box->setBackgroundColor(ui::Color::white());
    footer->addSubview(box);
    o.containtView = box;
    auto photoCaption = ui::make<ui::Label>(ui::Rect{12, 0, 60, 60});
    photoCaption->setText("头像");
    photoCaption->setFont(ui::Font::systemFont(15));
    photoCaption->setTextColor(ui::Color::rgb255(102, 102, 102));
    box->addSubview(photoCaption);
    auto pPhoto = ui::make<ui::ImageView>(ui::Rect{box->bounds().width() - 62, 8, 44, 44});
    box->addSubview(pPhoto);
    o.pHeaderImageView = pPhoto;
    // The button spans the whole 60-point line and is added after the photo, so a tap on the
    // caption or on the photo opens the same choice.
    auto pPhotoButton = actionButton(owner, {0, 0, box->bounds().width(), 60}, &ModifyProfileScreen::pHeaderClick);
    box->addSubview(pPhotoButton);
    o.pHeaderButton = pPhotoButton;
    o.separatorView = hairline(*box, 60, o.separatorViews);
    // hairline has just recorded this separator in the list. It is taken out again because it has
    // an outlet of its own, separatorView, which setupSubViews styles separately. The pop must
    // directly follow that hairline call, or it would drop another line.
    o.separatorViews.pop_back();
    std::weak_ptr<ui::Button> none;
    // The place in the family can't be edited here: a null action gives a line without a button,
    // and `none` merely satisfies the reference parameter.
    o.genderText = line(*box, 60, "身份", owner, nullptr, none);
    hairline(*box, 60 + kModifyProfileLine, o.separatorViews);
    o.nickNameText = line(*box, 60 + kModifyProfileLine, "昵称", owner,
                          &ModifyProfileScreen::parentNickNameButtonAction, o.parentNickNameButton);
    o.footerView = footer;

    // The outlets are connected before the root becomes the owner's view, so they are in place by
    // the time the view counts as loaded. `o` is moved from and must not be used afterwards.
    if (owner) {
        owner->connect(std::move(o));
        owner->setView(root);
    }
    nib.addTopLevel(root);
}

}  // namespace

GGModifyProfileViewController::~GGModifyProfileViewController() = default;

// Built on shared_from_this, so the screen must already be owned by a shared_ptr: don't call this
// from the constructor or the destructor.
std::shared_ptr<GGModifyProfileViewController> GGModifyProfileViewController::selfScreen() {
    return std::static_pointer_cast<GGModifyProfileViewController>(shared_from_this());
}

void GGModifyProfileViewController::connect(Outlets outlets) { outlets_ = std::move(outlets); }

// The builder is registered once per process, by whichever instance loads first. If loading the
// nib leaves the screen without a view, the base class supplies one, and the outlets then stay
// empty, which is why the code below locks and tests them.
void GGModifyProfileViewController::loadView() {
    static std::once_flag registered;
    std::call_once(registered, [] { ui::NibRegistry::registerNib(kNibName, buildGGModifyProfileViewControllerNib); });
    ui::NibRegistry::load(kNibName, selfScreen());
    if (!isViewLoaded()) SubBaseViewController::loadView();
}

// --- Lifecycle ---

void GGModifyProfileViewController::viewDidLoad() {
    SubBaseViewController::viewDidLoad();
    // The outlets were connected in loadView, so styling can start here. No field is filled yet:
    // that happens in viewWillAppear.
    setupSubViews();
    setupTableView();
    setupNavigationBar();
    // The class editor closes as soon as the server took the change; the user it reloads
    // then comes back while this form shows, and the form follows it.
    std::weak_ptr<ModifyProfileScreen> weak = selfScreen();
    // The observer captures the screen weakly, so the registration does not keep a closed screen
    // alive. The returned token is stored in a member, and the block runs the same fill as
    // viewWillAppear.
    userReloaded_ = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_RELOAD_TOPIC_LIST, [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->initUserProfile();
        });
}

void GGModifyProfileViewController::viewWillAppear(bool animated) {
    SubBaseViewController::viewWillAppear(animated);
    initUserProfile();
}

void GGModifyProfileViewController::viewDidAppear(bool animated) {
    SubBaseViewController::viewDidAppear(animated);
    services::AnalyticsReporter::shared().beginLogPageView(kPageName);
}

void GGModifyProfileViewController::viewDidDisappear(bool animated) {
    SubBaseViewController::viewDidDisappear(animated);
    services::AnalyticsReporter::shared().endLogPageView(kPageName);
}

void GGModifyProfileViewController::setupSubViews() {
    auto border = [](const std::weak_ptr<ui::View>& weak, const ui::Color& colour) {
        if (auto v = weak.lock()) {
            v->layer().setBorderWidth(0.5);
            v->layer().setBorderColor(colour);
        }
    };
    // The separator under the parent's photo is not part of separatorViews, so it is thinned and
    // coloured here, in the same way as the loop at the end does for the others.
    if (auto separator = outlets_.separatorView.lock()) {
        QVView::setHeight(*separator, 0.5);
        separator->setBackgroundColor(kLineGrey);
    }
    border(outlets_.containtView, kLineGrey);
    if (auto photo = outlets_.headerImageView.lock()) {
        // Half the height makes a circle: 35 for the photo of 70. Clipping is needed as well,
        // because the corner radius alone does not cut the image.
        photo->layer().setCornerRadius(photo->frame().height() / 2);
        photo->setClipsToBounds(true);
        photo->setContentMode(ui::ContentMode::ScaleAspectFill);
        // Image views ignore touches by default, so without this the tap recogniser added below
        // would not fire. The parent's photo needs neither, as a button lies over it.
        photo->setUserInteractionEnabled(true);
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        tap->addTarget<ModifyProfileScreen>(
            selfScreen(), [](ModifyProfileScreen& s, ui::GestureRecognizer&) { s.didTapTeacherHeaderImageView(); });
        photo->addGestureRecognizer(tap);
    }
    if (auto photo = outlets_.pHeaderImageView.lock()) {
        photo->layer().setCornerRadius(photo->frame().height() / 2);
        photo->setClipsToBounds(true);
        photo->setContentMode(ui::ContentMode::ScaleAspectFill);
    }
    border(outlets_.teacherProfileView, kLineGrey);
    if (auto add = outlets_.addClassButton.lock()) {
        add->layer().setBorderWidth(0.5);
        add->layer().setBorderColor(kLineGrey);
    }
    for (const auto& v : outlets_.separatorViews) {
        QVView::setHeight(*v, 0.5);
        v->setBackgroundColor(kLineGrey);
    }
}

// Fixes role_ for the life of the view. The row counts, heights, cells and taps go by it, and so
// do the header and footer chosen here, so these must be decided together. Without a signed-in
// user role_ is false and the parent form is shown.
void GGModifyProfileViewController::setupTableView() {
    auto user = SessionStore::currentUser();
    role_ = user && user->role.boolValue();
    auto table = tableView();
    if (!table) return;
    auto me = selfScreen();
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(me));
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(me));
    // Scrolling stays on: with several classes the add-class button would otherwise sit
    // below the screen's edge, out of reach.
    table->setTableHeaderView(role_ ? outlets_.teacherTableHeaderView : nullptr);
    // Staff get the add-class button below their classes. A parent's own details sit in the
    // footer, below the child, and that form has no table header.
    table->setTableFooterView(role_ ? outlets_.teacherTableFooterView : outlets_.footerView);
    table->setContentInset({0, 0, 10, 0});
}

void GGModifyProfileViewController::setupNavigationBar() { configTitleViewWithText(kTitle); }

// --- Filling ---

void GGModifyProfileViewController::initUserProfile() {
    // With nobody signed in the form keeps what it last showed, and the table is not reloaded.
    auto user = SessionStore::currentUser();
    if (!user) return;
    if (user->role.boolValue()) {
        ViewImageLoader::setImageForView(outlets_.headerImageView.lock(), user->imageUrl,
                                         Value("placeholder_header_teacher"));
        if (auto f = outlets_.teacherNameText.lock()) f->setText(shownText(user->userName()));
        if (auto f = outlets_.teacherSchoolText.lock()) {
            // A school picked on this screen wins over the session user's, so a refill doesn't
            // bring back the earlier one.
            const auto& school = teacherSelectedSchool_ ? teacherSelectedSchool_ : user->schoolItem;
            f->setText(school ? shownText(school->schoolName) : std::string());
        }
        if (auto f = outlets_.teacherSubjectText.lock()) f->setText(shownText(user->subjectName));
        // Kept for currentTeacherSchool and for teacherSchollChangeSuccess, which takes the former
        // school from it. It stays null on the parent form.
        teacher_ = user;
        if (auto f = outlets_.teacherNicknameField.lock()) {
            // A nickname that is missing or empty falls back to the user's name, so the line isn't
            // left blank for want of a nickname.
            const bool hasNickname = !user->nickName.isNilOrNull() && !shownText(user->nickName).empty();
            f->setText(hasNickname ? shownText(user->nickName) : shownText(user->userName()));
        }
        // The list is rebuilt from scratch, so a repeated fill adds no duplicates. The order is
        // classItems, classNewItems, classFailureItems, and a null list is skipped: with 2, 1 and
        // 0 entries, rows 0 and 1 come from the first list and row 2 from the second. This also
        // refills a list that setShouldClearClass emptied, from whatever the session user then
        // holds.
        classes_.clear();
        for (const auto* list : {&user->classItems, &user->classNewItems, &user->classFailureItems}) {
            if (*list) classes_.insert(classes_.end(), (*list)->begin(), (*list)->end());
        }
    } else {
        if (auto f = outlets_.genderText.lock()) f->setText(user->userGender.boolValue() ? "妈妈" : "爸爸");
        if (auto f = outlets_.nickNameText.lock())
            f->setText(!user->nickName.isNilOrNull() ? shownText(user->nickName) : shownText(user->userName()));
        ViewImageLoader::setImageForView(outlets_.pHeaderImageView.lock(), user->imageUrl,
                                         Value("placeholder_new_user.png"));
        // Same order as for staff, but here just the first entry is used, as the child's class. If
        // classItems is empty and classNewItems has one entry, that entry becomes the class.
        std::vector<std::shared_ptr<GGClassItem>> allClasses;
        for (const auto* list : {&user->classItems, &user->classNewItems, &user->classFailureItems}) {
            if (*list) allClasses.insert(allClasses.end(), (*list)->begin(), (*list)->end());
        }
        if (user->studentItems && !user->studentItems->empty()) {
            // Only the first child is shown.
            auto first = user->studentItems->front();
            // Set at the first fill and kept afterwards: didSelectedSchool compares a newly chosen
            // school with the school of this child.
            if (!student_) student_ = first;
            // These two writes go into the child object that the session user's list shares, not
            // into a copy. The chosen school is put back after each fill, and with no classes at
            // all the child keeps the classItem it had.
            if (studentSchool_) first->schoolItem = studentSchool_;
            if (!allClasses.empty()) first->classItem = allClasses.front();
            // students_ holds exactly one child whenever hasStudent_ is true. The table asks
            // hasStudent_ first, so an old entry left in students_ does no harm once it turns
            // false.
            students_ = {first};
            hasStudent_ = true;
        } else {
            hasStudent_ = false;
        }
    }
    // The table reads classes_ or students_ through its data source, so the reload has to come
    // after the lists are complete.
    if (auto table = tableView()) table->reloadData();
}

// --- Leaving ---

void GGModifyProfileViewController::backBtnAction(ui::Control* sender) {
    auto user = SessionStore::currentUser();
    // Only a teacher's own classes make the form whole: the school's other staff confirm
    // classes and need none of their own.
    const long long role = user ? user->role.integerValue() : static_cast<long long>(UserRoleParent);
    const bool keepsClasses = role == UserRoleTeacher || role == UserRoleClassTeacher;
    if (keepsClasses && user->schoolItem && classes_.empty()) {
        std::weak_ptr<ModifyProfileScreen> weak = selfScreen();
        // "填写" has no handler: the alert closes and the teacher stays on the form. "取消" runs the
        // last block, which pops the screen directly; going through this method again would raise
        // the same question.
        widgets::BlockAlertView::show("提示", "您还没有填写班级资料", std::string("取消"), {"填写"}, nullptr, [weak] {
            auto self = weak.lock();
            if (!self) return;
            if (auto nav = self->navigationController()) nav->popViewController(true);
        });
        return;
    }
    SubBaseViewController::backBtnAction(sender);
}

// --- Name, nickname, school, subject ---

void GGModifyProfileViewController::teacherNameButtonAction(ui::Control*) {
    auto editor = QVViewController::controller<ZJModifyNameViewController>();
    editor->setSignString("姓名");
    editor->setPlaceHolder("请输入姓名");
    presentViewController(editor, true);
}

void GGModifyProfileViewController::teacherNickNameButtonAction(ui::Control*) { changeNickNameAction(); }
void GGModifyProfileViewController::parentNickNameButtonAction(ui::Control*) { changeNickNameAction(); }

void GGModifyProfileViewController::changeNickNameAction() {
    // The panel is created at the first use and kept, so the lines in this block run once per
    // screen. What must happen at each opening belongs after the block, next to show().
    if (!nicknameView_) {
        nicknameView_ = ZJNickNameView::zjNicknameViewWithBind(view());
        nicknameView_->setDelegate(std::static_pointer_cast<ZJNickNameViewDelegate>(selfScreen()));
        nicknameView_->setTag(static_cast<int>(kNicknameTag));
        nicknameView_->setTopOffset(40);
        nicknameView_->prepared();
        auto user = SessionStore::currentUser();
        std::string current;
        // Without a nickname the panel starts from sentUserName(), and without a user from empty
        // text.
        if (user) current = user->nickName.isNilOrNull() ? user->sentUserName() : outside_text::text(user->nickName);
        // Set once: a later opening shows what was typed last.
        nicknameView_->setTitle("设置昵称", current, current, "仅用于圈子发表，您还可在\"我的\"资料页修改。", "确定",
                                "取消");
    }
    nicknameView_->show();
}

bool GGModifyProfileViewController::zjNickNameViewDidConfirmWithNickname(long, const std::string& nickname) {
    apiSetNickname(nickname);
    return true;
}

bool GGModifyProfileViewController::zjNickNameViewDidCancelWithNickname(long, const std::string&) {
    if (nicknameView_) nicknameView_->hide();
    return true;
}

// Sends the nickname. Nothing in the form changes before the server has accepted it, so after a
// failure the old text is still there.
void GGModifyProfileViewController::apiSetNickname(const std::string& nickname) {
    std::weak_ptr<ModifyProfileScreen> weak = selfScreen();
    // The prompts and the stored nickname still count when the screen has closed meanwhile.
    ScreenRequest::get(kNickNamePath, Value(foundation::Dictionary{{"nickName", Value(nickname)}}))
        .heardAfterClose()
        // A refusal has said why.
        .onFailure([](const ScreenRequest::Failure& failure) {
            if (failure.kind != ScreenRequest::Failure::Kind::Refused)
                widgets::ProgressPrompt::showWarning("昵称设置失败，请重新尝试!");
        })
        .send(*this, [weak, nickname](ReplyEnvelope&) {
            // Both forms' fields are tried, so the code needs no test of the role; the field of
            // the form not in use isn't visible. Storing the nickname and showing the message
            // stand outside this block, because they must happen without the screen too.
            if (auto self = weak.lock()) {
                if (auto f = self->outlets_.teacherNicknameField.lock()) f->setText(nickname);
                if (auto f = self->outlets_.nickNameText.lock()) f->setText(nickname);
            }
            LaunchServices::setCurrentUserHadSetNickname(Value(nickname));
            widgets::ProgressPrompt::showSuccess("昵称设置成功!");
        });
}

// The school that counts for a new class and for the choice of subjects: the one picked on this
// screen, else the one of the user last filled in. The result may be null.
std::shared_ptr<GGSchoolItem> GGModifyProfileViewController::currentTeacherSchool() const {
    if (teacherSelectedSchool_) return teacherSelectedSchool_;
    return teacher_ ? teacher_->schoolItem : nullptr;
}

void GGModifyProfileViewController::pushChooseSchool() {
    auto chooser =
        FeatureRoutes::schoolChooser(std::static_pointer_cast<GGChooseSchoolViewControllerDelegate>(selfScreen()));
    if (auto nav = navigationController()) nav->pushViewController(chooser, true);
}

void GGModifyProfileViewController::teacherSchoolButtonAction(ui::Control*) {
    modifyProfileEvent("user_edit_school");
    auto user = SessionStore::currentUser();
    // With no school there are no classes to verify again, so the chooser opens without the
    // warning.
    if (!teacherSelectedSchool_ && !(user && user->schoolItem)) {
        pushChooseSchool();
        return;
    }
    std::weak_ptr<ModifyProfileScreen> weak = selfScreen();
    widgets::BlockAlertView::show(
        "提示", "修改学校需重新验证班级，您确定修改？", std::string("取消"), {"确定"},
        [weak](long) {
            if (auto self = weak.lock()) self->pushChooseSchool();
        },
        nullptr);
}

void GGModifyProfileViewController::didSelectSchool(const std::shared_ptr<GGSchoolItem>& school) {
    // Applies to staff alone; a null school is dropped here because teacherChangeSchool reads
    // schoolId without a test. A child's school comes through didSelectedSchool instead.
    if (role_ && school) teacherChangeSchool(school);
}

// Sends the new school and changes the form after the server has answered. `school` must not be
// null.
void GGModifyProfileViewController::teacherChangeSchool(const std::shared_ptr<GGSchoolItem>& school) {
    // Read before the request goes out and handed to storeUser with the reply, so the reply is
    // judged by the session that asked and not by the one current when it arrives.
    const std::uint64_t generation = SessionStore::generation();
    std::weak_ptr<ModifyProfileScreen> weak = selfScreen();
    ScreenRequest::get(kSchoolPath, Value(foundation::Dictionary{{"schoolId", school->schoolId}}))
        .heardAfterClose()
        .send(*this, [weak, school, generation](ReplyEnvelope& reply) {
            // If the user isn't stored, neither the message nor the change in the form follows. If
            // it is, the message shows even when the screen has closed.
            if (!MeUserReply::storeUser(generation, reply.payload("user"))) return;
            widgets::ProgressPrompt::showSuccess("更新校园信息成功!");
            if (auto self = weak.lock()) self->teacherSchollChangeSuccess(school);
        });
}

void GGModifyProfileViewController::teacherSchollChangeSuccess(const std::shared_ptr<GGSchoolItem>& school) {
    // The school the classes belonged to: the one chosen on this screen, else the one the
    // user had. Choosing that same school again keeps the classes.
    std::shared_ptr<GGSchoolItem> former = teacherSelectedSchool_;
    // teacher_ is the user of the last fill. The session user won't do here, since the reply's
    // user has already been handed to storeUser by the time this runs.
    if (!former && teacher_) former = teacher_->schoolItem;
    // The ids are compared by their text. Former 12 and chosen 12 keep the classes; former 12 and
    // chosen 15, or no former school at all, empty the list.
    const bool same = former && former->schoolId.description() == school->schoolId.description();
    setShouldClearClass(!same);
    // Must come after `former` was read. Done earlier, the school would be compared with itself
    // and the classes would stay on a change.
    teacherSelectedSchool_ = school;
    if (auto f = outlets_.teacherSchoolText.lock()) f->setText(shownText(school->schoolName));
}

void GGModifyProfileViewController::teacherSubjectButtonAction(ui::Control*) {
    modifyProfileEvent("user_edit_subject");
    auto sheet = GGPickSubjectView::pickSubjectView(selfScreen());
    if (!sheet) return;
    // The school type goes to the sheet along with its delegate. Without a school, or with one
    // that has no type, it stays empty, and the sheet opens all the same.
    std::optional<std::string> type;
    if (auto school = currentTeacherSchool(); school && !school->schoolType.isNilOrNull())
        type = school->schoolType.description();
    sheet->showWithDelegate(std::static_pointer_cast<GGPickSubjectViewDelegate>(selfScreen()), type, view());
}

// The server is sent the code, while the line shows the name, so both values of the choice are
// needed until the reply.
void GGModifyProfileViewController::didSelectedSubjectName(const std::string& subjectName,
                                                           const std::string& subjectCode) {
    const std::uint64_t generation = SessionStore::generation();
    std::weak_ptr<ModifyProfileScreen> weak = selfScreen();
    ScreenRequest::get(kBaseInfoPath, Value(foundation::Dictionary{{"subjectCode", Value(subjectCode)}}))
        .spinner()
        .heardAfterClose()
        .send(*this, [weak, subjectName, generation](ReplyEnvelope& reply) {
            MeUserReply::storeUser(generation, reply.payload("user"));
            if (auto self = weak.lock()) {
                if (auto f = self->outlets_.teacherSubjectText.lock()) f->setText(subjectName);
            }
            widgets::ProgressPrompt::showSuccess("修改科目成功");
        });
}

// --- Classes and the child ---

void GGModifyProfileViewController::pushModifyClass(const std::shared_ptr<GGSchoolItem>& school,
                                                    const std::shared_ptr<GGClassItem>& item,
                                                    const std::shared_ptr<GGStudentItem>& student, const Value& classId,
                                                    bool teacher) {
    auto editor = ui::make<GGModifyClassViewController>();
    editor->setSchool(school);
    editor->setClassItem(item);
    editor->setStudent(student);
    editor->setClassId(classId);
    editor->setRole(teacher);
    // A parent's editor reports success to didSuccessfullModifyClass. Staff need no such call:
    // their list is rebuilt by initUserProfile from the session user. The delegate has to be set
    // before the push.
    if (!teacher) editor->setDelegate(std::static_pointer_cast<GGModifyClassViewControllerDelegate>(selfScreen()));
    if (auto nav = navigationController()) nav->pushViewController(editor, true);
}

void GGModifyProfileViewController::addClassButtonAction(ui::Control*) {
    auto user = SessionStore::currentUser();
    // A class belongs to a school, so without one the button stops at a message. The event is
    // reported after this test and so counts the taps that open the editor.
    if (!teacherSelectedSchool_ && !(user && user->schoolItem)) {
        widgets::ProgressPrompt::showWarning("请先填写所在学校");
        return;
    }
    modifyProfileEvent("user_edit_addclass");
    pushModifyClass(currentTeacherSchool(), nullptr, nullptr, Value(), true);
}

// Called from the child's row. Answers true in every case, including a null student, for which
// nothing opens.
bool GGModifyProfileViewController::didClickClassButtonWithStudent(const std::shared_ptr<GGStudentItem>& student,
                                                                   const Value& classId) {
    if (!student) return true;
    // A child who already has a class, with no particular class named by the caller, is asked
    // first, because the change must be verified again. The editor then gets the student. When a
    // classId is given it opens at once and gets the id in place of the student.
    if (classId.isNil() && student->classItem) {
        std::weak_ptr<ModifyProfileScreen> weak = selfScreen();
        widgets::BlockAlertView::show(
            "提示", "修改班级需重新验证，您确定修改？", std::string("取消"), {"确定"},
            [weak, student](long) {
                if (auto self = weak.lock())
                    self->pushModifyClass(student->schoolItem, nullptr, student, Value(), false);
            },
            nullptr);
        return true;
    }
    pushModifyClass(student->schoolItem, nullptr, nullptr, classId, false);
    return true;
}

bool GGModifyProfileViewController::didSuccessfullModifyClass() {
    // Lifts the blanking of the child's class text, so the next time the cell is drawn it shows
    // the class again. Nothing is reloaded here.
    setShouldClearClass(false);
    return true;
}

// Takes the school chosen for the child. It is remembered first, and initUserProfile writes it
// into the child at the next fill.
bool GGModifyProfileViewController::didSelectedSchool(const std::shared_ptr<GGSchoolItem>& school) {
    studentSchool_ = school;
    // The conditional yields a temporary shared_ptr, whose life the const reference extends to the
    // end of the method. It therefore holds the former school itself and doesn't follow later
    // changes to student_.
    const auto& former = student_ ? student_->schoolItem : nullptr;
    // A missing school on either side counts as a difference, which also keeps the id comparison
    // from reading through null.
    const bool differs = !former || !school || former->schoolId.description() != school->schoolId.description();
    setShouldClearClass(differs);
    return true;
}

// With true, empties the class rows and reloads; on the parent form that reload redraws the
// child's cell, where the flag blanks the class text. With false, just the flag is lowered: rows
// already removed return with the next initUserProfile.
void GGModifyProfileViewController::setShouldClearClass(bool clear) {
    shouldClearClass_ = clear;
    if (!clear) return;
    classes_.clear();
    if (auto table = tableView()) table->reloadData();
}

// --- Table ---

int GGModifyProfileViewController::numberOfRowsInSection(ui::TableView&, int) {
    if (role_) return static_cast<int>(classes_.size());
    // Without a child there is still one row, the one that offers to add a child.
    return hasStudent_ ? static_cast<int>(students_.size()) : 1;
}

std::optional<double> GGModifyProfileViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) {
    if (role_) return kStaffRowHeight;
    return hasStudent_ ? kChildRowHeight : kStaffRowHeight;
}

std::optional<double> GGModifyProfileViewController::heightForHeaderInSection(ui::TableView&, int) {
    // Zero leaves no gap under the staff header view. A parent's 30 must hold the label of
    // viewForHeaderInSection, which reaches from 1 to 24.
    return role_ ? 0.0 : 30.0;
}

std::shared_ptr<ui::View> GGModifyProfileViewController::viewForHeaderInSection(ui::TableView&, int) {
    if (role_) return nullptr;
    auto header = ui::make<ui::View>(ui::Rect{0, 0, 320, 30});
    header->setBackgroundColor(ui::Color::clear());
    auto label = ui::make<ui::Label>(ui::Rect{0, 1, 320, 23});
    label->setText("孩子信息");
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::systemFont(18));
    label->setTextColor(ui::Color::lightGray());
    header->addSubview(label);
    return header;
}

std::shared_ptr<ui::TableViewCell> GGModifyProfileViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                        const ui::IndexPath& path) {
    // A negative row would turn into a huge number in this cast, so the tests below check path.row
    // >= 0 as well as the upper bound.
    const auto row = static_cast<std::size_t>(path.row);
    if (role_) {
        auto cell = std::dynamic_pointer_cast<GGTeacherClassTableViewCell>(
            table.dequeueReusableCellWithIdentifier(GGTeacherClassTableViewCell::kReuseIdentifier));
        // A cell comes from the reuse queue, else from the nib. If both fail a plain cell is
        // returned, so the table gets a cell in any case.
        if (!cell) cell = GGTeacherClassTableViewCell::cellFromNib();
        if (!cell) return ui::make<ui::TableViewCell>();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        if (path.row >= 0 && row < classes_.size()) {
            // The item and the controller are set before layoutCellSubViews, so that they are in
            // place when the cell lays itself out.
            cell->setClassItem(classes_[row]);
            cell->setSuperController(selfScreen());
            cell->layoutCellSubViews();
        }
        return cell;
    }
    if (hasStudent_) {
        auto cell = std::dynamic_pointer_cast<GGClassTableViewCell>(
            table.dequeueReusableCellWithIdentifier(GGClassTableViewCell::kReuseIdentifier));
        if (!cell) cell = GGClassTableViewCell::cellFromNib();
        if (!cell) return ui::make<ui::TableViewCell>();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        if (path.row >= 0 && row < students_.size()) {
            cell->setStudent(students_[row]);
            // The row shows the account's own head photo.
            if (auto user = SessionStore::currentUser()) students_[row]->imageUrl = user->imageUrl;
            cell->setSuperController(selfScreen());
            cell->setDelegate(std::static_pointer_cast<GGClassTableViewCellDelegate>(selfScreen()));
            cell->layoutCellSubViews();
            // Comes after layoutCellSubViews, so that a class name put there by the layout doesn't
            // stay. It goes for the display alone: the child's classItem is left untouched.
            if (shouldClearClass_) {
                if (auto f = cell->classTextField()) f->setText("");
            }
        }
        return cell;
    }
    auto cell = table.dequeueReusableCellWithIdentifier(kNoStudentIdentifier);
    // The label is added when the cell is created and not on reuse, or a recycled cell would
    // collect one label on top of another.
    if (!cell) {
        cell = ui::make<ui::TableViewCell>(ui::Rect{0, 0, 320, kStaffRowHeight}, ui::TableViewCellStyle::Default,
                                           kNoStudentIdentifier);
        auto label = ui::make<ui::Label>(ui::Rect{0, 0, 320, kStaffRowHeight});
        label->setText("+添加孩子信息");
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setFont(ui::Font::systemFont(15));
        cell->contentView()->addSubview(label);
    }
    return cell;
}

void GGModifyProfileViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    // The row of a parent without a child leads to the add-child screen, and none of the class
    // steps below apply.
    if (!role_ && !hasStudent_) {
        auto add = ui::make<ZJAddChildViewController>();
        if (auto nav = navigationController()) nav->pushViewController(add, true);
        return;
    }
    if (auto v = view()) v->endEditing(true);
    modifyProfileEvent("user_edit_class");
    const auto row = static_cast<std::size_t>(path.row);
    // The child's row has its own controls, reported through didClickClassButtonWithStudent and
    // its siblings, so a tap on the row itself ends here. The bounds test covers a list that has
    // shrunk since the table was drawn.
    if (!role_ || path.row < 0 || row >= classes_.size()) return;
    auto item = classes_[row];
    // A class still waiting can't be changed: the tap ends with a message and the editor doesn't
    // open.
    if (ClassBadge::isWaiting(item.get())) {
        widgets::ProgressPrompt::showWarning(kWaitingClassText);
        return;
    }
    std::weak_ptr<ModifyProfileScreen> weak = selfScreen();
    widgets::BlockAlertView::show(
        "提示", "修改班级需重新验证，您确定修改？", std::string("取消"), {"确定"},
        [weak, item](long) {
            if (auto self = weak.lock())
                self->pushModifyClass(self->currentTeacherSchool(), item, nullptr, Value(), true);
        },
        nullptr);
}

// --- The photo ---

void GGModifyProfileViewController::didTapTeacherHeaderImageView() { selectPhoto(); }
void GGModifyProfileViewController::pHeaderClick(ui::Control*) { selectPhoto(); }

bool GGModifyProfileViewController::didClickUserHeaderImageView() {
    selectPhoto();
    return true;
}

// Asks where the photo comes from. The three photo taps, on the staff photo, the parent's photo
// and the child's row, all end up here.
void GGModifyProfileViewController::selectPhoto() {
    using services::ImagePickerSourceType;
    // Read once and captured by the block, so the index is interpreted against the same list of
    // buttons that was shown.
    const bool camera = services::ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera);
    std::vector<std::string> buttons =
        camera ? std::vector<std::string>{"拍照", "从手机相册选择"} : std::vector<std::string>{"从手机相册选择"};
    std::weak_ptr<ModifyProfileScreen> weak = selfScreen();
    widgets::BlockActionSheet::showInView(nullptr, "", std::string("取消"), std::nullopt, std::move(buttons),
                                          [weak, camera](long index) {
                                              auto self = weak.lock();
                                              if (!self) return;
                                              // The meaning of an index depends on the list: with
                                              // a camera 0 is the camera and 1 the photo library;
                                              // without one 0 is the saved photos album. Other
                                              // indexes open nothing. A new button needs a change
                                              // here and in the list above.
                                              if (camera && index == 0) {
                                                  self->openImagePicker(ImagePickerSourceType::Camera);
                                              } else if (camera && index == 1) {
                                                  self->openImagePicker(ImagePickerSourceType::PhotoLibrary);
                                              } else if (!camera && index == 0) {
                                                  self->openImagePicker(ImagePickerSourceType::SavedPhotosAlbum);
                                              }
                                          });
}

void GGModifyProfileViewController::openImagePicker(services::ImagePickerSourceType source) {
    // One picker is kept and used again. Its delegate and editing are set once, while the source
    // is set at each opening because the choice may differ.
    if (!imagePickerController_) {
        imagePickerController_ = ui::make<services::ImagePickerController>();
        imagePickerController_->setPickerDelegate(
            std::static_pointer_cast<services::ImagePickerControllerDelegate>(selfScreen()));
        imagePickerController_->setAllowsEditing(true);
    }
    imagePickerController_->setSourceType(source);
    if (auto nav = navigationController()) nav->presentViewController(imagePickerController_, true);
}

void GGModifyProfileViewController::didFinishPickingMediaWithInfo(services::ImagePickerController& picker,
                                                                  const services::ImagePickerMediaInfo& info) {
    // Editing is on, so the cropped picture is preferred and the original is the fallback. If both
    // are null nothing is uploaded, but the picker is closed all the same.
    const ui::Image image = info.editedImage.isNull() ? info.originalImage : info.editedImage;
    if (!image.isNull()) uploadPhoto(image);
    picker.dismissViewController(true);
}

void GGModifyProfileViewController::imagePickerControllerDidCancel(services::ImagePickerController& picker) {
    picker.dismissViewController(true);
}

// Uploads the photo while a prompt covers the window. The form shows the new picture after the
// user has been loaded again, and not straight from `image`.
void GGModifyProfileViewController::uploadPhoto(const ui::Image& image) {
    auto window = ui::Application::shared().delegateWindow();
    if (window) widgets::ProgressPrompt::showAddedTo(window, true);
    auto hideAll = [] {
        // The window is looked up again when the request ends, so the block doesn't hold on to the
        // one the prompt was added to.
        if (auto w = ui::Application::shared().delegateWindow())
            widgets::ProgressPrompt::hideAllPromptsForView(*w, true);
    };
    std::weak_ptr<ModifyProfileScreen> weak = selfScreen();
    // The window's prompt goes, and the success shows, even when the screen has closed.
    ScreenRequest::postImage(kHeadPath, Value(), image.jpegData(1.0))
        .heardAfterClose()
        .onEnd(hideAll)
        .send(*this, [weak](ReplyEnvelope&) {
            widgets::ProgressPrompt::showSuccess("头像上传成功");
            // Loads the user again, since this reply isn't used for the new photo's address. With
            // the screen closed there is no form to fill and the step is skipped.
            if (auto self = weak.lock()) self->updateUserInformation();
        });
}

// Fetches the signed-in user and then refills the whole form, not the photo alone. School choices
// made on this screen survive this, as initUserProfile puts them before the user's.
void GGModifyProfileViewController::updateUserInformation() {
    std::weak_ptr<ModifyProfileScreen> weak = selfScreen();
    MeUserReply::reloadUser(*this, kMyInfoPath, [weak] {
        if (auto self = weak.lock()) self->initUserProfile();
    });
}
