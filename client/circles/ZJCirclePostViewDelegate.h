#pragma once
// What the post form tells its composer.

#include <functional>
#include <string>

class ZJCirclePostViewDelegate {
  public:
    // Called with true to flip the toggle, false to leave it.
    using ToggleCompletion = std::function<void(bool)>;

    virtual ~ZJCirclePostViewDelegate() = default;
    virtual void zjCirclePostViewDidClickPhotoBtn() = 0;
    virtual void zjCirclePostViewDidClickSinaBtn(bool switchOn, ToggleCompletion completion) = 0;
    virtual void zjCirclePostViewDidClickTxBtn(bool switchOn, ToggleCompletion completion) = 0;
    // --- Optional ---
    virtual void zjCirclePostViewAskShowPromtWithMess(const std::string& mess) { (void)mess; }
};
