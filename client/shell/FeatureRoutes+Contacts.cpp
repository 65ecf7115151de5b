// The contacts screens other folders open: chats, the address books and choosers, the teachers', follow and member
// lists, the invitations and the phone's address-book picker.
#include "common/FeatureRoutes.h"
#include "contacts/GGContactViewController.h"
#include "contacts/GGContactsViewController.h"
#include "contacts/GGGroupChatViewController.h"
#include "contacts/GGInviteMomViewController.h"
#include "contacts/GGInviteViewController.h"
#include "contacts/GGMemberListViewController.h"
#include "contacts/GGRecommendVViewController.h"
#include "contacts/GGRecommendViewController.h"
#include "contacts/GGSelectPhoneContactViewController.h"
#include "ui/NavigationController.h"

namespace FeatureRoutes {

// Just nil is skipped, which leaves the screen's own value in place. A null value is not filtered
// out, unlike the remark in circlePost, and reaches the setter.
std::shared_ptr<ui::ViewController> chatWith(const foundation::Value& userId, const foundation::Value& userName) {
    auto chat = ui::make<GGGroupChatViewController>();
    if (!userId.isNil()) chat->setUserId(userId);
    if (!userName.isNil()) chat->setUserName(userName);
    return chat;
}

std::shared_ptr<ui::ViewController> addressBook() { return ui::make<GGContactViewController>(); }

// Builds GGContactsViewController, not the GGContactViewController of addressBook and
// inviteeChooser; the names differ by one letter and their delegate types differ too.
std::shared_ptr<ui::ViewController> receiverChooser(std::weak_ptr<GGContactsViewControllerDelegate> delegate) {
    auto chooser = ui::make<GGContactsViewController>();
    chooser->setContactType(2);
    chooser->setDelegate(std::move(delegate));
    chooser->setFromPostViewForChooseTheMessagePeople(true);
    return chooser;
}

// The same screen class as addressBook, turned into a chooser by its contact type. `selected`
// arrives by value and is moved on, so the caller's own vector is not changed by what happens in
// the chooser.
std::shared_ptr<ui::ViewController> inviteeChooser(std::weak_ptr<GGContactViewControllerDelegate> delegate,
                                                   std::vector<std::string> selected) {
    auto chooser = ui::make<GGContactViewController>();
    chooser->setDelegate(std::move(delegate));
    chooser->setContactType(GGContactViewController::kChooseInvitees);
    chooser->setSelectedMembers(std::move(selected));
    return chooser;
}

std::shared_ptr<ui::ViewController> teacherList() { return ui::make<GGRecommendVViewController>(); }

// The cell type is passed through unchecked, so the caller must give a value the list screen
// knows.
std::shared_ptr<ui::ViewController> followList(const std::string& userId, int listCellType) {
    auto list = ui::make<GGRecommendViewController>();
    list->setUid(userId);
    list->setListCellType(listCellType);
    return list;
}

// One screen serves both parents despite its name; `isMother` tells it which one is being invited.
std::shared_ptr<ui::ViewController> inviteParent(bool isMother) {
    auto mom = ui::make<GGInviteMomViewController>();
    mom->setIsMother(isMother);
    return mom;
}

std::shared_ptr<ui::ViewController> memberList(const std::shared_ptr<GGClassItem>& classItem) {
    auto members = ui::make<GGMemberListViewController>();
    members->setClassItem(classItem);
    return members;
}

std::shared_ptr<ui::ViewController> invitation() { return ui::make<GGInviteViewController>(); }

// Unlike the other routes here, this one pushes its screen itself and returns nothing. With a null
// `screen`, or one outside a navigation stack, it returns without opening the picker or telling
// the delegate, so a caller cannot count on an answer.
void pushPhoneContactPicker(const std::shared_ptr<ui::ViewController>& screen,
                            std::shared_ptr<GGSelectPhoneContactViewControllerDelegate> delegate) {
    auto nav = screen ? screen->navigationController() : nullptr;
    if (!nav) return;
    auto picker = ui::make<GGSelectPhoneContactViewController>();
    // Set before the push, so the picker already has its delegate when it appears.
    picker->setDelegate(std::move(delegate));
    nav->pushViewController(picker, true);
}

}  // namespace FeatureRoutes
