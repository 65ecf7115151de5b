#include "shell/FeatureRoutes.h"

#include "me/GGMyViewController.h"

// Each road is wired here when its feature's screens land; until then it opens nothing.

namespace FeatureRoutes {

std::shared_ptr<ui::ViewController> messageList() { return nullptr; }

std::shared_ptr<ui::ViewController> meetingDetail(const std::string&, bool) { return nullptr; }

std::shared_ptr<ui::ViewController> topicDetail(const std::string&) { return nullptr; }

std::shared_ptr<ui::ViewController> circlePost(const std::string&, const foundation::Value&) { return nullptr; }

bool isCirclePost(const ui::ViewController&) { return false; }

void showOnCirclePost(ui::ViewController&, const std::string&, const foundation::Value&) {}

bool hasUnsentDraft(const ui::ViewController&) { return false; }

std::shared_ptr<ui::ViewController> topicComposer(bool, const std::string&) { return nullptr; }

std::shared_ptr<ui::ViewController> meetingComposer(const std::string&, const std::string&, const std::string&) {
    return nullptr;
}

std::shared_ptr<ui::ViewController> circleList(const std::string&, bool, bool) { return nullptr; }

std::shared_ptr<ui::ViewController> circlePostFromPlatform(const std::string&, bool, bool) { return nullptr; }

std::shared_ptr<ui::ViewController> userPage(const UserPageIds& ids,
                                             std::weak_ptr<GGMyViewControllerDelegate> delegate) {
    auto page = ui::make<GGMyViewController>();
    if (!ids.uid.isNil()) page->setUid(ids.uid);
    if (!ids.parentId.isNil()) page->setParentId(ids.parentId);
    if (!ids.sid.isNil()) page->setSid(ids.sid);
    page->setDelegate(std::move(delegate));
    page->setHidesBottomBarWhenPushed(true);
    return page;
}

}  // namespace FeatureRoutes
