/*
 * Plays user input on text inputs, scroll views, tables, collections, pickers and small controls.
 * Text functions find the TextInput behind a view with textInputOf, and those that insert or
 * delete text make it first responder first. Row and item selection checks the index, scrolls
 * there, then highlights, unhighlights and selects. The wheel functions send a pointer or a tap
 * through the root view and then advance the main run loop's clock until the wheel rests. Where
 * callbacks could drop the view being driven, a local shared pointer from self() holds it until
 * the function returns.
 */
#include "ui/test/InputDriver.h"

#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/CollectionView.h"
#include "ui/Control.h"
#include "ui/DatePicker.h"
#include "ui/DesktopInput.h"
#include "ui/PickerView.h"
#include "ui/Responder.h"
#include "ui/ScrollView.h"
#include "ui/SearchBar.h"
#include "ui/SegmentedControl.h"
#include "ui/Switch.h"
#include "ui/TableView.h"
#include "ui/TableViewIndex.h"
#include "ui/TextField.h"
#include "ui/TextInput.h"
#include "ui/TouchDelivery.h"
#include "ui/View.h"
#include "ui/test/Driver.h"

namespace ui::test {

namespace {

// A view without a superview is its own root. The result is a plain pointer that keeps nothing
// alive, so the caller must hold the tree.
View* inputDriverRootOf(View& view) {
    View* cur = &view;
    while (auto sup = cur->superview()) cur = sup.get();
    return cur;
}

}  // namespace

// --- Text input ---

TextInput* textInputOf(View& view) {
    // The bar's text lives in its inner field, so that field is the input. The pointer is borrowed
    // from the field.
    if (auto* bar = dynamic_cast<SearchBar*>(&view)) return bar->textField().get();
    return dynamic_cast<TextInput*>(&view);
}

bool beginEditing(View& input) {
    TextInput* text = textInputOf(input);
    if (!text) return false;
    // The view that becomes first responder is the input's own, which for a search bar is not the
    // view passed in.
    View& target = text->textInputView();
    // An input already being edited counts as success and is not asked to become first responder
    // again.
    if (target.isFirstResponder()) return true;
    return target.becomeFirstResponder();
}

bool typeText(View& input, const std::string& text) {
    TextInput* target = textInputOf(input);
    if (!target || !beginEditing(input)) return false;
    return ui::typeText(*target, text);
}

bool paste(View& input, const std::string& text) {
    TextInput* target = textInputOf(input);
    if (!target || !beginEditing(input)) return false;
    // A composition in progress takes precedence over the selection, so the paste replaces the
    // marked text instead of landing beside it.
    Range range = target->markedTextRange() ? *target->markedTextRange() : target->selectedRange();
    return target->replaceRange(range, text);
}

bool setMarkedText(View& input, const std::string& marked) {
    TextInput* target = textInputOf(input);
    if (!target || !beginEditing(input)) return false;
    // The caret goes at the length Value reports for the text, not at marked.size(), which counts
    // bytes and differs for non-ASCII text.
    std::size_t units = foundation::Value(marked).length();
    return target->setMarkedText(marked, Range(units, 0));
}

// Does not call beginEditing: confirming a composition should not move the first responder.
bool confirmMarkedText(View& input, std::optional<std::string> committed) {
    TextInput* target = textInputOf(input);
    if (!target) return false;
    return target->confirmMarkedText(std::move(committed));
}

bool deleteBackward(View& input, int times) {
    TextInput* target = textInputOf(input);
    if (!target || !beginEditing(input)) return false;
    // Stays false when `times` is zero or less. The loop does not stop at a refusal, and only the
    // last call counts: three backspaces on two characters give false although both were deleted.
    bool last = false;
    for (int i = 0; i < times; ++i) last = target->deleteBackward();
    return last;
}

bool pressReturn(View& input) {
    TextInput* target = textInputOf(input);
    if (!target) return false;
    return target->pressReturnKey();
}

bool clearField(TextField& field) {
    if (!field.isClearButtonShown()) return false;
    // Clearing can run delegate code that drops the field, and its text is still read after the
    // tap.
    auto keep = field.self();
    std::shared_ptr<View> button = field.clearButton();
    // A tap through hit testing when the button can be reached; a field off screen gets
    // the button's action directly.
    auto hit = tap(button);
    // The tap counts when it landed on the button or on a view inside it. Success is then read
    // from the field: if should-clear refused, the text is still there and the result is false.
    if (hit && hit->isDescendantOf(button.get())) return !field.hasText();
    return field.clearButtonTapped();
}

bool endEditing() {
    auto responder = Responder::currentFirstResponder();
    auto view = std::dynamic_pointer_cast<View>(responder);
    // With no first responder there is nothing to end, which counts as success. A responder that
    // is not a view gives false.
    if (!view) return responder == nullptr;
    return inputDriverRootOf(*view)->endEditing(true);
}

// --- Scrolling ---

bool dragScroll(ScrollView& scrollView, const std::vector<Point>& offsets, bool release) {
    auto keep = scrollView.self();
    // A drag still held from an earlier call with `release` false is carried on, so several calls
    // can form one gesture. With no offsets the drag begins and ends without moving, and the
    // result is still true.
    if (!scrollView.isDragging() && !scrollView.beginDragging()) return false;
    for (Point p : offsets) scrollView.dragTo(p);
    if (release) scrollView.endDragging();
    return true;
}

void releaseDrag(ScrollView& scrollView) {
    auto keep = scrollView.self();
    scrollView.endDragging();
}

bool scrollTo(ScrollView& scrollView, Point offset) { return dragScroll(scrollView, {offset}, true); }

// --- Tables ---

bool pressRow(TableView& table, const IndexPath& indexPath) {
    if (indexPath.row >= table.numberOfRowsInSection(indexPath.section) || indexPath.isNone()) return false;
    // Not animated, so the scroll is not still running when the row is highlighted.
    table.scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::None, false);
    return table.userHighlightRow(indexPath);
}

