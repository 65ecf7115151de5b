#pragma once
// A full-screen page of a user's personal information, laid out for another expert's page
// (user type 5) with fixed sample content. It reads no user record, sends nothing and
// stores nothing; every tap reaches the page, which does nothing with it. No screen of the
// app opens it.

#include <memory>

#include "kit/QVAFViewController.h"
#include "me/ZJUserInfoView.h"
#include "me/ZJUserInfoViewDelegate.h"

class ZJInformationViewController : public QVAFViewController, public ZJUserInfoViewDelegate {
  public:
    static constexpr int kPageUserType = 5;

    ~ZJInformationViewController() override;

    void willAppear() override;
    void initLoadedView() override;
    bool showHeaderView() const override { return false; }
    void p_initUserInfoView();
    void p_findUserType();
    void p_loadData();

    int userType() const { return userType_; }
    const std::shared_ptr<ZJUserInfoView>& userInfoView() const { return userInfoView_; }

  private:
    int userType_ = 0;
    std::shared_ptr<ZJUserInfoView> userInfoView_;
};
