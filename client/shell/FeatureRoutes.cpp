#include "common/FeatureRoutes.h"

#include "campus/GGCircleDetailViewController.h"
#include "campus/GGCircleViewController.h"
#include "campus/GGPostViewController.h"
#include "circles/GGGroup2ListViewController.h"
#include "circles/GGGroupDetailViewController.h"
#include "circles/GGGroupReplyViewController.h"
#include "circles/ZJCirclePostController.h"
#include "contacts/GGSelectPhoneContactViewController.h"
#include "core/GGTopicItem.h"
#include "me/GGMessageViewController.h"
#include "me/GGMyViewController.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "meetings/GGPostMeetingViewController.h"
#include "shell/GGUserInfoViewController.h"

// Each road is wired here when its feature's screens land; until then it opens nothing.

namespace FeatureRoutes {

std::shared_ptr<ui::ViewController> messageList() {
    auto list = ui::make<GGMessageViewController>();
    list->setShouldDismiss(true);
    return list;
}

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

std::shared_ptr<ui::ViewController> topicDetail(const std::string& topicId) {
    auto placeholder = std::make_shared<GGTopicItem>();
    placeholder->topicId = foundation::Value(topicId);
    placeholder->topicContent = foundation::Value("加载中...");
    auto detail = ui::make<GGCircleDetailViewController>();
    detail->setTopicId(foundation::Value(topicId));
    detail->setTopicItem(placeholder);
    detail->setShoulDismiss(true);
    return detail;
}

std::shared_ptr<ui::ViewController> circlePost(const std::string& articleId, const foundation::Value& remark) {
    auto screen = QVViewController::controller<GGGroupDetailViewController>();
    screen->setArticleId(articleId);
    screen->setNeedJumpToFloor(true);
    if (!remark.isNilOrNull()) screen->setJumpFloorIndex(static_cast<long>(remark.integerValue()));
    screen->setNeedDissmiss(true);
    return screen;
}

bool isCirclePost(const ui::ViewController& screen) {
    return dynamic_cast<const GGGroupDetailViewController*>(&screen) != nullptr;
}

void showOnCirclePost(ui::ViewController& screen, const std::string& articleId, const foundation::Value& remark) {
    auto* post = dynamic_cast<GGGroupDetailViewController*>(&screen);
    if (!post) return;
    if (post->articleId() == articleId) {
        post->setZJSegmentViewSelectedIndex(0);
        post->needJumpToFloorIndex(remark);
        return;
    }
    post->setArticleId(articleId);
    post->setNeedJumpToFloor(true);
    post->setJumpFloorIndex(remark.isNilOrNull() ? -1 : static_cast<long>(remark.integerValue()));
    post->refreshing();
}

bool hasUnsentDraft(const ui::ViewController& screen) {
    if (const auto* composer = dynamic_cast<const GGPostMeetingViewController*>(&screen)) return composer->hasContent();
    if (const auto* reply = dynamic_cast<const GGGroupReplyViewController*>(&screen)) return reply->hasUnsentDraft();
    if (const auto* post = dynamic_cast<const ZJCirclePostController*>(&screen)) return post->hasUnsentDraft();
    const auto* composer = dynamic_cast<const GGPostViewController*>(&screen);
    return composer && composer->isViewLoaded() && composer->hasDraft();
}

std::shared_ptr<ui::ViewController> topicComposer(bool meetingTopic, const std::string& zezUid) {
    auto composer = ui::make<GGPostViewController>();
    composer->setIsPostMeeting(meetingTopic);
    composer->setIsFromZEZ(true);
    if (meetingTopic) composer->setZEZ_UID(zezUid);
    return composer;
}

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

std::shared_ptr<ui::ViewController> circleList(const std::string& circleId, bool isFromZEZ, bool isFromH5) {
    auto screen = QVViewController::controller<GGGroup2ListViewController>();
    screen->setCircleId(circleId);
    screen->setIsFromZEZ(isFromZEZ);
    screen->setIsFromH5(!isFromZEZ && isFromH5);
    return screen;
}

std::shared_ptr<ui::ViewController> circlePostFromPlatform(const std::string& articleId, bool isFromZEZ,
                                                           bool isFromH5) {
    auto screen = QVViewController::controller<GGGroupDetailViewController>();
    screen->setArticleId(articleId);
    screen->setIsFromZEZ(isFromZEZ);
    screen->setIsFromH5(!isFromZEZ && isFromH5);
    return screen;
}

std::shared_ptr<ui::ViewController> classFeed(const std::shared_ptr<GGClassItem>& item) {
    auto feed = ui::make<GGCircleViewController>();
    feed->setSeletedClassItem(item);
    return feed;
}

std::shared_ptr<ui::ViewController> userPage(const UserPageIds& ids,
                                             std::weak_ptr<GGMyViewControllerDelegate> delegate) {
    auto page = ui::make<GGMyViewController>();
    if (!ids.uid.isNil()) page->setUid(ids.uid);
    if (!ids.parentId.isNil()) page->setParentId(ids.parentId);
    if (!ids.sid.isNil()) page->setSid(ids.sid);
    if (ids.shouldHideBottomBar) page->setShouldHideBottomBar(*ids.shouldHideBottomBar);
    page->setDelegate(std::move(delegate));
    if (ids.hidesBottomBarWhenPushed) page->setHidesBottomBarWhenPushed(true);
    return page;
}

std::shared_ptr<ui::ViewController> profileForm() {
    auto form = ui::make<GGUserInfoViewController>();
    form->setIsEditProfile(true);
    return form;
}

void pushPhoneContactPicker(const std::shared_ptr<ui::ViewController>& screen,
                            std::shared_ptr<GGSelectPhoneContactViewControllerDelegate> delegate) {
    auto nav = screen ? screen->navigationController() : nullptr;
    if (!nav) return;
    auto picker = ui::make<GGSelectPhoneContactViewController>();
    picker->setDelegate(std::move(delegate));
    nav->pushViewController(picker, true);
}

}  // namespace FeatureRoutes
