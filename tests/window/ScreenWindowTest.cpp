#include <SDL.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "tests/support/NumberedWheel.h"
#include "tests/support/ScreenFixture.h"
#include "tests/window/OffscreenVideo.h"
#include "ui/ActionSheet.h"
#include "ui/ActionSheetDelegate.h"
#include "ui/AlertView.h"
#include "ui/AlertViewDelegate.h"
#include "ui/Button.h"
#include "ui/EscapeKey.h"
#include "ui/Image.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/NavigationController.h"
#include "ui/Pasteboard.h"
#include "ui/PickerView.h"
#include "ui/PickerViewDataSource.h"
#include "ui/PickerViewDelegate.h"
#include "ui/Rendering.h"
#include "ui/ScrollView.h"
#include "ui/ScrollViewDelegate.h"
#include "ui/TextField.h"
#include "ui/TextFieldDelegate.h"
#include "ui/TextLayout.h"
#include "ui/TextPositions.h"
#include "ui/TextView.h"
#include "window/ScreenWindow.h"

using namespace ui;

namespace {

using Rgb = std::array<int, 3>;

class ReturnRecorder : public TextFieldDelegate {
  public:
    std::optional<bool> textFieldShouldReturn(TextField&) override {
        ++returns;
        return false;
    }
    int returns = 0;
};

}  // namespace

// The window runs under SDL's offscreen driver (OffscreenVideo.h), and input arrives
// as SDL events pushed into its queue, as a desktop's would.
class ScreenWindowTest : public tolvane::test::ScreenTest {
  protected:
    ScreenWindowTest() {
        tolvane::test::useOffscreenVideo();
        auto opened = window::ScreenWindow::open();
        if (opened.ok()) screen = std::move(opened).value();
        else openError = opened.error().message;
    }

    void SetUp() override {
        ASSERT_TRUE(screen) << openError;
        host = addHostView();
        settle();
    }

    // Window pixels of a point of the key window.
    int px(double points) const { return static_cast<int>(points * screen->shownScale()); }

    void mouseButton(std::uint32_t type, Point p, int clicks = 1) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = screen->windowId();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.clicks = static_cast<Uint8>(clicks);
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = px(p.x);
        e.button.y = px(p.y);
        SDL_PushEvent(&e);
    }
    void press(Point p, int clicks = 1) { mouseButton(SDL_MOUSEBUTTONDOWN, p, clicks); }
    void release(Point p, int clicks = 1) { mouseButton(SDL_MOUSEBUTTONUP, p, clicks); }
    void moveMouse(Point p, bool held = true) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = screen->windowId();
        e.motion.state = held ? SDL_BUTTON_LMASK : 0;
        e.motion.x = px(p.x);
        e.motion.y = px(p.y);
        SDL_PushEvent(&e);
    }
    void wheel(Point at, float notches) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = screen->windowId();
        e.wheel.y = static_cast<int>(notches);
        e.wheel.preciseY = notches;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = px(at.x);
        e.wheel.mouseY = px(at.y);
        SDL_PushEvent(&e);
    }
    void typeText(const std::string& text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = screen->windowId();
        SDL_strlcpy(e.text.text, text.c_str(), sizeof e.text.text);
        SDL_PushEvent(&e);
    }
    void compose(const std::string& text, int caret) {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        e.edit.windowID = screen->windowId();
        SDL_strlcpy(e.edit.text, text.c_str(), sizeof e.edit.text);
        e.edit.start = caret;
        e.edit.length = 0;
        SDL_PushEvent(&e);
    }
    void key(SDL_Keycode code, std::uint16_t mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = screen->windowId();
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = code;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static std::string desktopClipboard() {
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }

    // What the window shows at a point of the key window.
    Rgb shown(Point p) const {
        SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(screen->windowId()));
        if (surface == nullptr) return {-1, -1, -1};
        SDL_LockSurface(surface);
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + px(p.y) * surface->pitch;
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, row + px(p.x) * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
        SDL_UnlockSurface(surface);
        std::uint8_t r = 0, g = 0, b = 0;
        SDL_GetRGB(pixel, surface->format, &r, &g, &b);
        return {r, g, b};
    }

    // How many of the window's pixels differ from the key window's picture drawn afresh
    // (-1 when the sizes differ).
    int pixelsUnlikeThePicture(View& key) const {
        Image picture = renderView(key, screen->shownScale());
        SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(screen->windowId()));
        if (surface == nullptr || surface->format->BytesPerPixel != 4 || picture.pixelWidth() != surface->w ||
            picture.pixelHeight() != surface->h)
            return -1;
        cairo_surface_t* drawn = picture.surface();
        cairo_surface_flush(drawn);
        // XRGB8888 leaves its top byte unused.
        const std::uint32_t used = surface->format->Amask != 0 ? 0xffffffffu : 0x00ffffffu;
        int differing = 0;
        SDL_LockSurface(surface);
        for (int y = 0; y < surface->h; ++y) {
            const auto* want = cairo_image_surface_get_data(drawn) + y * cairo_image_surface_get_stride(drawn);
            const auto* got = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
            for (int x = 0; x < surface->w; ++x) {
                std::uint32_t a = 0, b = 0;
                std::memcpy(&a, want + x * 4, 4);
                std::memcpy(&b, got + x * 4, 4);
                if ((a & used) != (b & used)) ++differing;
            }
        }
        SDL_UnlockSurface(surface);
        return differing;
    }

    std::unique_ptr<window::ScreenWindow> screen;
    std::string openError;
    std::shared_ptr<View> host;
};

TEST_F(ScreenWindowTest, OpensAtTheDevicesScreenSize) {
    int width = 0, height = 0;
    SDL_GetWindowSize(SDL_GetWindowFromID(screen->windowId()), &width, &height);
    const double scale = screen->shownScale();
    EXPECT_TRUE(scale == 1 || scale == 2);
    EXPECT_EQ(width, static_cast<int>(320 * scale));
    EXPECT_EQ(height, static_cast<int>(568 * scale));
}

