/*
 * Builds and fills the profile header above a page's rows: face, name, grey description, a bar of
 * counts and action buttons. A record given to setTeacher or setStudent is drawn on a later turn
 * of the main loop by setupProfileWithMember, which keeps it in shown_ and picks one of three
 * layouts by the record's class and userType_. The button actions read shown_, so they act on the
 * person drawn, and pass most taps to the delegate; following and phoning are done here. The
 * subviews must be connected before awakeFromNib styles them, and the text set before the layout
 * steps measure it.
 */
#include "me/GGProfileView.h"

#include <algorithm>
#include <mutex>
#include <regex>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "core/ViewImageLoader.h"
#include "foundation/Crypto.h"
#include "foundation/RunLoop.h"
#include "foundation/Strings.h"
#include "foundation/Value.h"
#include "kit/ScreenRequest.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "services/AnalyticsReporter.h"
#include "ui/ActionSheet.h"
#include "ui/Application.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"
#include "ui/TextLayout.h"
#include "widgets/ProgressPrompt.h"

namespace {

constexpr ui::Color kCountGrey = ui::Color::rgb255(40, 40, 40);
constexpr ui::Color kMissingGrey = ui::Color::rgb255(162, 162, 162);
constexpr ui::Color kInviteRed = ui::Color::rgb255(255, 49, 49);
constexpr ui::Color kBarBorder = ui::Color::rgb255(225, 225, 225);
constexpr ui::Color kTextGrey = ui::Color::rgb255(120, 120, 120);
constexpr double kProfileViewWidth = 320;
// The avatar ends at 14 + 60 = 74, so the block starts 10 points after it, and 84 + 226 = 310
// leaves 10 points free at the right of the 320 wide header.
constexpr double kBlockX = 84;
constexpr double kBlockWidth = 226;
constexpr double kProfileViewBottomHeight = 44;
// The widest name that fitName allows. With the gap of 2 and the 16 wide gender picture it ends at
// 188 + 2 + 16 = 206, still inside the 226 wide block.
constexpr double kProfileViewNameMaxWidth = 188;

// An empty result means the role has no badge; showStaff hides the label then.
std::string roleLabel(long long role) {
    switch (role) {
        case 2: return "级长";
        case 3: return "校长";
        case 4: return "辅导员";
        case 5: return "班主任";
        case 6: return "专家";
        default: return {};
    }
}

// "<where> <name>" for the grey line under the name: where the whole does not fit on one
// line of the label, the name begins the next line, so that it is never broken in two.
std::string withNameWhole(const ui::Label& label, const std::string& where, const std::string& name) {
    const std::string oneLine = where + " " + name;
    if (where.empty() || name.empty()) return oneLine;
    // Measured on a copy of the label's style with the line limit lifted, since a limit would cap
    // both counts and hide the overflow. If the place takes one line and the whole takes two, the
    // name moves to a new line; if both take two, the name fits behind the place and the blank
    // stays.
    ui::TextStyle style = label.textStyle();
    style.numberOfLines = 0;
    const double width = label.frame().width();
    if (ui::numberOfLines(oneLine, style, width) <= ui::numberOfLines(where, style, width)) return oneLine;
    return where + "\n" + name;
}

// Whether a value from outside holds a text that is not only blanks: a value of the wrong
// kind holds none.
bool profileHasText(const foundation::Value& value) { return !foundation::trim(outside_text::text(value)).empty(); }

// The nickname as shown, or the name where it has none.
std::string profileShownName(const foundation::Value& nickName, const foundation::Value& userName) {
    return profileHasText(nickName) ? shownText(nickName) : shownText(userName);
}

// A count that reads as false is written as "0", so the words before it are not left without a
// number.
std::string profileViewCountText(const foundation::Value& number) {
    return number.boolValue() ? number.description() : "0";
}

std::shared_ptr<ui::Button> countButton(const ui::Rect& frame) {
    auto b = ui::make<ui::Button>(frame);
    b->titleLabel()->setFont(ui::Font::systemFont(14));
    // Two lines, because some titles set in showChild carry a line break.
    b->titleLabel()->setNumberOfLines(2);
    b->setTitleColor(kCountGrey, ui::ControlState::Normal);
    return b;
}

std::shared_ptr<ui::Button> actionButton(const ui::Rect& frame, const std::string& title, const ui::Color& color) {
    auto b = ui::make<ui::Button>(frame);
    b->setTitle(title, ui::ControlState::Normal);
    b->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    b->titleLabel()->setFont(ui::Font::systemFont(13));
    b->setBackgroundColor(color);
    b->layer().setCornerRadius(4);
    b->layer().setMasksToBounds(true);
    return b;
}

// The interface: the background picture behind all; the avatar on the left; the text
// block (name, gender, role, description, remark) beside it; the follow toggle at the top
// right; under the text block the bar of the two counts and the action buttons.
void buildGGProfileViewNib(ui::NibContext& nib) {
    // The height of 138 is what layoutTextBlockFromRemark arrives at for one line of description:
    // bar top 84, bar height 44 and 10 below. Clipping hides what sticks out at the sides, as the
    // bar does on purpose.
    auto header = ui::make<GGProfileView>(ui::Rect(0, 0, kProfileViewWidth, 138));
    header->setBackgroundColor(ui::Color::white());
    header->setClipsToBounds(true);

    // Added first so that it lies behind the rest, and stretched with the header, whose height
    // changes with the text of each record.
    auto bg = ui::make<ui::ImageView>(ui::Rect(0, 0, kProfileViewWidth, 138));
    bg->setBackgroundColor(ui::Color::rgb255(247, 250, 250));
    bg->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    header->addSubview(bg);

    // Until a record fills it (a page whose person did not load: offline, refused) the header
    // stays whole: the placeholder face, no name, the bar under the face, and none of the
    // buttons that only some records offer, which would lie over the messages button.
    auto avatar = ui::make<ui::ImageView>(ui::Rect(14, 16, 60, 60));
    avatar->setImage(ui::Image::named(GGProfileView::kPlaceholder));
    header->addSubview(avatar);

    auto block = ui::make<ui::View>(ui::Rect(kBlockX, 10, kBlockWidth, 62));
    block->setBackgroundColor(ui::Color::clear());
    header->addSubview(block);
    auto name = ui::make<ui::Label>(ui::Rect(0, 8, 120, 22));
    name->setFont(ui::Font::boldSystemFont(16));
    name->setTextColor(ui::Color::rgb255(40, 40, 40));
    block->addSubview(name);
    auto gender = ui::make<ui::ImageView>(ui::Rect(122, 11, 16, 16));
    block->addSubview(gender);
    auto role = ui::make<ui::Label>(ui::Rect(122, 10, 30, 18));
    role->setFont(ui::Font::systemFont(11));
    role->setTextColor(ui::Color::white());
    role->setBackgroundColor(ui::Color::rgb255(255, 153, 0));
    role->setTextAlignment(ui::TextAlignment::Center);
    block->addSubview(role);
    // The 156 points of width end at 84 + 156 = 240 in the header, short of the follow toggle that
    // begins at 246. The width stays fixed; longer text grows downwards, as there is no line
    // limit.
    auto description = ui::make<ui::Label>(ui::Rect(0, 34, kBlockWidth - 70, 17));
    description->setFont(ui::Font::systemFont(13));
    description->setTextColor(kTextGrey);
    description->setNumberOfLines(0);
    block->addSubview(description);
    auto remark = ui::make<ui::Label>(ui::Rect(0, 55, kBlockWidth - 70, 0));
    remark->setFont(ui::Font::systemFont(12));
    remark->setTextColor(kTextGrey);
    remark->setNumberOfLines(0);
    block->addSubview(remark);
    auto vip = ui::make<ui::ImageView>(ui::Rect(kBlockWidth - 20, 10, 16, 16));
    vip->setHidden(true);
    block->addSubview(vip);

    auto follow = ui::make<ui::Button>(ui::Rect(kProfileViewWidth - 74, 18, 60, 26));
    follow->titleLabel()->setFont(ui::Font::systemFont(12));
    follow->setTitleColor(ui::Color::rgb255(10, 173, 202), ui::ControlState::Normal);
    follow->setHidden(true);
    header->addSubview(follow);
    auto arrow = ui::make<ui::ImageView>(ui::Rect(kProfileViewWidth - 24, 38, 8, 13));
    arrow->setHidden(true);
    header->addSubview(arrow);

    // Clear of the avatar until a record places it under the text block.
    auto bottom = ui::make<ui::View>(ui::Rect(-1, 84, kProfileViewWidth + 2, kProfileViewBottomHeight));
    bottom->setBackgroundColor(ui::Color::white());
    header->addSubview(bottom);
    auto first = countButton(ui::Rect(1, 0, 84, kProfileViewBottomHeight));
    bottom->addSubview(first);
    auto division = ui::make<ui::View>(ui::Rect(85, 12, 0.5, kProfileViewBottomHeight - 24));
    division->setBackgroundColor(kBarBorder);
    bottom->addSubview(division);
    auto second = countButton(ui::Rect(86, 0, 84, kProfileViewBottomHeight));
    bottom->addSubview(second);
    auto message =
        actionButton(ui::Rect(kProfileViewWidth - 112, 8, 100, 28), "我的消息", ui::Color::rgb255(10, 173, 202));
    bottom->addSubview(message);
    // Call covers 170 to 234 and send 242 to 306, over the messages button at 208 to 308. The
    // three share one place, which is why setupButtonsWithFlag shows either the messages button or
    // the other two.
    auto call = actionButton(ui::Rect(kProfileViewWidth - 150, 8, 64, 28), "打电话", ui::Color::rgb255(93, 190, 88));
    call->setHidden(true);
    bottom->addSubview(call);
    auto send = actionButton(ui::Rect(kProfileViewWidth - 78, 8, 64, 28), "发私信", ui::Color::rgb255(10, 173, 202));
    send->setHidden(true);
    bottom->addSubview(send);

    // The outlets are matched by position, so the order here must stay that of the fields of
    // Outlets. Two views of the same kind swapped by mistake would still compile.
    header->connect({avatar, bg, gender, vip, arrow, name, role, description, remark, block, division, bottom, first,
                     second, follow, call, send, message});
    first->addTarget<GGProfileView>(header, ui::ControlEvent::TouchUpInside,
                                    [](GGProfileView& v, ui::Control& c) { v.firstButtonAction(&c); });
    second->addTarget<GGProfileView>(header, ui::ControlEvent::TouchUpInside,
                                     [](GGProfileView& v, ui::Control& c) { v.secondButtonAction(&c); });
    follow->addTarget<GGProfileView>(header, ui::ControlEvent::TouchUpInside,
                                     [](GGProfileView& v, ui::Control& c) { v.addfollowButtonAction(&c); });
    message->addTarget<GGProfileView>(header, ui::ControlEvent::TouchUpInside,
                                      [](GGProfileView& v, ui::Control& c) { v.messagesButtonAction(&c); });
    call->addTarget<GGProfileView>(header, ui::ControlEvent::TouchUpInside,
                                   [](GGProfileView& v, ui::Control& c) { v.callButtonAction(&c); });
    send->addTarget<GGProfileView>(header, ui::ControlEvent::TouchUpInside,
                                   [](GGProfileView& v, ui::Control& c) { v.sendMessageButtonAction(&c); });
    nib.addTopLevel(header);
}

}  // namespace

