#include "shell/FeatureRoutes.h"

#include "campus/GGCircleDetailViewController.h"
#include "campus/GGPostViewController.h"
#include "core/GGTopicItem.h"

// Each road is wired here when its feature's screens land; until then it opens nothing.

namespace FeatureRoutes {

std::shared_ptr<ui::ViewController> messageList() { return nullptr; }

std::shared_ptr<ui::ViewController> meetingDetail(const std::string&, bool) { return nullptr; }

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

std::shared_ptr<ui::ViewController> circlePost(const std::string&, const foundation::Value&) { return nullptr; }

bool isCirclePost(const ui::ViewController&) { return false; }

void showOnCirclePost(ui::ViewController&, const std::string&, const foundation::Value&) {}

bool hasUnsentDraft(const ui::ViewController& screen) {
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

std::shared_ptr<ui::ViewController> meetingComposer(const std::string&, const std::string&, const std::string&) {
    return nullptr;
}

std::shared_ptr<ui::ViewController> circleList(const std::string&, bool, bool) { return nullptr; }

std::shared_ptr<ui::ViewController> circlePostFromPlatform(const std::string&, bool, bool) { return nullptr; }

}  // namespace FeatureRoutes
