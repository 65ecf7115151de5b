#pragma once
// A second view base with the lifecycle of QVBaseView (initParams, prepared,
// paramsPrepared, willAppear) and the same background image view. It differs in one
// operation: setBackgroundImageView() replaces the stored reference only, without adding
// the new view or removing the old one.

#include <memory>
#include <utility>

#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/View.h"

class QVBasalView : public ui::View {
  public:
    QVBasalView() = default;
    ~QVBasalView() override;

    template <class T, class... A>
    requires std::is_base_of_v<QVBasalView, T>
    static std::shared_ptr<T> view(A&&... args) {
        auto v = std::make_shared<T>(std::forward<A>(args)...);
        static_cast<QVBasalView&>(*v).constructAutoLayout_ = true;
        v->setUp();
        return v;
    }
    template <class T, class... A>
    requires std::is_base_of_v<QVBasalView, T>
    static std::shared_ptr<T> viewWithFrame(const ui::Rect& frame, A&&... args) {
        return ui::make<T>(frame, std::forward<A>(args)...);
    }

    void setUp() final;

    virtual void initParams() {}
    virtual void paramsPrepared() {}
    virtual void prepared();
    virtual ui::Image backgroundImage() const { return {}; }
    virtual void willAppear() {}

    void setBackgroundImage(const ui::Image& image);
    const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
    // Keeps `view` as the background image view; the view tree is left as it is.
    void setBackgroundImageView(std::shared_ptr<ui::ImageView> view) { backgroundImageView_ = std::move(view); }
    bool isAutoLayout() const { return isAutoLayout_; }

    void willMoveToWindow(ui::View* newWindow) override;

  protected:
    void preparedBackgroundImageIsAutoLayout(bool autoLayout);

  private:
    bool isAutoLayout_ = false;
    std::shared_ptr<ui::ImageView> backgroundImageView_;
    bool constructAutoLayout_ = false;
    bool setUpDone_ = false;
};
