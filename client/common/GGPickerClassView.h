#pragma once
// The two-wheel sheet that picks a class of a school: grade titles on the left (only the
// stages the school teaches), class titles on the right. Each use loads a fresh sheet
// from the interface "GGPickerClassView" and shows it over the main window:
//
//   auto picker = GGPickerClassView::pickerClassView();
//   picker->showWithDelegate(self, view, school->schoolType.stringValue(), indexPath);
//
// Only OK reports (through GGPickerClassViewDelegate); turning a wheel reports nothing.
// A tap on the dimmed background closes the sheet without telling the delegate. An opener
// that shows a class already chosen turns the wheels to it (selectClass).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGPickerClassViewDelegate.h"
#include "foundation/ValueDecl.h"
#include "ui/EscapeKey.h"
#include "ui/IndexPath.h"
#include "ui/PickerView.h"
#include "ui/PickerViewDataSource.h"
#include "ui/PickerViewDelegate.h"
#include "ui/View.h"

namespace ui {
class Control;
class GestureRecognizer;
}  // namespace ui

class GGPickerClassView : public ui::View,
                          public ui::PickerViewDataSource,
                          public ui::PickerViewDelegate,
                          public ui::EscapeKeyTaker {
  public:
    static constexpr const char* kNibName = "GGPickerClassView";
    static constexpr const char* kGradeKey = "GradeKey";
    static constexpr const char* kClassKey = "ClassKey";
    static constexpr int kOverlayTag = 418;
    static constexpr double kOverlayAlpha = 0.4;
    static constexpr double kShowDuration = 0.3;
    static constexpr double kHideDuration = 0.25;

    GGPickerClassView() = default;
    ~GGPickerClassView() override;

    // A fresh sheet from the interface file (its first top-level object).
    static std::shared_ptr<GGPickerClassView> pickerClassView();
    // Makes the sheet the wheel's data source and delegate.
    void awakeFromNib();

    // Fills both wheels for the school type (nil: primary to senior), keeps the delegate,
    // the view and the index path, and slides the sheet in.
    void showWithDelegate(std::weak_ptr<GGPickerClassViewDelegate> delegate, std::shared_ptr<ui::View> view,
                          const std::optional<std::string>& schoolType,
                          std::optional<ui::IndexPath> indexPath = std::nullopt);
    // Turns the wheels, once shown, to the class the opener shows (a grade code and a class
    // number as OK reports them), so that OK without turning keeps it. A grade the school
    // does not offer, or a number no row has, leaves that wheel where it is.
    void selectClass(const std::string& gradeCode, const std::string& classIndex);
    // The grade titles of the stages whose digits the type holds, in stage order, and the
    // class titles; the wheels reload.
    void hadleSchoolType(const std::optional<std::string>& schoolType);
    // The grade code of a grade title; any other text gives 0.
    static int getGradeNumber(const std::string& title);

    void okButtonAction(ui::Control* sender);
    void cancelButtonAction(ui::Control* sender);
    void tapDetector(ui::GestureRecognizer& gesture);
    void showWithAnimation();
    void dismissWithAnimation();
    // Escape does what the cancel button does, while the sheet has not begun to leave.
    bool escapeKeyPressed() override;

    // --- The wheels' data source and delegate ---
    int numberOfComponentsInPickerView(ui::PickerView& picker) override;
    int numberOfRowsInComponent(ui::PickerView& picker, int component) override;
    std::optional<std::string> titleForRow(ui::PickerView& picker, int row, int component) override;
    void didSelectRow(ui::PickerView& picker, int row, int component) override;

    std::shared_ptr<GGPickerClassViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGPickerClassViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::string& gradeIndex() const { return gradeIndex_; }
    const std::string& classIndex() const { return classIndex_; }
    std::shared_ptr<ui::PickerView> childClassPicker() const { return childClassPicker_.lock(); }
    void setChildClassPicker(std::weak_ptr<ui::PickerView> picker) { childClassPicker_ = std::move(picker); }
    const std::shared_ptr<ui::View>& presentView() const { return presentView_; }
    // nil until the first show.
    const foundation::Value& pickerDict() const { return pickerDict_; }
    const std::string& selectedClassName() const { return selectedClassName_; }
    const std::optional<ui::IndexPath>& indexPath() const { return indexPath_; }

  private:
    const std::vector<std::string>& column(int component) const;

    std::weak_ptr<GGPickerClassViewDelegate> delegate_;
    std::string gradeIndex_;
    std::string classIndex_;
    std::weak_ptr<ui::PickerView> childClassPicker_;
    std::shared_ptr<ui::View> presentView_;
    foundation::Value pickerDict_;
    std::string selectedClassName_;
    std::optional<ui::IndexPath> indexPath_;
    bool leaving_ = false;
    // The two columns as plain lists, kept in step with pickerDict_.
    std::vector<std::string> grades_;
    std::vector<std::string> classes_;
};
