/*
 * Builds the landing view once, a picture carousel with four buttons over it, and afterwards only
 * hides, shows and moves those same buttons. initParams creates everything; setChannelType then
 * picks one of the p_handle methods, which touch the buttons without null checks, so the buttons
 * have to exist first. Taps travel to a weakly held delegate, and the register tap goes through
 * the teacher-or-parent overlay before it gets there. The carousel calls back into this view for
 * its page count, its pages and the look of its dots.
 */
#include "shell/ZJIntroMainView.h"

#include "kit/UIView+QVView.h"
#include "shell/ZJIntroView.h"
#include "shell/ZJLaunchProgress.h"
#include "ui/Color.h"
#include "ui/Control.h"
#include "ui/Image.h"
#include "ui/Screen.h"
#include "widgets/ExtendedPageControl.h"

namespace {

// The builds handed out through the outside school platform carry its own button pictures.
constexpr const char* kZEZChannel = "xxtnq";

// The two half buttons and their gap add up to the full width: 130 + 10 + 130 = 270. Both rows
// therefore run from x = 25 to x = 295, and changing one width means changing the others.
constexpr double kButtonLeft = 25;
constexpr double kIntroMainViewButtonHeight = 45;
constexpr double kHalfButtonWidth = 130;
constexpr double kFullButtonWidth = 270;
constexpr double kButtonGap = 10;

// The 3.5-inch screens put everything higher.
bool isShortScreen() { return ui::Screen::main().bounds().height() <= 480; }
// These are y positions in points. With pairTop at 450 a 45-point pair ends at 495 and a second
// row starts at 505; on a short screen the same rows start at 360 and 415.
double pairTop() { return isShortScreen() ? 360 : 450; }
double lowBottom() { return isShortScreen() ? 437 : 525; }
double dotsTop() { return isShortScreen() ? 333 : 425; }

struct ButtonImages {
    const char* normal;
    const char* highlighted;  // nullptr: none
};

// Gives every entry button the same setup. The flexible top margin lets the space above the button
// absorb a change in the parent's height, so its distance from the bottom edge stays.
std::shared_ptr<ui::Button> entryButton(const ButtonImages& images, const ui::Rect& frame) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setFrame(frame);
    button->setBackgroundImage(ui::Image::named(images.normal), ui::ControlState::Normal);
    if (images.highlighted) {
        button->setBackgroundImage(ui::Image::named(images.highlighted), ui::ControlState::Highlighted);
    }
    button->setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);
    return button;
}

}  // namespace

ZJIntroMainView::~ZJIntroMainView() {
    // The carousel is null if initParams never ran.
    if (carouselView_) carouselView_->preparedClean();
}

void ZJIntroMainView::initParams() {
    QVBaseView::initParams();
    // The carousel goes in first so that the buttons added after it lie on top. setChannelType
    // comes last because it dereferences the buttons.
    initCarousel();
    initThreeButtons();
    setChannelType(kChannelTypeOther);
}

void ZJIntroMainView::prepared() { QVBaseView::prepared(); }

void ZJIntroMainView::initCarousel() {
    carouselView_ = QVBaseView::viewWithFrame<QVSwipe>(frame());
    // The delegate has to be in place before reloadData, since the page count and the pages come
    // from this view.
    carouselView_->setDelegate(std::static_pointer_cast<ZJIntroMainView>(self()));
    carouselView_->setTimeInterval(kCarouselInterval);
    carouselView_->setAutoScorll(true);
    carouselView_->prepared();
    addSubview(carouselView_);
    carouselView_->reloadData();
    // Still until the root screen is on screen.
    carouselView_->pauseTimer();
}

void ZJIntroMainView::pauseTimer() {
    if (carouselView_) carouselView_->pauseTimer();
}

void ZJIntroMainView::resumeTimer() {
    if (carouselView_) carouselView_->resumeTimerAfterTimeInterval(kCarouselInterval);
}

