#pragma once
// The door between the app's folders: a feature (or the shell, for a push or a wake-up
// address) opens a screen of another feature only through these routes, which take ids and
// small records and answer the screen built and set up as its road asks (dismissing
// instead of popping, opened from the outside platform ...). Each route also dresses the
// screen it opens (ui::ScreenDress): the navigation bar shown or hidden and the status
// bar's style, put on by the app's navigation controllers whenever the screen comes on top,
// so no opener has to remember them. The shell, at the top, builds the screens
// (shell/FeatureRoutes+<destination>.cpp, one file per folder the screens live in); the
// routes below are grouped the same way, by the folder of the screen they open.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GGClassItem.h"
#include "foundation/ValueDecl.h"
#include "ui/ViewController.h"

class GGChooseSchoolViewControllerDelegate;
class GGContactViewControllerDelegate;
using GGContactsViewControllerDelegate = GGContactViewControllerDelegate;
class GGMeetingDetailViewControllerDelegate;
class GGMyViewControllerDelegate;
class GGPostViewControllerDelegate;
class GGPrePostMeetingItem;
class GGSchoolItem;
class GGSelectPhoneContactViewControllerDelegate;
class GGTopicItem;

namespace FeatureRoutes {

// --- campus ---
// The campus topic detail of `topicId` (a "加载中..." topic until it loads), dismissing.
std::shared_ptr<ui::ViewController> topicDetail(const std::string& topicId);
// The topic composer, opened by the outside platform: in the parent-meeting topic mode when
// `meetingTopic`; `zezUid` is the platform's id of the user, passed on for the platform's
// records only.
std::shared_ptr<ui::ViewController> topicComposer(bool meetingTopic, const std::string& zezUid);
// The campus feed of one class.
std::shared_ptr<ui::ViewController> classFeed(const std::shared_ptr<GGClassItem>& item);
// A campus topic opened from a list that holds it, to be pushed; `index` its row there,
// `withReplyInput` when the reply box shows at once.
std::shared_ptr<ui::ViewController> topicDetailOf(const std::shared_ptr<GGTopicItem>& topic,
                                                  std::optional<int> index = std::nullopt, bool withReplyInput = false);
// The expert question `questionId` with its text.
std::shared_ptr<ui::ViewController> expertQuestion(const std::string& questionId, const std::string& content);
// The composer of a meeting subject of one's own; `shouldDismiss` when it hands the subject
// back to `delegate` (the meeting composer) and leaves.
std::shared_ptr<ui::ViewController> subjectComposer(bool shouldDismiss,
                                                    std::weak_ptr<GGPostViewControllerDelegate> delegate);

// --- circles ---
// A new circle post screen for `articleId`, jumping to floor `remark` when given,
// dismissing.
std::shared_ptr<ui::ViewController> circlePost(const std::string& articleId, const foundation::Value& remark);
// Whether `screen` is a circle post screen.
bool isCirclePost(const ui::ViewController& screen);
// Shows `articleId` (jumping to floor `remark` when given) on a circle post screen that is
// already shown.
void showOnCirclePost(ui::ViewController& screen, const std::string& articleId, const foundation::Value& remark);
// A circle's post list, opened by the outside platform's app or its web pages.
std::shared_ptr<ui::ViewController> circleList(const std::string& circleId, bool isFromZEZ, bool isFromH5);
// A circle post, opened by the outside platform's app or its web pages.
std::shared_ptr<ui::ViewController> circlePostFromPlatform(const std::string& articleId, bool isFromZEZ, bool isFromH5);
// A circle post opened on floor `floor`, to be pushed.
std::shared_ptr<ui::ViewController> circlePostAtFloor(const std::string& articleId, long floor);

// --- contacts ---
// The chat with one user (both nil: a chat with nobody yet).
std::shared_ptr<ui::ViewController> chatWith(const foundation::Value& userId, const foundation::Value& userName);
// The class address book.
std::shared_ptr<ui::ViewController> addressBook();
// The chooser of a topic's receivers, handing them to `delegate`; pushed, it pops back.
std::shared_ptr<ui::ViewController> receiverChooser(std::weak_ptr<GGContactsViewControllerDelegate> delegate);
// The chooser of a meeting's invitees, with `selected` ticked, handing them to `delegate`.
std::shared_ptr<ui::ViewController> inviteeChooser(std::weak_ptr<GGContactViewControllerDelegate> delegate,
                                                   std::vector<std::string> selected);
// The teachers' list of the campus tab.
std::shared_ptr<ui::ViewController> teacherList();
// The follow (0) or fans (1) list of `userId`.
std::shared_ptr<ui::ViewController> followList(const std::string& userId, int listCellType);
// The form that makes an account for the child's mother (or father).
std::shared_ptr<ui::ViewController> inviteParent(bool isMother);
// The members of `classItem`.
std::shared_ptr<ui::ViewController> memberList(const std::shared_ptr<GGClassItem>& classItem);
// The invitation screen, to be pushed.
std::shared_ptr<ui::ViewController> invitation();
// Pushes the phone's address-book picker, animated, on the navigation controller of `screen`
// (none: nothing opens). The picker keeps `delegate` and hands it the number picked.
void pushPhoneContactPicker(const std::shared_ptr<ui::ViewController>& screen,
                            std::shared_ptr<GGSelectPhoneContactViewControllerDelegate> delegate);

// --- me ---
// The message list whose back button dismisses.
std::shared_ptr<ui::ViewController> messageList();
// Who a user's page is of: a staff member or any user by id, a parent (their family page),
// or a child. Unset ids stay nil.
struct UserPageIds {
    foundation::Value uid;
    foundation::Value parentId;
    foundation::Value sid;
    // The bottom bar goes while the page is pushed; a screen that has none asks for less.
    bool hidesBottomBarWhenPushed = true;
    // The page's own flag for the screens it opens in turn (unset: the page's default).
    std::optional<bool> shouldHideBottomBar;