GGProfileView::~GGProfileView() = default;

// Needs the view to be held by a shared pointer already, so it cannot be used in the constructor
// or the destructor.
std::shared_ptr<GGProfileView> GGProfileView::selfView() {
    return std::static_pointer_cast<GGProfileView>(shared_from_this());
}

// The builder is registered at the first load and not again, however many headers are made or from
// whichever thread the first call comes. A caller needs no set-up step of its own.
std::shared_ptr<GGProfileView> GGProfileView::viewFromNib(std::shared_ptr<foundation::Object> owner) {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGProfileViewNib); });
    return ui::NibRegistry::loadAs<GGProfileView>(kNibName, std::move(owner));
}

void GGProfileView::connect(const Outlets& o) {
    avatarImageView_ = o.avatar;
    bgImageView_ = o.background;
    genderImageView_ = o.gender;
    vipImageView_ = o.vip;
    arrowImageView_ = o.arrow;
    nameLabel_ = o.name;
    idLabel_ = o.role;
    desciptionLabel_ = o.description;
    vipDesriptionLabel_ = o.remark;
    decriptionView_ = o.block;
    divisionView_ = o.division;
    bottomView_ = o.bottom;
    firstButton_ = o.first;
    secondButton_ = o.second;
    addfollowButton_ = o.follow;
    callButton_ = o.call;
    sendMessageButton_ = o.sendMessage;
    messageButton_ = o.message;
}

