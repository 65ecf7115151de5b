#pragma once
// A user: the signed-in one, an author, a teacher, a parent.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GGClassItem.h"
#include "core/GGSchoolItem.h"
#include "core/GGStudentItem.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGUserItem : public foundation::Object {
  public:
    ~GGUserItem() override;

    foundation::Value isZEZUser;  // came from the outside school platform
    foundation::Value role;       // a UserRole code
    foundation::Value isActive;
    foundation::Value isRegist;  // read with its boolean value
    foundation::Value userId;

    // The name with the role suffix, as drawn (the name isolated from the suffix); reads as the
    // empty text while nothing is set.
    foundation::Value userName() const;
    void setUserName(foundation::Value name) {
        userName_ = name;
        sentUserName_ = std::move(name);
    }
    // The same name with its suffix as it came, without the marks that draw it apart: what a
    // message, a field or a request carries.
    std::string sentUserName() const;

    foundation::Value nickName;
    foundation::Value userGender;
    foundation::Value accessToken;  // set by the sign-in roads
    foundation::Value phone;
    bool isApproved = false;  // boolean value of isActive after mapping
    bool hasTips = false;
    foundation::Value isCanCall;
    foundation::Value topicNum;
    foundation::Value meetingNum;
    foundation::Value isVip;
    foundation::Value isFollowed;  // the signed-in user follows this user
    foundation::Value isFollowed1;
    foundation::Value remark;
    foundation::Value signature;
    foundation::Value imageUrl;  // the avatar, relative to the server base
    foundation::Value fans;
    foundation::Value followed;
    foundation::Value statusNum;
    foundation::Value subjectCode;
    foundation::Value subjectName;
    foundation::Value shareCount;
    std::shared_ptr<GGSchoolItem> schoolItem;
    std::shared_ptr<GGClassItem> classItem;
    std::shared_ptr<GGStudentItem> studentItem;
    MutableList<GGStudentItem> studentItems;
    MutableList<GGClassItem> classItems;         // joined (isJoined 1)
    MutableList<GGClassItem> classNewItems;      // requested (isJoined 2)
    MutableList<GGClassItem> classFailureItems;  // refused (isJoined 0)
    foundation::Value grades;
    foundation::Value compName;
    foundation::Value hasCircle;
    foundation::Value circleCount;
    foundation::Value cityName;
    foundation::Value cityCode;

    static std::shared_ptr<GGUserItem> createByParamters(const foundation::Value& dictionary);
    // Takes the table's values out of `dictionary` instead of copying them.
    static std::shared_ptr<GGUserItem> createByParamters(foundation::Value&& dictionary);
    static const ModelMapping<GGUserItem>& mappingDict();
    // The users of a reply's list, in its order: an entry that is no dictionary, or names no
    // one (no id that shows), is no row.
    static std::vector<std::shared_ptr<GGUserItem>> usersIn(const foundation::Value& list);

    // The avatar's absolute address; none without an avatar (absent or empty imageUrl).
    std::optional<std::string> getImageUrl() const;

  private:
    // Source: `const Value` to copy, `Value` to take (see models::RecordKeys).
    template <class Source>
    static std::shared_ptr<GGUserItem> build(Source& dictionary);

    foundation::Value userName_;
    foundation::Value sentUserName_;
};
