// The two screen bases of the tab roots and the pushed screens: their bar items, the back
// button and the swipe back, title insets by release, and ending editing by a touch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GGUtil.h"
#include "kit/FirstBaseViewController.h"
#include "kit/QVBarItemSupport.h"
#include "kit/SubBaseViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/AttributedString.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/GestureRecognizer.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/Rendering.h"
#include "ui/TextField.h"
#include "ui/test/InputDriver.h"
#include "ui/test/KeyDriver.h"

namespace {

// Gives null both for a missing item and for one whose custom view is not a button, so tests check
// the result before using it.
std::shared_ptr<ui::Button> subBaseItemButton(const std::shared_ptr<ui::BarButtonItem>& item) {
    return item ? std::dynamic_pointer_cast<ui::Button>(item->customView()) : nullptr;
}

const ui::Color kSubBaseGrey242 = ui::Color::rgb255(242, 242, 242);
const ui::Color kBarBlue = ui::Color::rgb255(87, 163, 221);

// Where the back button's drawing shows in a picture of the bar: the span in points of the
// columns, within the bar's left 60 points, holding a pixel that passes `marks`.
struct Span {
    // Both ends stay at -1 when no column matches, so a negative `first` means that nothing was
    // found.
    double first = -1;
    double last = -1;
};
// Walks the columns from left to right and leaves each one at its first match. `last` takes the
// right edge of the column, so at scale 2 pixel columns 16 to 39 give 8 to 20 points.
template <class Marks>
Span markedColumns(const ui::Image& bar, Marks marks) {
    Span span;
    // The limit of 60 points keeps the title and the right item out of the search; a narrower
    // picture is read to its end.
    const int columns = std::min(bar.pixelWidth(), static_cast<int>(60 * bar.scale()));
    for (int x = 0; x < columns; x++) {
        for (int y = 0; y < bar.pixelHeight(); y++) {
            if (!marks(bar.pixelAt(x, y))) continue;
            if (span.first < 0) span.first = x / bar.scale();
            span.last = (x + 1) / bar.scale();
            break;
        }
    }
    return span;
}
// Channels run from 0 to 1. The light grey bar of 244 is 0.957 and would pass as white, so on
// light bars the tests look for dark pixels instead.
bool nearWhite(const ui::Color& c) { return c.r > 0.93 && c.g > 0.93 && c.b > 0.93; }
bool nearDark(const ui::Color& c) { return c.r < 0.4 && c.g < 0.4 && c.b < 0.4; }
// Adds up the distance from the bar's blue over the three channels. Pure white is about 0.66 +
// 0.36 + 0.13 = 1.15 away, so a faded chevron still passes well above 0.15, while slight rendering
// differences do not.
bool offTheBar(const ui::Color& c) {
    return std::abs(c.r - kBarBlue.r) + std::abs(c.g - kBarBlue.g) + std::abs(c.b - kBarBlue.b) > 0.15;
}

// A first-level screen as the tab roots build theirs: title and items set in viewDidLoad.
class HomeScreen : public FirstBaseViewController {
  public:
    int left = 0;
    int right = 0;
    std::shared_ptr<ui::TextField> field;
    void viewDidLoad() override {
        // The base sets up the screen first; the title and item below are then put on top of that.
        FirstBaseViewController::viewDidLoad();
        configTitleViewWithText("校园");
        configRightItemWithTitle("发布", [this] { right++; });
        field = ui::make<ui::TextField>(ui::Rect{10, 10, 200, 30});
        view()->addSubview(field);
    }
};

// The pushed counterpart of the home screen, with the same field and a right item that counts its
// taps. It leaves the back button as its base made it.
class DetailScreen : public SubBaseViewController {
  public:
    int right = 0;
    std::shared_ptr<ui::TextField> field;
    void viewDidLoad() override {
        SubBaseViewController::viewDidLoad();
        configTitleViewWithText("话题详情");
        configRightItemWithTitle("举报", [this] { right++; });
        field = ui::make<ui::TextField>(ui::Rect{10, 10, 200, 30});
        view()->addSubview(field);
    }
};

// Overrides the back action to count instead of popping, as a screen would that wants to decide
// for itself. It sets no title or items of its own, which the title attribute test also uses.
class GuardedDetailScreen : public SubBaseViewController {
  public:
    int backs = 0;
    void backBtnAction(ui::Control*) override { backs++; }
};

class SubBaseViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    SubBaseViewControllerTest() {
        // The bars here are dressed case by case, without the app's looks.
        ui::NavigationBar::appearance() = {};
        // The appearance is cleared before the controller and its bar are made, so that no
        // leftover look reaches them.
        home = ui::make<HomeScreen>();
        // The app dresses its bars itself, before their screens show; the bases leave the
        // bar's background alone.
        nav = ui::make<QVNavigationController>(home);
        nav->navigationBar()->setBackgroundImage(GGUtil::imageWithColor(kBarBlue), ui::BarMetrics::Default);
        show(nav);
    }
    std::shared_ptr<HomeScreen> home;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(SubBaseViewControllerTest, AFirstLevelScreenHasItsLookItemsAndNoSwipeBack) {
    EXPECT_EQ(home->view()->backgroundColor(), kSubBaseGrey242);
    EXPECT_EQ(home->edgesForExtendedLayout(), ui::RectEdge::None);
    EXPECT_FALSE(home->automaticallyAdjustsScrollViewInsets());
    EXPECT_EQ(home->navigationItem()->title(), "校园");
    const auto attributes = nav->navigationBar()->titleTextAttributes();
    EXPECT_EQ(attributes.foregroundColor, ui::Color::white());
    EXPECT_EQ(attributes.shadowColor, ui::Color::clear());
    EXPECT_EQ(attributes.font, ui::Font::boldSystemFont(17));
    EXPECT_FALSE(home->shouldAutorotate());
    EXPECT_EQ(home->supportedInterfaceOrientations(), 26u);

    auto right = subBaseItemButton(home->navigationItem()->rightBarButtonItem());
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->frame().size, (ui::Size{64, 44}));  // the bar places it
    // The button is found through the navigation item, so the tap covers the whole way from the
    // item's button to the block given in viewDidLoad.
    ui::test::tap(right);
    EXPECT_EQ(home->right, 1);

