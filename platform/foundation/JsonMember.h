#pragma once
// Part of a JSON text taken as it stands, without reading it into a tree.

#include <optional>
#include <string_view>

namespace foundation {

// The text of member `key` of the object that `text` holds, exactly as it stands there,
// for storing part of a reply without writing its tree out again. Of a repeated key the
// last one counts, as the readers take it. nullopt when the text is no object or lacks the
// key, and for a text no reader would take as far as it was looked at.
std::optional<std::string_view> jsonMemberText(std::string_view text, std::string_view key);

}  // namespace foundation