// Styles what the builder connected and starts listening for the two notifications. It reads the
// outlets, so a view not connected by now stays unstyled. Half of the avatar's width as corner
// radius, 30 for 60, makes the face a circle.
void GGProfileView::awakeFromNib() {
    if (auto avatar = avatarImageView()) {
        avatar->layer().setCornerRadius(avatar->frame().width() / 2);
        avatar->layer().setMasksToBounds(true);
    }
    if (auto bottom = bottomView()) {
        bottom->layer().setBorderWidth(0.5);
        bottom->layer().setBorderColor(kBarBorder);
    }
    if (auto role = idLabel()) {
        role->layer().setCornerRadius(2);
        role->layer().setMasksToBounds(true);
        role->setHidden(true);
    }
    if (auto arrow = arrowImageView()) arrow->setHidden(true);

    // The observers hold the header weakly: the header keeps their tokens, and a strong pointer in
    // the blocks would tie it to its own observers.
    std::weak_ptr<GGProfileView> weak = selfView();
    messageObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_RECIVE_NEW_MESSAGE, [weak](const foundation::Notification& note) {
            // The count is copied out before the hop to the main loop, because the notification is
            // just a reference for the length of the post. An object that is not a number counts
            // as 0 and brings back the plain title.
            const long long count = note.object.isNumber() ? note.object.integerValue() : 0;
            foundation::dispatchAsyncMain([weak, count] {
                if (auto self = weak.lock()) self->changeMessStringToCount(count);
            });
        });
    imageObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_RECIVE_NEW_IMAGE, [weak](const foundation::Notification&) {
            auto self = weak.lock();
            // Types 0 and 2 are the signed-in user's own pages. On the other types the header
            // shows somebody else, whose face and name must not be replaced by the signed-in
            // user's.
            if (!self || (self->userType_ != 0 && self->userType_ != 2)) return;
            auto avatar = self->avatarImageView();
            auto user = SessionStore::currentUser();
            if (!avatar || !user) return;
            ViewImageLoader::setImageForView(avatar, user->imageUrl, foundation::Value(kPlaceholder));
            if (auto name = self->nameLabel()) name->setText(profileShownName(user->nickName, user->userName()));
        });
}

void GGProfileView::event(const char* id) const { services::AnalyticsReporter::shared().event(id); }

// Ignores null and the object it already holds. The comparison is by pointer, so the same record
// changed in place is not drawn again; a new object is needed for that.
void GGProfileView::setTeacher(std::shared_ptr<GGUserItem> teacher) {
    if (!teacher || teacher == teacher_) return;
    teacher_ = std::move(teacher);
    std::weak_ptr<GGProfileView> weak = selfView();
    // The drawing waits for the next turn and then reads teacher_ and userType_ as they are at
    // that time. A type set right after this call therefore still counts, and two records set in
    // one turn both draw the later one.
    foundation::dispatchAsyncMain([weak] {
        if (auto self = weak.lock()) self->setupProfileWithMember(self->teacher_);
    });
}