    auto pop = nav->interactivePopGestureRecognizer();
    ASSERT_NE(pop, nullptr);
    // A root has nothing to go back to, so the swipe must be off and must not keep another screen
    // as its delegate.
    EXPECT_FALSE(pop->isEnabled());
    EXPECT_EQ(pop->delegate(), nullptr);
    snapshot("kit_first_base_screen");
}

TEST_F(SubBaseViewControllerTest, ThePushedScreenShownLastDecidesTheSwipeBack) {
    auto detail = ui::make<DetailScreen>();
    push(nav, detail);
    auto pop = nav->interactivePopGestureRecognizer();
    EXPECT_TRUE(pop->isEnabled());
    // The pushed screen itself becomes the delegate, and so it must be released from that role
    // when the root shows again.
    EXPECT_EQ(pop->delegate(), std::static_pointer_cast<ui::GestureRecognizerDelegate>(detail));
    snapshot("kit_sub_base_screen");

    nav->popViewController(true);
    // The pop is animated; the root's settings are read only after the transition has ended.
    settle();
    EXPECT_FALSE(pop->isEnabled());
    EXPECT_EQ(pop->delegate(), nullptr);
}

TEST_F(SubBaseViewControllerTest, ThePushedScreensBackButtonGoesBackUnlessTheScreenDecidesOtherwise) {
    auto detail = ui::make<DetailScreen>();
    push(nav, detail);
    auto back = subBaseItemButton(detail->navigationItem()->leftBarButtonItem());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->imageForState(ui::ControlState::Normal), ui::Image::named("btn_back_normal"));
    EXPECT_EQ(back->imageForState(ui::ControlState::Highlighted), ui::Image::named("btn_back_selected"));
    EXPECT_EQ(back->frame().size, ui::Image::named("btn_back_normal").size());
    // The negative left inset draws the picture 33 points further left than the button's frame,
    // which keeps the size of the picture.
    EXPECT_EQ(back->imageEdgeInsets().left, -33);
    EXPECT_EQ(detail->view()->backgroundColor(), kSubBaseGrey242);
    ui::test::tap(back);
    settle();
    EXPECT_EQ(nav->topViewController(), home);

    auto guarded = ui::make<GuardedDetailScreen>();
    push(nav, guarded);
    // The button calls the overridden action, so the count rises and the screen stays on top.
    ui::test::tap(subBaseItemButton(guarded->navigationItem()->leftBarButtonItem()));
    settle();
    EXPECT_EQ(guarded->backs, 1);
    EXPECT_EQ(nav->topViewController(), guarded);
}

