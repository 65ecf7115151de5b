#pragma once
// A picker's one wheel of twenty rows titled by their numbers, remembering each row its
// delegate was told of: for the tests that turn a wheel by pointer, notch or key.

#include <optional>
#include <string>
#include <vector>

#include "ui/PickerView.h"
#include "ui/PickerViewDataSource.h"
#include "ui/PickerViewDelegate.h"

namespace tolvane::test {

class NumberedWheel : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
  public:
    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int numberOfRowsInComponent(ui::PickerView&, int) override { return 20; }
    std::optional<std::string> titleForRow(ui::PickerView&, int row, int) override { return std::to_string(row); }
    void didSelectRow(ui::PickerView&, int row, int) override { picked.push_back(row); }
    std::vector<int> picked;
};

}  // namespace tolvane::test
