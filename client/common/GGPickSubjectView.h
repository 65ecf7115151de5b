#pragma once
// The bottom sheet on which a teacher picks the subject taught: one wheel of subject names,
// all nineteen or, for a primary school, the first ten. Made from the interface
// "GGPickSubjectView"; a fresh sheet for every showing, held by the window while shown.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/GGPickSubjectViewDelegate.h"
#include "foundation/ValueDecl.h"
#include "kit/GGPickerBaseView.h"
#include "ui/Control.h"
#include "ui/PickerView.h"
#include "ui/PickerViewDataSource.h"
#include "ui/PickerViewDelegate.h"

class GGPickSubjectView : public GGPickerBaseView, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
  public:
    static constexpr const char* kNibName = "GGPickSubjectView";

    GGPickSubjectView() = default;
    ~GGPickSubjectView() override;

    // The interface's first object.
    static std::shared_ptr<GGPickSubjectView> pickSubjectView(std::shared_ptr<foundation::Object> owner = nullptr);
    // The sheet becomes its wheel's delegate and data source.
    void awakeFromNib();

    // "SubjectName" and "SubjectCode": the two lists, same order and length.
    foundation::Value& pickerData();
    void setPickerData(foundation::Value data) { pickerData_ = std::move(data); }
    void initWithSubjectName(const std::vector<std::string>& names, const std::vector<std::string>& codes);
    // Fills the lists for the school type (none: all) and reloads the wheel.
    void handleSchoolType(const std::optional<std::string>& schoolType);

    void showWithDelegate(std::weak_ptr<GGPickSubjectViewDelegate> delegate, std::shared_ptr<ui::View> view);
    void showWithDelegate(std::weak_ptr<GGPickSubjectViewDelegate> delegate,
                          const std::optional<std::string>& schoolType, std::shared_ptr<ui::View> view);
    void okButtonAction(ui::Control* sender);
    void cancelButtonAction(ui::Control* sender);

    int numberOfComponentsInPickerView(ui::PickerView& picker) override;
    int numberOfRowsInComponent(ui::PickerView& picker, int component) override;
    std::optional<std::string> titleForRow(ui::PickerView& picker, int row, int component) override;

    std::shared_ptr<GGPickSubjectViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGPickSubjectViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ui::PickerView> subjectPicker() const { return subjectPicker_.lock(); }
    void setSubjectPicker(std::weak_ptr<ui::PickerView> picker) { subjectPicker_ = std::move(picker); }

  protected:
    // Escape: what the cancel button does.
    void cancelSheet() override { cancelButtonAction(nullptr); }

  private:
    std::weak_ptr<GGPickSubjectViewDelegate> delegate_;
    std::weak_ptr<ui::PickerView> subjectPicker_;
    foundation::Value pickerData_;
};
