#pragma once
// A ready-made bottom sheet around a picker wheel, built from the interface file
// "ZJPickerView": fed with ZJPickerItem rows for one wheel, or one array of them per
// wheel, and answering with a confirm and a cancel block.
//
//   auto picker = ZJPickerView::pickerView();
//   picker->setDataArray(foundation::Array{ZJPickerItem::itemWithTitle("一年级", 1), ...});
//   picker->showWithComfirmBlock([](const foundation::Value& picked) {
//       auto item = picked[0].as<ZJPickerItem>();   // one wheel: the chosen item
//   }, nullptr);
//
// With several wheels the confirm block's array holds one element: the list of the
// chosen item of every wheel. While shown, the main window holds the sheet and its dim
// view; a tap on the dim view hides the sheet without running either block. Escape does what
// the cancel button does.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/ValueDecl.h"
#include "kit/QVBaseView.h"
#include "ui/EscapeKey.h"
#include "ui/PickerView.h"
#include "ui/PickerViewDataSource.h"
#include "ui/PickerViewDelegate.h"

class ZJPickerView : public QVBaseView,
                     public ui::PickerViewDataSource,
                     public ui::PickerViewDelegate,
                     public ui::EscapeKeyTaker {
  public:
    bool isModal() const override { return true; }
    static constexpr const char* kNibName = "ZJPickerView";
    static constexpr int kDimViewTag = 4444;
    static constexpr double kDimAlpha = 0.4;
    static constexpr double kShowDuration = 0.3;
    static constexpr double kHideDuration = 0.25;
    // What a row that does not match the data shows.
    static constexpr const char* kErrorTitle = ">>ERROR";

    using ComfirmBlock = std::function<void(const foundation::Value& pickedItems)>;
    using CancelBlock = std::function<void()>;

    ZJPickerView() = default;
    ~ZJPickerView() override;

    // The class operation `pickerView`: the interface file's sheet, prepared.
    static std::shared_ptr<ZJPickerView> pickerView();

    void initParams() override;
    // The base's prepared, then the sheet becomes the wheel's data source and delegate.
    void prepared() override;

    // --- The wheel's data source and delegate ---
    int numberOfComponentsInPickerView(ui::PickerView& picker) override;
    int numberOfRowsInComponent(ui::PickerView& picker, int component) override;
    std::optional<std::string> titleForRow(ui::PickerView& picker, int row, int component) override;

    // An array of ZJPickerItem (one wheel) or of arrays of them (a wheel each). A
    // non-empty array decides isMultiComponents by its first element; the wheels reload.
    void setDataArray(foundation::Value array);
    const foundation::Value& dataArray() const { return dataArray_; }

    // Slides the sheet up, then keeps the two blocks (either may be empty).
    void showWithComfirmBlock(ComfirmBlock comfirmBlock, CancelBlock cancelBlock);
    void hide();
    void showAnimation();
    void hideAnimation();
    // The cancel button: cancelBlock when set, then hide.
    void didClickCancelAction();
    // The confirm button: comfirmBlock with the picked items when set, then hide.
    void didClickComfirmAction();
    // Until the sheet begins to leave: didClickCancelAction. Leaving, it keeps the key.
    bool escapeKeyPressed() override;

    // The wheel outlet (the accessor is not called pickerView(): that name is the class
    // operation above).
    std::shared_ptr<ui::PickerView> pickerWheel() const { return pickerView_.lock(); }
    void setPickerView(std::weak_ptr<ui::PickerView> wheel) { pickerView_ = std::move(wheel); }
    bool isMultiComponents() const { return isMultiComponents_; }
    void setIsMultiComponents(bool on) { isMultiComponents_ = on; }
    const ComfirmBlock& comfirmBlock() const { return comfirmBlock_; }
    void setComfirmBlock(ComfirmBlock block) { comfirmBlock_ = std::move(block); }
    const CancelBlock& cancelBlock() const { return cancelBlock_; }
    void setCancelBlock(CancelBlock block) { cancelBlock_ = std::move(block); }

  private:
    bool isMultiComponents_ = false;
    bool hiding_ = false;
    std::weak_ptr<ui::PickerView> pickerView_;
    ComfirmBlock comfirmBlock_;
    CancelBlock cancelBlock_;
    foundation::Value dataArray_;
};
