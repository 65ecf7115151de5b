/*
 * Declares a view whose parts come from a nib: setOutlets hands them over once, and setReaders
 * later reaches them through the locking getters.
 */
#pragma once
// The strip under a post's title: how many read it and how many replied.

#include <memory>

#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

class GGGroupAttachView : public ui::View {
  public:
    // Object 1 of the interface "GGGroupDetailHeaderView".
    static std::shared_ptr<GGGroupAttachView> GGGroupAttachViewMake();

    using ui::View::View;
    ~GGGroupAttachView() override;

    void setReaders(int readers, int response);

    // Weak references do not keep the parts alive, so a getter returns null once its part is gone
    // or if it was never set. Callers must test the result, as setReaders does.
    struct Outlets {
        std::weak_ptr<ui::ImageView> eyeImageView;
        std::weak_ptr<ui::Label> readersLabel;
        std::weak_ptr<ui::ImageView> responseImageView;
        std::weak_ptr<ui::Label> responseLabel;
    };
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    std::shared_ptr<ui::ImageView> eyeImageView() const { return outlets_.eyeImageView.lock(); }
    std::shared_ptr<ui::Label> readersLabel() const { return outlets_.readersLabel.lock(); }
    std::shared_ptr<ui::ImageView> responseImageView() const { return outlets_.responseImageView.lock(); }
    std::shared_ptr<ui::Label> responseLabel() const { return outlets_.responseLabel.lock(); }

  private:
    Outlets outlets_;
};
