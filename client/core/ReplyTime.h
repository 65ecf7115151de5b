#pragma once
// A reply's time on its way to a label. Replies send times in milliseconds since 1970; the
// models keep them as they came, so a time may arrive missing, as a text, a list, negative
// or beyond any calendar: such a time is a missing one and shows nothing, never the epoch's
// 1970-01-01.

#include <optional>
#include <string>

#include "foundation/ValueDecl.h"

namespace reply_time {

// The date of the milliseconds divided by 1000, the remainder dropped; nullopt for anything
// but a number or a text of only its digits, or a number not after 1970 and before the year
// 10000.
std::optional<foundation::Date> date(const foundation::Value& milliseconds);

// GGUtil::timeToText of such a time ("5分钟前", "2014-02-11"); empty when it is missing.
std::string text(const foundation::Value& milliseconds);

}  // namespace reply_time