void ZJIntroMainView::initThreeButtons() {
    // The channel only picks the pictures here; which buttons show and where is settled by
    // setChannelType.
    const bool zez = ZJLaunchProgress::currentChannel() == kZEZChannel;
    const ButtonImages registerImages = zez ? ButtonImages{"btn_zez_zjRegister_nor.png", nullptr}
                                            : ButtonImages{"btn_register_normal_4s.png", "btn_register_HL_4s.png"};
    const ButtonImages loginImages = zez ? ButtonImages{"btn_zez_zjLogin_nor.png", nullptr}
                                         : ButtonImages{"btn_login_normal_4s.png", "btn_login_HL_4s.png"};
    const ButtonImages zezImages = zez ? ButtonImages{"btn_zez_zezLogin_nor.png", "btn_zez_zezLogin_HL.png"}
                                       : ButtonImages{"btn_zezLogin_normal_4s.png", "btn_zezLogin_HL_4s.png"};
    const ButtonImages tasteImages{"btn_taste_narmal_4s.png", "btn_taste_HL_4s.png"};

    auto me = std::static_pointer_cast<ZJIntroMainView>(self());
    const double top = pairTop();

    zjRegister_ = entryButton(registerImages, {kButtonLeft, top, kHalfButtonWidth, kIntroMainViewButtonHeight});
    zjRegister_->addTarget<ZJIntroMainView>(me, ui::ControlEvent::TouchUpInside,
                                            [](ZJIntroMainView& v, ui::Control&) { v.zjRegister(); });
    addSubview(zjRegister_);

    zjLogin_ = entryButton(
        loginImages, {kButtonLeft + kHalfButtonWidth + kButtonGap, top, kHalfButtonWidth, kIntroMainViewButtonHeight});
    zjLogin_->addTarget<ZJIntroMainView>(me, ui::ControlEvent::TouchUpInside,
                                         [](ZJIntroMainView& v, ui::Control&) { v.zjLogin(); });
    addSubview(zjLogin_);

    zezLogin_ = entryButton(zezImages, {kButtonLeft, top + kIntroMainViewButtonHeight + kButtonGap, kFullButtonWidth,
                                        kIntroMainViewButtonHeight});
    zezLogin_->addTarget<ZJIntroMainView>(me, ui::ControlEvent::TouchUpInside,
                                          [](ZJIntroMainView& v, ui::Control&) { v.zezLogin(); });
    zezLogin_->setHidden(!ZJLaunchProgress::isEnterpriseApp());
    addSubview(zezLogin_);

    // Placed by its bottom edge: 525 - 45 gives a top of 480, or 437 - 45 = 392 on a short screen.
    // No layout moves this button, so p_handleZEZ can use its top as a reference.
    zjVersionTaste_ = entryButton(tasteImages, {kButtonLeft, lowBottom() - kIntroMainViewButtonHeight, kFullButtonWidth,
                                                kIntroMainViewButtonHeight});
    zjVersionTaste_->addTarget<ZJIntroMainView>(me, ui::ControlEvent::TouchUpInside,
                                                [](ZJIntroMainView& v, ui::Control&) { v.newVersionTaste(); });
    zjVersionTaste_->setHidden(true);
    addSubview(zjVersionTaste_);
}

void ZJIntroMainView::setChannelType(long channelType) {
    channelType_ = channelType;
    // Each layout sets the hidden flag of all four buttons and places the movable ones it shows,
    // so layouts can follow one another in any order. A new layout has to do the same, or it
    // inherits positions from the one before.
    switch (channelType) {
        case kChannelTypeAppStore: p_handleAppStore(); break;
        case kChannelTypeZEZ: p_handleZEZ(); break;
        case kChannelTypeOther: p_handleOther(); break;
        case kChannelTypeExperience: p_handleExperience(); break;
        default: break;
    }
}

void ZJIntroMainView::p_handleAppStore() {
    zjVersionTaste_->setHidden(true);
    zezLogin_->setHidden(true);
    zjRegister_->setHidden(false);
    zjLogin_->setHidden(false);
    // Aligning the bottom with lowBottom puts the pair at 480 to 525 on a tall screen. The login
    // button then copies the register button's top, so that one has to move first.
    QVView::setBottom(*zjRegister_, lowBottom());
    QVView::setTop(*zjLogin_, QVView::top(*zjRegister_));
}

