#include "kit/Paging.h"

#include "core/OutsideText.h"
#include "foundation/Value.h"

bool ShownIds::admit(const foundation::Value& id) {
    std::string key = outside_text::text(id);
    if (!outside_text::hasVisible(key)) return true;
    return shown_.insert(std::move(key)).second;
}