TEST_F(ScreenWindowTest, AClickOnAButtonRunsItsActionAndTheWindowShowsWhatItChanged) {
    auto button = make<Button>(Rect{100, 200, 120, 44});
    button->setBackgroundColor(Color::red());
    bool ran = false;
    button->addTarget(ControlEvent::TouchUpInside, [&](Control&) {
        ran = true;
        button->setBackgroundColor(Color::blue());
    });
    host->addSubview(button);
    settle();
    screen->processEvents();
    const Point centre{160, 222};
    EXPECT_EQ(shown(centre), (Rgb{255, 0, 0}));
    EXPECT_EQ(shown({10, 10}), (Rgb{255, 255, 255}));

    press(centre);
    release(centre);
    screen->processEvents();

    EXPECT_TRUE(ran);
    EXPECT_EQ(shown(centre), (Rgb{0, 0, 255}));
}

// The window's frame is drawn straight onto the window's surface: what shows is, pixel for
// pixel, the key window's picture, whether an opaque view covers the window or parts of it
// are left see-through (where the frame before must not show through).
TEST_F(ScreenWindowTest, TheWindowShowsExactlyTheKeyWindowsPicture) {
    auto label = make<Label>(Rect{20, 40, 260, 30});
    label->setText("三年级二班 notice 12");
    auto veil = make<View>(Rect{40, 100, 200, 120});
    veil->setBackgroundColor(Color::rgb255(30, 120, 200, 0.5));
    veil->layer().setCornerRadius(16);
    host->addSubview(label);
    host->addSubview(veil);
    auto key = Window::keyWindow();
    ASSERT_TRUE(key);
    auto sameAsPicture = [&](const char* what) {
        SCOPED_TRACE(what);
        settle();
        screen->processEvents();
        EXPECT_EQ(pixelsUnlikeThePicture(*key), 0);
    };
    sameAsPicture("a white view covering the window");
    host->setBackgroundColor(Color::clear());
    key->setBackgroundColor(Color::clear());
    sameAsPicture("a see-through window over the frame before");
    veil->setFrame({60, 300, 150, 90});
    label->setText("moved");
    sameAsPicture("the same after a change");
}

// A frame is drawn over the last one only while the window's surface still holds it: resized
// away and back before the next frame, the window has a new surface of the old size, which
// holds nothing drawn, wherever it lies.
TEST_F(ScreenWindowTest, AWindowResizedAndBackBetweenFramesIsDrawnWhole) {
    auto label = make<Label>(Rect{20, 40, 260, 30});
    label->setText("三年级二班 notice 12");
    host->addSubview(label);
    auto key = Window::keyWindow();
    ASSERT_TRUE(key);
    settle();
    screen->processEvents();
    screen->processEvents();
    SDL_Window* window = SDL_GetWindowFromID(screen->windowId());
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        SDL_SetWindowSize(window, w + 40, h + 40);
        SDL_SetWindowSize(window, w, h);
        label->setText(round % 2 == 0 ? "moved" : "back");
        settle();
        screen->processEvents();
        EXPECT_EQ(pixelsUnlikeThePicture(*key), 0);
    }
}

// A window the desktop makes smaller than the screen shows all of it, at the largest scale
// that fits: the tab bar's place at the bottom right is still in the window.
TEST_F(ScreenWindowTest, AWindowMadeSmallerShowsTheWholeScreenAtAScaleThatFits) {
    auto corner = make<View>(Rect{280, 540, 40, 28});
    corner->setBackgroundColor(Color::rgb255(255, 0, 0));
    host->addSubview(corner);
    settle();
    SDL_Window* window = SDL_GetWindowFromID(screen->windowId());
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const double opened = screen->shownScale();
    struct Case {
        int width, height;
        double scale;
    };
    for (const Case& c : {Case{320, 568, 1}, Case{300, 500, 500.0 / 568}, Case{160, 568, 0.5}, Case{w, h, opened}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        SDL_SetWindowSize(window, c.width, c.height);
        screen->processEvents();
        EXPECT_DOUBLE_EQ(screen->shownScale(), c.scale);
        EXPECT_EQ(shown({300, 566}), (Rgb{255, 0, 0}));
        EXPECT_EQ(shown({300, 530}), (Rgb{255, 255, 255}));
    }
}

TEST_F(ScreenWindowTest, AnIdleWindowDrawsNothing) {
    screen->processEvents();
    screen->processEvents();
    const auto drawn = screen->framesDrawn();
    EXPECT_GT(drawn, 0u);

    // No work and a pointer that only passes over the window: nothing to draw.
    screen->processEvents();
    moveMouse({50, 50}, false);
    screen->processEvents();
    EXPECT_EQ(screen->framesDrawn(), drawn);

    // Something reached the view tree: one more frame.
    press({50, 50});
    screen->processEvents();
    EXPECT_EQ(screen->framesDrawn(), drawn + 1);
}

// The loop sleeps in the window until a timer is due, runs it, and sleeps again: a frame is
// drawn only when the timer's work changed what a window shows.
TEST_F(ScreenWindowTest, ATimerFiringDrawsAFrameOnlyWhenItsWorkChangedWhatShows) {
    auto label = make<Label>(Rect{10, 100, 200, 30});
    label->setText("3 new");
    auto aside = make<View>(Rect{0, 0, 50, 50});  // in no window, as a screen behind another tab
    auto badge = std::make_shared<Layer>();
    host->layer().addSublayer(badge);
    host->addSubview(label);
    settle();
    screen->processEvents();

    struct Case {
        const char* work;
        std::function<void()> run;
        std::uint64_t frames;
    };
    const Case cases[] = {
        {"nothing shown", [] {}, 0},
        {"a view in no window moves",
         [&] {
             aside->setFrame({10, 10, 50, 50});
         },
         0},
        {"a label's text", [&] { label->setText("4 new"); }, 1},
        {"a view's colour", [&] { host->setBackgroundColor(Color::red()); }, 1},
        {"a layer under a view",
         [&] {
             badge->setFrame({5, 5, 10, 10});
         },
         1},
        {"a view leaves the window", [&] { label->removeFromSuperview(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work);
        const auto drawn = screen->framesDrawn();
        screen->wait(0.0);  // the sleep ends: a timer is due
        c.run();
        screen->wait(0.0);
        EXPECT_EQ(screen->framesDrawn(), drawn + c.frames);
    }
}

TEST_F(ScreenWindowTest, APressHeldInPlaceIsALongPress) {
    auto target = make<View>(Rect{40, 40, 100, 100});
    bool began = false;
    target->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& r) {
        if (r.state() == GestureState::Began) began = true;
    }));
    host->addSubview(target);
    settle();

    press({90, 90});
    screen->processEvents();
    advance(0.3);
    EXPECT_FALSE(began);
    advance(0.3);
    release({90, 90});
    screen->processEvents();
    EXPECT_TRUE(began);
}

