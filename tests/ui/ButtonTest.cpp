/*
 * Exercises buttons from two sides: what they show for a control state, and what they send when
 * touched. The display tests set values per state, change the state and read back the title,
 * image, colour or frame. The touch tests put a button in the fixture's window and send touches to
 * window coordinates, so hit testing and highlighting take part before a target runs. Handlers
 * write to locals of the test, which therefore have to outlive the touches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/CoreUiFixture.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TouchDelivery.h"

using namespace ui;
using uitest::CoreUiTest;

namespace {

// Records the highlight changes the way a raised button's redraw would see them.
class RecordingButton : public Button {
  public:
    // Calls the base first, then records each call, even one that repeats the current value. An
    // expected {true, false} thus also rules out redundant calls.
    void setHighlighted(bool h) override {
        Button::setHighlighted(h);
        changes.push_back(h);
    }
    std::vector<bool> changes;
};

}  // namespace

class ButtonTest : public CoreUiTest {};

TEST_F(ButtonTest, PerStateValuesFallBackToNormal) {
    auto b = Button::withType(ButtonType::Custom);
    Image normal = Image::filled({20, 10}, Color::red());
    Image selected = Image::filled({20, 10}, Color::blue());
    b->setTitle("Save", ControlState::Normal);
    b->setTitle("Saved", ControlState::Selected);
    b->setTitleColor(Color::black(), ControlState::Normal);
    b->setTitleColor(Color::gray(), ControlState::Highlighted);
    b->setImage(normal, ControlState::Normal);
    b->setImage(selected, ControlState::Selected);

    EXPECT_EQ(b->titleForState(ControlState::Highlighted), "Save");
    EXPECT_EQ(b->titleForState(ControlState::Disabled), "Save");
    EXPECT_EQ(b->currentTitle(), "Save");
    b->setSelected(true);
    EXPECT_EQ(b->currentTitle(), "Saved");
    EXPECT_EQ(b->currentImage(), selected);
    EXPECT_EQ(b->titleLabel()->text(), "Saved");
    // Selected and highlighted together has no own value: the normal state's applies.
    b->setHighlighted(true);
    EXPECT_EQ(b->state(), ControlState::Selected | ControlState::Highlighted);
    EXPECT_EQ(b->currentTitle(), "Save");
    EXPECT_EQ(b->currentImage(), normal);
    b->setSelected(false);
    // With Selected cleared the state is Highlighted alone, which has its own gray; the title
    // colour for the combined state was never set.
    EXPECT_EQ(b->currentTitleColor(), Color::gray());
    b->setHighlighted(false);
    EXPECT_EQ(b->currentTitleColor(), Color::black());
    EXPECT_EQ(b->titleLabel()->textColor(), Color::black());
    // Removing a state's own value falls back again.
    b->setTitle(std::nullopt, ControlState::Selected);
    EXPECT_EQ(b->titleForState(ControlState::Selected), "Save");
    // No background was set for any state, so even the normal lookup, the last fallback, comes
    // back empty.
    EXPECT_FALSE(b->backgroundImageForState(ControlState::Normal));
}

TEST_F(ButtonTest, ADisabledButtonDimsAnImageThatIsNotItsOwn) {
    auto b = Button::withType(ButtonType::Custom);
    b->setImage(Image::filled({20, 10}, Color::red()), ControlState::Normal);
    EXPECT_EQ(b->imageView()->alpha(), 1.0);
    b->setEnabled(false);
    EXPECT_LT(b->imageView()->alpha(), 1.0);
    // The button is still disabled here. Enabling and disabling it again makes it pass through the
    // state change under the new setting before the alpha is read.
    b->setAdjustsImageWhenDisabled(false);
    b->setEnabled(true);
    b->setEnabled(false);
    EXPECT_EQ(b->imageView()->alpha(), 1.0);
    // An image given for the disabled state is shown as it is.
    b->setAdjustsImageWhenDisabled(true);
    // Set while the button is disabled, so the dimming has to be lifted by the image change
    // itself, without a change of state.
    b->setImage(Image::filled({20, 10}, Color::blue()), ControlState::Disabled);
    EXPECT_EQ(b->imageView()->alpha(), 1.0);
    b->setEnabled(true);
    EXPECT_EQ(b->imageView()->alpha(), 1.0);
}

TEST_F(ButtonTest, SystemButtonsTintTheTitle) {
    auto system = Button::withType(ButtonType::System);
    system->setTitle("OK", ControlState::Normal);
    EXPECT_EQ(system->currentTitleColor(), Color::systemBlue());
    auto custom = Button::withType(ButtonType::Custom);
    custom->setTitle("OK", ControlState::Normal);
    EXPECT_EQ(custom->currentTitleColor(), Color::white());
    // No title colour was given for any state, so the title colour follows the tint, even when the
    // tint changes after the title is set.
    system->setTintColor(Color::red());
    EXPECT_EQ(system->currentTitleColor(), Color::red());
}

TEST_F(ButtonTest, HighlightsOnTouchDownAndOffBeforeTouchUpInside) {
    auto b = make<RecordingButton>(Rect{10, 10, 100, 44});
    window->addSubview(b);
    std::vector<std::string> events;
    // The handlers read the highlight at the moment they are called, so the "(h)" suffix shows the
    // order: it is on before touch-down is sent and off before touch-up-inside.
    b->addTarget(ControlEvent::TouchDown,
                 [&](Control& c) { events.push_back(c.isHighlighted() ? "down(h)" : "down"); });
    b->addTarget(ControlEvent::TouchUpInside,
                 [&](Control& c) { events.push_back(c.isHighlighted() ? "upInside(h)" : "upInside"); });
    b->addTarget(ControlEvent::TouchCancel, [&](Control&) { events.push_back("cancel"); });

    // The button covers x 10 to 110 and y 10 to 54 in the window, so {20, 20} is inside it.
    auto t = touchBegin(*window, {20, 20});
    EXPECT_TRUE(b->isHighlighted());
    touchEnd(t);
    EXPECT_EQ(events, (std::vector<std::string>{"down(h)", "upInside"}));
    EXPECT_EQ(b->changes, (std::vector<bool>{true, false}));

    events.clear();
    auto c = touchBegin(*window, {20, 20});
    touchCancel(c);
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_EQ(events, (std::vector<std::string>{"down(h)", "cancel"}));

    // Released far outside: touch-up-outside, no action.
    events.clear();
    auto away = touchBegin(*window, {20, 20});
    // Well beyond the button's far corner at {110, 54}. No target listens for touch-up-outside, so
    // only the touch-down is recorded.
    touchEnd(away, {300, 400});
    EXPECT_EQ(events, (std::vector<std::string>{"down(h)"}));
}

TEST_F(ButtonTest, RemovedTargetsDoNothing) {
    auto b = make<Button>(Rect{0, 0, 50, 50});
    window->addSubview(b);
    int a = 0, c = 0;
    auto first = b->addTarget(ControlEvent::TouchUpInside, [&](Control&) { ++a; });
    // One target for two events: a single tap runs it on touch-down and again on touch-up-inside,
    // which gives 2.
    b->addTarget(ControlEvent::TouchUpInside | ControlEvent::TouchDown, [&](Control&) { ++c; });
    b->removeTarget(first);
    tapAt(*window, {5, 5});
    EXPECT_EQ(a, 0);
    EXPECT_EQ(c, 2);
    // Takes one event away from a target registered for two. The next tap adds only the
    // touch-down, 2 + 1 = 3.
    b->removeActions(ControlEvent::TouchUpInside);
    tapAt(*window, {5, 5});
    EXPECT_EQ(c, 3);  // still the touch-down
    EXPECT_FALSE(b->hasActions(ControlEvent::TouchUpInside));
    // A target that is gone does nothing.
    auto target = std::make_shared<int>(0);
    // The handler gets the int as an argument and captures nothing, so the lambda neither keeps it
    // alive nor refers to it after reset(). The last tap has no expectation; it only has to go
    // through.
    b->addTarget<int>(target, ControlEvent::TouchUpInside, [](int& n, Control&) { ++n; });
    tapAt(*window, {5, 5});
    EXPECT_EQ(*target, 1);
    target.reset();
    tapAt(*window, {5, 5});
}

TEST_F(ButtonTest, FrameFromImageSizeAndAMissingImageCannotBeTapped) {
    auto b = Button::withType(ButtonType::Custom);
    b->setImage(Image::filled({30, 24}, Color::red(), 2), ControlState::Normal);
    b->sizeToFit();
    EXPECT_EQ(b->frame().size, (Size{30, 24}));

    auto empty = Button::withType(ButtonType::Custom);
    empty->setImage(Image::named("no such image"), ControlState::Normal);
    empty->sizeToFit();
    EXPECT_EQ(empty->frame().size, (Size{0, 0}));
    window->addSubview(empty);
    int taps = 0;
    empty->addTarget(ControlEvent::TouchUpInside, [&](Control&) { ++taps; });
    // The empty button sits at the origin with a zero size, so even a tap exactly there finds no
    // area to hit.
    tapAt(*window, {0, 0});
    EXPECT_EQ(taps, 0);
}

TEST_F(ButtonTest, EdgeInsetsMoveTitleAndImage) {
    auto b = make<Button>(Rect{0, 0, 100, 60});
    b->setImage(Image::filled({20, 20}, Color::red()), ControlState::Normal);
    b->setTitle("Go", ControlState::Normal);
    b->layoutIfNeeded();
    // Kept as the baseline that the inset checks below compare against.
    Rect image = b->imageView()->frame();
    Rect title = b->titleLabel()->frame();
    // Image then title, centred together.
    EXPECT_DOUBLE_EQ(image.maxX(), title.minX());
    // The title's width depends on the font, so the midpoint of the joint span is checked instead:
    // half of the 100-point width.
    EXPECT_NEAR((image.minX() + title.maxX()) / 2, 50, 1e-9);
    EXPECT_DOUBLE_EQ(image.midY(), 30);
    EXPECT_EQ(b->subviews().size(), 2u);
    EXPECT_EQ(b->subviews()[0], b->imageView());

    // Centred content moves by half the inset difference.
    b->setTitleEdgeInsets({0, -20, 0, 20});
    b->setImageEdgeInsets({-9, 0, 9, 0});
    b->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(b->titleLabel()->frame().minX(), title.minX() - 20);
    EXPECT_DOUBLE_EQ(b->imageView()->frame().minY(), image.minY() - 9);

    // A subclass can move the frames after the base layout.
    class Raised : public Button {
      public:
        // The base layout must run first because it places the label afresh. Without it each pass
        // would shift the already shifted frame by another 3 points.
        void layoutSubviews() override {
            Button::layoutSubviews();
            Rect f = titleLabel()->frame();
            titleLabel()->setFrame(f.offsetBy(0, -3));
        }
    };
    auto r = make<Raised>(Rect{0, 0, 100, 60});
    r->setTitle("Go", ControlState::Normal);
    r->layoutIfNeeded();
    // Centred in 60 points the title's middle is at 30, and the subclass lifts it by 3.
    EXPECT_NEAR(r->titleLabel()->frame().midY(), 27, 1e-9);
}
