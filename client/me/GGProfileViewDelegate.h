#pragma once
// What the profile header asks of the page that shows it. Every operation is optional: it
// answers whether the delegate took it, the base answering false (not implemented).

#include <string>

class GGProfileViewDelegate {
  public:
    virtual ~GGProfileViewDelegate() = default;

    // A tap on the background, the avatar or the text block of an editable own header.
    virtual bool didClickTopImageView() { return false; }
    // The unread-messages button.
    virtual bool didClickMessageButton() { return false; }
    // The follow count of a staff member, or a parent's follow count on a child's page.
    virtual bool didClickFollowButtonWithUserId(const std::string& userId) {
        (void)userId;
        return false;
    }
    // The fan count of a staff member.
    virtual bool didClickFansButtonWithUserId(const std::string& userId) {
        (void)userId;
        return false;
    }
    // An invitation for a missing parent on the own page: 0 the father, 1 the mother.
    virtual bool didClickInviteButtonWithUserGender(int gender) {
        (void)gender;
        return false;
    }
    // A private message to the staff member or to the chosen parent.
    virtual bool didclickSendMessageButtonWithUserId(const std::string& userId, const std::string& userName) {
        (void)userId;
        (void)userName;
        return false;
    }
    // After a follow (YES) or unfollow (NO) of the shown staff member went through.
    virtual bool didFollowUserId(const std::string& userId, bool followState) {
        (void)userId;
        (void)followState;
        return false;
    }
};
