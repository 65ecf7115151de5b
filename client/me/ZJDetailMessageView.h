#pragma once
// The block of the personal page's panel that shows the user's children or the user's own
// information, with review states picked out in colour. Fixed sample content by user type.
// Made from the interface "ZJDetailMessageView", whose size and place it keeps until the
// panel places it.

#include <memory>
#include <string>
#include <vector>

#include "kit/QVBaseView.h"
#include "me/ZJDetailMessageViewDelegate.h"
#include "ui/AttributedString.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Range.h"

class GGUserItem;

class ZJDetailMessageView : public QVBaseView {
  public:
    static constexpr const char* kNibName = "ZJDetailMessageView";
    static constexpr const char* kReviewing = "审核中";
    static constexpr const char* kReviewFailed = "审核失败";

    static std::shared_ptr<ZJDetailMessageView> detailViewWithFrame(const ui::Rect& frame);
    ~ZJDetailMessageView() override;

    void awakeFromNib() {}
    void addInfoClick(ui::Control* sender);
    void modifyClick(ui::Control* sender);
    // Types 0 to 4 have their own content; any other type takes type 5's.
    void loadView(const std::shared_ptr<GGUserItem>& user, int type);
    void p_handleParentView(const std::shared_ptr<GGUserItem>& user);
    void p_handleOtherParentView(const std::shared_ptr<GGUserItem>& user);
    void p_handleTeacherView(const std::shared_ptr<GGUserItem>& user);
    void p_handleOtherTeacherView(const std::shared_ptr<GGUserItem>& user);
    void p_handleExpertView(const std::shared_ptr<GGUserItem>& user);
    void p_handleOtherExpertView(const std::shared_ptr<GGUserItem>& user);
    // The text with each "审核中" in orange and each "审核失败" in red, at 10 points.
    ui::AttributedString p_handleString(const std::string& text) const;
    // Every occurrence of `sign` in `text`, in text order, as ranges of the whole text in
    // UTF-16 units; none for an empty text or sign.
    static std::vector<ui::Range> p_findSignInString(const std::string& text, const std::string& sign);

    std::shared_ptr<ZJDetailMessageViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZJDetailMessageViewDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ui::ImageView> childImageView() const { return childImageView_.lock(); }
    std::shared_ptr<ui::Button> nameButton() const { return nameButton_.lock(); }
    std::shared_ptr<ui::Button> modifyButton() const { return modifyButton_.lock(); }
    std::shared_ptr<ui::Label> bigDetailLabel() const { return bigDetailLabel_.lock(); }
    std::shared_ptr<ui::Label> detailLabel() const { return detailLabel_.lock(); }

    struct Outlets {
        std::weak_ptr<ui::Label> title, bigDetail, detail;
        std::weak_ptr<ui::ImageView> childImage;
        std::weak_ptr<ui::Button> name, modify;
    };
    void connect(const Outlets& o);

  private:
    void showSampleChildren();

    std::weak_ptr<ZJDetailMessageViewDelegate> delegate_;
    std::weak_ptr<ui::Label> titleLabel_, bigDetailLabel_, detailLabel_;
    std::weak_ptr<ui::ImageView> childImageView_;
    std::weak_ptr<ui::Button> nameButton_, modifyButton_;
};
