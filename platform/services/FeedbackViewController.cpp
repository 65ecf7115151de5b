#include "services/FeedbackViewController.h"

#include <mutex>

#include "foundation/RunLoop.h"
#include "ui/View.h"

namespace services {

namespace {

struct Presentations {
    int count = 0;
    std::string lastKey;
};

Presentations& presentations() {
    static Presentations p;
    static std::once_flag once;
    std::call_once(once, [] { foundation::registerTestReset([] { p = Presentations{}; }); });
    return p;
}

}  // namespace

FeedbackViewController::FeedbackViewController(std::string appKey) : appKey_(std::move(appKey)) {
    setTitle("意见反馈");
}

FeedbackViewController::~FeedbackViewController() = default;

void FeedbackViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
}

void FeedbackViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto& p = presentations();
    ++p.count;
    p.lastKey = appKey_;
}

int FeedbackViewController::presentationCount() { return presentations().count; }

bool FeedbackViewController::lastPresentedWithKey(const std::string& key) {
    const auto& p = presentations();
    return p.count > 0 && !key.empty() && key == p.lastKey;
}

}  // namespace services
