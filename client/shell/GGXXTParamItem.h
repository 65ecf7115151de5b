#pragma once
// The parameters of a wake-up URL from the outside school platform, taken from its parsed
// query (each key to the property of the same name, values as they come: texts).

#include <memory>
#include <optional>
#include <string>

#include "foundation/ValueDecl.h"

class GGXXTParamItem : public foundation::Object {
  public:
    static std::shared_ptr<GGXXTParamItem> createParameter(const foundation::Value& query);

    foundation::Value type;        // the action, read by its integer value
    foundation::Value themeId;     // meeting subject (action 3)
    foundation::Value themeTitle;  // its title (action 3)
    foundation::Value pmId;        // parent meeting (action 1)
    foundation::Value topicId;     // campus topic (action 6)
    foundation::Value topicTitle;
    foundation::Value ZEZ_UID;   // the user's id at the platform, for the composers' records
    foundation::Value circleId;  // circle (actions 8, 10) or circle post (actions 9, 11)

    // The action when `type` is an integer text (or a number) of an action this app
    // takes; nullopt otherwise.
    std::optional<long> action() const;
    // An id from outside is a short run of letters, digits, "_" or "-"; anything else is
    // refused rather than carried into a request.
    static bool isSafeId(const foundation::Value& id);
};
