#pragma once
// "设置": change the password, log out, show and clear the image cache, switch pushes on
// and off for this device, check for a new version, send feedback and read the terms of
// use. Every value it shows is read again when its view loads.

#include <memory>
#include <vector>

#include "kit/SubBaseViewController.h"
#include "me/GGSetupViewControllerDelegate.h"
#include "services/StoreVersionCheckerDelegate.h"
#include "ui/Label.h"
#include "ui/Switch.h"
#include "ui/View.h"

class GGSetupViewController : public SubBaseViewController, public services::StoreVersionCheckerDelegate {
  public:
    static constexpr const char* kNibName = "GGSetupViewController";
    static constexpr const char* kTitle = "设置";
    static constexpr const char* kUpToDate = "已是最新版本";
    static constexpr const char* kCheckFailed = "检查更新失败，请稍后再试";
    static constexpr const char* kCheckPath = "upgrade/check.do";
    static constexpr const char* kTermsPage = "terms.html";

    GGSetupViewController() : SubBaseViewController(kNibName) { setDress({false, std::nullopt, std::nullopt}); }
    ~GGSetupViewController() override;

    void setDelegate(std::weak_ptr<GGSetupViewControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<GGSetupViewControllerDelegate> delegate() const { return delegate_.lock(); }

    void loadView() override;
    void viewDidLoad() override;

    void setupSubViews();
    // Asks the image cache for its size in the background and shows it as "%.1fM".
    void getCacheSize();

    // --- Actions of the controls ---
    void changePassWordButtonAction(ui::Control* sender);
    void logoutButtonAction(ui::Control* sender);
    void clearCachesButtonAction(ui::Control* sender);
    void notificationSwitch(ui::Control* sender);
    void checkUpdateButtonAction(ui::Control* sender);
    void aboutButtonAction(ui::Control* sender);
    void agreenmentBtn(ui::Control* sender);

    // The login-type screen's report (none is opened from here): the page hears it.
    void didSuccessLogin();

    // The store-version checker's answers.
    void versionCheckerDidNotFindNewVersion() override;

    const std::vector<std::weak_ptr<ui::View>>& groupedViews() const { return groupedViews_; }
    const std::vector<std::weak_ptr<ui::View>>& separatorViews() const { return separatorViews_; }
    std::shared_ptr<ui::Switch> notificationSwitchView() const { return notificationSwitch_.lock(); }
    std::shared_ptr<ui::Label> cacheLabel() const { return cacheLabel_.lock(); }
    void connect(std::vector<std::weak_ptr<ui::View>> grouped, std::vector<std::weak_ptr<ui::View>> separators,
                 std::weak_ptr<ui::Switch> pushSwitch, std::weak_ptr<ui::Label> cacheLabel);

  private:
    std::shared_ptr<GGSetupViewController> selfScreen();
    void logout();

    std::weak_ptr<GGSetupViewControllerDelegate> delegate_;
    std::vector<std::weak_ptr<ui::View>> groupedViews_;
    std::vector<std::weak_ptr<ui::View>> separatorViews_;
    std::weak_ptr<ui::Switch> notificationSwitch_;
    std::weak_ptr<ui::Label> cacheLabel_;
};
