/*
 * Turns a circle's reply into an item and derives the texts shown and shared from it.
 * createByParameter copies the plain fields through the mapping table and builds the image and
 * owners separately. The getters work on the raw values at each call, so a change such as
 * switchJoinedFlagWith shows at once. Absent data becomes nullopt, an empty text or a fixed
 * fallback, depending on the getter.
 */
#include "circles/GGGroupCDItem.h"

#include <fmt/format.h>

#include "circles/CircleLinks.h"
#include "circles/CirclePostRules.h"
#include "core/GGUtil.h"
#include "core/ModelMapping.h"
#include "core/OutsideText.h"
#include "foundation/Strings.h"

using G = GGGroupCDItem;

namespace {

constexpr std::size_t kShortDescription = 40;
constexpr std::size_t kChatDescription = 20;

// What the user sees of a text that may be absent: "" in its place.
std::string shown(const foundation::Value& v) { return outside_text::shown(v); }

// Lengths count in UTF-16 units, and the dots come on top of the limit: with a limit of 40, a text
// of 40 units is returned unchanged, while one of 41 is cut and gains "...".
std::string cut(const std::string& text, std::size_t units) {
    if (foundation::utf16Length(text) <= units) return text;
    return outside_text::cut(text, units) + "...";
}

// Keeps a missing count apart from a real zero: null gives nullopt, 0 gives "0".
std::optional<std::string> decimal(const foundation::Value& v) {
    if (v.isNilOrNull()) return std::nullopt;
    return std::to_string(v.integerValue());
}

}  // namespace

const ModelMapping<G>& GGGroupCDItem::mappingDict() {
    // The first column is the key in the reply, which for the two reply counts is spelled
    // differently from the member. The table is built once, on first use.
    static const ModelMapping<G> table{
        {"circleId", "circleId", &G::circleId},
        {"circleName", "circleName", &G::circleName},
        {"hasEnter", "hasEnter", &G::hasEnter},
        {"recommendRuleWeight", "recommendRuleWeight", &G::recommendRuleWeight},
        {"replaySendCount", "replySendCount", &G::replySendCount},
        {"todayReplaySendCount", "todayReplySendCount", &G::todayReplySendCount},
        {"type", "type", &G::type},
        {"userCount", "userCount", &G::userCount},
        {"userCountFactor", "userCountFactor", &G::userCountFactor},
        {"desc", "desc", &G::desc},
    };
    return table;
}

std::shared_ptr<G> GGGroupCDItem::createByParameter(const foundation::Value& dictionary) {
    auto item = std::make_shared<G>();
    mappingDict().apply(*item, dictionary);
    const foundation::Value& image = dictionary["image"];
    // These two hold nested objects, so they are outside the table. A value of another kind leaves
    // the member null, and the getters test for that.
    if (image.isDictionary()) item->image = GGImageItem::createByParameter(image);
    const foundation::Value& owners = dictionary["owners"];
    if (owners.isArray()) item->owners = GGGroupCDOwner::createArrayWithArray(owners);
    return item;
}

MutableList<G> GGGroupCDItem::createArrayWithArray(const foundation::Value& array) {
    auto list = makeMutableList<G>();
    models::appendEach(list, array, createByParameter);
    return list;
}

bool GGGroupCDItem::isJoined() const { return hasEnter.boolValue(); }

// Changes only this object; isJoined reads the new value from the same field.
void GGGroupCDItem::switchJoinedFlagWith(bool joined) { hasEnter = foundation::Value(joined); }

std::optional<std::string> GGGroupCDItem::getImageUrl() const {
    if (!image) return std::nullopt;
    return circle_post::pictureOnServer(image->imageUrl);
}

std::optional<std::string> GGGroupCDItem::getSymbol() const {
    if (!type.isNilOrNull() && type.integerValue() == 2) return kTeachersOnly;
    return std::nullopt;
}