// Works like setTeacher, with the same pointer comparison and delayed drawing. If both are set,
// the header ends up with the one whose turn runs last.
void GGProfileView::setStudent(std::shared_ptr<GGStudentItem> student) {
    if (!student || student == student_) return;
    student_ = std::move(student);
    std::weak_ptr<GGProfileView> weak = selfView();
    foundation::dispatchAsyncMain([weak] {
        if (auto self = weak.lock()) self->setupProfileWithMember(self->student_);
    });
}

// Casts shown_, not teacher_, so it is null while a child's record is on show, even if a teacher
// was set earlier. The button actions use this to tell whose page they are on.
std::shared_ptr<GGUserItem> GGProfileView::shownStaff() const { return std::dynamic_pointer_cast<GGUserItem>(shown_); }

std::shared_ptr<GGStudentItem> GGProfileView::shownChild() const {
    return std::dynamic_pointer_cast<GGStudentItem>(shown_);
}

// Remembers the record before drawing it, so a tap afterwards acts on the same person. A user on a
// page of type 0 is a parent without children and gets the short layout; on other types the staff
// layout is used. Null leaves the header as it was.
void GGProfileView::setupProfileWithMember(const std::shared_ptr<foundation::Object>& member) {
    if (!member) return;
    shown_ = member;
    if (auto user = std::dynamic_pointer_cast<GGUserItem>(member)) {
        if (userType_ == 0) configUserTypeMy(*user);
        else showStaff(*user);
    } else if (auto child = std::dynamic_pointer_cast<GGStudentItem>(member)) {
        showChild(*child);
    }
}

// Shrinks the label to its text so that the gender picture can stand right after it. The cap is
// applied again with min, since the measured size may come out wider than the width asked for.
void GGProfileView::fitName(double maxWidth) {
    auto name = nameLabel();
    if (!name) return;
    const ui::Size fit = name->sizeThatFits({maxWidth, name->frame().height()});
    QVView::setWidth(*name, std::min(maxWidth, fit.width));
}

// Reads the name's right edge, so the name must have its text and final width first; called before
// fitName, the picture would stand at the old edge.
void GGProfileView::placeGender() {
    auto name = nameLabel();
    auto gender = genderImageView();
    if (!name || !gender) return;
    gender->setHidden(false);
    QVView::setLeft(*gender, QVView::right(*name) + 2);
    QVView::setCenterY(*gender, QVView::centerY(*name));
}

// Stacks description, remark, block and bar from top to bottom, and then sets the header's height.
// Each step reads the bottom edge set by the one before, so the order matters. The caller must
// have set the texts and the remark's height, which is not measured here.
void GGProfileView::layoutTextBlockFromRemark() {
    auto description = desciptionLabel();
    auto remark = vipDesriptionLabel();
    auto name = nameLabel();
    auto block = decriptionView();
    auto bottom = bottomView();
    if (!description || !remark || !name || !block || !bottom) return;
    // The height of 1e6 stands for no limit: the label keeps its width and takes as many lines as
    // the text needs.
    QVView::setHeight(*description, description->sizeThatFits({description->frame().width(), 1e6}).height);
    QVView::setTop(*description, QVView::bottom(*name) + 4);
    QVView::setTop(*remark, QVView::bottom(*description) + 4);
    QVView::setHeight(*block, QVView::bottom(*remark) + 6);
    // configUserTypeMy hides the bar, so a header that showed a parent without children must get
    // it back here when a fuller record arrives.
    bottom->setHidden(false);
    // A short text block still leaves the bar clear of the avatar.
    auto avatar = avatarImageView();
    // With a name ending at 30 and a 17 high description, the remark starts at 55 with no height,
    // the block is 61 high and ends at 71. The avatar's 76 + 8 = 84 wins and the header becomes 84
    // + 44 + 10 = 138. A 34 high description moves the block's end to 88, which then sets the bar.
    QVView::setTop(*bottom, std::max(QVView::bottom(*block), avatar ? QVView::bottom(*avatar) + 8 : 0.0));
    QVView::setHeight(*this, QVView::bottom(*bottom) + 10);
}