// A press that moves inside a scroll view drags its content the way the test driver's drags
// do (dragTo while held, spring-back on release); content under the press loses the touch.
TEST_F(ScreenWindowTest, PressAndMoveDragsTheScrollViewUnderIt) {
    struct Case {
        const char* what;
        std::vector<Point> path;  // press at the first, move through the rest, release at the last
        double whileHeld;         // content offset y before the release
        double atRest;            // after the release has settled
    };
    // The scroll view fills y 200...500 of the window; its content can move 280 points.
    const std::vector<Case> cases = {
        // The drag starts where the press left the slop: no jump by the slop's length.
        {"up follows the pointer", {{160, 450}, {160, 440}, {160, 300}}, 140, 140},
        {"past the top pulls, then springs back", {{160, 300}, {160, 310}, {160, 460}}, -150, 0},
        {"past the end pulls, then springs back to the end", {{160, 490}, {160, 480}, {160, 100}}, 380, 280},
        {"within the slop stays a touch", {{160, 450}, {160, 445}}, 0, 0},
        {"sideways on a vertical view stays a touch", {{160, 450}, {300, 450}}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto scroll = make<ScrollView>(Rect{0, 200, 320, 300});
        scroll->setContentSize({320, 580});
        auto button = make<Button>(Rect{0, 0, 320, 580});
        bool tapped = false;
        button->addTarget(ControlEvent::TouchUpInside, [&](Control&) { tapped = true; });
        scroll->addSubview(button);
        host->addSubview(scroll);
        settle();

        press(c.path.front());
        for (std::size_t i = 1; i < c.path.size(); ++i) moveMouse(c.path[i]);
        screen->processEvents();
        EXPECT_EQ(scroll->contentOffset().y, c.whileHeld);
        EXPECT_EQ(scroll->contentOffset().x, 0);
        release(c.path.back());
        screen->processEvents();
        settle();
        EXPECT_EQ(scroll->contentOffset().y, c.atRest);
        EXPECT_FALSE(scroll->isDragging());
        // A drag is no tap; a press that stayed a touch reaches the button.
        const bool dragged = c.whileHeld != 0 || c.atRest != 0;
        EXPECT_EQ(tapped, !dragged);
        scroll->removeFromSuperview();
    }
}

TEST_F(ScreenWindowTest, TheWheelScrollsTheScrollViewUnderThePointerWithinItsRange) {
    auto outer = make<ScrollView>(Rect{0, 0, 320, 400});
    outer->setContentSize({320, 1000});
    auto inner = make<ScrollView>(Rect{0, 0, 320, 200});
    inner->setContentSize({320, 260});
    outer->addSubview(inner);
    host->addSubview(outer);
    settle();
    struct Step {
        const char* what;
        Point at;
        float notches;  // positive: away from the user, towards the top
        double inner, outer;
    };
    const std::vector<Step> steps = {
        {"down moves the content up", {160, 100}, -1, 40, 0},
        {"further down stops at the end", {160, 100}, -3, 60, 0},
        {"at its end the inner view passes the wheel on", {160, 100}, -1, 60, 40},
        {"outside the inner view the outer one scrolls", {160, 300}, -20, 60, 600},
        {"up at the outer's top edge stops there", {160, 300}, 30, 60, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // Each step's point is in window coordinates; the inner view moves with the outer.
        wheel(s.at, s.notches);
        screen->processEvents();
        EXPECT_EQ(inner->contentOffset().y, s.inner);
        EXPECT_EQ(outer->contentOffset().y, s.outer);
    }
}

// Notches a person turns slowly up from the end of a list that hides a bar while dragged and
// goes back to its end when let go near it: the wheel is no drag, so each notch scrolls up
// and the list stays there, its bar never hidden.
TEST_F(ScreenWindowTest, SlowNotchesUpFromTheEndOfAListScrollItAndItStays) {
    class FeedLike : public ScrollViewDelegate {
      public:
        void scrollViewWillBeginDragging(ScrollView&) override { barHidden = true; }
        void scrollViewDidEndDragging(ScrollView& list, bool) override {
            barHidden = false;
            if (list.contentSize().height - list.contentOffset().y - list.bounds().height() < 50)
                list.setContentOffset(list.maximumContentOffset(), true);
        }
        bool barHidden = false;
    };
    auto feed = std::make_shared<FeedLike>();
    auto list = make<ScrollView>(Rect{0, 0, 320, 519});
    list->setContentSize({320, 1900});
    list->setDelegate(feed);
    host->addSubview(list);
    settle();
    for (int i = 0; i < 40; ++i) wheel({160, 300}, -1);
    screen->processEvents();
    ASSERT_EQ(list->contentOffset().y, 1381);

    for (int notch = 1; notch <= 3; ++notch) {
        wheel({160, 300}, 1);
        screen->processEvents();
        EXPECT_FALSE(feed->barHidden);
        advance(0.4);
        EXPECT_EQ(list->contentOffset().y, 1381 - 40 * notch);
    }
    advance(2);
    EXPECT_EQ(list->contentOffset().y, 1261);
}

// A picker's wheel in a scroll view turns under the mouse: a drag turns the wheel and leaves
// the scroll view where it is, a notch of the mouse wheel turns it one row.
TEST_F(ScreenWindowTest, ThePointerAndTheMouseWheelTurnAPickerInsideAScrollView) {
    auto rows = std::make_shared<tolvane::test::NumberedWheel>();
    auto scroll = make<ScrollView>(Rect{0, 0, 320, 500});
    scroll->setContentSize({320, 1200});
    auto picker = make<PickerView>(Rect{0, 100, 320, 216});
    picker->setDataSource(rows);
    picker->setDelegate(rows);
    scroll->addSubview(picker);
    host->addSubview(scroll);
    settle();

    // The wheel's middle row is at y 208 of the window; rows are 32 high.
    press({160, 260});
    for (double y = 250; y >= 196; y -= 6) moveMouse({160, y});
    screen->processEvents();
    foundation::RunLoop::main().advance(0.3);  // held still: no flick
    release({160, 196});
    screen->processEvents();
    foundation::RunLoop::main().advance(2);
    EXPECT_EQ(scroll->contentOffset().y, 0) << "the scroll view around the wheel does not move";
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);

    wheel({160, 208}, -1);
    screen->processEvents();
    foundation::RunLoop::main().advance(1);
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    wheel({160, 400}, -1);
    screen->processEvents();
    EXPECT_EQ(scroll->contentOffset().y, 40) << "off the wheel the scroll view scrolls";
    EXPECT_EQ(rows->picked, (std::vector<int>{2, 3}));
}

TEST_F(ScreenWindowTest, KeysGoToTheFirstResponder) {
    auto field = make<TextField>(Rect{20, 100, 280, 40});
    auto recorder = std::make_shared<ReturnRecorder>();
    field->setDelegate(recorder);
    host->addSubview(field);
    settle();

    // No text input is focused: typing reaches nothing.
    typeText("x");
    screen->processEvents();
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(field->text(), "");

    ASSERT_TRUE(field->becomeFirstResponder());
    screen->processEvents();
    EXPECT_TRUE(SDL_IsTextInputActive());

    typeText("ab");
    screen->processEvents();
    EXPECT_EQ(field->text(), "ab");

    // An IME composition shows as marked text; its keys stay with the IME.
    compose("ni", 2);
    key(SDLK_BACKSPACE);
    screen->processEvents();
    EXPECT_EQ(field->text(), "abni");
    ASSERT_TRUE(field->markedTextRange());
    EXPECT_EQ(*field->markedTextRange(), (Range{2, 2}));
    typeText("你");
    screen->processEvents();
    EXPECT_EQ(field->text(), "ab你");
    EXPECT_FALSE(field->markedTextRange());

    key(SDLK_BACKSPACE);
    screen->processEvents();
    EXPECT_EQ(field->text(), "ab");
    key(SDLK_RETURN);
    screen->processEvents();
    EXPECT_EQ(recorder->returns, 1);

    field->resignFirstResponder();
    screen->processEvents();
    EXPECT_FALSE(SDL_IsTextInputActive());
}

// While the window is open the pasteboard is the desktop's clipboard: Ctrl+V pastes what
// another program copied, Ctrl+C and the app's own copies reach the desktop.
TEST_F(ScreenWindowTest, CopyAndPasteGoThroughTheDesktopsClipboard) {
    auto field = make<TextField>(Rect{20, 100, 280, 40});
    auto password = make<TextField>(Rect{20, 160, 280, 40});
    password->setSecureTextEntry(true);
    host->addSubview(field);
    host->addSubview(password);
    settle();
    ASSERT_TRUE(field->becomeFirstResponder());
    typeText("ab");
    screen->processEvents();

    ASSERT_EQ(SDL_SetClipboardText("从别处复制 👍"), 0);
    key(SDLK_v, KMOD_LCTRL);
    key(SDLK_v);  // a plain v is a key the IME types, not a paste
    screen->processEvents();
    EXPECT_EQ(field->text(), "ab从别处复制 👍");
    EXPECT_EQ(Pasteboard::general().string(), "从别处复制 👍");

    field->setSelectedRange({2, 6});
    key(SDLK_c, KMOD_RCTRL);
    screen->processEvents();
    EXPECT_EQ(desktopClipboard(), "从别处复制 ");
    EXPECT_EQ(field->text(), "ab从别处复制 👍") << "a copy leaves the text";

    // A paste replaces the selection.
    field->setSelectedRange({0, 2});
    key(SDLK_v, KMOD_LCTRL);
    screen->processEvents();
    EXPECT_EQ(field->text(), "从别处复制 从别处复制 👍");

    // What the app copies (a label's copy menu, a post's 复制) reaches the desktop too.
    Pasteboard::general().setString("帖子的文字");
    EXPECT_EQ(desktopClipboard(), "帖子的文字");

    // A password is not copied out of its field.
    ASSERT_TRUE(password->becomeFirstResponder());
    typeText("secret");
    screen->processEvents();
    password->setSelectedRange({0, 6});
    key(SDLK_c, KMOD_LCTRL);
    screen->processEvents();
    EXPECT_EQ(desktopClipboard(), "帖子的文字");

    // Closed, the window leaves the pasteboard in process: the desktop's clipboard (kept
    // reachable here by holding the video subsystem past the window) no longer changes.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    screen.reset();
    Pasteboard::general().setString("in process");
    EXPECT_EQ(Pasteboard::general().string(), "in process");
    EXPECT_EQ(desktopClipboard(), "帖子的文字");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// The desktop's editing keys and the pointer work on the text being edited: Shift+arrows
// select, Ctrl+C/Ctrl+X copy and cut to the desktop, Home, End, Delete and Ctrl+A act, a
// double click selects a word, and a drag in a text view that could scroll selects instead.
TEST_F(ScreenWindowTest, EditingKeysAndThePointerWorkOnTheTextBeingEdited) {
    auto field = make<TextField>(Rect{20, 100, 280, 40});
    field->setText("hello world");
    auto view = make<TextView>(Rect{20, 160, 280, 80});
    view->setFont(Font::systemFont(16));
    view->setText("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight");
    host->addSubview(field);
    host->addSubview(view);
    settle();
    ASSERT_TRUE(field->becomeFirstResponder());
    screen->processEvents();

    for (int i = 0; i < 5; ++i) key(SDLK_LEFT, KMOD_LSHIFT);
    key(SDLK_c, KMOD_LCTRL);
    screen->processEvents();
    EXPECT_EQ(field->selectedRange(), (Range{6, 5}));
    EXPECT_EQ(desktopClipboard(), "world");
    key(SDLK_x, KMOD_RCTRL);
    screen->processEvents();
    EXPECT_EQ(field->text(), "hello ");
    key(SDLK_HOME);
    key(SDLK_DELETE);
    key(SDLK_END);
    key(SDLK_LEFT);
    screen->processEvents();
    EXPECT_EQ(field->text(), "ello ");
    EXPECT_EQ(field->selectedRange(), (Range{4, 0}));
    key(SDLK_a);  // a plain a is a key the IME types, not a selection
    screen->processEvents();
    EXPECT_EQ(field->selectedRange(), (Range{4, 0}));
    key(SDLK_a, KMOD_LCTRL);
    screen->processEvents();
    EXPECT_EQ(field->selectedRange(), (Range{0, 5}));

    // A double click on "ello" selects it.
    TextStyle style;
    style.font = field->font();
    const Point onWord{20 + measureText("el", style, {0, 0}).size.width, 120};
    field->setSelectedRange({5, 0});
    press(onWord);
    release(onWord);
    press(onWord, 2);
    release(onWord, 2);
    screen->processEvents();
    EXPECT_EQ(field->selectedRange(), (Range{0, 4}));

    // A drag up a text view being edited, whose lines reach below it, selects: from the end
    // of its third line back to the end of its first, nothing scrolled.
    ASSERT_GT(view->contentSize().height, view->bounds().height());
    ASSERT_TRUE(view->becomeFirstResponder());
    screen->processEvents();
    const double line = view->font().lineHeight();
    const double top = 160 + view->textContainerInset().top;
    press({250, top + 2.5 * line});
    for (double y = top + 2.5 * line; y >= top + 0.5 * line; y -= 5) moveMouse({250, y});
    release({250, top + 0.5 * line});
    screen->processEvents();
    EXPECT_EQ(view->contentOffset().y, 0) << "nothing scrolled";
    EXPECT_EQ(view->selectedRange(), (Range{3, 10}));
}

namespace {

// A delegate that keeps a field to a few characters and may refuse everything, asked the
// same for a step taken back as for a key.
class LimitedField : public TextFieldDelegate {
  public:
    std::optional<bool> shouldChangeCharactersInRange(TextField& field, Range range, const std::string& text) override {
        ++asked;
        if (refuse) return false;
        const std::string& now = field.text();
        const std::size_t kept = now.size() - std::min(range.length, now.size());
        if (kept + text.size() <= limit) return true;
        // Cut to the limit and put in by the rule itself, as the composers do.
        if (cuts && kept < limit)
            field.setText(now.substr(0, range.location) + text.substr(0, limit - kept) + now.substr(range.end()));
        return false;
    }
    std::size_t limit = 100;
    bool refuse = false;
    bool cuts = false;
    int asked = 0;
};

}  // namespace

// Ctrl+Z takes back the last step of editing (a run of typing a word at a time, a run of
// deleting, a paste, a cut), Ctrl+Shift+Z and Ctrl+Y make it again; each through the field's
// should-change rule.
TEST_F(ScreenWindowTest, UndoAndRedoTakeBackAndRemakeTypingPastingCuttingAndDeleting) {
    auto field = make<TextField>(Rect{20, 100, 280, 40});
    auto rule = std::make_shared<LimitedField>();
    field->setDelegate(rule);
    host->addSubview(field);
    settle();
    ASSERT_TRUE(field->becomeFirstResponder());
    auto steps = [&](std::initializer_list<std::pair<SDL_Keycode, std::uint16_t>> keys) {
        for (auto [code, mod] : keys) key(code, mod);
        screen->processEvents();
        return field->text();
    };
    const std::pair<SDL_Keycode, std::uint16_t> undo{SDLK_z, KMOD_LCTRL}, redo{SDLK_z, KMOD_LCTRL | KMOD_LSHIFT},
        redoY{SDLK_y, KMOD_RCTRL};

    typeText("hello world");
    screen->processEvents();
    EXPECT_EQ(steps({undo}), "hello") << "a word at a time";
    EXPECT_EQ(steps({undo}), "");
    EXPECT_FALSE(field->hasText());
    EXPECT_EQ(steps({redo}), "hello");
    EXPECT_EQ(steps({redoY}), "hello world");
    EXPECT_EQ(steps({redoY}), "hello world") << "nothing more to make again";

    // Deleting key after key is one step; what it takes back shows selected.
    EXPECT_EQ(steps({{SDLK_BACKSPACE, 0}, {SDLK_BACKSPACE, 0}, {SDLK_BACKSPACE, 0}}), "hello wo");
    EXPECT_EQ(steps({undo}), "hello world");
    EXPECT_EQ(field->selectedRange(), (Range{8, 3}));
    // A cut and a paste are a step each.
    EXPECT_EQ(steps({{SDLK_a, KMOD_LCTRL}, {SDLK_x, KMOD_LCTRL}}), "");
    ASSERT_EQ(SDL_SetClipboardText("周末"), 0);
    EXPECT_EQ(steps({{SDLK_v, KMOD_LCTRL}, {SDLK_v, KMOD_LCTRL}}), "周末周末");
    EXPECT_EQ(steps({undo}), "周末");
    EXPECT_EQ(steps({undo}), "");
    EXPECT_EQ(steps({undo}), "hello world");
    // A new edit ends what could be made again.
    typeText("!");
    screen->processEvents();
    EXPECT_EQ(steps({redo}), "!") << "typing over the selection made by undo";

    // Undo asks the rule: a refusal changes nothing, and the step stays to take back later.
    rule->refuse = true;
    rule->asked = 0;
    EXPECT_EQ(steps({undo}), "!");
    EXPECT_EQ(rule->asked, 1);
    rule->refuse = false;
    // Its limit holds for a step taken back: "hello world" is longer than it now allows.
    rule->limit = 3;
    EXPECT_EQ(steps({undo}), "!");
    rule->limit = 100;
    EXPECT_EQ(steps({undo}), "hello world");

    // A text the app sets ends what can be taken back.
    field->setText("set");
    EXPECT_EQ(steps({undo}), "set");

    // A paste the rule cut to its limit and put in itself is the step taken back.
    rule->limit = 5;
    rule->cuts = true;
    ASSERT_EQ(SDL_SetClipboardText("12345"), 0);
    EXPECT_EQ(steps({{SDLK_v, KMOD_LCTRL}}), "set12");
    EXPECT_EQ(steps({undo}), "set");
    EXPECT_EQ(steps({redo}), "set12");
}

// A field that keeps itself to a length by cutting its text when told it changed (as the
// login's phone and password fields do): what it cut belongs to the edit that overflowed it,
// so Ctrl+Z takes back that edit and the steps before it stay.
TEST_F(ScreenWindowTest, UndoTakesBackAnEditAFieldCutToItsLengthWhenToldOfIt) {
    auto field = make<TextField>(Rect{20, 100, 280, 40});
    host->addSubview(field);
    const std::size_t limit = 11;
    auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
        kTextFieldTextDidChangeNotification, foundation::Value(field), [&](const foundation::Notification&) {
            if (field->text().size() > limit) field->setText(field->text().substr(0, limit));
        });
    settle();
    ASSERT_TRUE(field->becomeFirstResponder());
    auto steps = [&](std::initializer_list<std::pair<SDL_Keycode, std::uint16_t>> keys) {
        for (auto [code, mod] : keys) key(code, mod);
        screen->processEvents();
        return field->text();
    };
    const std::pair<SDL_Keycode, std::uint16_t> undo{SDLK_z, KMOD_LCTRL}, redo{SDLK_y, KMOD_LCTRL},
        paste{SDLK_v, KMOD_LCTRL};

    typeText("138 0000");
    screen->processEvents();
    ASSERT_EQ(SDL_SetClipboardText("0000031234"), 0);
    EXPECT_EQ(steps({paste}), "138 0000000");
    EXPECT_EQ(steps({undo}), "138 0000") << "the paste as it was kept";
    EXPECT_EQ(steps({redo}), "138 0000000");
    EXPECT_EQ(steps({undo, undo}), "138");
    EXPECT_EQ(steps({redo, redo}), "138 0000000");

    // A key typed into the full field leaves nothing, and no step: the run before it stays.
    field->setText("");
    typeText("1380000 0003");
    screen->processEvents();
    EXPECT_EQ(field->text(), "1380000 000");
    EXPECT_EQ(steps({undo}), "1380000");
    EXPECT_EQ(steps({undo}), "");
    EXPECT_EQ(steps({redo}), "1380000");
    // Moved away and back, the key refused by the cut is still no step.
    EXPECT_EQ(steps({redo, {SDLK_LEFT, 0}, {SDLK_END, 0}}), "1380000 000");
    typeText("4");
    screen->processEvents();
    EXPECT_EQ(steps({undo}), "1380000");
}

// Ctrl+Home and Ctrl+End go to the whole text's ends (Shift selecting), Home and End to the
// line's; End on a line that wraps leaves the caret at that line's end, drawn there, and
// Shift+Home from there selects the line.
TEST_F(ScreenWindowTest, HomeAndEndKeepToTheCaretsLineAndCtrlGoesToTheTextsEnds) {
    host->setBackgroundColor(Color::white());
    auto view = make<TextView>(Rect{20, 100, 200, 200});
    view->setFont(Font::systemFont(16));
    const std::string first = "A weekend out with the children and their friends ";
    view->setText(first + "ends here\nsecond paragraph");
    host->addSubview(view);
    settle();
    ASSERT_TRUE(view->becomeFirstResponder());
    view->setSelectedRange({3, 0});
    screen->processEvents();
    const TextPositions positions = view->textPositions();
    const Range line = positions.lineAt(3);
    ASSERT_GT(line.location + line.length, 3u);
    ASSERT_LT(line.end(), first.size()) << "the first paragraph wraps";

    key(SDLK_END);
    screen->processEvents();
    EXPECT_EQ(view->selectedRange(), (Range{line.end(), 0}));
    // The caret shows at the end of the first line, not at the start of the second.
    const double lineY = 100 + positions.caretRect(3).midY();
    const Rect atEnd = positions.caretRect(line.end(), true);
    EXPECT_NEAR(atEnd.midY(), positions.caretRect(3).midY(), 0.5);
    const Rgb tint{static_cast<int>(Color::systemBlue().r * 255 + 0.5),
                   static_cast<int>(Color::systemBlue().g * 255 + 0.5),
                   static_cast<int>(Color::systemBlue().b * 255 + 0.5)};
    auto near = [](Rgb a, Rgb b) {
        return std::abs(a[0] - b[0]) < 16 && std::abs(a[1] - b[1]) < 16 && std::abs(a[2] - b[2]) < 16;
    };
    EXPECT_TRUE(near(shown({20 + std::min(atEnd.x(), 199.0), lineY}), tint)) << "the caret at the line's end";
    key(SDLK_HOME, KMOD_LSHIFT);
    screen->processEvents();
    EXPECT_EQ(view->selectedRange(), line) << "Shift+Home selects the line End went to the end of";

    key(SDLK_END, KMOD_LCTRL);
    screen->processEvents();
    EXPECT_EQ(view->selectedRange(), (Range{view->text().size(), 0}));
    key(SDLK_HOME, KMOD_LCTRL | KMOD_LSHIFT);
    screen->processEvents();
    EXPECT_EQ(view->selectedRange(), (Range{0, view->text().size()}));
    key(SDLK_HOME);
    key(SDLK_END, KMOD_LCTRL);
    key(SDLK_HOME);
    screen->processEvents();
    EXPECT_EQ(view->selectedRange(), (Range{first.size() + 10, 0})) << "Home alone: the last line's start";
}

// On the desktop's keyboard Ctrl with the arrows moves a word at a time (Shift selecting) and
// Ctrl with Backspace and Delete deletes one; the keys alone still go a character.
TEST_F(ScreenWindowTest, CtrlWithTheArrowsAndTheDeleteKeysGoesAWordAtATime) {
    auto field = make<TextField>(Rect{20, 100, 280, 40});
    host->addSubview(field);
    field->setText("你好 after school today");
    settle();
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setSelectedRange({21, 0});
    key(SDLK_LEFT, KMOD_LCTRL);
    screen->processEvents();
    EXPECT_EQ(field->selectedRange(), (Range{16, 0}));
    key(SDLK_LEFT, KMOD_RCTRL);
    key(SDLK_LEFT, KMOD_LCTRL);
    screen->processEvents();
    EXPECT_EQ(field->selectedRange(), (Range{3, 0}));
    key(SDLK_RIGHT, KMOD_LCTRL | KMOD_LSHIFT);
    screen->processEvents();
    EXPECT_EQ(field->selectedRange(), (Range{3, 5}));
    key(SDLK_LEFT);
    key(SDLK_LEFT);
    screen->processEvents();
    EXPECT_EQ(field->selectedRange(), (Range{2, 0})) << "Left alone: to the selection's start, then a character";
    key(SDLK_BACKSPACE, KMOD_LCTRL);
    screen->processEvents();
    EXPECT_EQ(field->text(), " after school today");
    key(SDLK_DELETE, KMOD_LCTRL);
    screen->processEvents();
    EXPECT_EQ(field->text(), " school today");
}

// Tab goes to the next field of a form (the next that shows and takes typing, in reading
// order), Shift+Tab back; Return too where the field's return key says "next".
TEST_F(ScreenWindowTest, TabAndANextReturnKeyGoToTheFormsNextField) {
    auto title = make<TextField>(Rect{10, 60, 300, 44});
    auto hidden = make<TextField>(Rect{10, 110, 300, 30});
    hidden->setHidden(true);
    auto content = make<TextView>(Rect{5, 150, 310, 100});
    auto name = make<TextField>(Rect{10, 300, 140, 30});
    auto phone = make<TextField>(Rect{170, 300, 140, 30});
    // Added out of order: the order is where they show.
    for (const auto& v : std::vector<std::shared_ptr<View>>{phone, content, hidden, name, title}) host->addSubview(v);
    settle();
    ASSERT_TRUE(title->becomeFirstResponder());
    key(SDLK_TAB);
    screen->processEvents();
    EXPECT_TRUE(content->isFirstResponder()) << "from the title to its content, past the hidden field";
    typeText("正文");
    key(SDLK_TAB);
    screen->processEvents();
    EXPECT_EQ(content->text(), "正文") << "Tab types nothing";
    EXPECT_TRUE(name->isFirstResponder());
    key(SDLK_TAB);
    screen->processEvents();
    EXPECT_TRUE(phone->isFirstResponder()) << "left to right along a row";
    key(SDLK_TAB);
    screen->processEvents();
    EXPECT_TRUE(phone->isFirstResponder()) << "the last field stays";
    key(SDLK_TAB, KMOD_LSHIFT);
    key(SDLK_TAB, KMOD_LSHIFT);
    screen->processEvents();
    EXPECT_TRUE(content->isFirstResponder());

    // Return: on with a "next" return key, not with another.
    ASSERT_TRUE(title->becomeFirstResponder());
    key(SDLK_RETURN);
    screen->processEvents();
    EXPECT_TRUE(title->isFirstResponder());
    name->setReturnKeyType(ReturnKeyType::Next);
    ASSERT_TRUE(name->becomeFirstResponder());
    key(SDLK_RETURN);
    screen->processEvents();
    EXPECT_TRUE(phone->isFirstResponder());
    // A delegate that refuses the return keeps the caret where it is.
    auto recorder = std::make_shared<ReturnRecorder>();
    name->setDelegate(recorder);
    ASSERT_TRUE(name->becomeFirstResponder());
    key(SDLK_RETURN);
    screen->processEvents();
    EXPECT_EQ(recorder->returns, 1);
    EXPECT_TRUE(name->isFirstResponder());
}

TEST_F(ScreenWindowTest, KeysReachAnInputOnlyWhileTheKeyboardIsUpForIt) {
    // First responders that bring no keyboard up: what is typed must not land in them.
    auto picked = make<TextField>(Rect{20, 100, 280, 40});
    picked->setInputView(make<View>(Rect{0, 0, 320, 216}));
    auto readOnly = make<TextView>(Rect{20, 160, 280, 80});
    readOnly->setEditable(false);
    readOnly->setSelectable(true);
    host->addSubview(picked);
    host->addSubview(readOnly);
    settle();
    struct Case {
        const char* what;
        TextInput* input;
        View* view;
    };
    for (const Case& c : {Case{"a field with its own input view", picked.get(), picked.get()},
                          Case{"a text view that cannot be edited", readOnly.get(), readOnly.get()}}) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.view->becomeFirstResponder());
        ASSERT_FALSE(Keyboard::shared().isVisible());
        screen->processEvents();
        EXPECT_FALSE(SDL_IsTextInputActive());
        typeText("ab");
        key(SDLK_RETURN);
        key(SDLK_BACKSPACE);
        screen->processEvents();
        EXPECT_EQ(c.input->inputText(), "");
    }
}

