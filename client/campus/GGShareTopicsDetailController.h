#pragma once
// "预览": one ready-made topic as it would be published, with the button that publishes it
// into the class feed. Publishing closes the whole modal stack.

#include <memory>

#include "campus/GGShareTopicsDetailItem.h"
#include "campus/GGShareTopicsDetailView.h"
#include "campus/GGShareTopicsDetailViewDelegate.h"
#include "foundation/ValueDecl.h"
#include "kit/GGViewController.h"

class GGShareTopicsDetailController : public GGViewController, public GGShareTopicsDetailViewDelegate {
  public:
    static constexpr const char* kGetPath = "cms/topic/get.do";
    static constexpr const char* kPublishPath = "cms/topic/publish.do";

    using GGViewController::GGViewController;

    void initLoadedView() override;
    void initNavigationBar() override;
    // The green of the app's bars, as the composer on the same stack has it.
    ui::Color navigationBarBackgroundColor() const override { return ui::Color::rgb255(56, 204, 158); }
    void willAppear() override;
    void backBtnAction(ui::Control* sender) override;
    void setUpData();
    void shareTopicsDetailAskPushAction() override;
    void shareTopicsPublishSuccess();

    const foundation::Value& topicId() const { return topicId_; }
    void setTopicId(foundation::Value id) { topicId_ = std::move(id); }
    const std::shared_ptr<GGShareTopicsDetailView>& detailView() const { return detailView_; }
    const std::shared_ptr<GGShareTopicsDetailItem>& detailItem() const { return detailItem_; }

  private:
    std::shared_ptr<GGShareTopicsDetailController> selfScreen();
    void showSpinner(const char* text);
    void hideSpinner();

    foundation::Value topicId_;
    std::shared_ptr<GGShareTopicsDetailView> detailView_;
    std::shared_ptr<GGShareTopicsDetailItem> detailItem_;
};