// Draws a staff member, either the signed-in one or another. The two differ in the follow toggle,
// the taps on the header and the buttons in the bar; texts and counts are made the same way for
// both.
void GGProfileView::showStaff(const GGUserItem& user) {
    auto signedIn = SessionStore::currentUser();
    // The ids are compared in their printed form. The nil test is needed because two missing ids
    // print alike, and a record without an id would otherwise pass as the signed-in user's own.
    const bool own = signedIn && user.userId.description() == signedIn->userId.description() && !user.userId.isNil();
    if (auto follow = addfollowButton()) {
        if (own) {
            follow->setHidden(true);
        } else {
            follow->setHidden(false);
            setupFollowStatButtonisFollowed(user.isFollowed.boolValue());
        }
    }
    if (own) {
        setupGesture();
        setupButtonsWithFlag(true);
    } else {
        // This shows both the call and the send button, so it has to run before the two lines that
        // hide them again for a person who cannot be called.
        setupButtonsWithFlag(false);
        const bool canCall = user.isCanCall.boolValue();
        if (auto call = callButton()) call->setHidden(!canCall);
        if (auto send = sendMessageButton()) send->setHidden(!canCall);
    }

    if (auto avatar = avatarImageView())
        ViewImageLoader::setImageForView(avatar, user.imageUrl, foundation::Value(kPlaceholder));
    if (auto name = nameLabel()) {
        name->setText(profileShownName(user.nickName, user.userName()));
        // Measured with no practical limit on the width, unlike fitName. The role badge is placed
        // from the right edge of this label, so the width has to be set before it.
        const ui::Size fit = name->sizeThatFits({1e6, name->frame().height()});
        QVView::setWidth(*name, fit.width);
    }
    if (auto gender = genderImageView()) gender->setHidden(true);
    if (auto role = idLabel(); role) {
        const std::string text = roleLabel(user.role.integerValue());
        if (text.empty()) {
            role->setHidden(true);
        } else if (auto name = nameLabel()) {
            role->setText(text);
            role->setHidden(false);
            const ui::Size fit = role->sizeThatFits({1e6, role->frame().height()});
            // The badge's text is centred, so the extra 6 points leave 3 on either side.
            QVView::setWidth(*role, fit.width + 6);
            QVView::setLeft(*role, QVView::right(*name) + 1);
            QVView::setCenterY(*role, QVView::centerY(*name));
        }
    }
    if (auto vip = vipImageView()) vip->setHidden(true);

    // The grey line is the compName, followed by the person's name when they can be called.
    // Without a compName it is the city, with the first grade's title and the subject if there are
    // grades.
    std::string description = shownText(user.compName);
    if (!user.isCanCall.isNil() && user.isCanCall.boolValue()) {
        std::string name = user.sentUserName();
        if (name.ends_with("老师")) name = name.substr(0, name.find("老师"));
        name = outside_text::isolated(name);
        description =
            desciptionLabel() ? withNameWhole(*desciptionLabel(), description, name) : description + " " + name;
    }
    // The missing compName is tested by itself because the text may no longer be empty here: for a
    // callable person a blank and the name have been added. Such a line is replaced by the city,
    // not kept as a name alone.
    if (user.compName.isNilOrNull() || description.empty()) {
        description = shownText(user.cityName);
        if (user.grades.count() > 0) {
            const auto title = GGUtil::getGradesTitle(user.grades[std::size_t{0}].integerValue());
            description += " " + (title ? *title : std::string("(null)")) + " " + shownText(user.subjectName);
        }
    }
    if (auto label = desciptionLabel()) label->setText(description);
    if (auto remark = vipDesriptionLabel()) {
        // The layout adds the remark's height whether or not it has text, so an empty remark is
        // also given a height of 0; otherwise the height of an earlier record's remark would leave
        // a gap.
        if (!profileHasText(user.remark)) {
            remark->setText("");
            QVView::setHeight(*remark, 0);
        } else {
            remark->setText(shownText(user.remark));
            QVView::setHeight(*remark, remark->sizeThatFits({remark->frame().width(), 1e6}).height);
        }
    }
    layoutTextBlockFromRemark();
    if (auto first = firstButton()) setCountButton(*first, "关注" + profileViewCountText(user.followed), kCountGrey);
    if (auto second = secondButton()) setCountButton(*second, "粉丝" + profileViewCountText(user.fans), kCountGrey);
}

// Draws the signed-in parent who has no child on record. There are no parents to count, so the bar
// is hidden, and with it the messages button inside it, and the header ends 20 points under the
// text block. It does its own layout because layoutTextBlockFromRemark would show the bar again.
void GGProfileView::configUserTypeMy(const GGUserItem& user) {
    if (auto follow = addfollowButton()) follow->setHidden(true);
    if (auto role = idLabel()) role->setHidden(true);
    if (auto avatar = avatarImageView())
        ViewImageLoader::setImageForView(avatar, user.imageUrl, foundation::Value(kPlaceholder));
    if (auto name = nameLabel()) name->setText(shownText(user.nickName));
    fitName(kProfileViewNameMaxWidth);
    if (auto gender = genderImageView())
        gender->setImage(ui::Image::named(user.userGender.boolValue() ? "icon_my_girl" : "icon_my_boy"));
    placeGender();
    std::string description = shownText(user.cityName);
    if (user.grades.count() > 0) {
        const auto title = GGUtil::getGradesTitle(user.grades[std::size_t{0}].integerValue());
        description += " " + (title ? *title : std::string("(null)"));
    }
    auto label = desciptionLabel();
    auto block = decriptionView();
    auto name = nameLabel();
    if (label && block && name) {
        label->setText(description);
        QVView::setHeight(*label, label->sizeThatFits({label->frame().width(), 1e6}).height);
        QVView::setTop(*label, QVView::bottom(*name) + 4);
        if (auto remark = vipDesriptionLabel()) {
            remark->setText("");
            QVView::setHeight(*remark, 0);
        }
        // With a description 17 high ending at 51 the block becomes 61 high and ends at 71, so the
        // header is 91 high, which still covers the avatar that ends at 76.
        QVView::setHeight(*block, QVView::bottom(*label) + 10);
    }
    setupGesture();
    setupButtonsWithFlag(true);
    if (auto bottom = bottomView()) bottom->setHidden(true);
    if (block) QVView::setHeight(*this, QVView::bottom(*block) + 20);
}

