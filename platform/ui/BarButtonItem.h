#pragma once
// An item of a navigation bar or toolbar: a custom view, or a title or image that the bar
// shows as a button running the item's action, or a system item (flexible and fixed
// spaces). Target-action is a callable; a bar that shows a non-custom item uses
// itemView(), a button made once for the item.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/ValueDecl.h"
#include "ui/Color.h"
#include "ui/Image.h"

namespace ui {

class Button;
class View;

enum class BarButtonItemStyle { Plain = 0, Bordered = 1, Done = 2 };

// Raw values as the platform's.
enum class BarButtonSystemItem {
    Done = 0,
    Cancel = 1,
    Edit = 2,
    Save = 3,
    Add = 4,
    FlexibleSpace = 5,
    FixedSpace = 6,
    Compose = 7,
    Reply = 8,
    Action = 9,
    Organize = 10,
    Bookmarks = 11,
    Search = 12,
    Refresh = 13,
    Stop = 14,
    Camera = 15,
    Trash = 16,
    Play = 17,
    Pause = 18,
    Rewind = 19,
    FastForward = 20,
    Undo = 21,
    Redo = 22,
};

class BarButtonItem : public foundation::Object {
  public:
    using Action = std::function<void(BarButtonItem&)>;

    BarButtonItem() = default;
    ~BarButtonItem() override;

    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    static std::shared_ptr<BarButtonItem> withTitle(std::string title, BarButtonItemStyle style, Action action);
    static std::shared_ptr<BarButtonItem> withImage(Image image, BarButtonItemStyle style, Action action);
    static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item, Action action = {});
    // With a weak target: nothing runs once it is gone.
    template <class T>
    static Action weakAction(const std::shared_ptr<T>& target, std::function<void(T&, BarButtonItem&)> fn) {
        std::weak_ptr<T> weak = target;
        return [weak, fn = std::move(fn)](BarButtonItem& item) {
            if (auto strong = weak.lock()) fn(*strong, item);
        };
    }

    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    const Image& image() const { return image_; }
    void setImage(Image image);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle s) { style_ = s; }
    std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
    bool isSpace() const;
    // Fixed spaces and items with a width take it; 0 = natural width.
    double width() const { return width_; }
    void setWidth(double w) { width_ = w; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    std::optional<Color> tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> c);
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

    bool hasAction() const { return static_cast<bool>(action_); }
    void setAction(Action action) { action_ = std::move(action); }
    // What a tap on the item's button does; no action: nothing.
    void performAction();

    // The view a bar shows: the custom view, else a button with the title or image that
    // runs the action (made on first use). Spaces have none.
    std::shared_ptr<View> itemView();

  private:
    void updateButton();
    std::shared_ptr<View> customView_;
    std::shared_ptr<Button> button_;
    std::optional<std::string> title_;
    Image image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> systemItem_;
    std::optional<Color> tintColor_;
    Action action_;
    double width_ = 0;
    int tag_ = 0;
    bool enabled_ = true;
};

}  // namespace ui
