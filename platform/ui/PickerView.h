#pragma once
// The spinning wheel picker: components (wheels) of rows from its data source, each row a
// title, an attributed title or a view from its delegate. The counts are read when the
// picker is first used and on reloadAllComponents/reloadComponent; selections are kept
// and limited to the new rows. selectRow by code calls nothing; the user's choice
// (userSelectRow, the driver's pickRow) calls the delegate's didSelectRow. A person turns a
// wheel by dragging it (it coasts after a flick), by a tap on a row above or below the
// middle, or by a notch of the mouse wheel; the delegate hears the row when the wheel settles.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/View.h"
#include "ui/Wheel.h"

namespace ui {

namespace internal {
class WheelMotion;
}
class PickerViewDataSource;
class PickerViewDelegate;

class PickerView : public View, public Wheel {
  public:
    static constexpr double kDefaultRowHeight = 32;
    // Rows shown above and below the selected one.
    static constexpr int kVisibleRowsAround = 2;

    PickerView();
    ~PickerView() override;

    std::shared_ptr<PickerViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource);
    std::shared_ptr<PickerViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate);
    bool showsSelectionIndicator() const { return showsSelectionIndicator_; }
    void setShowsSelectionIndicator(bool on) { showsSelectionIndicator_ = on; }

    int numberOfComponents();
    int numberOfRowsInComponent(int component);
    Size rowSizeForComponent(int component);
    void reloadAllComponents();
    void reloadComponent(int component);

    // The selected row of a wheel; -1 for a wheel without rows (or no such wheel).
    int selectedRowInComponent(int component);
    // Limited to the wheel's rows; no delegate call.
    virtual void selectRow(int row, int component, bool animated);
    // The user turns the wheel to `row`: selectRow, then the delegate's didSelectRow.
    // False when there is no such row.
    bool userSelectRow(int row, int component);

    // What the row shows: the title (or the attributed title's text); "" for a view row.
    std::string titleForRow(int row, int component);
    // The view shown for a row (delegate views only; nullptr when the row is out of sight).
    std::shared_ptr<View> viewForRow(int row, int component);

    void layoutSubviews() override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    bool turnByNotches(Point point, double notches) override;
    // Whether a wheel is still moving (dragged, coasting or settling).
    bool isTurning() const;

  private:
    void ensureLoaded();
    void loadCounts();
    Rect columnRect(int component);
    Rect rowRect(int row, int component);
    void updateRowViews();
    // The wheel of `component`, made on first use with its rows; nullptr for no such wheel.
    internal::WheelMotion* wheel(int component);
    int componentAt(Point point);
    // Where the wheel of `component` stands (the selected row while at rest).
    double position(int component) const;
    void settled(int component, int row);

    std::weak_ptr<PickerViewDataSource> dataSource_;
    std::weak_ptr<PickerViewDelegate> delegate_;
    std::vector<int> counts_;
    std::vector<int> selected_;
    std::map<std::pair<int, int>, std::shared_ptr<View>> rowViews_;
    std::vector<std::unique_ptr<internal::WheelMotion>> wheels_;
    // The wheel a finger holds, -1 for none.
    int touchedComponent_ = -1;
    bool needsReload_ = true;
    bool showsSelectionIndicator_ = false;
};

}  // namespace ui
