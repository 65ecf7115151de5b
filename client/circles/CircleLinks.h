#pragma once
// The addresses the circle records build: share pages, attachment files and post videos.

#include <string>
#include <string_view>

namespace circle_links {

// The share-page host, ending in "/".
std::string sharePageBase();
// The outside video host's address of a video by its id ("...?vid=").
std::string videoBase();
// Percent-escapes what may not stand in an address (blanks, non-ASCII bytes, quotes ...)
// and keeps its structure ("/", "?", "&", "=", "%" ...), so an address made of parts that
// were encoded already is not encoded twice.
std::string escapeAddress(std::string_view address);

}  // namespace circle_links
