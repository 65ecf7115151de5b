#pragma once
// The rules the circle post records share: anonymity, the moderation state, relative
// times, and absolute picture addresses.

#include <memory>
#include <optional>
#include <string>

#include "core/GGImageItem.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

namespace circle_post {

// The picture every anonymous author shows, relative to the server base.
inline constexpr const char* kAnonymousHead = "image/icon/anonymous_head.jpg";

// Bit 4 of a post's or reply's type: its author is hidden.
bool isAnonymous(const foundation::Value& type);
// flag 1.
bool isDeleted(const foundation::Value& flag);
// flag 0 or 1.
bool isReported(const foundation::Value& flag);
// The relative time of a time in milliseconds (whole seconds).
std::string relativeTime(const foundation::Value& millis);
// The server base + the relative address (as "%@%@" joins them).
std::string onServer(const foundation::Value& relative);
// The absolute address of a picture the reply names by its relative address; none when the
// reply gave no address (absent, null, a number, a record, blank), which would otherwise ask
// the server for "(null)" or the like.
std::optional<std::string> pictureOnServer(const foundation::Value& relative);
// The absolute address of picture i; nothing out of range or without an address.
std::optional<std::string> imageUrlAt(const MutableList<GGImageItem>& images, long index);

}  // namespace circle_post
