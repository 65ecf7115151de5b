// The circles screens other folders open: a circle's post list and a post. Both draw their own header.
#include "circles/GGGroup2ListViewController.h"
#include "circles/GGGroupDetailViewController.h"
#include "common/FeatureRoutes.h"

namespace FeatureRoutes {

// The jump flag is set even without a remark; a nil or null remark merely leaves the floor index
// at the screen's own default. A remark of 12 gives floor index 12.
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

// Points a post screen that is already open at a post, instead of building a new one. A screen of
// another type is left untouched, which isCirclePost lets the caller test beforehand.
void showOnCirclePost(ui::ViewController& screen, const std::string& articleId, const foundation::Value& remark) {
    auto* post = dynamic_cast<GGGroupDetailViewController*>(&screen);
    if (!post) return;
    // The same post is already loaded, so it is enough to go back to the first segment and jump;
    // no refresh is started.
    if (post->articleId() == articleId) {
        post->setZJSegmentViewSelectedIndex(0);
        post->needJumpToFloorIndex(remark);
        return;
    }
    post->setArticleId(articleId);
    post->setNeedJumpToFloor(true);
    // The screen may still hold the floor of the earlier post, so a missing remark has to
    // overwrite it with -1, whereas circlePost can skip the call on a new screen.
    post->setJumpFloorIndex(remark.isNilOrNull() ? -1 : static_cast<long>(remark.integerValue()));
    // Comes last so that the refresh starts with the new id and floor in place.
    post->refreshing();
}

std::shared_ptr<ui::ViewController> circleList(const std::string& circleId, bool isFromZEZ, bool isFromH5) {
    auto screen = QVViewController::controller<GGGroup2ListViewController>();
    screen->setCircleId(circleId);
    screen->setIsFromZEZ(isFromZEZ);
    // ZEZ wins over H5: with both arguments true, just the ZEZ flag is set.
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

// Takes the floor as a plain number, so the index is set without a nil check. The dismiss flag is
// turned off here, where circlePost turns it on.
std::shared_ptr<ui::ViewController> circlePostAtFloor(const std::string& articleId, long floor) {
    auto post = QVViewController::controller<GGGroupDetailViewController>();
    post->setArticleId(articleId);
    post->setNeedJumpToFloor(true);
    post->setNeedDissmiss(false);
    post->setJumpFloorIndex(floor);
    return post;
}

}  // namespace FeatureRoutes
