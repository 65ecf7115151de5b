#pragma once
// The feedback screen of the analytics service: opened from the settings with the
// analytics app key. The key is a secret: kept for the service, never shown or logged.
// Nothing is sent from here: the screen is a titled blank page that records that it
// appeared.

#include <memory>
#include <string>

#include "ui/ViewController.h"

namespace services {

class FeedbackViewController : public ui::ViewController {
  public:
    explicit FeedbackViewController(std::string appKey);
    ~FeedbackViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // --- Test side ---
    bool hasAppKey(const std::string& key) const { return !appKey_.empty() && key == appKey_; }
    // How many feedback screens appeared, and whether the last one had this key.
    static int presentationCount();
    static bool lastPresentedWithKey(const std::string& key);

  private:
    std::string appKey_;
};

}  // namespace services
