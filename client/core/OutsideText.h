#pragma once
// Text that came from outside (a reply's names, titles and bodies) on its way to a label.
//
// The models keep a reply's values as they came, so a name may arrive as a list, a
// dictionary or a yes/no: such a value is of the wrong kind, and it reads as a missing one
// here (never as its "[]" or "{}"). And what outside text is drawn with is isolated, so that
// the direction controls or right-to-left letters in it never reorder the app's own words
// drawn next to it ("王老师", "1.标题").

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/ValueDecl.h"

namespace outside_text {

// A string or a number: what a name, a title or a body may arrive as. Anything else (nil,
// null, true or false, a list, a dictionary, bytes, a date, an object) is no text.
bool isText(const foundation::Value& value);

// A string as it is, a number in its text form; empty for anything else.
std::string text(const foundation::Value& value);

// The text as drawn apart from its neighbours: where it holds a direction control or a
// right-to-left letter, each of its paragraphs is wrapped in a first-strong isolate (FSI ...
// PDI) with every embedding, override or isolate it opens closed inside it, and closers that
// match nothing of its own dropped (they would close the wrapping instead). Any other text
// (the app's common case: Latin, digits, Chinese) comes back unchanged.
std::string isolated(std::string_view text);

// The longest start of `text` that is whole characters and at most `units` UTF-16 units,
// with every embedding, override or isolate it leaves open closed at its end: a limit cuts a
// shown text without leaving its isolation (or the text's own controls) open to reorder what
// follows the cut.
std::string cut(std::string_view text, std::size_t units);

// Whether the text has a character that shows: anything but white space, line breaks, controls
// and the characters drawn as nothing (zero-width spaces and joiners, direction marks ...).
bool hasVisible(std::string_view text);

// An id's text without what cannot be part of it: the white space and the characters drawn as
// nothing at either end (" 1009\n" names the person 1009). A part of `text`.
std::string_view trimmedId(std::string_view text);

// An id from a reply as a record keeps it: a string trimmed so (made in the record's block, as
// the reply's own texts are), a number or anything else as it came.
foundation::Value keptId(const foundation::Value& id);

// `text` as a prompt or a line may hold it: whole, when it is at most `units` UTF-16 units,
// else cut to whole characters and ended with "…" within that many.
std::string bounded(std::string_view text, std::size_t units);

// isolated(text(value)): what a label shows for a value from outside.
std::string shown(const foundation::Value& value);

// The most of a text from outside that a label without a line limit shows: laying out 100 KB
// of Chinese held the main loop for a tenth of a second and more.
inline constexpr std::size_t kMostShownUnits = 5000;

// `shown` (a text as shown) as a label without a line limit shows it: whole within `units`
// UTF-16 units, else cut there (see cut) and ended with "…", so that the cut shows.
std::string shownWithin(std::string_view shown, std::size_t units = kMostShownUnits);

// The most of each end of a text from outside that a label cut in its middle is given.
inline constexpr std::size_t kMostEndUnits = 500;

// What a label cut in its middle shows of `text` (a text as it came): isolated(text) within
// twice `units` UTF-16 units, else its first and its last `units` (whole characters), each
// isolated, joined by "…". Such a label lays out all it is given to show the two ends.
std::string shownEnds(std::string_view text, std::size_t units = kMostEndUnits);

}  // namespace outside_text
