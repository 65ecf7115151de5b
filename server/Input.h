#pragma once

#include <string>
#include <string_view>

#include "Api.h"

namespace tolvane_server {

struct HttpRequest;

// What any JSON from outside may hold: nesting (a body, or a JSON text inside a field) and
// the elements of one array or object. The app's deepest request nests 4 levels.
inline constexpr int kMaxJsonDepth = 32;
inline constexpr size_t kMaxElements = 5000;
// What one parse may build: keys, values, arrays and objects of a whole JSON text, counted
// before anything is built. The largest an app sends is a group of a whole school, 5000 parents
// and 5000 pupils by id (some 10,000); twice that leaves room for a larger form. A text of
// small numbers builds some 8 times its bytes (8 MiB of them took 60 MB on each thread that
// parsed it); this bound keeps what a parse builds to a few MB beside the texts it holds.
inline constexpr size_t kMaxJsonValues = 20'000;
// Parts of one multipart form, and the files among them.
inline constexpr size_t kMaxFormParts = 200;
inline constexpr size_t kMaxFormFiles = 32;

// Parses JSON that came from outside; discarded when it is not JSON, nests deeper than
// kMaxJsonDepth or holds more than kMaxJsonValues (measured before anything is built).
json parseOutside(std::string_view text);

// A request's parameters, from the query and then the JSON body or the multipart form's text
// fields; the form's files go to `files`. Refuses (10001) a body that cannot be read.
json readParams(const HttpRequest& req, std::vector<Upload>& files);

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no cut-off sequence.
bool strictUtf8(std::string_view text);
// The length of a text as the app counts it (UTF-16 units); the text must be valid UTF-8.
size_t utf16Length(std::string_view text);
// Whether a text is a mobile number as accounts and classes hold them: 11 digits.
bool isPhoneNumber(std::string_view text);

// Refuses (10001) a request whose texts are not valid UTF-8, hold a NUL byte, or are longer
// than their field allows. The JSON texts some requests carry in one field are checked inside.
void checkInput(const std::string& path, const json& params);
// The same checks for the fields of a JSON text a handler reads (a composer's form).
void checkTexts(const std::string& path, const json& value);

}  // namespace tolvane_server
