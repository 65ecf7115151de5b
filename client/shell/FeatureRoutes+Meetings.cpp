// The parent-meeting screens other folders open: a meeting, the subject chooser, the composer, the lists.
#include "common/FeatureRoutes.h"
#include "core/GGTopicItem.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "meetings/GGMeetingListViewController.h"
#include "meetings/GGMyMeetingViewController.h"
#include "meetings/GGPostMeetingViewController.h"
#include "meetings/GGSelectMeetingViewController.h"

namespace FeatureRoutes {

// Callers have just an id, so the screen starts from a makeshift topic made here: the id says
// which meeting it is, and the loading text fills the place of the content. Use meetingDetailOf
// when a full topic is at hand.
std::shared_ptr<ui::ViewController> meetingDetail(const std::string& meetingId, bool isFromZEZ) {
    auto topic = std::make_shared<GGTopicItem>();
    topic->topicId = foundation::Value(meetingId);
    topic->topicContent = foundation::Value(GGMeetingDetailViewController::kLoadingText);
    auto detail = ui::make<GGMeetingDetailViewController>();
    detail->setTopic(topic);
    detail->setShouldDismiss(true);
    detail->setIsFromZEZ(isFromZEZ);
    return detail;
}

// Wraps the two texts in a new item, as the composer takes its theme in that form. The ZEZ flag is
// set in every case here, while meetingComposerFor sets it only when a uid comes with the call.
std::shared_ptr<ui::ViewController> meetingComposer(const std::string& themeId, const std::string& themeTitle,
                                                    const std::string& zezUid) {
    auto theme = std::make_shared<GGPrePostMeetingItem>();
    theme->articleId = foundation::Value(themeId);
    theme->title = foundation::Value(themeTitle);
    auto composer = ui::make<GGPostMeetingViewController>();
    composer->setPrePostMeetingItem(theme);
    composer->setIsFromZEZ(true);
    composer->setZEZ_UID(zezUid);
    return composer;
}

std::shared_ptr<ui::ViewController> meetingChooser() { return ui::make<GGSelectMeetingViewController>(); }

std::shared_ptr<ui::ViewController> meetingList(const std::shared_ptr<GGClassItem>& classItem, int meetingType) {
    auto list = ui::make<GGMeetingListViewController>();
    list->setClassItem(classItem);
    list->setMeetingType(meetingType);
    return list;
}

// Unlike meetingDetail, this passes on the caller's own topic object and leaves the dismiss and
// ZEZ flags at the screen's own values.
std::shared_ptr<ui::ViewController> meetingDetailOf(const std::shared_ptr<GGTopicItem>& topic, std::optional<int> index,
                                                    std::weak_ptr<GGMeetingDetailViewControllerDelegate> delegate) {
    auto detail = ui::make<GGMeetingDetailViewController>();
    detail->setTopic(topic);
    // The test is for presence, so index 0, the first topic, is passed on like any other.
    if (index) detail->setTopicIndex(*index);
    detail->setDelegate(std::move(delegate));
    return detail;
}

std::shared_ptr<ui::ViewController> meetingComposerFor(const std::shared_ptr<GGPrePostMeetingItem>& item,
                                                       std::optional<std::string> zezUid) {
    auto composer = ui::make<GGPostMeetingViewController>();
    composer->setPrePostMeetingItem(item);
    // The flag and the uid go together: without a uid neither is touched. An empty string still
    // counts as a uid and sets both.
    if (zezUid) {
        composer->setIsFromZEZ(true);
        // The parameter was taken by value, so its text can be moved out; it must not be read
        // after this.
        composer->setZEZ_UID(std::move(*zezUid));
    }
    return composer;
}

std::shared_ptr<ui::ViewController> userMeetings(const std::string& userId, int userType) {
    auto meetings = ui::make<GGMyMeetingViewController>();
    meetings->setUserType(userType);
    meetings->setUserId(userId);
    return meetings;
}

}  // namespace FeatureRoutes