// An alert or an action sheet shown over a form is what the person answers: the field
// being edited under it takes no typing, deleting, undoing nor Tab until it goes. An alert
// leaves the keyboard up; a sheet puts it down as it opens, so the person taps the field
// again after it.
TEST_F(ScreenWindowTest, KeysDoNotReachAFieldUnderAnAlertOrAnActionSheet) {
    auto title = make<TextField>(Rect{20, 100, 280, 40});
    auto content = make<TextView>(Rect{20, 160, 280, 80});
    host->addSubview(title);
    host->addSubview(content);
    settle();
    ASSERT_TRUE(title->becomeFirstResponder());
    typeText("plans");
    screen->processEvents();
    auto alert = make<AlertView>(Rect{}, "提示", "是否要退出?", std::weak_ptr<AlertViewDelegate>(), "取消",
                                 std::vector<std::string>{"确定"});
    auto sheet = make<ActionSheet>(Rect{}, "", std::weak_ptr<ActionSheetDelegate>(), "取消", std::nullopt,
                                   std::vector<std::string>{"拍照"});
    struct Case {
        const char* what;
        std::function<void()> show;
        std::function<void()> dismiss;
        bool keepsKeyboard;
    };
    for (const Case& c :
         {Case{"an alert", [&] { alert->show(); }, [&] { alert->dismissWithClickedButtonIndex(0, false); }, true},
          Case{"an action sheet", [&] { sheet->showInView(host); },
               [&] { sheet->dismissWithClickedButtonIndex(0, false); }, false}}) {
        SCOPED_TRACE(c.what);
        c.show();
        typeText("x");
        key(SDLK_BACKSPACE);
        key(SDLK_z, KMOD_LCTRL);
        key(SDLK_TAB);
        screen->processEvents();
        EXPECT_EQ(title->text(), "plans");
        EXPECT_EQ(title->isFirstResponder(), c.keepsKeyboard);
        EXPECT_FALSE(content->isFirstResponder());
        c.dismiss();
        settle();
        if (!c.keepsKeyboard) {
            ASSERT_TRUE(title->becomeFirstResponder());
        }
        typeText("!");
        screen->processEvents();
        EXPECT_EQ(title->text(), "plans!") << "gone, it gives the keys back";
        key(SDLK_BACKSPACE);
        screen->processEvents();
    }
}

