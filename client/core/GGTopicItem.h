#pragma once
// Everything the feeds list as a topic: a class status, a shared article, a notice or a
// parent meeting, with its author, replies, images, praise and sign-in users, meeting
// themes and, for a repost, the topic reposted.

#include <memory>

#include "core/GGImageItem.h"
#include "core/GGReplyMsgItem.h"
#include "core/GGThemesItem.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGUserItem;

class GGTopicItem : public foundation::Object {
  public:
    ~GGTopicItem() override;

    foundation::Value topicId;
    foundation::Value articleId;  // the ready-made article or meeting subject it came from
    foundation::Value topicTitle;
    foundation::Value topicContent;
    foundation::Value topicTime;
    foundation::Value updateTime;
    foundation::Value topicType;
    foundation::Value amountReplyMsg;
    foundation::Value amountNewReply;
    foundation::Value amountPraise;
    foundation::Value isPraise;  // the signed-in user has praised it
    foundation::Value isRead;
    foundation::Value canInteracts;  // the signed-in user may reply and praise
    foundation::Value source;
    foundation::Value sId;
    foundation::Value uId;  // the author
    foundation::Value schId;
    foundation::Value flag;
    foundation::Value isSignIn;  // a meeting the signed-in user has signed in to
    foundation::Value existsImage;
    foundation::Value curStatus;  // a meeting's state
    foundation::Value statusStr;
    foundation::Value liveDays;
    foundation::Value grades;
    foundation::Value parentId;  // the reposted topic
    std::shared_ptr<GGUserItem> topicUser;
    std::shared_ptr<GGTopicItem> beRepostedTopic;
    MutableList<GGImageItem> images;
    MutableList<GGImageItem> smallImages;  // thumbnails of images, position by position
    MutableList<GGReplyMsgItem> replys;
    MutableList<GGUserItem> praiseUsers;
    MutableList<GGThemesItem> themes;

    // Made empty on first read: never absent.
    MutableList<GGUserItem> signInUsers();
    void setSignInUsers(MutableList<GGUserItem> users) { signInUsers_ = std::move(users); }

    static std::shared_ptr<GGTopicItem> createByParameter(const foundation::Value& dictionary);
    // The same topic, its values taken out of `dictionary` rather than copied: for a list
    // reply that is mapped and then dropped.
    static std::shared_ptr<GGTopicItem> createByParameter(foundation::Value&& dictionary);
    static const ModelMapping<GGTopicItem>& mappingDict();

  private:
    // Source: `const Value` to copy, `Value` to take (see models::RecordKeys).
    template <class Source>
    static std::shared_ptr<GGTopicItem> build(Source& dictionary, int depth);

    MutableList<GGUserItem> signInUsers_;
};
