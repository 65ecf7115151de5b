#pragma once
// The header of a user's page: one person, either a staff member (a user record) or a
// child with its father and mother (a student record), and the actions that suit the
// page: the unread-messages button and tap-to-edit on the own page; follow, call and
// private message on other people's pages; the follow and fan counts, or the parents'
// follow counts with invitations for a missing parent. Made from the interface
// "GGProfileView". What it cannot do itself it asks of its delegate (the page).

#include <memory>
#include <string>
#include <vector>

#include "core/GGStudentItem.h"
#include "foundation/NotificationCenter.h"
#include "me/GGProfileViewDelegate.h"
#include "ui/ActionSheetDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

class GGUserItem;

class GGProfileView : public ui::View, public ui::ActionSheetDelegate {
  public:
    static constexpr const char* kNibName = "GGProfileView";
    static constexpr const char* kPlaceholder = "placeholder_new_user_big";
    static constexpr const char* kFollowImage = "btn_addfollow";
    static constexpr const char* kUnfollowImage = "btn_canclefollow";
    static constexpr const char* kFollowPath = "friendship/create.do";
    static constexpr const char* kUnfollowPath = "friendship/destroy.do";
    static constexpr const char* kNoPhoneCalls = "您的设备不支持拨打电话";
    static constexpr const char* kBadNumber = "号码无效，无法拨打";
    static constexpr long kCallSheetTag = 1000;
    static constexpr long kMessageSheetTag = 1001;

    using ui::View::View;
    ~GGProfileView() override;

    // The interface's first top-level object, owned by `owner` (may be null).
    static std::shared_ptr<GGProfileView> viewFromNib(std::shared_ptr<foundation::Object> owner = nullptr);
    // The fixed looks, and the notifications it follows.
    void awakeFromNib();

    // A record not equal to the stored one is stored and shown on the next main-loop turn.
    void setTeacher(std::shared_ptr<GGUserItem> teacher);
    void setStudent(std::shared_ptr<GGStudentItem> student);
    const std::shared_ptr<GGUserItem>& teacher() const { return teacher_; }
    const std::shared_ptr<GGStudentItem>& student() const { return student_; }
    void setUserType(int type) { userType_ = type; }
    int userType() const { return userType_; }
    std::shared_ptr<GGProfileViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGProfileViewDelegate> d) { delegate_ = std::move(d); }

    // Fills the header from a record (nothing for none).
    void setupProfileWithMember(const std::shared_ptr<foundation::Object>& member);
    // "我的消息" below 1, else "%d条新消息".
    void changeMessStringToCount(long long count);

    // Actions of the interface's buttons.
    void firstButtonAction(ui::Control* sender);
    void secondButtonAction(ui::Control* sender);
    void addfollowButtonAction(ui::Control* sender);
    void messagesButtonAction(ui::Control* sender);
    void callButtonAction(ui::Control* sender);
    void sendMessageButtonAction(ui::Control* sender);
    void tapBgImageView();

    // The follow toggle's shown state and what its next tap sends.
    void setupFollowStatButtonisFollowed(bool followed);
    bool followToggleState() const { return followToggleState_; }
    void followTeacher();
    void unFollowTeacher();

    // The address a call goes to: "tel://" and the cleaned, encoded number; none when the
    // number is not a plain phone number.
    static std::optional<std::string> telephoneAddress(const std::string& number);

    void clickedButtonAtIndex(ui::ActionSheet& sheet, long buttonIndex) override;

    // Outlets.
    std::shared_ptr<ui::ImageView> avatarImageView() const { return avatarImageView_.lock(); }
    std::shared_ptr<ui::ImageView> bgImageView() const { return bgImageView_.lock(); }
    std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
    std::shared_ptr<ui::ImageView> genderImageView() const { return genderImageView_.lock(); }
    std::shared_ptr<ui::Label> idLabel() const { return idLabel_.lock(); }
    std::shared_ptr<ui::Label> desciptionLabel() const { return desciptionLabel_.lock(); }
    std::shared_ptr<ui::Label> vipDesriptionLabel() const { return vipDesriptionLabel_.lock(); }
    std::shared_ptr<ui::ImageView> vipImageView() const { return vipImageView_.lock(); }
    std::shared_ptr<ui::View> decriptionView() const { return decriptionView_.lock(); }
    std::shared_ptr<ui::View> divisionView() const { return divisionView_.lock(); }
    std::shared_ptr<ui::ImageView> arrowImageView() const { return arrowImageView_.lock(); }
    std::shared_ptr<ui::View> bottomView() const { return bottomView_.lock(); }
    std::shared_ptr<ui::Button> firstButton() const { return firstButton_.lock(); }
    std::shared_ptr<ui::Button> secondButton() const { return secondButton_.lock(); }
    std::shared_ptr<ui::Button> addfollowButton() const { return addfollowButton_.lock(); }
    std::shared_ptr<ui::Button> callButton() const { return callButton_.lock(); }
    std::shared_ptr<ui::Button> sendMessageButton() const { return sendMessageButton_.lock(); }
    std::shared_ptr<ui::Button> messageButton() const { return messageButton_.lock(); }

    struct Outlets {
        std::weak_ptr<ui::ImageView> avatar, background, gender, vip, arrow;
        std::weak_ptr<ui::Label> name, role, description, remark;
        std::weak_ptr<ui::View> block, division, bottom;
        std::weak_ptr<ui::Button> first, second, follow, call, sendMessage, message;
    };
    void connect(const Outlets& outlets);

  private:
    std::shared_ptr<GGProfileView> selfView();
    // The record shown last: a staff member's (or the parent's own) or a child's.
    std::shared_ptr<GGUserItem> shownStaff() const;
    std::shared_ptr<GGStudentItem> shownChild() const;
    void showStaff(const GGUserItem& user);
    void configUserTypeMy(const GGUserItem& user);
    void showChild(const GGStudentItem& child);
    void setupButtonsWithFlag(bool own);
    void setupGesture();
    void layoutTextBlockFromRemark();
    void fitName(double maxWidth);
    void placeGender();
    void setCountButton(ui::Button& button, const std::string& title, const ui::Color& color);
    void sendFollow(bool follow);
    void callNumber(const foundation::Value& number);
    void event(const char* id) const;

    std::shared_ptr<GGUserItem> teacher_;
    std::shared_ptr<GGStudentItem> student_;
    std::shared_ptr<foundation::Object> shown_;
    int userType_ = 0;
    std::weak_ptr<GGProfileViewDelegate> delegate_;
    bool followToggleState_ = false;
    // The parents behind the buttons of the sheet shown last (father first).
    std::vector<std::shared_ptr<GGParentsItem>> sheetParents_;

    std::weak_ptr<ui::ImageView> avatarImageView_, bgImageView_, genderImageView_, vipImageView_, arrowImageView_;
    std::weak_ptr<ui::Label> nameLabel_, idLabel_, desciptionLabel_, vipDesriptionLabel_;
    std::weak_ptr<ui::View> decriptionView_, divisionView_, bottomView_;
    std::weak_ptr<ui::Button> firstButton_, secondButton_, addfollowButton_, callButton_, sendMessageButton_,
        messageButton_;
    foundation::ObserverToken messageObserver_, imageObserver_;
};