std::optional<std::string> GGGroupCDItem::getUserCount() const { return decimal(userCount); }
std::optional<std::string> GGGroupCDItem::getReplyCount() const { return decimal(replySendCount); }
std::optional<std::string> GGGroupCDItem::getTodayCount() const { return decimal(todayReplySendCount); }

bool GGGroupCDItem::hasMaster() const { return masterCount() > 0; }

long GGGroupCDItem::masterCount() const { return owners ? static_cast<long>(owners->size()) : 0; }

std::string GGGroupCDItem::getDescription() const {
    std::string text = shown(desc);
    return text.empty() ? std::string(kNoDescription) : text;
}

// The single bounds check behind the owner getters: a missing list, a negative index or one past
// the end gives null, which they turn into nullopt.
std::shared_ptr<GGGroupCDOwner> GGGroupCDItem::ownerAt(long index) const {
    if (!owners || index < 0 || index >= static_cast<long>(owners->size())) return nullptr;
    return (*owners)[index];
}

std::optional<std::string> GGGroupCDItem::getOwnerImageUrlAtIndex(long index) const {
    auto owner = ownerAt(index);
    if (!owner) return std::nullopt;
    return owner->getImageUrl();
}

// nullopt means there is no such owner. For an existing owner the result is set but may still hold
// a null value, so callers have to check both. The name steps in only when the nickname is nil or
// null.
std::optional<foundation::Value> GGGroupCDItem::getOwnerNameAtIndex(long index) const {
    auto owner = ownerAt(index);
    if (!owner) return std::nullopt;
    return owner->nickName.isNilOrNull() ? owner->name : owner->nickName;
}

std::optional<foundation::Value> GGGroupCDItem::getOwnerTipsAtIndex(long index) const {
    auto owner = ownerAt(index);
    if (!owner) return std::nullopt;
    return owner->circleOwnerDesc;
}

std::optional<foundation::Value> GGGroupCDItem::getOwnerSignAtIndex(long index) const {
    auto owner = ownerAt(index);
    if (!owner) return std::nullopt;
    return owner->signature;
}

std::optional<foundation::Value> GGGroupCDItem::getOwnerIdAtIndex(long index) const {
    auto owner = ownerAt(index);
    if (!owner) return std::nullopt;
    return owner->uId;
}

std::string GGGroupCDItem::getShareTitle() const {
    std::string text = shown(circleName);
    std::erase(text, ' ');
    return text;
}

std::string GGGroupCDItem::getShareImage() const {
    if (auto url = getImageUrl()) return *url;
    return circle_post::onServer(foundation::Value("image/icon/icon_logo.png"));
}

// Text messages and the two Weibo types get a full sentence with the circle's name, the WeChat
// timeline a shorter form, both with up to 40 units of description. The remaining types get the
// description alone, cut at 20 units.
std::string GGGroupCDItem::getShareContentWithType(ShareType type) const {
    const std::string shortDescription = cut(shown(desc), kShortDescription);
    if (type == ShareTypeSMS || type == ShareTypeSinaWeibo || type == ShareTypeTencentWeibo) {
        return fmt::format("推荐一个家长圈子【{}】:{}(分享自Tolvane)", shown(circleName), shortDescription);
    }
    if (type == ShareTypeWeChatTimeline) return fmt::format("【{}】{}", shown(circleName), shortDescription);
    // The fallback serves only a nil or null description; an empty one stays empty.
    std::string text =
        desc.isNilOrNull() ? std::string("分享自Tolvane圈子") : cut(desc.description(), kChatDescription);
    // Spaces go after the cut, so they still count towards the 20 units: 25 units with two spaces
    // among those kept end as 18 plus the dots.
    std::erase(text, ' ');
    return text;
}

std::string GGGroupCDItem::getShareUrl() const {
    // The id is encoded so that reserved characters in it cannot break the query.
    return circle_links::sharePageBase() +
           "circle/index.html?circleId=" + GGUtil::urlEncodeValue(outside_text::text(circleId));
}
