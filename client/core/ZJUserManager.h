#pragma once
// The session manager: the user it holds, the refresh of the stored user with token and
// id, the avatar file, and the unread counts of the badges.

#include <functional>
#include <memory>

#include "foundation/ValueDecl.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

class GGUserItem;

class ZJUserManager : public foundation::Object {
  public:
    // (the count, a number; YES when it is not zero). Every failure of a request that was
    // sent reads as 0 and NO; offline the block is not called.
    using CountBlock = std::function<void(const foundation::Value& count, bool nonZero)>;

    static std::shared_ptr<ZJUserManager> sharedInstance();

    std::shared_ptr<GGUserItem> getCurrentUser() const { return currentUser_; }
    std::shared_ptr<GGUserItem> currentUser() const { return currentUser_; }
    void setCurrentUser(std::shared_ptr<GGUserItem> user) { currentUser_ = std::move(user); }
    void setUserInfoByUserItem(std::shared_ptr<GGUserItem> user) { currentUser_ = std::move(user); }
    // Holds a user built from the dictionary, makes it the app's current user
    // (SessionStore::setCurrentUser), stores the dictionary as the signed-in user and
    // writes user defaults.
    void setUserInfoByDictionary(const foundation::Value& dictionary);
    // GET "user/myInfo.do": on success stores the user, the reply's token (when it has
    // one) and the user id, and answers YES. A refusal shows its `desc` and answers NO; so
    // do a failed request, a reply that is no envelope, and being offline: the block is
    // always called once. A reply that lands after a logout changes nothing and answers NO.
    void updateUserInformation(std::function<void(bool)> completion);

    // The avatar file (see UserAvatar).
    static void saveUserImageByUrlStirng(const foundation::Value& url, const foundation::Value& key);
    static void saveUserImage(const ui::Image& image, const foundation::Value& key);
    // The avatar file of the held user's id.
    static ui::Image userImage();
    static ui::Image userImageWithKey(const foundation::Value& key);
    static ui::Image circleImage(const ui::Image& image, const ui::EdgeInsets& insets);
    static ui::Image reSizeImage(const ui::Image& image, ui::Size size);

    // "groupChat/count.do": `messageCount`.
    static void getGroupChatCount(CountBlock completion);
    // "message/unreads.do" with `type`: `unreads`.
    static void loadMessageType(long long type, CountBlock completion);
    // Parents only ("contacts/user/get.do" with `uId`: `unSignInPMCount`); any other role
    // answers 0 and NO at once without a request.
    static void loadUnJoinedMeeting(CountBlock completion);

  private:
    std::shared_ptr<GGUserItem> currentUser_;
};