void releaseRow(TableView& table, const IndexPath& indexPath, bool select) {
    auto keep = table.self();
    // The highlight goes before the selection, in the order of a lifted finger. With `select`
    // false the touch ends like a cancelled one.
    table.userUnhighlightRow(indexPath);
    if (select) table.userSelectRow(indexPath);
}

bool selectRow(TableView& table, const IndexPath& indexPath) {
    auto keep = table.self();
    // isNone comes first, so the table is not asked for the row count of a section that an empty
    // path does not have.
    if (indexPath.isNone() || indexPath.row >= table.numberOfRowsInSection(indexPath.section)) return false;
    table.scrollToRowAtIndexPath(indexPath, TableViewScrollPosition::None, false);
    table.userHighlightRow(indexPath);
    table.userUnhighlightRow(indexPath);
    // Only this step decides the result; what the highlight call returns is not looked at.
    return table.userSelectRow(indexPath).has_value();
}

bool commitDelete(TableView& table, const IndexPath& indexPath) {
    auto keep = table.self();
    return table.userCommitEditingStyle(indexPath);
}

bool tapSectionIndex(TableView& table, int index) {
    // Brings the table's views up to date before the index view is fetched from it.
    table.updateVisibleViews();
    auto indexView = table.sectionIndexView();
    if (!indexView || index < 0 || index >= static_cast<int>(indexView->titles().size())) return false;
    indexView->selectIndex(index);
    return true;
}

bool tapSectionIndex(TableView& table, const std::string& title) {
    const auto& titles = table.sectionIndexTitles();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // When titles repeat, the first match is the one touched.
        if (titles[i] == title) return tapSectionIndex(table, static_cast<int>(i));
    }
    return false;
}

// --- Collections ---

