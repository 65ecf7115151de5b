#include "kit/Paging.h"

#include "core/OutsideText.h"
#include "foundation/Value.h"

bool ShownIds::admit(const foundation::Value& id) {
    // " 20" and "20\u200b" name the entry 20 as the lists that keep ids trimmed read them.
    const std::string text = outside_text::text(id);
    const std::string_view key = outside_text::trimmedId(text);
    if (!outside_text::hasVisible(key)) return true;
    return shown_.emplace(key).second;
}
