#pragma once
// What the growing text view asks and tells its delegate. Methods with an answer return
// std::nullopt when not implemented (the view then goes on as without a delegate).

#include <optional>
#include <string>

#include "ui/Range.h"

namespace widgets {

class GrowingTextView;

class GrowingTextViewDelegate {
  public:
    virtual ~GrowingTextViewDelegate() = default;
    virtual std::optional<bool> growingTextViewShouldBeginEditing(GrowingTextView&) { return std::nullopt; }
    virtual std::optional<bool> growingTextViewShouldEndEditing(GrowingTextView&) { return std::nullopt; }
    virtual void growingTextViewDidBeginEditing(GrowingTextView&) {}
    virtual void growingTextViewDidEndEditing(GrowingTextView&) {}
    // Asked before every user edit (ranges in UTF-16 units); its answer is final.
    virtual std::optional<bool> growingTextViewShouldChangeTextInRange(GrowingTextView&, ui::Range /*range*/,
                                                                       const std::string& /*text*/) {
        return std::nullopt;
    }
    // After each change of the text (user edits and setText).
    virtual void growingTextViewDidChange(GrowingTextView&) {}
    // The view is about to take `height`: called before its frame changes (inside the
    // resize animation, so frame changes made here animate with it).
    virtual void growingTextViewWillChangeHeight(GrowingTextView&, double /*height*/) {}
    virtual void growingTextViewDidChangeHeight(GrowingTextView&, double /*height*/) {}
    // The return key: implemented and true ends editing instead of typing a line break;
    // false (or not implemented) types it.
    virtual std::optional<bool> growingTextViewShouldReturn(GrowingTextView&) { return std::nullopt; }
    virtual void growingTextViewDidChangeSelection(GrowingTextView&) {}
};

}  // namespace widgets
