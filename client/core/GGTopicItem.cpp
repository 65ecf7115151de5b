/*
 * Builds a topic, with the records nested in it, from a reply's dictionary. Both createByParameter
 * overloads lead to build, which finds the table's keys and the nested ones together, assigns the
 * plain fields first and then fills the themes, author and lists. A reposted topic goes through
 * build again, one level deeper.
 */
#include "core/GGTopicItem.h"

#include <utility>

#include "core/GGUserItem.h"
#include "core/ModelMapping.h"
#include "core/RecordAllocator.h"

using foundation::Value;

// The body runs before the members are destroyed, so the table still has whole fields to work on.
GGTopicItem::~GGTopicItem() { mappingDict().prefetchFields(*this); }

const ModelMapping<GGTopicItem>& GGTopicItem::mappingDict() {
    // Never destroyed: a record kept in a static (the signed-in user) may go at exit after
    // this table would have, and its destructor reads the table.
    static const ModelMapping<GGTopicItem>& table = *new ModelMapping<GGTopicItem>{
        {"id", "topicId", &GGTopicItem::topicId},
        {"articleId", "articleId", &GGTopicItem::articleId},
        {"title", "topicTitle", &GGTopicItem::topicTitle},
        {"content", "topicContent", &GGTopicItem::topicContent},
        {"time", "topicTime", &GGTopicItem::topicTime},
        {"updateTime", "updateTime", &GGTopicItem::updateTime},
        {"type", "topicType", &GGTopicItem::topicType},
        {"amountReplyMsg", "amountReplyMsg", &GGTopicItem::amountReplyMsg},
        {"amountPraise", "amountPraise", &GGTopicItem::amountPraise},
        {"isPraise", "isPraise", &GGTopicItem::isPraise},
        {"isRead", "isRead", &GGTopicItem::isRead},
        {"source", "source", &GGTopicItem::source},
        {"sId", "sId", &GGTopicItem::sId},
        {"uId", "uId", &GGTopicItem::uId},
        {"parentId", "parentId", &GGTopicItem::parentId},
        {"canInteracts", "canInteracts", &GGTopicItem::canInteracts},
        {"schId", "schId", &GGTopicItem::schId},
        {"flag", "flag", &GGTopicItem::flag},
        {"isSignIn", "isSignIn", &GGTopicItem::isSignIn},
        {"liveDays", "liveDays", &GGTopicItem::liveDays},
        {"grades", "grades", &GGTopicItem::grades},
        {"existsImage", "existsImage", &GGTopicItem::existsImage},
        {"curStatus", "curStatus", &GGTopicItem::curStatus},
        {"statusStr", "statusStr", &GGTopicItem::statusStr},
        {"amountNewReply", "amountNewReply", &GGTopicItem::amountNewReply},
    };
    return table;
}

// The new list is stored before it is returned, so later calls hand out the same one. If
// setSignInUsers stores an absent list, the next read makes a fresh one.
MutableList<GGUserItem> GGTopicItem::signInUsers() {
    if (!signInUsers_) signInUsers_ = makeMutableList<GGUserItem>();
    return signInUsers_;
}

std::shared_ptr<GGTopicItem> GGTopicItem::createByParameter(const Value& dictionary) { return build(dictionary, 0); }

// A named rvalue reference is an lvalue, so Source becomes plain Value here and const Value in the
// overload above; that decides between taking and copying.
std::shared_ptr<GGTopicItem> GGTopicItem::createByParameter(Value&& dictionary) { return build(dictionary, 0); }

namespace {

// The order must match the strings in topicKeys: parent has the value 7 and stands for the eighth
// string. A new key needs an entry in both places and a larger count.
enum class TopicKey : std::size_t { themes, user, replyMsg, image, smallImage, praiseUsers, signInUsers, parent };

const models::RecordKeys<GGTopicItem, 8>& topicKeys() {
    static const models::RecordKeys<GGTopicItem, 8> keys(
        GGTopicItem::mappingDict(),
        {"themes", "user", "replyMsg", "image", "smallImage", "praiseUsers", "signInUsers", "parent"});
    return keys;
}

}  // namespace

template <class Source>
std::shared_ptr<GGTopicItem> GGTopicItem::build(Source& dictionary, int depth) {
    auto topic = models::makeRecord<GGTopicItem>();
    auto found = topicKeys().find(dictionary);
    // Mapped first: the themes take the meeting's own permission. The table's keys are none
    // of the nested lists read below.
    found.assign(*topic);

    // Reduced to an integer once and given to each theme, replacing whatever the theme's own
    // dictionary held.
    const Value canInteracts(topic->canInteracts.integerValue());
    models::appendEach(topic->themes, found[TopicKey::themes], [&](const Value& element) {
        auto theme = GGThemesItem::createByParameter(element);
        theme->canInteracts = canInteracts;
        return theme;
    });
    if (auto&& user = found[TopicKey::user]; user.isDictionary()) {
        // With a const source the move yields a const rvalue, which only the copying overload
        // accepts.
        topic->topicUser = GGUserItem::createByParamters(std::move(user));
    }
    const auto reply = [](auto&& e) { return GGReplyMsgItem::createByparameter(std::forward<decltype(e)>(e)); };
    const auto image = [](auto&& e) { return GGImageItem::createByParameter(std::forward<decltype(e)>(e)); };
    const auto user = [](auto&& e) { return GGUserItem::createByParamters(std::forward<decltype(e)>(e)); };
    models::appendEach(topic->replys, found[TopicKey::replyMsg], reply);
    models::appendEach(topic->images, found[TopicKey::image], image);
    models::appendEach(topic->smallImages, found[TopicKey::smallImage], image);
    models::appendEach(topic->praiseUsers, found[TopicKey::praiseUsers], user);
    // Read as const, so these users are copied even when the source may be taken apart.
    if (const foundation::Array* users = std::as_const(found[TopicKey::signInUsers]).asArray()) {
        auto list = topic->signInUsers();
        for (const Value& element : *users) list->push_back(GGUserItem::createByParamters(element));
    }
    // A chain of reposts deeper than the cap is cut off there.
    if (auto&& parent = found[TopicKey::parent]; parent.isDictionary() && depth + 1 < models::kMaxNesting) {
        // The parent is a named reference, so the inner call copies or takes as the outer one
        // does. With a cap of 3, depths 0, 1 and 2 would be built and the next parent left out.
        topic->beRepostedTopic = build(parent, depth + 1);
    }
    return topic;
}