void ZJIntroMainView::p_handleZEZ() {
    zjVersionTaste_->setHidden(true);
    zezLogin_->setHidden(false);
    zjRegister_->setHidden(true);
    zjLogin_->setHidden(true);
    // The try-out button is hidden but keeps its frame, so the platform's button takes over its
    // place.
    QVView::setTop(*zezLogin_, QVView::top(*zjVersionTaste_));
}

void ZJIntroMainView::p_handleOther() {
    zjVersionTaste_->setHidden(true);
    zezLogin_->setHidden(false);
    zjRegister_->setHidden(false);
    zjLogin_->setHidden(false);
    // Restores the pair after the app store layout has lowered it. The steps build on each other:
    // register sets login, and login's bottom sets the third button, 450 + 45 + 10 = 505.
    QVView::setTop(*zjRegister_, pairTop());
    QVView::setTop(*zjLogin_, QVView::top(*zjRegister_));
    QVView::setTop(*zezLogin_, QVView::bottom(*zjLogin_) + kButtonGap);
}

void ZJIntroMainView::p_handleExperience() {
    zjVersionTaste_->setHidden(false);
    zezLogin_->setHidden(true);
    zjRegister_->setHidden(true);
    zjLogin_->setHidden(true);
}

void ZJIntroMainView::initStatusView() {
    statusView_ = ZJUserStatusView::statusViewWithFrame(bounds());
    // Without an overlay statusView_ stays null, and the next register tap tries again.
    if (!statusView_) return;
    auto me = std::static_pointer_cast<ZJIntroMainView>(self());
    if (auto teacher = statusView_->teacherBtn()) {
        teacher->addTarget<ZJIntroMainView>(me, ui::ControlEvent::TouchUpInside,
                                            [](ZJIntroMainView& v, ui::Control&) { v.didClickStatusTeacherAction(); });
    }
    if (auto parents = statusView_->parentsBtn()) {
        parents->addTarget<ZJIntroMainView>(me, ui::ControlEvent::TouchUpInside,
                                            [](ZJIntroMainView& v, ui::Control&) { v.didClickStatusParentsAction(); });
    }
}

// --- The carousel ---

long ZJIntroMainView::qvSwipeNumberOfItemsInSwipe(QVSwipe&) { return ZJIntroView::kPageCount; }

std::shared_ptr<ui::View> ZJIntroMainView::qvSwipe(QVSwipe&, long index, std::shared_ptr<ui::View>) {
    // The view offered for reuse is ignored and a new page is made for each request. Setting the
    // index here loads no picture until the page enters a window.
    auto page = QVBaseView::viewWithFrame<ZJIntroView>(frame());
    page->setIndex(index);
    return page;
}

void ZJIntroMainView::qvSwipe(QVSwipe&, widgets::ExtendedPageControl& pageControl) {
    pageControl.setPageIndicatorImage(ui::Image::named("page_point1.png"));
    pageControl.setCurrentPageIndicatorImage(ui::Image::named("page_point2.png"));
    // Puts the dots just above the upper button row: 425 against 450, or 333 against 360 on a
    // short screen.
    QVView::setTop(pageControl, dotsTop());
}

// --- Actions ---

void ZJIntroMainView::zezLogin() {
    if (auto d = delegate()) d->introMainViewClickZEZLogin();
}

void ZJIntroMainView::didClickStatusTeacherAction() {
    // The overlay is closed before the delegate hears of the choice, so it does not stay over this
    // view while the delegate acts.
    if (statusView_) statusView_->hide();
    if (auto d = delegate()) d->introMainViewDidClickRegisterIsTeacher(true);
}

void ZJIntroMainView::didClickStatusParentsAction() {
    if (statusView_) statusView_->hide();
    if (auto d = delegate()) d->introMainViewDidClickRegisterIsTeacher(false);
}

void ZJIntroMainView::zjRegister() {
    // The overlay is kept after its first use and shown again on later taps.
    if (!statusView_) initStatusView();
    if (statusView_) statusView_->showInView(self());
}

void ZJIntroMainView::zjLogin() {
    if (auto d = delegate()) d->introMainViewClickZJLogin();
}

void ZJIntroMainView::newVersionTaste() {
    if (auto d = delegate()) d->introMainViewClickZJNewVersionTaste();
}
