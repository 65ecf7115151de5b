#pragma once
// One user in the lists about following: avatar, name with a role mark, a second line
// (school, or city and grade), the signature and a follow toggle that sends the follow or
// unfollow itself and then tells its list. The user's follow flag changes only when the
// server has agreed. Made from the interface "GGRecommendCell".

#include <memory>
#include <string>

#include "contacts/GGRecommendCellDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGUserItem;

class GGRecommendCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGRecommendCell";
    static constexpr const char* kReuseIdentifier = "GGRecommendCell";
    static constexpr const char* kFollowPath = "friendship/create.do";
    static constexpr const char* kUnfollowPath = "friendship/destroy.do";

    using ui::TableViewCell::TableViewCell;
    ~GGRecommendCell() override;

    static std::shared_ptr<GGRecommendCell> cellFromNib();
    static double cellHeightWith(const std::shared_ptr<GGUserItem>& user);
    // The mark of a role code, empty where none shows; and the widest the name may be.
    static std::string roleMark(long long role);
    static double widestName(long long role);
    // The second line: the school, else the city and the first grade's title.
    static std::string secondLine(const GGUserItem& user);
    // Which of a person's two names a row shows: the name when it is a text with something
    // visible, else the nickname when it is, else none. A list keeps only those this names, so
    // what let a row in is what it shows.
    enum class ShownName { None, Name, NickName };
    static ShownName shownName(const foundation::Value& name, const foundation::Value& nickName);

    void layoutCellSubviews();
    void setupFollowStatButtonisFollowed(bool followed);
    void followTeacher();
    void unFollowTeacher();
    void showTeacherAction();
    void awakeFromNib();
    void setHighlighted(bool highlighted, bool animated = false) override;

    std::shared_ptr<GGUserItem> user;
    ui::IndexPath indexPath;
    int listCellType = 0;
    std::weak_ptr<GGRecommendCellDelegate> delegate;

    std::weak_ptr<ui::ImageView> headerImageView;
    std::weak_ptr<ui::Label> nameLabel;
    std::weak_ptr<ui::Label> markLabel;
    std::weak_ptr<ui::Label> subLabel;
    std::weak_ptr<ui::Label> detailLabel;
    std::weak_ptr<ui::Button> followStateButton;
    std::weak_ptr<ui::View> separatorView;

    bool isFollowShown() const { return followed_; }

  private:
    void toggle(bool follow);

    bool followed_ = false;
    ui::Control::ActionId followAction_ = 0;
};
