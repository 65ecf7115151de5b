#pragma once
// The landing view: the root screen shows it while nobody is signed in (and once after an
// update, before a registered user enters). Three intro pages turn by themselves above the
// entry buttons; which buttons show is the layout number `channelType` the root screen
// sets:
//
//   0  app store   register and login, low on the screen
//   1  "xxtnq"     only the outside platform's sign-in
//   2  other       register and login, the platform's sign-in below them
//   3  try-out     only the button that enters the app
//
// Register first asks, in a ZJUserStatusView overlay, whether the user is a teacher or a
// parent. Every choice goes to the delegate. The carousel starts paused; the root screen
// runs it while it is visible (resumeTimer / pauseTimer).

#include <memory>

#include "kit/QVBaseView.h"
#include "kit/QVSwipe.h"
#include "kit/QVSwipeDelegate.h"
#include "shell/IntroMainViewDelegate.h"
#include "shell/ZJUserStatusView.h"
#include "ui/Button.h"

class ZJIntroMainView : public QVBaseView, public QVSwipeDelegate {
  public:
    // The layouts of setChannelType.
    static constexpr long kChannelTypeAppStore = 0;
    static constexpr long kChannelTypeZEZ = 1;
    static constexpr long kChannelTypeOther = 2;
    static constexpr long kChannelTypeExperience = 3;
    // Seconds between two pages, and before the carousel moves again once resumed.
    static constexpr double kCarouselInterval = 4;

    // Stops the carousel's timer; the overlay goes with the view.
    ~ZJIntroMainView() override;

    // The carousel, the buttons, then layout 2.
    void initParams() override;
    void prepared() override;

    void initCarousel();
    void pauseTimer();
    // The carousel moves again kCarouselInterval seconds from now.
    void resumeTimer();
    void initThreeButtons();

    long channelType() const { return channelType_; }
    // Stores the layout number and lays the buttons out; a number outside 0 to 3 is only
    // stored.
    void setChannelType(long channelType);
    void p_handleAppStore();
    void p_handleZEZ();
    void p_handleOther();
    void p_handleExperience();
    void initStatusView();

    // --- As the carousel's delegate ---
    using QVSwipeDelegate::qvSwipe;
    long qvSwipeNumberOfItemsInSwipe(QVSwipe& swipe) override;
    std::shared_ptr<ui::View> qvSwipe(QVSwipe& swipe, long index, std::shared_ptr<ui::View> reusingView) override;
    void qvSwipe(QVSwipe& swipe, widgets::ExtendedPageControl& pageControl) override;

    // --- Actions ---
    void zezLogin();
    void didClickStatusTeacherAction();
    void didClickStatusParentsAction();
    // Opens the teacher-or-parent overlay (made on first use).
    void zjRegister();
    void zjLogin();
    void newVersionTaste();

    // --- Accessors ---
    const std::shared_ptr<QVSwipe>& carouselView() const { return carouselView_; }
    const std::shared_ptr<ZJUserStatusView>& statusView() const { return statusView_; }
    std::shared_ptr<IntroMainViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<IntroMainViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ui::Button>& zezLoginButton() const { return zezLogin_; }
    const std::shared_ptr<ui::Button>& zjRegisterButton() const { return zjRegister_; }
    const std::shared_ptr<ui::Button>& zjLoginButton() const { return zjLogin_; }
    const std::shared_ptr<ui::Button>& zjVersionTasteButton() const { return zjVersionTaste_; }

  private:
    std::shared_ptr<QVSwipe> carouselView_;
    std::shared_ptr<ZJUserStatusView> statusView_;
    std::weak_ptr<IntroMainViewDelegate> delegate_;
    long channelType_ = kChannelTypeOther;
    std::shared_ptr<ui::Button> zezLogin_;
    std::shared_ptr<ui::Button> zjRegister_;
    std::shared_ptr<ui::Button> zjLogin_;
    std::shared_ptr<ui::Button> zjVersionTaste_;
};
