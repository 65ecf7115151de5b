#pragma once

#include <string>
#include <string_view>

#include "Api.h"

namespace tolvane_server {

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no cut-off sequence.
bool strictUtf8(std::string_view text);
// The length of a text as the app counts it (UTF-16 units); the text must be valid UTF-8.
size_t utf16Length(std::string_view text);

// Refuses (10001) a request whose texts are not valid UTF-8, hold a NUL byte, or are longer
// than their field allows. The JSON texts some requests carry in one field are checked inside.
void checkInput(const std::string& path, const json& params);
// The same checks for the fields of a JSON text a handler reads (a composer's form).
void checkTexts(const std::string& path, const json& value);

}  // namespace tolvane_server
