#pragma once
// One notice of the message list: a reply, praise, a repost, an answer, a meeting reminder,
// a new follower, a circle reply, a private message or a system notice. Its type code is
// the one numbering that push payloads use too.

#include <memory>
#include <optional>
#include <string>

#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGUserItem;

class GGMessageNew : public foundation::Object {
  public:
    foundation::Value messageId;
    foundation::Value messageContentId;  // the topic, question, meeting or circle post
    foundation::Value messageContent;    // the notice's own text
    foundation::Value messageExContent;  // the quoted text it refers to
    foundation::Value messageTime;       // milliseconds since 1970
    foundation::Value messageType;
    foundation::Value messageSenderUserId;
    std::shared_ptr<GGUserItem> userSender;  // only when the notice has a sender
    foundation::Value messageRemark;         // the reply floor of a circle post, when a string

    static std::shared_ptr<GGMessageNew> createByParameter(const foundation::Value& dictionary);
    static const ModelMapping<GGMessageNew>& mappingDict();

    // The text cut to 40 (the quoted text to 20) UTF-16 units with "..." after a cut; none
    // without a text.
    std::optional<std::string> getMessageContent() const;
    std::optional<std::string> getMessageExContent() const;
};