// Escape and Alt+Left go back from a pushed screen as its bar's back button does, from a
// field being edited too, whose Left alone stays the field's.
TEST_F(ScreenWindowTest, EscapeAndAltLeftGoBackFromAPushedScreen) {
    auto root = make<ViewController>();
    root->setTitle("设置");
    auto nav = make<NavigationController>(root);
    show(nav);
    struct Case {
        const char* what;
        SDL_Keycode code;
        std::uint16_t mod;
    };
    for (const Case& c : {Case{"Escape", SDLK_ESCAPE, KMOD_NONE}, Case{"Alt+Left", SDLK_LEFT, KMOD_LALT}}) {
        SCOPED_TRACE(c.what);
        auto page = make<ViewController>();
        nav->pushViewController(page, false);
        auto field = make<TextField>(Rect{20, 100, 280, 40});
        page->view()->addSubview(field);
        field->setText("ab");
        settle();
        ASSERT_TRUE(field->becomeFirstResponder());
        key(SDLK_LEFT);
        screen->processEvents();
        ASSERT_EQ(nav->topViewController(), page);
        EXPECT_EQ(field->selectedRange(), Range(1, 0)) << "Left moved the caret";
        key(c.code, c.mod);
        screen->processEvents();
        settle();
        EXPECT_EQ(nav->topViewController(), root);
    }
    key(SDLK_ESCAPE);
    key(SDLK_LEFT, KMOD_LALT);
    screen->processEvents();
    EXPECT_EQ(nav->topViewController(), root) << "the root has no way back";
}

