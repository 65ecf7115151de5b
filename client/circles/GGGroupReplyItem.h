#pragma once
// The reply being written: to a post, or to one of its replies (parentId), with its text
// and kind (8 plain, 4 anonymous). It checks itself and writes the request's JSON object.

#include <optional>
#include <string>

#include "foundation/ValueDecl.h"

class GGGroupReplyItem : public foundation::Object {
  public:
    static constexpr const char* kDefaultText = "发表回复..";

    std::string circlePostId;
    std::optional<std::string> parentId;
    std::optional<std::string> content;
    long type = 8;
    std::optional<std::string> defaultReplyText;

    void setAnonymous(bool anonymous) { type = anonymous ? 4 : 8; }
    // A text with something but spaces in it, and not the placeholder it was given.
    bool avaliableCheck() const;
    // circlePostId, parentId (only for a reply to a reply), content and type (a number).
    foundation::Value postDictionary() const;
    std::string getDefaultReplyText() const { return defaultReplyText.value_or(kDefaultText); }
};
