/*
 * Declares the terms-of-use screen, whose text view is built when the view loads.
 */
#pragma once
// "用户使用协议": the terms of use, as text.

#include <memory>

#include "kit/SubBaseViewController.h"
#include "ui/TextView.h"

class GGAgreementViewController : public SubBaseViewController {
  public:
    static constexpr const char* kNibName = "GGAgreementViewController";
    static constexpr const char* kTitle = "用户使用协议";

    GGAgreementViewController() : SubBaseViewController(kNibName) {}
    ~GGAgreementViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    std::shared_ptr<ui::TextView> textView() const { return textView_.lock(); }
    void setTextView(std::weak_ptr<ui::TextView> view) { textView_ = std::move(view); }

  private:
    // Weak, so it does not keep the text view alive: textView() answers null before loading and
    // once the view is gone.
    std::weak_ptr<ui::TextView> textView_;
};