bool selectItem(CollectionView& collection, const IndexPath& indexPath) {
    auto keep = collection.self();
    if (indexPath.isNone() || indexPath.row >= collection.numberOfItemsInSection(indexPath.section)) return false;
    collection.scrollToItemAtIndexPath(indexPath, CollectionViewScrollPosition::None, false);
    collection.userHighlightItem(indexPath);
    collection.userUnhighlightItem(indexPath);
    return collection.userSelectItem(indexPath);
}

// --- Pickers and controls ---

bool pickRow(PickerView& picker, int row, int component) {
    auto keep = picker.self();
    return picker.userSelectRow(row, component);
}

foundation::Date pickDate(DatePicker& picker, foundation::Date date) {
    auto keep = picker.self();
    return picker.userPickDate(date);
}

namespace {
View& rootOf(View& view) {
    View* root = &view;
    while (auto up = root->superview()) root = up.get();
    return *root;
}

// Views other than the two pickers never count as turning, so settle returns at once for them.
bool turning(View& view) {
    if (auto* picker = dynamic_cast<PickerView*>(&view)) return picker->isTurning();
    if (auto* dates = dynamic_cast<DatePicker*>(&view)) return dates->isTurning();
    return false;
}

// Runs the loop's clock until the wheels of `view` have settled (a few seconds at most).
void settle(View& view) {
    // At most 300 steps of 1/60 s, which is 5 s of the loop's clock. The test comes before each
    // step, so a wheel already at rest costs no time.
    for (int i = 0; i < 300 && turning(view); ++i) foundation::RunLoop::main().advance(1.0 / 60);
}
}  // namespace

bool dragWheel(View& view, Point from, Point to, double seconds, double holdBeforeLift) {
    auto keep = view.self();
    View& root = rootOf(view);
    // Both ends are converted before the press, so the path stays fixed in the root's coordinates
    // even if the view moves during the drag.
    const Point start = view.convertPointToView(from, &root);
    const Point end = view.convertPointToView(to, &root);
    if (!root.hitTest(start)) return false;
    // Through the desktop's pointer, so a scroll view around the wheel meets its rule.
    DesktopPointer pointer;
    pointer.press(root, start);
    constexpr int kMoves = 8;
    for (int i = 1; i <= kMoves; ++i) {
        // Time passes before each move, so the moves are spread evenly over the drag. With
        // `seconds` 0.4 they come 0.05 s apart; the fourth is halfway (f = 0.5) and the eighth is
        // exactly at `end`.
        foundation::RunLoop::main().advance(seconds / kMoves);
        const double f = static_cast<double>(i) / kMoves;
        pointer.move(Point{start.x + (end.x - start.x) * f, start.y + (end.y - start.y) * f});
    }
    // The clock runs on without a move, so the pointer is at rest when it lifts.
    if (holdBeforeLift > 0) foundation::RunLoop::main().advance(holdBeforeLift);
    pointer.release(end);
    settle(view);
    return true;
}

bool tapWheel(View& view, Point at) {
    auto keep = view.self();
    View& root = rootOf(view);
    if (!tapAt(root, view.convertPointToView(at, &root))) return false;
    settle(view);
    return true;
}

bool toggleSwitch(const std::shared_ptr<Switch>& control) {
    if (!control) return false;
    // The state is compared around the tap, so a tap that lands elsewhere or is ignored gives
    // false.
    bool before = control->isOn();
    tap(control);
    return control->isOn() != before;
}

bool selectSegment(const std::shared_ptr<SegmentedControl>& control, int index) {
    if (!control || index < 0 || index >= control->numberOfSegments()) return false;
    bool sent = false;
    // The handler writes to a local by reference, so it has to be removed before this function
    // returns. The result tells whether the event came during the tap, not which segment is
    // selected afterwards.
    auto id = control->addTarget(ControlEvent::ValueChanged, [&sent](Control&) { sent = true; });
    Rect segment = control->rectForSegment(index);
    Point centre = control->convertPointToView(Point{segment.midX(), segment.midY()}, nullptr);
    ui::tapAt(*inputDriverRootOf(*control), centre);
    control->removeTarget(id);
    return sent;
}

}  // namespace ui::test
