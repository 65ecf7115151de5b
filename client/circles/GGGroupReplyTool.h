#pragma once
// The tool bar under the reply text: the photo button (selected while a photo is chosen),
// the anonymous switch and the reply button. Built from the interface "GGGroupReplyTool".

#include <memory>

#include "kit/QVBaseView.h"
#include "ui/Button.h"
#include "ui/Label.h"

class GGGroupReplyTool : public QVBaseView {
  public:
    static constexpr const char* kNibName = "GGGroupReplyTool";

    static std::shared_ptr<GGGroupReplyTool> tool();
    static void registerNib();

    ~GGGroupReplyTool() override;

    void initParams() override;
    void paramsPrepared() override;
    void prepared() override;

    std::shared_ptr<ui::Button> imageSelectBtn() const { return imageSelectBtn_.lock(); }
    std::shared_ptr<ui::Button> anonymousBtn() const { return anonymousBtn_.lock(); }
    std::shared_ptr<ui::Button> replyBtn() const { return replyBtn_.lock(); }
    std::shared_ptr<ui::Label> messLabel() const { return messLabel_.lock(); }
    void setOutlets(std::weak_ptr<ui::Button> image, std::weak_ptr<ui::Button> anonymous,
                    std::weak_ptr<ui::Button> reply, std::weak_ptr<ui::Label> mess) {
        imageSelectBtn_ = std::move(image);
        anonymousBtn_ = std::move(anonymous);
        replyBtn_ = std::move(reply);
        messLabel_ = std::move(mess);
    }

  private:
    std::weak_ptr<ui::Button> imageSelectBtn_;
    std::weak_ptr<ui::Button> anonymousBtn_;
    std::weak_ptr<ui::Button> replyBtn_;
    std::weak_ptr<ui::Label> messLabel_;
};
