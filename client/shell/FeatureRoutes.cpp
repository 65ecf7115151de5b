#include "shell/FeatureRoutes.h"

#include "circles/GGGroup2ListViewController.h"
#include "circles/GGGroupDetailViewController.h"
#include "circles/GGGroupReplyViewController.h"
#include "circles/ZJCirclePostController.h"

// Each road is wired here when its feature's screens land; until then it opens nothing.

namespace FeatureRoutes {

std::shared_ptr<ui::ViewController> messageList() { return nullptr; }

std::shared_ptr<ui::ViewController> meetingDetail(const std::string&, bool) { return nullptr; }

std::shared_ptr<ui::ViewController> topicDetail(const std::string&) { return nullptr; }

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
    if (auto* reply = dynamic_cast<const GGGroupReplyViewController*>(&screen)) return reply->hasUnsentDraft();
    if (auto* post = dynamic_cast<const ZJCirclePostController*>(&screen)) return post->hasUnsentDraft();
    return false;
}

std::shared_ptr<ui::ViewController> topicComposer(bool, const std::string&) { return nullptr; }

std::shared_ptr<ui::ViewController> meetingComposer(const std::string&, const std::string&, const std::string&) {
    return nullptr;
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

}  // namespace FeatureRoutes
