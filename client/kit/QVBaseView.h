#pragma once
// The base of the kit's own views. Every view goes through one fixed lifecycle so that a
// creator can build it, hand it its parameters and only then let it lay itself out:
//
//   construction   background image view built, then initParams (defaults, subviews)
//   configuration  the creator sets delegate, sizes, colours, texts, data
//   prepared()     runs paramsPrepared(); subclasses then lay out their parts
//   willAppear()   on every change of window (also when leaving one)
//
// Make views with the factories: viewWithFrame<T>(frame) (frame mode) or view<T>()
// (layout-rule mode, isAutoLayout() true). ui::make<T>(frame), which nib builders use,
// gives frame mode as well. Overrides of the hooks call the superclass's hook first.

#include <memory>
#include <utility>

#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/View.h"

class QVBaseView : public ui::View {
  public:
    QVBaseView() = default;
    ~QVBaseView() override;

    // Frame-less construction: the background image view follows the view by a layout
    // rule, and isAutoLayout() answers true.
    template <class T, class... A>
    requires std::is_base_of_v<QVBaseView, T>
    static std::shared_ptr<T> view(A&&... args) {
        auto v = std::make_shared<T>(std::forward<A>(args)...);
        static_cast<QVBaseView&>(*v).constructAutoLayout_ = true;
        v->setUp();
        return v;
    }
    // Construction with a frame: the background image view has the view's bounds and
    // stretches with it.
    template <class T, class... A>
    requires std::is_base_of_v<QVBaseView, T>
    static std::shared_ptr<T> viewWithFrame(const ui::Rect& frame, A&&... args) {
        return ui::make<T>(frame, std::forward<A>(args)...);
    }

    // Builds the background image view, then runs initParams(). Subclasses set themselves
    // up in initParams, never here.
    void setUp() final;

    // --- Hooks ---
    // Defaults and subviews; runs once, right after the background image view exists.
    virtual void initParams() {}
    // Acts on the parameters the creator has set.
    virtual void paramsPrepared() {}
    // Sent by the creator once the parameters are set; may be sent again to re-apply them.
    // The base runs paramsPrepared(); subclasses lay out their parts after calling it.
    virtual void prepared();
    // The picture shown from construction on; none in the base.
    virtual ui::Image backgroundImage() const { return {}; }
    // Every change of window, the departure included.
    virtual void willAppear() {}

    // Shows `image` in the background image view; backgroundImage() keeps its answer.
    void setBackgroundImage(const ui::Image& image);
    const std::shared_ptr<ui::ImageView>& backgroundImageView() const { return backgroundImageView_; }
    bool isAutoLayout() const { return isAutoLayout_; }

    void willMoveToWindow(ui::View* newWindow) override;

  protected:
    // Stores the mode and builds the background image view (run by setUp()).
    void preparedBackgroundImageIsAutoLayout(bool autoLayout);

  private:
    std::shared_ptr<ui::ImageView> backgroundImageView_;
    bool isAutoLayout_ = false;
    bool constructAutoLayout_ = false;
    bool setUpDone_ = false;
};

// The one way both view bases build their background image view: aspect-fill, clipped,
// at the back of `host`'s subviews, pinned to its edges by a layout rule (`autoLayout`)
// or sized to its bounds with flexible width and height.
std::shared_ptr<ui::ImageView> QVMakeBackgroundImageView(ui::View& host, bool autoLayout, const ui::Image& image);
