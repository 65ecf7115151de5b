#pragma once
// The footer of the circles tab's list: one button that leads to more circles. Built from
// the interface "GGGroupMainFooter".

#include <memory>

#include "kit/QVBaseView.h"
#include "ui/Button.h"

class GGGroupMainFooter : public QVBaseView {
  public:
    static constexpr const char* kNibName = "GGGroupMainFooter";
    static constexpr const char* kButtonTitle = "发现更多圈子";

    // The first object of the interface.
    static std::shared_ptr<GGGroupMainFooter> footer();

    ~GGGroupMainFooter() override;

    std::shared_ptr<ui::Button> clickBtn() const { return clickBtn_.lock(); }
    void setClickBtn(std::weak_ptr<ui::Button> button) { clickBtn_ = std::move(button); }

  private:
    std::weak_ptr<ui::Button> clickBtn_;
};
