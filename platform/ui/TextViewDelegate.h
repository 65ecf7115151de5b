#pragma once
// The text view's delegate (it is also the scroll view's). Methods with an answer return
// std::nullopt when not implemented (the text view then uses yes).

#include <optional>
#include <string>

#include "ui/Range.h"
#include "ui/ScrollViewDelegate.h"

namespace ui {

class TextView;

class TextViewDelegate : public virtual ScrollViewDelegate {
  public:
    virtual std::optional<bool> textViewShouldBeginEditing(TextView&) { return std::nullopt; }
    // Not asked when the resignation is forced (endEditing(true)).
    virtual std::optional<bool> textViewShouldEndEditing(TextView&) { return std::nullopt; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual void textViewDidEndEditing(TextView&) {}
    // `range` in UTF-16 units. The delegate may change the text itself and refuse.
    virtual std::optional<bool> shouldChangeTextInRange(TextView&, Range /*range*/, const std::string& /*text*/) {
        return std::nullopt;
    }
    // After each user edit (not after setText).
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidChangeSelection(TextView&) {}
};

}  // namespace ui