// Draws a family by its child. On a page of type 0 the face and name are the signed-in parent's;
// on other types the face is the child's and the name is the mother's nickname, else the father's,
// else the child's own name. The gender picture, school and class come from the child in either
// case.
void GGProfileView::showChild(const GGStudentItem& child) {
    if (auto follow = addfollowButton()) follow->setHidden(true);
    if (auto role = idLabel()) role->setHidden(true);
    auto signedIn = SessionStore::currentUser();
    // Decided by the page's type alone; unlike in showStaff, no ids are compared.
    const bool own = userType_ == 0;
    if (auto avatar = avatarImageView()) {
        const foundation::Value url = own ? (signedIn ? signedIn->imageUrl : foundation::Value()) : child.imageUrl;
        ViewImageLoader::setImageForView(avatar, url, foundation::Value(kPlaceholder));
    }
    if (auto name = nameLabel()) {
        std::string text;
        if (own) {
            if (signedIn) text = profileShownName(signedIn->nickName, signedIn->userName());
        } else if (child.motherItem && profileHasText(child.motherItem->nickName)) {
            text = shownText(child.motherItem->nickName);
        } else if (child.fatherItem && profileHasText(child.fatherItem->nickName)) {
            text = shownText(child.fatherItem->nickName);
        } else {
            text = shownText(child.studentName);
        }
        name->setText(text);
    }
    fitName(kProfileViewNameMaxWidth);
    if (auto gender = genderImageView())
        gender->setImage(ui::Image::named(child.studentGender.boolValue() ? "icon_my_girl" : "icon_my_boy"));
    placeGender();

    std::string description = (child.schoolItem ? shownText(child.schoolItem->schoolName) : std::string()) +
                              (child.classItem ? shownText(child.classItem->className) : std::string());
    std::string who;
    // The person is named behind school and class only if the record says anything about calling,
    // be it yes or no. Without that value the line holds just the place.
    if (!child.isCanCall.isNil())
        who = own ? (signedIn ? shownText(signedIn->userName()) : std::string()) : shownText(child.studentName);
    if (auto label = desciptionLabel()) label->setText(withNameWhole(*label, description, who));
    if (auto remark = vipDesriptionLabel()) {
        remark->setText("");
        QVView::setHeight(*remark, 0);
    }
    // Must follow the description and the emptied remark, since it measures the one and reads the
    // height of the other.
    layoutTextBlockFromRemark();

    auto first = firstButton();
    auto second = secondButton();
    // A missing parent and a parent without a readable count both give "0", so the title always
    // ends in a number.
    const auto followed = [](const std::shared_ptr<GGParentsItem>& p) {
        const std::string count = p ? outside_text::text(p->parentFollowed) : std::string();
        return count.empty() ? std::string("0") : count;
    };
    if (own) {
        setupGesture();
        setupButtonsWithFlag(true);
        if (first) {
            // On the own page a missing parent turns the count into a red invitation.
            // firstButtonAction and secondButtonAction follow the same split, so what the title
            // offers and what a tap does must be changed together.
            if (child.fatherItem) setCountButton(*first, "爸爸关注" + followed(child.fatherItem), kCountGrey);
            else setCountButton(*first, "邀请爸爸", kInviteRed);
        }
        if (second) {
            if (child.motherItem) setCountButton(*second, "妈妈关注" + followed(child.motherItem), kCountGrey);
            else setCountButton(*second, "邀请妈妈", kInviteRed);
        }
    } else {
        setupButtonsWithFlag(false);
        const bool canCall = child.isCanCall.boolValue();
        if (auto call = callButton()) call->setHidden(!canCall);
        if (auto send = sendMessageButton()) send->setHidden(!canCall);
        const bool father = static_cast<bool>(child.fatherItem);
        const bool mother = static_cast<bool>(child.motherItem);
        if (first) {
            // The words for an absent parent appear only beside a parent who is there. With just a
            // mother, the first button says the father is missing and the second shows her count;
            // with neither, both buttons show a count of 0.
            if (father || !mother) setCountButton(*first, "爸爸关注" + followed(child.fatherItem), kCountGrey);
            else setCountButton(*first, "爸爸没来\n", kMissingGrey);
        }
        if (second) {
            if (mother || !father) setCountButton(*second, "妈妈关注" + followed(child.motherItem), kCountGrey);
            else setCountButton(*second, "妈妈没来\n", kMissingGrey);
        }
    }
}

// Title and colour are set together because one button changes between count, invitation and
// absence, and an old colour would otherwise stay with the new words.
void GGProfileView::setCountButton(ui::Button& button, const std::string& title, const ui::Color& color) {
    button.setTitle(title, ui::ControlState::Normal);
    button.setTitleColor(color, ui::ControlState::Normal);
}

// Chooses between the messages button and the call and send pair, which lie in the same place in
// the bar. For other people's pages it shows both of the pair, so callers narrow that down
// afterwards.
void GGProfileView::setupButtonsWithFlag(bool own) {
    if (auto message = messageButton()) message->setHidden(!own);
    if (auto call = callButton()) call->setHidden(own);
    if (auto send = sendMessageButton()) send->setHidden(own);
    if (auto arrow = arrowImageView()) arrow->setHidden(true);
}

void GGProfileView::setupGesture() {
    auto user = SessionStore::currentUser();
    // With nobody signed in the role is -1, which matches none of the accepted roles, so no taps
    // are set up.
    const long long role = user ? user->role.integerValue() : -1;
    if (role != 0 && role != 1 && role != 5) return;
    std::weak_ptr<GGProfileView> weak = selfView();
    // The tap is kept by subviews of this header, so it holds the header weakly; a strong pointer
    // would make a ring that keeps the header alive.
    const auto tap = [weak] {
        if (auto self = weak.lock()) self->tapBgImageView();
    };
    for (const std::shared_ptr<ui::View>& v :
         std::vector<std::shared_ptr<ui::View>>{bgImageView(), avatarImageView(), decriptionView()}) {
        if (!v) continue;
        v->setUserInteractionEnabled(true);
        QVView::setTapActionWithBlock(*v, tap);
    }
}

