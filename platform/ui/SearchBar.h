#pragma once
// A search field on a bar (the platform's search bar): the text field inside takes the
// typing (the test driver types into textField()), an optional cancel button and scope
// bar, and per-position background images. The bar is its field's delegate and passes
// the events on to its own delegate (and to a search display controller watching it).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/BarPosition.h"
#include "ui/Image.h"
#include "ui/NavigationBar.h"
#include "ui/TextFieldDelegate.h"
#include "ui/TextInputTypes.h"
#include "ui/View.h"

namespace ui {

class Button;
class SearchBarDelegate;
class SegmentedControl;
class TextField;

enum class SearchBarStyle { Default = 0, Prominent = 1, Minimal = 2 };

class SearchBar : public View, public TextFieldDelegate {
  public:
    static constexpr double kHeight = 44;

    // What a search display controller hears from the bar (besides the delegate).
    struct Watcher {
        std::function<void()> didBeginEditing;
        std::function<void()> didEndEditing;
        std::function<void(const std::string&)> textDidChange;
        std::function<void(int)> scopeDidChange;
        std::function<void()> cancelClicked;
    };

    SearchBar();
    ~SearchBar() override;
    void setUp() override;

    // --- Text ---
    const std::string& text() const;
    // Also tells the delegate's textDidChange (as the platform does).
    void setText(const std::string& text);
    const std::optional<std::string>& placeholder() const;
    void setPlaceholder(std::optional<std::string> placeholder);
    const std::shared_ptr<TextField>& textField() const { return field_; }
    KeyboardType keyboardType() const;
    void setKeyboardType(KeyboardType t);

    // --- Look ---
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle s);
    SearchBarStyle searchBarStyle() const { return searchBarStyle_; }
    void setSearchBarStyle(SearchBarStyle s);
    std::optional<Color> barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<Color> c);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool on) { translucent_ = on; }
    // The older single background image.
    void setBackgroundImage(Image image);
    void setBackgroundImage(Image image, BarPosition position, BarMetrics metrics);
    // The image for the position and metrics, else the one for any position, else the
    // single image.
    Image backgroundImage(BarPosition position = BarPosition::Any, BarMetrics metrics = BarMetrics::Default) const;

    // --- Buttons and scope ---
    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool on, bool animated = false);
    const std::shared_ptr<Button>& cancelButton() const { return cancelButton_; }
    // What a tap on the cancel button does.
    void cancelButtonTapped();
    const std::vector<std::string>& scopeButtonTitles() const { return scopeTitles_; }
    void setScopeButtonTitles(std::vector<std::string> titles);
    int selectedScopeButtonIndex() const { return selectedScope_; }
    // No delegate call.
    void setSelectedScopeButtonIndex(int index);
    bool showsScopeBar() const { return showsScopeBar_; }
    void setShowsScopeBar(bool on);
    std::shared_ptr<SegmentedControl> scopeBar() const { return scopeBar_; }
    // What a tap on a scope button does.
    void userSelectScope(int index);

    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchBarDelegate> delegate) { delegate_ = std::move(delegate); }
    void setWatcher(Watcher watcher) { watcher_ = std::move(watcher); }

    // The field takes the first responder for the bar.
    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isEditing() const;

    // --- The inner field's delegate ---
    std::optional<bool> textFieldShouldBeginEditing(TextField&) override;
    void textFieldDidBeginEditing(TextField&) override;
    std::optional<bool> textFieldShouldEndEditing(TextField&) override;
    void textFieldDidEndEditing(TextField&) override;
    std::optional<bool> shouldChangeCharactersInRange(TextField&, Range range, const std::string& text) override;
    std::optional<bool> textFieldShouldReturn(TextField&) override;

    void layoutSubviews() override;
    Size sizeThatFits(const Size& size) const override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

  private:
    void textChanged();
    std::shared_ptr<TextField> field_;
    std::shared_ptr<Button> cancelButton_;
    std::shared_ptr<SegmentedControl> scopeBar_;
    std::weak_ptr<SearchBarDelegate> delegate_;
    Watcher watcher_;
    std::map<std::pair<BarPosition, BarMetrics>, Image> backgroundImages_;
    Image backgroundImage_;
    std::vector<std::string> scopeTitles_;
    std::optional<Color> barTintColor_;
    BarStyle barStyle_ = BarStyle::Default;
    SearchBarStyle searchBarStyle_ = SearchBarStyle::Default;
    int selectedScope_ = 0;
    bool showsCancelButton_ = false;
    bool showsScopeBar_ = false;
    bool translucent_ = true;
};

}  // namespace ui
