/*
 * Interprets the loosely typed values of post records: flags, times and picture addresses. Each
 * flag check first rules out values of the wrong kind, and picture lookups give no address instead
 * of a malformed one.
 */
#include "circles/CirclePostRules.h"

#include <fmt/format.h>

#include "core/GGUtil.h"
#include "core/OutsideText.h"
#include "core/ReplyTime.h"
#include "core/ServerAddress.h"
#include "foundation/Value.h"

namespace circle_post {

// Tests one bit, so other bits may be set as well: type 6 (binary 110) is anonymous, type 3
// (binary 011) is not.
bool isAnonymous(const foundation::Value& type) { return !type.isNilOrNull() && (type.integerValue() & 4) != 0; }

bool isDeleted(const foundation::Value& flag) { return flag.isNumber() && flag.doubleValue() == 1; }

// Because 0 counts as reported, the number check matters: an absent flag or the text "0" is not
// reported. A flag of 1 satisfies both this and isDeleted().
bool isReported(const foundation::Value& flag) {
    return flag.isNumber() && (flag.doubleValue() == 0 || flag.doubleValue() == 1);
}

std::string relativeTime(const foundation::Value& millis) { return reply_time::text(millis); }

std::string onServer(const foundation::Value& relative) { return fmt::format("{}{}", ServerAddress::base(), relative); }

std::optional<std::string> pictureOnServer(const foundation::Value& relative) {
    if (!relative.isString() || !outside_text::hasVisible(relative.view())) return std::nullopt;
    return onServer(relative);
}

std::optional<std::string> imageUrlAt(const MutableList<GGImageItem>& images, long index) {
    // The size is cast to signed so that the comparison with `index` stays signed. An absent list
    // gives no address, like an index past the end.
    if (!images || index < 0 || index >= static_cast<long>(images->size())) return std::nullopt;
    return pictureOnServer((*images)[index]->imageUrl);
}

}  // namespace circle_post
