#pragma once
// The bar under the post form: the photo button and the two toggles that also post a
// notice to Sina Weibo and Tencent Weibo (selected: on). Built from the interface
// "ZJCirclePostToolView".

#include <memory>

#include "kit/QVBaseView.h"
#include "ui/Button.h"

class ZJCirclePostToolView : public QVBaseView {
  public:
    static constexpr const char* kNibName = "ZJCirclePostToolView";
    static constexpr double kHeight = 44;

    // From the interface, prepared.
    static std::shared_ptr<ZJCirclePostToolView> toolView();
    static void registerNib();

    ~ZJCirclePostToolView() override;

    std::shared_ptr<ui::Button> photoBtn() const { return photoBtn_.lock(); }
    std::shared_ptr<ui::Button> sinaBtn() const { return sinaBtn_.lock(); }
    std::shared_ptr<ui::Button> txBtn() const { return txBtn_.lock(); }
    void setOutlets(std::weak_ptr<ui::Button> photo, std::weak_ptr<ui::Button> sina, std::weak_ptr<ui::Button> tx) {
        photoBtn_ = std::move(photo);
        sinaBtn_ = std::move(sina);
        txBtn_ = std::move(tx);
    }

  private:
    std::weak_ptr<ui::Button> photoBtn_;
    std::weak_ptr<ui::Button> sinaBtn_;
    std::weak_ptr<ui::Button> txBtn_;
};
