#pragma once
// The test driver for text input, scrolling, tables, collections, pickers and the small
// controls: each acts as a user would, through the same rules the platform applies
// (delegate vetoes, notifications, control events), on the views it is given.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ValueDecl.h"
#include "ui/Geometry.h"
#include "ui/IndexPath.h"

namespace ui {
class CollectionView;
class DatePicker;
class PickerView;
class ScrollView;
class SegmentedControl;
class Switch;
class TableView;
class TextField;
class TextInput;
class View;
}  // namespace ui

namespace ui::test {

// --- Text input. `input` is a text field, a text view or a search bar (its field). ---
// The text input inside `view`, or nullptr.
TextInput* textInputOf(View& view);
// Makes the input the first responder as a tap on it would (should-begin may refuse).
bool beginEditing(View& input);
// Types the text after beginEditing as the on-screen window hands typed text on
// (ui::typeText): one character (code point) at a time, each through should-change, or the
// IME's choice for a composition that shows. Returns false when editing could not begin or
// any character was refused.
bool typeText(View& input, const std::string& text);
// One replacement of the selection (or the composition) with `text`, as a paste.
bool paste(View& input, const std::string& text);
// IME composition: `marked` replaces the composition (the caret at its end).
bool setMarkedText(View& input, const std::string& marked);
// Ends the composition, choosing `committed` when given (else keeping the marked text).
bool confirmMarkedText(View& input, std::optional<std::string> committed = std::nullopt);
// Backspace `times` times; false when nothing was deleted the last time.
bool deleteBackward(View& input, int times = 1);
// The keyboard's return key (a field asks should-return; a text view types a newline).
bool pressReturn(View& input);
// Taps the field's clear button; false when it is not shown or should-clear refused.
bool clearField(TextField& field);
// Ends editing in the whole app (what a tap outside with endEditing(YES) does).
bool endEditing();

// --- Scrolling ---
// A finger drags the content through the offsets (did-scroll at each), then lets go
// (end-dragging, spring-back) unless `release` is false. False when scrolling is off.
bool dragScroll(ScrollView& scrollView, const std::vector<Point>& offsets, bool release = true);
// Lets go of a drag left held by dragScroll(..., false).
void releaseDrag(ScrollView& scrollView);
// A drag to `offset` and a release: the view rests at the nearest resting offset.
bool scrollTo(ScrollView& scrollView, Point offset);

// --- Tables ---
// A tap on the row: scrolls it into view if needed, highlight on down, unhighlight and
// select (delegate will/did-select) on up. True when a row ended up selected by it.
bool selectRow(TableView& table, const IndexPath& indexPath);
// A finger held on the row (highlighted, not selected); releaseRow lifts it.
bool pressRow(TableView& table, const IndexPath& indexPath);
void releaseRow(TableView& table, const IndexPath& indexPath, bool select = true);
// Swipe-to-delete and the delete button: the data source's commitEditingStyle.
bool commitDelete(TableView& table, const IndexPath& indexPath);
// A touch on the section index title at `index` (or with that title).
bool tapSectionIndex(TableView& table, int index);
bool tapSectionIndex(TableView& table, const std::string& title);

// --- Collections ---
// A tap on the item: highlight, unhighlight, should-select and select (or deselect a
// selected item with multiple selection). True when the selection changed.
bool selectItem(CollectionView& collection, const IndexPath& indexPath);

// --- Pickers and controls ---
// Turns a picker wheel to the row (the delegate's didSelectRow).
bool pickRow(PickerView& picker, int row, int component = 0);
// Turns a date picker to the date (limited to its range; value-changed). Returns the date shown.
foundation::Date pickDate(DatePicker& picker, foundation::Date date);
// The pointer drags a wheel of a picker or a date picker from `from` to `to` (the view's
// coordinates) in `seconds`, rests there `holdBeforeLift` seconds (long enough, and the wheel
// does not coast: it settles on the row under the finger) and lifts; the clock then runs until
// the wheel has settled. False when the touch hit nothing.
bool dragWheel(View& view, Point from, Point to, double seconds = 0.4, double holdBeforeLift = 0);
// A tap on a wheel at `at` (the view's coordinates), then the clock runs until it settles.
bool tapWheel(View& view, Point at);
// A tap on the switch through hit testing. True when it flipped.
bool toggleSwitch(const std::shared_ptr<Switch>& control);
// A tap on the segment through hit testing. True when value-changed was sent.
bool selectSegment(const std::shared_ptr<SegmentedControl>& control, int index);

}  // namespace ui::test
