#pragma once
// XML property lists (the platform's plist 1.0 format), the format of bundle resources
// such as the city list.
//
//   <plist version="1.0"> holding one value:
//   <dict> of <key> and value pairs, <array>, <string>, <integer>, <real>, <true/>,
//   <false/>, <date> (UTC, "2014-05-20T08:30:00Z"), <data> (Base64)
//
// The reader is a small XML reader for exactly this vocabulary: it skips the XML
// declaration, the DOCTYPE, comments and processing instructions outside values, ignores
// attributes, and decodes the five named entities and numeric character references.
// Line ends inside texts read as "\n", as XML wants. There are no CDATA sections and no
// entity definitions.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/ValueDecl.h"

namespace foundation {

// The value of the list, or nil when the text is not a well-formed property list: bad
// XML, an unknown element, a key without a value, a number, date or Base64 text that does
// not read, invalid UTF-8, a NUL byte, or containers nested deeper than kJsonMaxDepth.
// A repeated key keeps its last value. <integer> above the signed 64-bit range reads as a
// double (as in JSON); <real> reads as a double, "nan" and "+infinity"/"-infinity" too.
// Never throws.
Value parsePropertyList(std::string_view text);

// The value as an XML property list: declaration, DOCTYPE, one element per line indented
// with tabs, dictionary keys in the Dictionary's (sorted) order, an empty container as
// <dict/> or <array/>, data wrapped in lines of at most 76 columns. Texts escape "&", "<"
// and ">", and write control characters as character references ("\r" as "&#13;") so
// that they read back. Dates are written to the whole second (earlier), within the years
// 0000-9999. nullopt when the value holds something a property list cannot hold (nil,
// null, an object, a date out of range) or is nested deeper than kJsonMaxDepth.
// Never throws.
std::optional<std::string> toPropertyList(const Value& value);

}  // namespace foundation
