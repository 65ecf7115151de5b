#pragma once
// What the class address books (the class address book and the older contacts chooser)
// and the member list of one class show alike: member rows and the pages and invitations
// they lead to, the search bar's look, the grade heads' and principals' way to other
// classes' parents, and what an empty list says about the signed-in user's classes, with
// the profile editor to fix a failed one.

#include <memory>
#include <optional>
#include <string>

#include "contacts/GGContactCell.h"
#include "contacts/GGContactCellDelegate.h"
#include "foundation/Value.h"
#include "kit/GGLoadingViewDelegate.h"
#include "ui/Button.h"
#include "ui/SearchBar.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace address_book {

inline constexpr const char* kCountPath = "groupChat/count.do";
inline constexpr const char* kActivatingText = "班级通讯录激活中，快去邀请更多同步家长、老师来激活吧！";
inline constexpr const char* kNoClassText = "班级验证失败，您填写的班级不存在，点此重新加入";
// The load type of the no-class placeholder, whose button opens the profile editor.
inline constexpr long kNoClassLoadType = 4;

inline constexpr const char* kBadMemberWarning = "用户信息有误";

// The signed-in user's role (0 without a user).
long long currentRole();

// Every member's id: a teacher's userId, a pupil's studnetId, else the empty text.
std::string memberId(const foundation::Object* member);
// A member row of `table`, from its reuse queue or the cell's interface.
std::shared_ptr<GGContactCell> memberCell(ui::TableView& table, const ui::IndexPath& path,
                                          const std::shared_ptr<foundation::Object>& member, int contactType,
                                          const std::shared_ptr<GGContactCellDelegate>& delegate, bool ticked);
// Pushes the member's page, bottom bar hidden. The signed-in user's own row and own child
// open nothing; a record without id shows kBadMemberWarning when `warnWithoutId`.
void openMemberPage(ui::ViewController& screen, const std::shared_ptr<foundation::Object>& member, bool warnWithoutId);
// Who an invitation is for: a name as it came and the app's word after it ("家长", "老师").
// The message sent carries the name as it came; the screen shows it isolated.
struct Invitee {
    foundation::Value name;
    std::string word;
};
// Pushes the invitation screen, bottom bar hidden.
void pushInvite(ui::ViewController& screen, const std::optional<std::string>& inviteUser, bool isMother,
                const std::optional<Invitee>& beInviteUser);

// The grey background and, by the signed-in user's role, the placeholder.
void setupSearchBar(ui::SearchBar& bar);
// From 7.0 the bar is a little see-through while a search runs.
void searchBarSearching(ui::SearchBar& bar, bool searching);

// The title of the footer button for the signed-in user: grade heads (role 2) see their
// grade's parents, principals (role 3) their school's; nullopt for everyone else.
std::optional<std::string> footerButtonTitle();
// The footer, as wide as `width`, holding the button to other classes' parents, handed
// back in `button` for its title and action.
std::shared_ptr<ui::View> footerView(double width, std::shared_ptr<ui::Button>& button);
// The class chooser listing other classes' parents, bottom bar hidden; the event of the
// role is reported.
std::shared_ptr<ui::ViewController> otherClassesChooser();

// Why the signed-in user's class list is empty.
enum class EmptyListCause {
    kJoined,      // the user has joined classes: nothing to say
    kActivating,  // classes asked for, not verified yet
    kFailed,      // classes refused: the head teacher's phone was wrong
    kNoClass,     // no class at all
};
EmptyListCause emptyListCause();
void showActivating(ui::ViewController& screen);
// The alert naming the refused classes; its second button opens the profile editor.
void showFailedClassAlert(ui::ViewController& screen);
void showNoClass(ui::ViewController& screen, std::shared_ptr<GGLoadingViewDelegate> delegate);
// Pushes the profile editor, bottom bar hidden.
void pushProfileEditor(ui::ViewController& screen);

}  // namespace address_book
