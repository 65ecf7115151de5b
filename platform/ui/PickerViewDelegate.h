#pragma once
// The picker wheel's delegate: what a row shows (a title, an attributed title or a view)
// and the user's choice. Everything is optional; answers return std::nullopt (views
// nullptr) when not implemented.

#include <memory>
#include <optional>
#include <string>

#include "ui/AttributedString.h"

namespace ui {

class PickerView;
class View;

class PickerViewDelegate {
  public:
    virtual ~PickerViewDelegate() = default;

    virtual std::optional<std::string> titleForRow(PickerView&, int /*row*/, int /*component*/) { return std::nullopt; }
    virtual std::optional<AttributedString> attributedTitleForRow(PickerView&, int /*row*/, int /*component*/) {
        return std::nullopt;
    }
    // `reusing` is a view this delegate returned before and that went out of sight.
    virtual std::shared_ptr<View> viewForRow(PickerView&, int /*row*/, int /*component*/,
                                             std::shared_ptr<View> /*reusing*/) {
        return nullptr;
    }
    virtual std::optional<double> widthForComponent(PickerView&, int /*component*/) { return std::nullopt; }
    virtual std::optional<double> rowHeightForComponent(PickerView&, int /*component*/) { return std::nullopt; }
    // The user stopped the wheel on a row (not sent for selectRow by code).
    virtual void didSelectRow(PickerView&, int /*row*/, int /*component*/) {}
};

}  // namespace ui
