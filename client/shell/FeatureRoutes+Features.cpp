// The screens one feature opens in another. The features name only these routes, so none of
// them includes another's screens; the screens are built here, at the top.
#include "campus/GGCircleDetailViewController.h"
#include "campus/GGExpertsViewController.h"
#include "campus/GGPostViewController.h"
#include "circles/GGGroupDetailViewController.h"
#include "common/FeatureRoutes.h"
#include "contacts/GGContactViewController.h"
#include "contacts/GGContactsViewController.h"
#include "contacts/GGGroupChatViewController.h"
#include "contacts/GGInviteMomViewController.h"
#include "contacts/GGRecommendVViewController.h"
#include "contacts/GGRecommendViewController.h"
#include "core/GGTopicItem.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "meetings/GGMyMeetingViewController.h"
#include "meetings/GGPostMeetingViewController.h"
#include "shell/GGChooseClassViewController.h"
#include "shell/GGChooseSchoolViewController.h"
#include "shell/GGSetupPasswordViewController.h"

namespace FeatureRoutes {

// The school is passed on as it is, null included. The grade and the contacts flag are touched
// just when asked for, so a chooser opened without them keeps its own defaults.
std::shared_ptr<ui::ViewController> classChooser(const std::shared_ptr<GGSchoolItem>& school,
                                                 std::optional<std::string> gradeIndex, bool showContacts) {
    auto chooser = ui::make<GGChooseClassViewController>();
    chooser->setSchool(school);
    // Without this check an absent grade would overwrite the chooser's own value.
    if (gradeIndex) chooser->setGradeIndex(std::move(gradeIndex));
    if (showContacts) chooser->setShowContacts(true);
    return chooser;
}

// The weak pointer means this route does not keep the asking screen alive; the caller must own the
// delegate for as long as it expects an answer.
std::shared_ptr<ui::ViewController> schoolChooser(std::weak_ptr<GGChooseSchoolViewControllerDelegate> delegate) {
    auto chooser = ui::make<GGChooseSchoolViewController>();
    chooser->setDelegate(std::move(delegate));
    return chooser;
}

// Takes the whole topic and, unlike topicDetailOf, sets no separate id. An absent index leaves the
// screen's default, while 0 is a real index and is set. The delegate is passed on in every case,
// even when it is empty.
std::shared_ptr<ui::ViewController> meetingDetailOf(const std::shared_ptr<GGTopicItem>& topic, std::optional<int> index,
                                                    std::weak_ptr<GGMeetingDetailViewControllerDelegate> delegate) {
    auto detail = ui::make<GGMeetingDetailViewController>();
    detail->setTopic(topic);
    if (index) detail->setTopicIndex(*index);
    detail->setDelegate(std::move(delegate));
    return detail;
}

// Sets the id apart from the topic because the detail screen keeps both. With a null `topic` the
// id stays unset and the screen receives the null, so callers that know just an id should use
// topicDetail.
std::shared_ptr<ui::ViewController> topicDetailOf(const std::shared_ptr<GGTopicItem>& topic, std::optional<int> index,
                                                  bool withReplyInput) {
    auto detail = ui::make<GGCircleDetailViewController>();
    if (topic) detail->setTopicId(topic->topicId);
    detail->setTopicItem(topic);
    // The reply flag is switched on when wanted but never written as false, so the screen's
    // default decides otherwise.
    if (withReplyInput) detail->setShowCommetInput(true);
    if (index) detail->setTopicIndex(*index);
    return detail;
}

// Opens a post at a given floor. The jump flag and the index belong together: the flag asks for
// the jump and the index says where to. The floor is not checked against any range here.
std::shared_ptr<ui::ViewController> circlePostAtFloor(const std::string& articleId, long floor) {
    auto post = QVViewController::controller<GGGroupDetailViewController>();
    post->setArticleId(articleId);
    post->setNeedJumpToFloor(true);
    post->setNeedDissmiss(false);
    post->setJumpFloorIndex(floor);
    return post;
}

// The content travels with the id, so the screen has the question's text without having to look it
// up first.
std::shared_ptr<ui::ViewController> expertQuestion(const std::string& questionId, const std::string& content) {
    auto detail = ui::make<GGExpertsViewController>();
    detail->setQuestionID(questionId);
    detail->setQuestionContent(content);
    return detail;
}

// Either value may be nil on its own: with an id and a nil name, the id is set and the name stays
// at the screen's default.
std::shared_ptr<ui::ViewController> chatWith(const foundation::Value& userId, const foundation::Value& userName) {
    auto chat = ui::make<GGGroupChatViewController>();
    if (!userId.isNil()) chat->setUserId(userId);
    if (!userName.isNil()) chat->setUserName(userName);
    return chat;
}

std::shared_ptr<ui::ViewController> addressBook() { return ui::make<GGContactViewController>(); }

// The contact type and the message-people flag are set as a pair for this use of the screen;
// change one and the other needs checking in GGContactsViewController.
std::shared_ptr<ui::ViewController> receiverChooser(std::weak_ptr<GGContactsViewControllerDelegate> delegate) {
    auto chooser = ui::make<GGContactsViewController>();
    chooser->setContactType(2);
    chooser->setDelegate(std::move(delegate));
    chooser->setFromPostViewForChooseTheMessagePeople(true);
    return chooser;
}

// Without the kChooseInvitees type this would be built just as addressBook builds it, so the type
// has to be set along with the delegate and the selection.
std::shared_ptr<ui::ViewController> inviteeChooser(std::weak_ptr<GGContactViewControllerDelegate> delegate,
                                                   std::vector<std::string> selected) {
    auto chooser = ui::make<GGContactViewController>();
    chooser->setDelegate(std::move(delegate));
    chooser->setContactType(GGContactViewController::kChooseInvitees);
    chooser->setSelectedMembers(std::move(selected));
    return chooser;
}

// The presence of `zezUid` decides, not its content: an empty string still marks the composer as
// coming from ZEZ, while nullopt leaves both settings alone. topicComposer differs, as it sets
// that mark without any condition.
std::shared_ptr<ui::ViewController> meetingComposerFor(const std::shared_ptr<GGPrePostMeetingItem>& item,
                                                       std::optional<std::string> zezUid) {
    auto composer = ui::make<GGPostMeetingViewController>();
    composer->setPrePostMeetingItem(item);
    if (zezUid) {
        composer->setIsFromZEZ(true);
        // `zezUid` is this function's own copy, so its string can be moved out; it must not be
        // read afterwards.
        composer->setZEZ_UID(std::move(*zezUid));
    }
    return composer;
}

// Dismissing and reporting go together: the delegate is set just for an editor that should
// dismiss, and is otherwise discarded without notice.
std::shared_ptr<ui::ViewController> subjectComposer(bool shouldDismiss,
                                                    std::weak_ptr<GGPostViewControllerDelegate> delegate) {
    auto editor = ui::make<GGPostViewController>();
    editor->setIsPostMeeting(true);
    editor->setShouldDismiss(shouldDismiss);
    if (shouldDismiss) editor->setDelegate(std::move(delegate));
    return editor;
}

std::shared_ptr<ui::ViewController> teacherList() { return ui::make<GGRecommendVViewController>(); }

// Both arguments go straight to the list screen; neither the user id nor the cell type is checked
// here.
std::shared_ptr<ui::ViewController> followList(const std::string& userId, int listCellType) {
    auto list = ui::make<GGRecommendViewController>();
    list->setUid(userId);
    list->setListCellType(listCellType);
    return list;
}

// The user type goes along with the id, and both must describe the same user, since nothing here
// compares them.
std::shared_ptr<ui::ViewController> userMeetings(const std::string& userId, int userType) {
    auto meetings = ui::make<GGMyMeetingViewController>();
    meetings->setUserType(userType);
    meetings->setUserId(userId);
    return meetings;
}

// The flag is written for both values, so false is an explicit choice of the other parent and not
// a default left in place.
std::shared_ptr<ui::ViewController> inviteParent(bool isMother) {
    auto mom = ui::make<GGInviteMomViewController>();
    mom->setIsMother(isMother);
    return mom;
}

// Opens the password screen for an invited number. Just the number and the invite flag are set, so
// whatever else the screen offers stays at its defaults; the number is passed on as typed, with no
// check of its form.
std::shared_ptr<ui::ViewController> invitationPassword(const std::string& phone) {
    auto password = ui::make<GGSetupPasswordViewController>();
    password->setPhoneNumber(phone);
    password->setIsInvite(true);
    return password;
}

}  // namespace FeatureRoutes
