#pragma once
// The dark panel at the top of the personal page: points, the edit button, the avatar with
// its camera mark, the name with the role badge, the signature, the follow and help
// buttons with the help count, the message and phone buttons, and the children-or-
// information block. Which of them show, where the block sits and how tall the panel is
// depend on the user type (0 to 5); the content is fixed sample content.

#include <memory>

#include "kit/QVBaseView.h"
#include "me/ZJDetailMessageView.h"
#include "me/ZJDetailMessageViewDelegate.h"
#include "me/ZJPersonalInfoViewDelegate.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

class GGUserItem;

class ZJPersonalInfoView : public QVBaseView, public ZJDetailMessageViewDelegate {
  public:
    ~ZJPersonalInfoView() override;
    void initParams() override;

    void p_initIntegralLabel();
    void p_initModifyButton();
    void p_initHeaderImageView();
    void p_initSmallHeaderView();
    void p_initNicknameLabel();
    void p_initIdImageView();
    void p_initSignatureLabel();
    void p_initFollowButton();
    void p_initHelpButton();
    void p_initHelpCountLabel();
    void p_initMessageButton();
    void p_initPhoneButton();
    void p_initDetailView();

    void modifyButtonClick(ui::Control* sender);
    void followButtonClick(ui::Control* sender);
    void helpButtonClick(ui::Control* sender);
    void messageButtonClick(ui::Control* sender);
    void phoneButtonClick(ui::Control* sender);
    void tapImageAction();

    // Loads the block, then lays the panel out for types 0 to 5; other types leave the
    // panel's elements as they were.
    void loadView(const std::shared_ptr<GGUserItem>& user, int type);
    void p_loadParentView(const std::shared_ptr<GGUserItem>& user);
    void p_loadOtherParentView(const std::shared_ptr<GGUserItem>& user);
    void p_loadTeacherView(const std::shared_ptr<GGUserItem>& user);
    void p_loadOtherTeacherView(const std::shared_ptr<GGUserItem>& user);
    void p_loadExpertView(const std::shared_ptr<GGUserItem>& user);
    void p_loadOtherExpertView(const std::shared_ptr<GGUserItem>& user);

    void detailMessageViewClickAddInfo() override;
    void detailMessageViewClickModify() override;

    std::shared_ptr<ZJPersonalInfoViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ZJPersonalInfoViewDelegate> d) { delegate_ = std::move(d); }
    const std::shared_ptr<ui::Label>& integralLabel() const { return integralLabel_; }
    const std::shared_ptr<ui::Button>& modifyButton() const { return modifyButton_; }
    const std::shared_ptr<ui::ImageView>& headerImageView() const { return headerImageView_; }
    const std::shared_ptr<ui::ImageView>& smallheaderView() const { return smallheaderView_; }
    const std::shared_ptr<ui::Label>& nicknameLabel() const { return nicknameLabel_; }
    const std::shared_ptr<ui::ImageView>& idImageView() const { return idImageView_; }
    const std::shared_ptr<ui::Label>& signatureLabel() const { return signatureLabel_; }
    const std::shared_ptr<ui::Button>& followButton() const { return followButton_; }
    const std::shared_ptr<ui::Button>& helpButton() const { return helpButton_; }
    const std::shared_ptr<ui::Label>& helpCountLabel() const { return helpCountLabel_; }
    const std::shared_ptr<ui::Button>& messageButton() const { return messageButton_; }
    const std::shared_ptr<ui::Button>& phoneButton() const { return phoneButton_; }
    const std::shared_ptr<ZJDetailMessageView>& detailView() const { return detailView_; }

  private:
    std::shared_ptr<ZJPersonalInfoView> selfView();
    std::shared_ptr<ui::Button> button(const ui::Rect& frame, const char* normal, const char* highlighted,
                                       void (ZJPersonalInfoView::*action)(ui::Control*));
    // Shows the listed elements and hides the others named, then places the block under
    // `above` (plus `gap`) and ends the panel `tail` points under the block.
    void layOut(std::initializer_list<ui::View*> shown, std::initializer_list<ui::View*> hidden, const ui::View& above,
                double gap, double tail);

    std::weak_ptr<ZJPersonalInfoViewDelegate> delegate_;
    std::shared_ptr<ui::Label> integralLabel_;
    std::shared_ptr<ui::Button> modifyButton_;
    std::shared_ptr<ui::ImageView> headerImageView_;
    std::shared_ptr<ui::ImageView> smallheaderView_;
    std::shared_ptr<ui::Label> nicknameLabel_;
    std::shared_ptr<ui::ImageView> idImageView_;
    std::shared_ptr<ui::Label> signatureLabel_;
    std::shared_ptr<ui::Button> followButton_;
    std::shared_ptr<ui::Button> helpButton_;
    std::shared_ptr<ui::Label> helpCountLabel_;
    std::shared_ptr<ui::Button> messageButton_;
    std::shared_ptr<ui::Button> phoneButton_;
    std::shared_ptr<ZJDetailMessageView> detailView_;
};
