#include "shell/FeatureRoutes.h"

#include "campus/GGCircleViewController.h"
#include "me/GGMessageViewController.h"

// Each road is wired here when its feature's screens land; until then it opens nothing.

namespace FeatureRoutes {

std::shared_ptr<ui::ViewController> messageList() {
    auto list = ui::make<GGMessageViewController>();
    list->setShouldDismiss(true);
    return list;
}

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

std::shared_ptr<ui::ViewController> classFeed(const std::shared_ptr<GGClassItem>& item) {
    auto feed = ui::make<GGCircleViewController>();
    feed->setSeletedClassItem(item);
    return feed;
}

}  // namespace FeatureRoutes