// Escape and Alt+Left do what the pushed screen's back button does, its own action too; a
// tab root goes nowhere, unless its left item wears the back chevron (or a close cross).
TEST_F(SubBaseViewControllerTest, EscapeAndAltLeftDoWhatTheBackButtonDoes) {
    // The root has no left item yet, so the key is reported as not handled.
    EXPECT_FALSE(ui::test::pressEscape());
    auto detail = ui::make<DetailScreen>();
    push(nav, detail);
    EXPECT_TRUE(ui::test::pressEscape());
    settle();
    EXPECT_EQ(nav->topViewController(), home);

    auto guarded = ui::make<GuardedDetailScreen>();
    push(nav, guarded);
    EXPECT_TRUE(ui::test::pressBackKey());
    settle();
    EXPECT_EQ(guarded->backs, 1);
    EXPECT_EQ(nav->topViewController(), guarded);
    // Takes the guarded screen away by code, since its own back action never pops, and brings the
    // root back for the checks below.
    nav->popViewController(false);
    settle();

    int lefts = 0;
    // Escape looks at which picture the left item wears. With this one the key is not handled and
    // the block does not run; with the back chevron the same kind of item answers, so the count
    // ends at 1 and not 2.
    home->configLeftItemWithImgNornalName("btn_nav_post_normal", "", [&] { lefts++; });
    EXPECT_FALSE(ui::test::pressEscape()) << "another picture is no way back";
    home->configLeftItemWithImgNornalName(QVBarItemSupport::kBackNormalImage, "", [&] { lefts++; });
    EXPECT_TRUE(ui::test::pressEscape());
    EXPECT_EQ(lefts, 1);
}