// A modal view over a pushed screen keeps Escape and Alt+Left from it as the window delivers
// them: the key goes to the modal view alone (its cancel), never to the screen underneath.
TEST_F(ScreenWindowTest, EscapeAndAltLeftStayWithAModalViewOverAPushedScreen) {
    class Popup : public View, public EscapeKeyTaker {
      public:
        using View::View;
        bool isModal() const override { return true; }
        bool escapeKeyPressed() override {
            removeFromSuperview();
            return true;
        }
    };
    auto root = make<ViewController>();
    auto nav = make<NavigationController>(root);
    show(nav);
    auto page = make<ViewController>();
    nav->pushViewController(page, false);
    settle();
    auto popup = make<Popup>(Rect{40, 200, 240, 120});
    window->addSubview(popup);
    key(SDLK_LEFT, KMOD_LALT);
    screen->processEvents();
    settle();
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_TRUE(popup->superview());
    key(SDLK_ESCAPE);
    screen->processEvents();
    settle();
    EXPECT_EQ(nav->topViewController(), page) << "the screen stays";
    EXPECT_FALSE(popup->superview()) << "the popup closed";
    key(SDLK_ESCAPE);
    screen->processEvents();
    settle();
    EXPECT_EQ(nav->topViewController(), root) << "with nothing over it, the screen goes back";
}