void GGProfileView::tapBgImageView() {
    if (auto d = delegate()) d->didClickTopImageView();
}

// Counts below 1 bring back the plain title; 3 gives "3条新消息". With no messages button there is
// nothing to do.
void GGProfileView::changeMessStringToCount(long long count) {
    auto message = messageButton();
    if (!message) return;
    message->setTitle(count < 1 ? std::string("我的消息") : std::to_string(count) + "条新消息",
                      ui::ControlState::Normal);
}

void GGProfileView::messagesButtonAction(ui::Control*) {
    if (auto d = delegate()) d->didClickMessageButton();
}

// Tries three cases in order: a staff member's follow list, the father's follow list, and on a
// page of type 0 an invitation, where gender 0 stands for the father. A father without an id is
// treated like a missing one. On other pages a tap without a usable father is just counted.
void GGProfileView::firstButtonAction(ui::Control*) {
    auto staff = shownStaff();
    auto child = shownChild();
    auto d = delegate();
    if (staff) {
        event("user_teacherfollowlist");
        if (d) d->didClickFollowButtonWithUserId(staff->userId.description());
        return;
    }
    if (child && child->fatherItem && !child->fatherItem->parentId.isNilOrNull()) {
        event("me_parentfollow");
        if (d) d->didClickFollowButtonWithUserId(child->fatherItem->parentId.description());
        return;
    }
    if (userType_ == 0) {
        event("me_invite");
        if (d) d->didClickInviteButtonWithUserGender(0);
    } else {
        event("me_parentfollow");
    }
}

// The counterpart of firstButtonAction for the mother, with gender 1 in the invitation. For a
// staff member it opens the fans, while the first button opens those followed.
void GGProfileView::secondButtonAction(ui::Control*) {
    auto staff = shownStaff();
    auto child = shownChild();
    auto d = delegate();
    if (staff) {
        event("teacher_followerlist");
        if (d) d->didClickFansButtonWithUserId(staff->userId.description());
        return;
    }
    if (child && child->motherItem && !child->motherItem->parentId.isNilOrNull()) {
        event("me_parentfollow");
        if (d) d->didClickFollowButtonWithUserId(child->motherItem->parentId.description());
        return;
    }
    if (userType_ == 0) {
        event("user_me_invite");
        if (d) d->didClickInviteButtonWithUserGender(1);
    } else {
        event("me_parentfollow");
    }
}

void GGProfileView::setupFollowStatButtonisFollowed(bool followed) {
    // addfollowButtonAction decides by this flag whether to follow or unfollow, so it is stored
    // even when there is no button to redraw.
    followToggleState_ = followed;
    auto follow = addfollowButton();
    if (!follow) return;
    const ui::Image image = ui::Image::named(followed ? kUnfollowImage : kFollowImage);
    follow->setBackgroundImage(image, ui::ControlState::Normal);
    // The pressed state gets the same picture, so the button does not change its meaning while a
    // finger is on it.
    follow->setBackgroundImage(image, ui::ControlState::Highlighted);
    // The words say what the picture means.
    follow->setTitle(std::string(followed ? "取消关注" : "+ 关注"), ui::ControlState::Normal);
}

void GGProfileView::addfollowButtonAction(ui::Control*) {
    if (followToggleState_) unFollowTeacher();
    else followTeacher();
}

void GGProfileView::followTeacher() { sendFollow(true); }
void GGProfileView::unFollowTeacher() { sendFollow(false); }

// Sends a follow or unfollow for the staff member on show. A child's page has no staff record,
// which leaves the id empty and ends the call early. The toggle is switched off while the request
// runs, so a second tap cannot send another one.
void GGProfileView::sendFollow(bool follow) {
    auto staff = shownStaff();
    const std::string userId = staff ? outside_text::text(staff->userId) : std::string();
    // A follow of nobody in particular, or of oneself, is never sent.
    if (!outside_text::hasVisible(userId)) return;
    if (auto signedIn = SessionStore::currentUser(); signedIn && outside_text::text(signedIn->userId) == userId) return;
    if (auto toggle = addfollowButton()) toggle->setUserInteractionEnabled(false);
    foundation::Dictionary parameters{{"uId", foundation::Value(userId)}};
    std::weak_ptr<GGProfileView> weak = selfView();
    // Switches the toggle back on. It has to run on each way out after the switch-off: directly
    // when no screen holds the header, otherwise when the request ends.
    const auto release = [weak] {
        if (auto self = weak.lock())
            if (auto toggle = self->addfollowButton()) toggle->setUserInteractionEnabled(true);
    };
    // The request belongs to the screen that shows this header.
    auto screen = screenHolding(*this);
    if (!screen) {
        release();
        return;
    }
    auto request = ScreenRequest::get(follow ? kFollowPath : kUnfollowPath, foundation::Value(std::move(parameters)));
    // Only a refused unfollow says why.
    if (follow) request.quietRefusal();
    // The flag and the button's look change here, with the reply, and not at the tap. The wanted
    // state and the id are captured by value, so the delegate hears of the person the request was
    // made for.
    request.onEnd(release).send(*screen, [weak, follow, userId](ReplyEnvelope&) {
        auto self = weak.lock();
        if (!self) return;
        self->setupFollowStatButtonisFollowed(follow);
        if (auto d = self->delegate()) d->didFollowUserId(userId, follow);
    });
}