// The bar's image inset pulls the back picture to the screen's edge on both releases; the
// picture must still show a white chevron where a back chevron sits, and a pressed one
// that is plainly different.
TEST_F(SubBaseViewControllerTest, TheBackChevronSitsNearTheEdgeOnBothReleasesAndShowsItsPress) {
    struct Case {
        const char* version;
        const char* picture;
        const char* pressedPicture;
    };
    // A case without picture names is only rendered in memory and measured; the other one is also
    // compared with stored pictures.
    const Case cases[] = {{"6.1", nullptr, nullptr}, {"7.0", "kit-back-button", "kit-back-button-pressed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The version must be set before the screen is made, because the button's inset is chosen
        // when the item is built.
        ui::Device::current().setSystemVersion(c.version);
        auto detail = ui::make<DetailScreen>();
        push(nav, detail);
        auto back = subBaseItemButton(detail->navigationItem()->leftBarButtonItem());
        ASSERT_NE(back, nullptr);
        auto& bar = *nav->navigationBar();

        const ui::Image up = c.picture ? snapshot(bar, c.picture) : ui::renderView(bar);
        const Span chevron = markedColumns(up, nearWhite);
        // The chevron has to lie between 6 and 26 points and be at least 8 wide. If nothing was
        // found, `first` is -1 and the first check fails.
        EXPECT_GE(chevron.first, 6);
        EXPECT_LE(chevron.last, 26);
        EXPECT_GE(chevron.last - chevron.first, 8);

        back->setHighlighted(true);
        const ui::Image pressed = c.pressedPicture ? snapshot(bar, c.pressedPicture) : ui::renderView(bar);
        // A negative start means that no near-white pixel is left in the first 60 points, so the
        // pressed picture really replaced the plain one.
        EXPECT_LT(markedColumns(pressed, nearWhite).first, 0) << "the pressed chevron is not the plain one";
        // The pressed chevron is neither white nor dark, so it is found by its difference from the
        // bar. It must cover the same columns within a point, or the button would seem to jump
        // when pressed.
        const Span faded = markedColumns(pressed, offTheBar);
        EXPECT_NEAR(faded.first, chevron.first, 1);
        EXPECT_NEAR(faded.last, chevron.last, 1);
        back->setHighlighted(false);

        // Each pass starts again from the root, so the next push builds a new button under the
        // next version.
        nav->popViewController(false);
        settle();
    }
}

// A white chevron vanishes on a light bar: there the back button takes the dark one, on a
// coloured bar the white one, whatever paints the bar (its image, its tint or neither).
TEST_F(SubBaseViewControllerTest, TheBackChevronIsDarkOnALightBar) {
    // `bar` only labels the trace, `dark` says which chevron and colours are expected, and
    // `picture` names a stored snapshot or is null.
    struct Case {
        const char* bar;
        ui::Image image;
        std::optional<ui::Color> tint;
        bool dark;
        const char* picture;
    };
    const Case cases[] = {
        {"blue image", GGUtil::imageWithColor(kBarBlue), std::nullopt, false, nullptr},
        {"light grey image", GGUtil::imageWithColor(ui::Color::rgb255(244, 244, 244)), std::nullopt, true,
         "kit-back-button-light-bar"},
        {"no image nor tint", ui::Image(), std::nullopt, true, nullptr},
        {"green tint", ui::Image(), ui::Color::rgb255(55, 170, 90), false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bar);
        auto& bar = *nav->navigationBar();
        // Image and tint are both set on each pass, empty ones too, so nothing is left over from
        // the case before. This comes before the push, because the screen picks its chevron by the
        // bar it finds.
        bar.setBackgroundImage(c.image, ui::BarMetrics::Default);
        bar.setBarTintColor(c.tint);
        auto detail = ui::make<DetailScreen>();
        push(nav, detail);
        auto back = subBaseItemButton(detail->navigationItem()->leftBarButtonItem());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->imageForState(ui::ControlState::Normal),
                  ui::Image::named(c.dark ? "btn_back_dark_normal" : "btn_back_normal"));
        EXPECT_EQ(back->imageForState(ui::ControlState::Highlighted),
                  ui::Image::named(c.dark ? "btn_back_dark_selected" : "btn_back_selected"));
        // So does the white title: dark on the light bar, white again on a coloured one.
        EXPECT_EQ(bar.titleTextAttributes().foregroundColor,
                  c.dark ? QVBarItemSupport::kLightBarTitleColor : ui::Color::white());
        auto report = subBaseItemButton(detail->navigationItem()->rightBarButtonItem());
        ASSERT_NE(report, nullptr);
        // The right item has its own pair of colours, apart from the title's: on a coloured bar
        // the title is white while the item takes kTitleItemColor.
        EXPECT_EQ(report->titleColorForState(ui::ControlState::Normal),
                  c.dark ? QVBarItemSupport::kLightBarItemColor : QVBarItemSupport::kTitleItemColor);

        const ui::Image shown = c.picture ? snapshot(bar, c.picture) : ui::renderView(bar);
        // The search follows the expected colour, since on the light grey bar the near-white test
        // would match the bar itself.
        const Span chevron = markedColumns(shown, c.dark ? nearDark : nearWhite);
        EXPECT_GE(chevron.first, 6);
        EXPECT_LE(chevron.last, 26);
        EXPECT_GE(chevron.last - chevron.first, 8);

        nav->popViewController(false);
        settle();
    }
}

TEST_F(SubBaseViewControllerTest, ALeftImageItemReplacesTheBackButtonAndAnEmptyNameRemovesIt) {
    auto detail = ui::make<DetailScreen>();
    push(nav, detail);
    int closes = 0;
    detail->configLeftItemWithImgNornalName("icon_back", "", [&] { closes++; });
    auto left = subBaseItemButton(detail->navigationItem()->leftBarButtonItem());
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->imageForState(ui::ControlState::Normal), ui::Image::named("icon_back"));
    // An empty pressed name may leave that state without a picture or fall back to the normal one;
    // both are accepted.
    EXPECT_TRUE(left->imageForState(ui::ControlState::Highlighted).isNull() ||
                left->imageForState(ui::ControlState::Highlighted) == ui::Image::named("icon_back"));
    ui::test::tap(left);
    settle();
    EXPECT_EQ(closes, 1);
    // The new item's block takes the place of going back, so the tap closes nothing by itself.
    EXPECT_EQ(nav->topViewController(), detail);

    // An empty name removes the item and keeps the stored block; so does an empty block.
    detail->configLeftItemWithImgNornalName("", "", [&] { closes += 100; });
    EXPECT_EQ(detail->navigationItem()->leftBarButtonItem(), nullptr);
    // The first block still runs and closes goes from 1 to 2. Had the call with the empty name
    // stored its block, the count would be 101.
    detail->onClickLeft();
    EXPECT_EQ(closes, 2);
    detail->configRightItemWithImgNornalName("icon_back", "", nullptr);
    EXPECT_EQ(detail->navigationItem()->rightBarButtonItem(), nullptr);
    // Removing the right item with an empty block leaves the one from viewDidLoad in place, so the
    // screen's own counter reaches 1.
    detail->onClickRight();
    EXPECT_EQ(detail->right, 1);
}

