#include "core/GGUserItem.h"

#include <string>
#include <utility>

#include "core/ModelMapping.h"
#include "core/OutsideText.h"
#include "core/RecordAllocator.h"
#include "core/ServerAddress.h"
#include "core/UserRole.h"
#include "foundation/Strings.h"

using foundation::Value;

GGUserItem::~GGUserItem() { mappingDict().prefetchFields(*this); }

const ModelMapping<GGUserItem>& GGUserItem::mappingDict() {
    // Never destroyed: a record kept in a static (the signed-in user) may go at exit after
    // this table would have, and its destructor reads the table.
    static const ModelMapping<GGUserItem>& table = *new ModelMapping<GGUserItem>{
        {"isZEZ", "isZEZUser", &GGUserItem::isZEZUser},
        {"uId", "userId", &GGUserItem::userId},
        {"sex", "userGender", &GGUserItem::userGender},
        {"phone", "phone", &GGUserItem::phone},
        {"role", "role", &GGUserItem::role},
        {"isActive", "isActive", &GGUserItem::isActive},
        {"isRegist", "isRegist", &GGUserItem::isRegist},
        {"fans", "fans", &GGUserItem::fans},
        {"followed", "followed", &GGUserItem::followed},
        {"statusNum", "statusNum", &GGUserItem::statusNum},
        {"isV", "isVip", &GGUserItem::isVip},
        {"remark", "remark", &GGUserItem::remark},
        {"signature", "signature", &GGUserItem::signature},
        {"imageUrl", "imageUrl", &GGUserItem::imageUrl},
        {"subjectCode", "subjectCode", &GGUserItem::subjectCode},
        {"subjectName", "subjectName", &GGUserItem::subjectName},
        {"isFollow", "isFollowed", &GGUserItem::isFollowed},
        {"isFollowed", "isFollowed1", &GGUserItem::isFollowed1},
        {"grades", "grades", &GGUserItem::grades},
        {"compName", "compName", &GGUserItem::compName},
        {"hasCircle", "hasCircle", &GGUserItem::hasCircle},
        {"circleCount", "circleCount", &GGUserItem::circleCount},
        {"nickName", "nickName", &GGUserItem::nickName},
        {"cityName", "cityName", &GGUserItem::cityName},
        {"cityCode", "cityCode", &GGUserItem::cityCode},
    };
    return table;
}

namespace {

std::shared_ptr<GGClassItem> joinedClass(const Value& dictionary, int isJoined) {
    auto item = GGClassItem::createByParamters(dictionary);
    item->isJoined = isJoined;
    return item;
}

}  // namespace

std::shared_ptr<GGUserItem> GGUserItem::createByParamters(const Value& dictionary) { return build(dictionary); }

std::shared_ptr<GGUserItem> GGUserItem::createByParamters(Value&& dictionary) { return build(dictionary); }

namespace {

enum class UserKey : std::size_t { student, school, classObj, classNew, classFail, name, role };

const models::RecordKeys<GGUserItem, 7>& userKeys() {
    static const models::RecordKeys<GGUserItem, 7> keys(
        GGUserItem::mappingDict(), {"student", "school", "classObj", "classNew", "classFail", "name", "role"});
    return keys;
}

}  // namespace

template <class Source>
std::shared_ptr<GGUserItem> GGUserItem::build(Source& source) {
    auto user = models::makeRecord<GGUserItem>();
    auto found = userKeys().find(source);
    // Everything but the table's own keys is read in place; "role" is read before the
    // table may take it.
    const auto read = [&found](UserKey key) -> const Value& { return found[key]; };

    models::appendEach(user->studentItems, read(UserKey::student), GGStudentItem::createByParamters);
    if (const Value& school = read(UserKey::school); school.isDictionary()) {
        user->schoolItem = GGSchoolItem::createByParamters(school);
    }
    const Value& classObj = read(UserKey::classObj);
    if (classObj.isDictionary()) {
        user->classItem = GGClassItem::createByParamters(classObj);
    } else {
        models::appendEach(user->classItems, classObj, [](const Value& c) { return joinedClass(c, 1); });
    }
    models::appendEach(user->classNewItems, read(UserKey::classNew), [](const Value& c) { return joinedClass(c, 2); });
    models::appendEach(user->classFailureItems, read(UserKey::classFail),
                       [](const Value& c) { return joinedClass(c, 0); });

    // The name carries the role: "张老师", "李校长". A name that already holds the suffix
    // anywhere keeps it once.
    // Kept as it is, the name is taken out of a reply being taken apart, as the table's
    // values are, and copied from one that stays.
    // A name of the wrong kind (a list, a dictionary, true or false) is no name. The role word
    // follows the name drawn apart from it, so that a name's direction controls or
    // right-to-left letters never carry the role word along ("师老王" for "王老师").
    auto&& name = found[UserKey::name];
    const long long role = read(UserKey::role).integerValue();
    if (role == UserRoleParent) {
        if (outside_text::isText(name) || name.isNull()) {
            user->sentUserName_ = name;
            user->userName_ = std::move(name);
        }
    } else if (name.isString()) {
        const std::string_view suffix = userRoleSuffix(role);
        if (!suffix.empty() && foundation::contains(name.view(), suffix)) {
            user->sentUserName_ = name;
            user->userName_ = std::move(name);
        } else {
            // Made in the record's block, as the reply's own texts are: it goes with the page,
            // and a text left on this thread's heap would be freed on another thread.
            std::string sent(name.view());
            sent.append(suffix);
            user->sentUserName_ = Value(Value::InBlock{}, sent);
            std::string joined = outside_text::isolated(name.view());
            joined.append(suffix);
            user->userName_ = Value(Value::InBlock{}, joined);
        }
    }

    found.assign(*user);
    // An id names a person whatever surrounds it (" 1009" is 1009): the signed-in person's own
    // rows are known as hers, and what is sent for a person names her.
    if (user->userId.isString()) user->userId = outside_text::keptId(user->userId);
    user->isApproved = user->isActive.boolValue();
    return user;
}

std::vector<std::shared_ptr<GGUserItem>> GGUserItem::usersIn(const Value& list) {
    std::vector<std::shared_ptr<GGUserItem>> users;
    const foundation::Array* entries = list.asArray();
    if (!entries) return users;
    for (const auto& entry : *entries) {
        if (!entry.isDictionary()) continue;
        auto user = createByParamters(entry);
        if (outside_text::hasVisible(outside_text::text(user->userId))) users.push_back(std::move(user));
    }
    return users;
}

Value GGUserItem::userName() const { return userName_.isNil() ? Value("") : userName_; }

std::string GGUserItem::sentUserName() const { return outside_text::text(sentUserName_); }

std::optional<std::string> GGUserItem::getImageUrl() const {
    const Value text = imageUrl.stringValue();
    if (!text.isString() || text.str().empty()) return std::nullopt;
    return ServerAddress::resolve(text.str());
}