// As the main loop's waiter the window sleeps in SDL's wait; work posted from another thread
// must wake it.
TEST_F(ScreenWindowTest, WorkPostedFromAnotherThreadWakesTheLoopAsleepInTheWindow) {
    auto& loop = foundation::RunLoop::main();
    loop.setWaiter(screen.get());
    std::mutex mutex;
    std::condition_variable finished;
    bool ran = false;
    bool done = false;
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        foundation::dispatchAsyncMain([&] {
            ran = true;
            foundation::RunLoop::main().stop();
        });
    });
    // A guard: a lost wake-up ends the wait through a closed window instead of hanging.
    std::thread guard([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    loop.run();
    loop.setWaiter(nullptr);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_all();
    poster.join();
    guard.join();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(screen->isClosed());
}

TEST_F(ScreenWindowTest, ClosingTheWindowStopsTheLoop) {
    auto& loop = foundation::RunLoop::main();
    loop.setWaiter(screen.get());
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = screen->windowId();
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    loop.run();
    loop.setWaiter(nullptr);
    EXPECT_TRUE(screen->isClosed());
}

// Left to itself SDL puts the window's surface behind an OpenGL renderer, which loads the
// GL driver (without a GPU, a software rasteriser and its compiler: some 100 MB resident)
// for a copy the plain surface does as well. Nothing in the environment asks for either here.
TEST(ScreenWindowSurfaceTest, DrawsThroughTheWindowsOwnSurfaceWithoutAGpuRenderer) {
    tolvane::test::useOffscreenVideo();
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    SDL_Renderer* renderer = nullptr;
    std::uint64_t frames = 0;
    {
        auto opened = window::ScreenWindow::open();
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        std::unique_ptr<window::ScreenWindow> screen = std::move(opened).value();
        // SDL chooses how to back the window's surface when the first frame asks for it.
        screen->processEvents();
        frames = screen->framesDrawn();
        renderer = SDL_GetRenderer(SDL_GetWindowFromID(screen->windowId()));
    }
    tolvane::test::useOffscreenVideo();
    EXPECT_GT(frames, 0u);
    EXPECT_EQ(renderer, nullptr);
}