    // The page of `userId`: staff and teachers by user id, a parent (role 0) by parent id.
    static UserPageIds ofRole(const foundation::Value& userId, long long role, bool hidesBottomBar = true) {
        UserPageIds ids;
        (role != 0 ? ids.uid : ids.parentId) = userId;
        ids.hidesBottomBarWhenPushed = hidesBottomBar;
        return ids;
    }
};
// The page of that person, with its navigation bar (its way back), bottom bar hidden, telling
// `delegate` (when given) of follow changes made on it.
std::shared_ptr<ui::ViewController> userPage(const UserPageIds& ids,
                                             std::weak_ptr<GGMyViewControllerDelegate> delegate = {});
// Whether `screen` is a user's page (the me tab's root is one too).
bool isUserPage(const ui::ViewController& screen);
// "资料编辑", where the signed-in user changes the own profile one item at a time, to be
// pushed.
std::shared_ptr<ui::ViewController> modifyProfile();
// The add-a-child form, to be pushed.
std::shared_ptr<ui::ViewController> addChild();

// --- meetings ---
// The meeting detail of `meetingId` (a "加载中..." topic until it loads), dismissing.
std::shared_ptr<ui::ViewController> meetingDetail(const std::string& meetingId, bool isFromZEZ);
// The meeting composer for the subject `themeId` titled `themeTitle`, opened by the outside
// platform.
std::shared_ptr<ui::ViewController> meetingComposer(const std::string& themeId, const std::string& themeTitle,
                                                    const std::string& zezUid);
// The meeting subject chooser, to be presented in its own navigation controller.
std::shared_ptr<ui::ViewController> meetingChooser();
// The parent meetings of `classItem`, starting on the past (1) or future (2) tab.
std::shared_ptr<ui::ViewController> meetingList(const std::shared_ptr<GGClassItem>& classItem, int meetingType);
// A meeting opened from a list that holds its topic (`index` its row there, when it has one),
// telling `delegate` (when given) what changed on it.
std::shared_ptr<ui::ViewController> meetingDetailOf(const std::shared_ptr<GGTopicItem>& topic,
                                                    std::optional<int> index = std::nullopt,
                                                    std::weak_ptr<GGMeetingDetailViewControllerDelegate> delegate = {});
// The meeting composer for a subject chosen from the list (from the outside platform when
// `zezUid` is given).
std::shared_ptr<ui::ViewController> meetingComposerFor(const std::shared_ptr<GGPrePostMeetingItem>& item,
                                                       std::optional<std::string> zezUid);
// The meetings of a user, seen as `userType`.
std::shared_ptr<ui::ViewController> userMeetings(const std::string& userId, int userType);

// --- shell ---
// "完善资料" / "孩子信息", the signed-in user's profile form of the sign-up, in edit mode (one
// save at the end), to be pushed.
std::shared_ptr<ui::ViewController> userInfoForm();
// The class chooser of the signed-in user's school (a grade head's opens on `gradeIndex`);
// `showContacts` when a class opens its members.
std::shared_ptr<ui::ViewController> classChooser(const std::shared_ptr<GGSchoolItem>& school,
                                                 std::optional<std::string> gradeIndex, bool showContacts);
// The school chooser, handing the school chosen to `delegate`.
std::shared_ptr<ui::ViewController> schoolChooser(std::weak_ptr<GGChooseSchoolViewControllerDelegate> delegate);
// The password screen of an invitation sent to `phone`.
std::shared_ptr<ui::ViewController> invitationPassword(const std::string& phone);

}  // namespace FeatureRoutes