TEST_F(SubBaseViewControllerTest, TitleItemsInsetByReleaseAndLength) {
    // The three numbers are the right inset on the root, the left inset on the root and the right
    // inset on the pushed screen. Length is counted in characters, not bytes: two Chinese
    // characters and "OK" both give -40 from 7.0 on, and a third character moves the right side to
    // -20. On 6.1 the right insets are 20 higher, -20 and 0.
    struct Case {
        const char* version;
        const char* title;
        double firstRight;
        double firstLeft;
        double subRight;
    };
    const Case cases[] = {
        {"7.0", "发布", -40, -40, -40}, {"7.0", "发布到", -20, -8, -20}, {"8.0", "OK", -40, -40, -40},
        {"6.1", "取消", -20, -18, -20}, {"6.1", "下一步", 0, 4, 0},
    };
    auto detail = ui::make<DetailScreen>();
    push(nav, detail);
    for (const auto& c : cases) {
        // The screens already exist here; the version counts at the moment an item is configured,
        // so each case simply builds its items anew.
        ui::Device::current().setSystemVersion(c.version);
        home->configRightItemWithTitle(c.title, [] {});
        home->configLeftItemWithTitle(c.title, [] {});
        detail->configRightItemWithTitle(c.title, [] {});
        auto firstRight = subBaseItemButton(home->navigationItem()->rightBarButtonItem());
        auto firstLeft = subBaseItemButton(home->navigationItem()->leftBarButtonItem());
        auto subRight = subBaseItemButton(detail->navigationItem()->rightBarButtonItem());
        EXPECT_EQ(firstRight->titleEdgeInsets(), (ui::EdgeInsets{0, 0, 0, c.firstRight})) << c.version << c.title;
        EXPECT_EQ(firstLeft->titleEdgeInsets(), (ui::EdgeInsets{0, c.firstLeft, 0, 0})) << c.version << c.title;
        EXPECT_EQ(subRight->titleEdgeInsets(), (ui::EdgeInsets{0, 0, 0, c.subRight})) << c.version << c.title;
        // The frame is the same for each title and release, so only the inset moves the text.
        EXPECT_EQ(firstLeft->frame(), (ui::Rect{0, 0, 64, 44}));
    }
    auto firstRight = subBaseItemButton(home->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(firstRight->titleColorForState(ui::ControlState::Normal), ui::Color::white());
    EXPECT_EQ(firstRight->titleLabel()->font(), ui::Font::systemFont(17));
    EXPECT_EQ(subBaseItemButton(home->navigationItem()->leftBarButtonItem())->backgroundColor(), ui::Color::clear());
    auto subRight = subBaseItemButton(detail->navigationItem()->rightBarButtonItem());
    // A pushed screen's title item is smaller and pale blue, 15 points against 17 and white on a
    // root.
    EXPECT_EQ(subRight->titleColorForState(ui::ControlState::Normal), ui::Color::rgb255(206, 248, 255));
    EXPECT_EQ(subRight->titleLabel()->font(), ui::Font::systemFont(15));
}

TEST_F(SubBaseViewControllerTest, ImageItemsInsetByReleaseAndSide) {
    auto detail = ui::make<DetailScreen>();
    push(nav, detail);
    for (const char* version : {"7.0", "6.1"}) {
        // Only the left item on 7.0 differs between the two screens: -30 on the root and -33 on
        // the pushed one. The right items share -30 and -8, and on 6.1 both left items use -9.
        const bool seven = std::string(version) == "7.0";
        ui::Device::current().setSystemVersion(version);
        home->configLeftItemWithImgNornalName("icon_back", "btn_back_selected", [] {});
        home->configRightItemWithImgNornalName("icon_back", "", [] {});
        detail->configLeftItemWithImgNornalName("icon_back", "", [] {});
        detail->configRightItemWithImgNornalName("icon_back", "", [] {});
        EXPECT_EQ(subBaseItemButton(home->navigationItem()->leftBarButtonItem())->imageEdgeInsets(),
                  (ui::EdgeInsets{0, seven ? -30.0 : -9.0, 0, 0}));
        EXPECT_EQ(subBaseItemButton(home->navigationItem()->rightBarButtonItem())->imageEdgeInsets(),
                  (ui::EdgeInsets{0, 0, 0, seven ? -30.0 : -8.0}));
        EXPECT_EQ(subBaseItemButton(detail->navigationItem()->leftBarButtonItem())->imageEdgeInsets(),
                  (ui::EdgeInsets{0, seven ? -33.0 : -9.0, 0, 0}));
        EXPECT_EQ(subBaseItemButton(detail->navigationItem()->rightBarButtonItem())->imageEdgeInsets(),
                  (ui::EdgeInsets{0, 0, 0, seven ? -30.0 : -8.0}));
    }
    // A missing picture gives a button of no size, still installed.
    home->configRightItemWithImgNornalName("no_such_picture", "", [] {});
    // The button takes its size from the picture, so a null picture gives 0 by 0, but the item
    // must still be there.
    auto missing = subBaseItemButton(home->navigationItem()->rightBarButtonItem());
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->frame().size, (ui::Size{0, 0}));
}

