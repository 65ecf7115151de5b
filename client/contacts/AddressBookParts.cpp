/*
 * Supplies the pieces that address book screens share: member rows, the way to a member's page,
 * invitations, the search bar, the footer and the messages for an empty list. The functions keep
 * no state of their own; those that depend on the user read SessionStore afresh at each call, and
 * several choose their wording by currentRole. emptyListCause names the reason a list is empty,
 * and the show functions below it display the matching message. Pages are pushed on the screen's
 * navigation controller, and without one nothing opens.
 */
#include "contacts/AddressBookParts.h"

#include <fmt/format.h>

#include "common/FeatureRoutes.h"
#include "contacts/GGInviteViewController.h"
#include "core/GGStudentItem.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "kit/GGLoadingView.h"
#include "kit/ShownText.h"
#include "services/AnalyticsReporter.h"
#include "ui/Color.h"
#include "ui/Device.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "widgets/BlockAlertView.h"
#include "widgets/ProgressPrompt.h"

namespace address_book {

namespace {

// Version 7.0 itself counts. On earlier systems the search bar keeps its own background and its
// alpha is left alone.
bool fromSeven() { return ui::Device::compareVersions(ui::Device::current().systemVersion(), "7.0") >= 0; }

// A null list and an empty one both count as having no items.
bool hasItems(const auto& list) { return list && !list->empty(); }

}  // namespace

// Gives 0 when nobody is signed in, which lands in the default branch of every role choice here.
long long currentRole() {
    auto me = SessionStore::currentUser();
    return me ? me->role.integerValue() : 0;
}

// Users and students keep their ids in different fields, so the type decides which is read. A null
// member or another type gives an empty string, which openMemberPage treats as having no id.
std::string memberId(const foundation::Object* member) {
    if (auto user = dynamic_cast<const GGUserItem*>(member)) return outside_text::text(user->userId);
    if (auto student = dynamic_cast<const GGStudentItem*>(member)) return outside_text::text(student->studnetId);
    return "";
}

std::shared_ptr<GGContactCell> memberCell(ui::TableView& table, const ui::IndexPath& path,
                                          const std::shared_ptr<foundation::Object>& member, int contactType,
                                          const std::shared_ptr<GGContactCellDelegate>& delegate, bool ticked) {
    auto cell = std::dynamic_pointer_cast<GGContactCell>(
        table.dequeueReusableCellWithIdentifier(GGContactCell::kReuseIdentifier));
    if (!cell) {
        cell = GGContactCell::cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    // A dequeued cell still carries the row it last showed, so all of these are set on every call.
    // The tick is passed even when false, or a reused cell could keep an old one.
    cell->memberItem = member;
    cell->contactType = contactType;
    cell->indexPath = path;
    cell->delegate = delegate;
    cell->changeCheckButtonWithChecked(ticked);
    return cell;
}

// Opens the page of a user by uid or of a student by sid. Tapping oneself, or a student whose
// father or mother is the signed-in user, does nothing.
void openMemberPage(ui::ViewController& screen, const std::shared_ptr<foundation::Object>& member, bool warnWithoutId) {
    auto me = SessionStore::currentUser();
    const std::string myId = me ? outside_text::text(me->userId) : std::string();
    FeatureRoutes::UserPageIds ids;
    if (auto user = std::dynamic_pointer_cast<GGUserItem>(member)) {
        // Without the check for an empty myId, two missing ids would compare equal and the tap
        // would end here, before the warning below.
        if (!myId.empty() && outside_text::text(user->userId) == myId) return;
        ids.uid = user->userId;
    } else if (auto student = std::dynamic_pointer_cast<GGStudentItem>(member)) {
        const bool mine =
            !myId.empty() && ((student->fatherItem && outside_text::text(student->fatherItem->parentId) == myId) ||
                              (student->motherItem && outside_text::text(student->motherItem->parentId) == myId));
        if (mine) return;
        ids.sid = student->studnetId;
    } else {
        return;
    }
    // Checked before the push so that no page opens without an id; the caller decides whether the
    // user is told or the tap is silently ignored.
    if (memberId(member.get()).empty()) {
        if (warnWithoutId) widgets::ProgressPrompt::showWarning(kBadMemberWarning);
        return;
    }
    if (auto nav = screen.navigationController()) nav->pushViewController(FeatureRoutes::userPage(ids), true);
}

void pushInvite(ui::ViewController& screen, const std::optional<std::string>& inviteUser, bool isMother,
                const std::optional<Invitee>& beInviteUser) {
    auto invite = ui::make<GGInviteViewController>();
    invite->setInviteUser(inviteUser);
    invite->setIsMother(isMother);
    if (beInviteUser) {
        // The name goes in twice, once through outside_text::text and once through shownText, each
        // followed by the same word.
        invite->setBeInviteUser(outside_text::text(beInviteUser->name) + beInviteUser->word,
                                shownText(beInviteUser->name) + beInviteUser->word);
    }
    invite->setHidesBottomBarWhenPushed(true);
    if (auto nav = screen.navigationController()) nav->pushViewController(invite, true);
}

void setupSearchBar(ui::SearchBar& bar) {
    auto ground = ui::make<ui::View>(ui::Rect(0, 0, 320, 64));
    ground->setBackgroundColor(ui::Color::rgb255(235, 235, 235));
    // The background is a picture taken of the plain grey view above, which is never added to a
    // screen itself.
    if (fromSeven())
        bar.setBackgroundImage(GGUtil::makeAShotWithView(*ground), ui::BarPosition::Any, ui::BarMetrics::Default);
    const long long role = currentRole();
    bar.setPlaceholder(
        std::string(role == 2 || role == 3 ? "输入同校老师姓名快速查找" : "输入同班同学、老师姓名快速查找"));
}

void searchBarSearching(ui::SearchBar& bar, bool searching) {
    if (fromSeven()) bar.setAlpha(searching ? 0.9 : 1.0);
}

// No value means the role has no such button. The two titles match otherClassesChooser: role 2
// looks within a grade, role 3 across the school.
std::optional<std::string> footerButtonTitle() {
    switch (currentRole()) {
        case 2: return std::string("查看同年级家长");
        case 3: return std::string("查看同校家长");
        default: return std::nullopt;
    }
}

// Hands the new button back through the reference, replacing what the caller held there; its title
// and action are left to the caller. A width of 320 gives a button 290 wide with 15 on either
// side, and 12 above and below its height of 40 fill the 64.
std::shared_ptr<ui::View> footerView(double width, std::shared_ptr<ui::Button>& button) {
    auto footer = ui::make<ui::View>(ui::Rect(0, 0, width, 64));
    button = ui::make<ui::Button>(ui::Rect(15, 12, width - 30, 40));
    button->setBackgroundColor(ui::Color::white());
    button->setTitleColor(ui::Color::rgb255(87, 163, 221), ui::ControlState::Normal);
    button->layer().setBorderWidth(0.5);
    button->layer().setBorderColor(ui::Color::rgb255(213, 213, 213));
    footer->addSubview(button);
    return footer;
}

std::shared_ptr<ui::ViewController> otherClassesChooser() {
    auto me = SessionStore::currentUser();
    std::optional<std::string> grade;
    if (currentRole() == 2) {
        services::AnalyticsReporter::shared().event("addressbook_find_samegrade");
        const foundation::Array* grades = me ? me->grades.asArray() : nullptr;
        // Only the first grade is used. Role 2 with no grades leaves the grade unset, as for the
        // other roles.
        if (grades && !grades->empty()) grade = grades->front().description();
    } else {
        services::AnalyticsReporter::shared().event("addressbook_find_sameschool");
    }
    auto chooser = FeatureRoutes::classChooser(me ? me->schoolItem : nullptr, grade, true);
    chooser->setHidesBottomBarWhenPushed(true);
    return chooser;
}

// The order is the rule: a joined class outranks one being activated, and that outranks a failed
// one. A user with one joined and one failed class therefore gets kJoined, and nobody signed in
// gives kNoClass.
EmptyListCause emptyListCause() {
    auto me = SessionStore::currentUser();
    if (me && hasItems(me->classItems)) return EmptyListCause::kJoined;
    if (me && hasItems(me->classNewItems)) return EmptyListCause::kActivating;
    if (me && hasItems(me->classFailureItems)) return EmptyListCause::kFailed;
    return EmptyListCause::kNoClass;
}

void showActivating(ui::ViewController& screen) {
    GGLoadingView::showLoadingEmptyData2To(screen.view(), kActivatingText);
}

void showFailedClassAlert(ui::ViewController& screen) {
    auto me = SessionStore::currentUser();
    std::string names;
    if (me && me->classFailureItems) {
        for (const auto& c : *me->classFailureItems) {
            // Puts the separator only between names, so two failed classes read 一(1)班、一(2)班 ahead
            // of the message.
            if (!names.empty()) names += "、";
            names += shownText(c->className);
        }
    }
    std::weak_ptr<ui::ViewController> weak = std::static_pointer_cast<ui::ViewController>(screen.shared_from_this());
    widgets::BlockAlertView::show(
        "提示", fmt::format("{}验证失败，班主任手机号码不正确，请重新验证", names), std::string("取消"), {"重新验证"},
        [weak](long) {
            // The alert may outlast the screen, so it holds it weakly; if the screen is gone, the
            // button does nothing.
            if (auto s = weak.lock()) pushProfileEditor(*s);
        },
        nullptr);
}

void showNoClass(ui::ViewController& screen, std::shared_ptr<GGLoadingViewDelegate> delegate) {
    GGLoadingView::showMessageToView(screen.view(), kNoClassText, kNoClassLoadType, std::move(delegate));
}

void pushProfileEditor(ui::ViewController& screen) {
    auto editor = FeatureRoutes::modifyProfile();
    editor->setHidesBottomBarWhenPushed(true);
    if (auto nav = screen.navigationController()) nav->pushViewController(editor, true);
}

}  // namespace address_book
