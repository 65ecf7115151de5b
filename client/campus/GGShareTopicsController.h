#pragma once
// "选择话题": the ready-made topics a staff member may publish into the class feed,
// presented modally in its own navigation controller. A row opens its preview; the button
// under the list opens the class-topic composer on the same stack.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campus/GGShareTopicsItem.h"
#include "campus/GGShareTopicsView.h"
#include "campus/GGShareTopicsViewDelegate.h"
#include "kit/GGViewController.h"

class GGShareTopicsController : public GGViewController, public GGShareTopicsViewDelegate {
  public:
    static constexpr const char* kListPath = "cms/topic/list.do";

    using GGViewController::GGViewController;

    void initLoadedView() override;
    void initNavigationBar() override;
    // The green of the app's bars, as the composer on the same stack has it.
    ui::Color navigationBarBackgroundColor() const override { return ui::Color::rgb255(56, 204, 158); }
    void willAppear() override;
    void backBtnAction(ui::Control* sender) override;
    void setUpData();

    long shareTopicsNumberOfItemsInTopics() override;
    std::string shareTopicsTitleAtIndex(long index) override;
    void shareTopicsSelectedTopicsAtIndex(long index) override;
    void shareTopicsSelectedUserDefineTopics() override;

    const std::shared_ptr<GGShareTopicsView>& topicsView() const { return topicsView_; }
    const std::optional<std::vector<std::shared_ptr<GGShareTopicsItem>>>& topicItemsArray() const {
        return topicItemsArray_;
    }

  private:
    std::shared_ptr<GGShareTopicsController> selfScreen();
    std::shared_ptr<GGShareTopicsView> topicsView_;
    std::optional<std::vector<std::shared_ptr<GGShareTopicsItem>>> topicItemsArray_;
};