TEST_F(SubBaseViewControllerTest, AnEmptyTitleRemovesOnlyThatSide) {
    int left = 0;
    home->configLeftItemWithTitle("取消", [&] { left++; });
    // The empty title takes the item away without storing this block, so the later click runs the
    // first one and the count is 1, not 100.
    home->configLeftItemWithTitle("", [&] { left += 100; });
    EXPECT_EQ(home->navigationItem()->leftBarButtonItem(), nullptr);
    // The right item set in viewDidLoad must survive a change on the left.
    EXPECT_NE(home->navigationItem()->rightBarButtonItem(), nullptr);
    home->onClickLeft();
    EXPECT_EQ(left, 1);

    home->configRightItemWithTitle("", [] {});
    EXPECT_EQ(home->navigationItem()->rightBarButtonItem(), nullptr);
}

TEST_F(SubBaseViewControllerTest, TitleAttributesStayWithTheBar) {
    home->configTitleViewWithText("通讯录", ui::Color::red());
    EXPECT_EQ(nav->navigationBar()->titleTextAttributes().foregroundColor, ui::Color::red());
    // The attributes belong to the bar that the screens share, so red remains until a screen sets
    // its own title attributes.
    push(nav, ui::make<GuardedDetailScreen>());  // sets no title attributes
    EXPECT_EQ(nav->navigationBar()->titleTextAttributes().foregroundColor, ui::Color::red());
}

TEST_F(SubBaseViewControllerTest, AnImageTitleIsCentredInTheBarBand) {
    home->configTitleView("bg_tip_error");
    auto titleView = std::dynamic_pointer_cast<ui::ImageView>(home->navigationItem()->titleView());
    ASSERT_NE(titleView, nullptr);
    const ui::Size size = ui::Image::named("bg_tip_error").size();
    // Guards the size check at the end: with a missing picture both sizes could be zero and the
    // comparison would prove nothing.
    ASSERT_GT(size.width, 0);
    EXPECT_EQ(titleView->contentMode(), ui::ContentMode::Center);
    EXPECT_EQ(titleView->image(), ui::Image::named("bg_tip_error"));
    // Measured against the controller's view and the 44-point band (the bar places it).
    EXPECT_EQ(titleView->bounds().size, size);
}

TEST_F(SubBaseViewControllerTest, ATouchOnTheBackgroundEndsEditing) {
    ASSERT_TRUE(ui::test::beginEditing(*home->field));
    // The field covers x from 10 to 210 and y from 10 to 40 in its view, so this point lies far
    // below it and hits the background.
    ui::test::tapAt({160, 400});
    EXPECT_FALSE(home->field->isFirstResponder());

    // The pushed screen has another base class, so the same touch is tried there too.
    auto detail = ui::make<DetailScreen>();
    push(nav, detail);
    ASSERT_TRUE(ui::test::beginEditing(*detail->field));
    ui::test::tapAt({160, 400});
    EXPECT_FALSE(detail->field->isFirstResponder());
}

}  // namespace
