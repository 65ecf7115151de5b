#pragma once
// The kit base for screens that keep the platform's navigation bar instead of the kit's
// header bar. It has the lifecycle hooks of QVViewController and adds a shown navigation
// bar with a plain light-grey bar image and dark bold titles (restyled on every
// appearance), the grey background, swipe-back and bar item factories; pushes, pops, the
// web page push and the progress prompt come from QVScreenViewController.
//
// The prompt is made at the very end of viewDidLoad, after initLoadedView: prompts shown
// from initLoadedView show nothing; from willAppear on they work.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/QVScreenViewController.h"
#include "ui/BarButtonItem.h"
#include "ui/Color.h"
#include "ui/GestureRecognizerDelegate.h"
#include "ui/Image.h"

namespace ui {
class Control;
}

class GGViewController : public QVScreenViewController, public ui::GestureRecognizerDelegate {
  public:
    static constexpr ui::Color kNavigationBarColor = ui::Color::rgb255(244, 244, 244);
    static constexpr ui::Color kNavigationTitleColor = ui::Color::rgb255(12, 12, 12);

    // Shown: the platform's navigation bar stays on screen.
    GGViewController() { setDressParts({false, std::nullopt, std::nullopt}); }
    explicit GGViewController(std::string nibName) : QVScreenViewController(std::move(nibName)) {
        setDressParts({false, std::nullopt, std::nullopt});
    }
    ~GGViewController() override;
    // The base's viewDidLoad, the release-7 layout settings, the grey background, the prompt.
    void viewDidLoad() override;
    // Enables the swipe-back recogniser with this screen as its delegate.
    void viewDidAppear(bool animated) override;
    // Styles the navigation bar (initNavigationBar) on every appearance.
    void willAppear() override;

    // The bar image of navigationBarBackgroundColor and the dark title style. Subclasses
    // call this first, then set their title and items.
    virtual void initNavigationBar();
    virtual ui::Color navigationBarBackgroundColor() const { return kNavigationBarColor; }
    // Pops this screen, animated; the target of the back buttons subclasses build.
    virtual void backBtnAction(ui::Control* sender);
    // White bold 17-point titles with a clear shadow, and the title.
    void setNavigationBarTitle(const std::string& title);

    // Bar items (not installed; the caller sets them as its left or right item). The action
    // is a member of the screen's class: when the screen is not of that class (it does not
    // answer the selector), or no action is given, the button does nothing. The button holds
    // the screen weakly.
    //
    // An image item; nullptr without a normal image.
    template <class T>
    std::shared_ptr<ui::BarButtonItem> barButtonItemWithButtonNormalImage(const ui::Image& normal,
                                                                          const ui::Image& highlight,
                                                                          void (T::*action)(ui::Control*),
                                                                          bool isLeft) {
        return imageItem(normal, highlight, bind(action), isLeft);
    }
    std::shared_ptr<ui::BarButtonItem> barButtonItemWithButtonNormalImage(const ui::Image& normal,
                                                                          const ui::Image& highlight, std::nullptr_t,
                                                                          bool isLeft) {
        return imageItem(normal, highlight, {}, isLeft);
    }
    template <class T>
    std::shared_ptr<ui::BarButtonItem> barButtonItemWithButtonNormalImageName(const std::string& normalName,
                                                                              const std::string& highlightName,
                                                                              void (T::*action)(ui::Control*),
                                                                              bool isLeft) {
        return imageItem(loadImage(normalName), loadImage(highlightName), bind(action), isLeft);
    }
    std::shared_ptr<ui::BarButtonItem> barButtonItemWithButtonNormalImageName(const std::string& normalName,
                                                                              const std::string& highlightName,
                                                                              std::nullptr_t, bool isLeft) {
        return imageItem(loadImage(normalName), loadImage(highlightName), {}, isLeft);
    }
    // A 64 x 44 title item for the right side; nullptr for a nil title (an empty one still
    // gives an item).
    template <class T>
    std::shared_ptr<ui::BarButtonItem> rightBarButtonItemWithTitle(const std::optional<std::string>& title,
                                                                   void (T::*action)(ui::Control*)) {
        return titleItem(title, bind(action));
    }
    std::shared_ptr<ui::BarButtonItem> rightBarButtonItemWithTitle(const std::optional<std::string>& title,
                                                                   std::nullptr_t) {
        return titleItem(title, {});
    }

  private:
    using BoundAction = std::function<void(ui::Control*)>;
    template <class T>
    BoundAction bind(void (T::*action)(ui::Control*)) {
        auto self = std::dynamic_pointer_cast<T>(shared_from_this());
        if (!action || !self) return {};
        std::weak_ptr<T> weak = self;
        return [weak, action](ui::Control* sender) {
            if (auto strong = weak.lock()) ((*strong).*action)(sender);
        };
    }
    static ui::Image loadImage(const std::string& name);
    std::shared_ptr<ui::BarButtonItem> imageItem(const ui::Image& normal, const ui::Image& highlight,
                                                 BoundAction action, bool isLeft);
    std::shared_ptr<ui::BarButtonItem> titleItem(const std::optional<std::string>& title, BoundAction action);
};