std::optional<std::string> GGProfileView::telephoneAddress(const std::string& number) {
    std::string cleaned;
    for (char c : number)
        if (c != ' ' && c != '-' && c != '(' && c != ')' && c != '.' && c != '\t') cleaned += c;
    // After the separators are gone, just 3 to 20 digits with an optional leading plus pass. An
    // empty text, "12" or a number with letters, a star or a hash is refused, so such signs do not
    // reach the dialler. The pattern is built once and reused.
    static const std::regex kPlainNumber("^\\+?[0-9]{3,20}$");
    if (!std::regex_match(cleaned, kPlainNumber)) return std::nullopt;
    return "tel://" + foundation::percentEncode(cleaned);
}

void GGProfileView::callNumber(const foundation::Value& number) {
    auto& app = ui::Application::shared();
    // The device is asked first, so that one which cannot phone says so, rather than complaining
    // about the number.
    if (!app.canOpenURL("tel://")) {
        widgets::ProgressPrompt::showWarning(kNoPhoneCalls);
        return;
    }
    const auto address = telephoneAddress(outside_text::text(number));
    if (!address) {
        widgets::ProgressPrompt::showWarning(kBadNumber);
        return;
    }
    app.openURL(*address);
}

void GGProfileView::callButtonAction(ui::Control*) {
    auto staff = shownStaff();
    auto child = shownChild();
    std::vector<std::string> titles;
    // Both sheets share this list, so the parents of an earlier sheet must go first. From here on
    // it is filled in step with the titles: title number i belongs to parent number i, and an
    // entry added to one needs its match in the other.
    sheetParents_.clear();
    if (staff) {
        event("teacher_call");
        titles.push_back("联系老师");
    } else if (child) {
        event("user_call");
        if (child->fatherItem) {
            titles.push_back("联系爸爸");
            sheetParents_.push_back(child->fatherItem);
        }
        if (child->motherItem) {
            titles.push_back("联系妈妈");
            sheetParents_.push_back(child->motherItem);
        }
    }
    // A child without either parent on record offers nobody to call, so no sheet is opened.
    if (titles.empty()) return;
    auto sheet =
        ui::make<ui::ActionSheet>(ui::Rect{}, std::string(), selfView(), std::string("取消"), std::nullopt, titles);
    // The tag is how clickedButtonAtIndex tells this sheet from the message sheet, as both report
    // to this view.
    sheet->setTag(kCallSheetTag);
    sheet->showInView(selfView());
}

// A staff member is one person, so the chat is asked for at once. For a child a sheet first asks
// which parent is meant, using sheetParents_ in the same way as callButtonAction.
void GGProfileView::sendMessageButtonAction(ui::Control*) {
    auto staff = shownStaff();
    auto child = shownChild();
    if (staff) {
        event("teacher_message");
        if (auto d = delegate())
            d->didclickSendMessageButtonWithUserId(staff->userId.description(), staff->sentUserName());
        return;
    }
    if (!child) return;
    event("user_message");
    std::vector<std::string> titles;
    sheetParents_.clear();
    if (child->fatherItem) {
        titles.push_back("发私信给爸爸");
        sheetParents_.push_back(child->fatherItem);
    }
    if (child->motherItem) {
        titles.push_back("发私信给妈妈");
        sheetParents_.push_back(child->motherItem);
    }
    if (titles.empty()) return;
    auto sheet =
        ui::make<ui::ActionSheet>(ui::Rect{}, std::string(), selfView(), std::string("取消"), std::nullopt, titles);
    sheet->setTag(kMessageSheetTag);
    sheet->showInView(selfView());
}

// Answers both sheets. Cancel is sorted out first, since its index is not a place in
// sheetParents_.
void GGProfileView::clickedButtonAtIndex(ui::ActionSheet& sheet, long buttonIndex) {
    auto staff = shownStaff();
    auto child = shownChild();
    if (buttonIndex == sheet.cancelButtonIndex()) return;
    // Counts from the first title, so it can index sheetParents_. If only the mother is on record,
    // hers is the single title and choice 0 finds her.
    const long choice = buttonIndex - sheet.firstOtherButtonIndex();
    if (sheet.tag() == kCallSheetTag) {
        // The staff sheet has a single title and leaves sheetParents_ empty, so the phone number
        // comes from the record and the choice is not looked at.
        if (staff) {
            callNumber(staff->phone);
        } else if (choice >= 0 && static_cast<std::size_t>(choice) < sheetParents_.size()) {
            callNumber(sheetParents_[static_cast<std::size_t>(choice)]->parentPhone);
        }
    } else if (sheet.tag() == kMessageSheetTag) {
        if (choice < 0 || static_cast<std::size_t>(choice) >= sheetParents_.size()) return;
        const auto& parent = sheetParents_[static_cast<std::size_t>(choice)];
        // A chat needs an id to go to; for a parent without one the choice ends here without a
        // word.
        if (parent->parentId.isNilOrNull()) return;
        if (auto d = delegate())
            d->didclickSendMessageButtonWithUserId(parent->parentId.description(),
                                                   outside_text::text(parent->parentName));
    }
}
