#pragma once
// The text field's delegate. Every method is optional: those with an answer return
// std::nullopt when not implemented (the field then uses the platform's default, yes).

#include <optional>
#include <string>

#include "ui/Range.h"

namespace ui {

class TextField;

class TextFieldDelegate {
  public:
    virtual ~TextFieldDelegate() = default;

    virtual std::optional<bool> textFieldShouldBeginEditing(TextField&) { return std::nullopt; }
    virtual void textFieldDidBeginEditing(TextField&) {}
    // Not asked when the resignation is forced (endEditing(true)).
    virtual std::optional<bool> textFieldShouldEndEditing(TextField&) { return std::nullopt; }
    virtual void textFieldDidEndEditing(TextField&) {}
    // `range` is in UTF-16 units of the current text. The delegate may change the text
    // itself and refuse.
    virtual std::optional<bool> shouldChangeCharactersInRange(TextField&, Range /*range*/,
                                                              const std::string& /*replacement*/) {
        return std::nullopt;
    }
    virtual std::optional<bool> textFieldShouldClear(TextField&) { return std::nullopt; }
    virtual std::optional<bool> textFieldShouldReturn(TextField&) { return std::nullopt; }
};

}  // namespace ui
