#pragma once
// How a parameter dictionary becomes name/value pairs, for a query string (GET, HEAD,
// DELETE) and for the plain fields of a multipart form. Written down once here:
//
//   {"a": 1}                 a=1          numbers and bools as their text form (true: 1)
//   {"a": "x y"}             a=x%20y      names and values percent-encoded; only letters,
//                                         digits and - . _ ~ stay as they are (UTF-8 bytes)
//   {"a": null}              a            a name without a value (form field: empty text)
//   {"a": {"b": 1, "c": 2}}  a[b]=1&a[c]=2   nested dictionaries: name[key]  (brackets are
//   {"a": [1, 2]}            a[]=1&a[]=2      arrays: name[] per element    percent-encoded
//                                                                          in a query)
//   {"a": {}} or {"a": []}   nothing
//
// Pairs follow the dictionary's key order (sorted), depth first. Bytes, dates and objects
// cannot be encoded, nor can nesting deeper than foundation::kJsonMaxDepth: the request
// then fails to build.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/ValueDecl.h"

namespace net {

using FormPair = std::pair<std::string, std::optional<std::string>>;

// nil, null or a dictionary; nullopt for anything else or what cannot be encoded.
std::optional<std::vector<FormPair>> flattenParameters(const foundation::Value& parameters);
// "a=1&b%5B%5D=x" (no leading "?"); empty when there are no pairs.
std::string queryString(const std::vector<FormPair>& pairs);

}  // namespace net
