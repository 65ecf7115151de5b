#pragma once
// Part of a JSON text taken as it stands, without reading it into a tree.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace foundation {

// The text of member `key` of the object that `text` holds, exactly as it stands there,
// for storing part of a reply without writing its tree out again. Of a repeated key the
// last one counts, as the readers take it. nullopt when the text is no object or lacks the
// key, and for a text the readers refuse anywhere in it (the whole text is checked as the
// streaming reader checks it, depth cap included): what is kept of a reply is then only ever
// part of a reply the app took.
std::optional<std::string_view> jsonMemberText(std::string_view text, std::string_view key);
// The texts of several members in one reading of `text`, in the order of `keys`, each as
// jsonMemberText answers it.
std::vector<std::optional<std::string_view>> jsonMemberTexts(std::string_view text,
                                                             std::span<const std::string_view> keys);

}  // namespace foundation
