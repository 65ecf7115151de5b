#include "window/ScreenWindow.h"

#include <SDL.h>
#include <cairo.h>
#include <fmt/core.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string_view>
#include <thread>

#include "foundation/Strings.h"
#include "ui/Application.h"
#include "ui/BackKey.h"
#include "ui/DesktopInput.h"
#include "ui/Device.h"
#include "ui/DisplayChanges.h"
#include "ui/EscapeKey.h"
#include "ui/Image.h"
#include "ui/Keyboard.h"
#include "ui/Pasteboard.h"
#include "ui/Rendering.h"
#include "ui/Responder.h"
#include "ui/TextInput.h"
#include "ui/TextKeys.h"
#include "ui/Window.h"

namespace window {

namespace {

// The key of the desktop keyboard that edits text, if `keysym` is one.
std::optional<ui::TextKey> textKey(const SDL_Keysym& keysym) {
    const bool control = (keysym.mod & KMOD_CTRL) != 0 && (keysym.mod & (KMOD_ALT | KMOD_GUI)) == 0;
    if (control) {
        switch (keysym.sym) {
            case SDLK_a: return ui::TextKey::SelectAll;
            case SDLK_c: return ui::TextKey::Copy;
            case SDLK_x: return ui::TextKey::Cut;
            case SDLK_v: return ui::TextKey::Paste;
            case SDLK_z: return (keysym.mod & KMOD_SHIFT) != 0 ? ui::TextKey::Redo : ui::TextKey::Undo;
            case SDLK_y: return ui::TextKey::Redo;
            case SDLK_HOME: return ui::TextKey::TextStart;
            case SDLK_END: return ui::TextKey::TextEnd;
            case SDLK_LEFT: return ui::TextKey::WordLeft;
            case SDLK_RIGHT: return ui::TextKey::WordRight;
            case SDLK_BACKSPACE: return ui::TextKey::DeleteWordBackward;
            case SDLK_DELETE: return ui::TextKey::DeleteWordForward;
            default: break;
        }
    }
    switch (keysym.sym) {
        case SDLK_TAB: return ui::TextKey::Tab;
        case SDLK_LEFT: return ui::TextKey::Left;
        case SDLK_RIGHT: return ui::TextKey::Right;
        case SDLK_UP: return ui::TextKey::Up;
        case SDLK_DOWN: return ui::TextKey::Down;
        case SDLK_HOME: return ui::TextKey::Home;
        case SDLK_END: return ui::TextKey::End;
        case SDLK_BACKSPACE: return ui::TextKey::Backspace;
        case SDLK_DELETE: return ui::TextKey::Delete;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return ui::TextKey::Return;
        default: return std::nullopt;
    }
}

// UTF-16 units of the first `codePoints` code points of `text` (SDL counts an IME's caret
// in code points; the text system in UTF-16 units).
std::size_t unitsOfCodePoints(std::string_view text, long codePoints) {
    std::size_t bytes = 0;
    for (long i = 0; i < codePoints && bytes < text.size(); ++i) {
        ++bytes;
        while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) ++bytes;
    }
    return foundation::utf16Length(text.substr(0, bytes));
}

// Window pixels per point that show the whole screen of `points` in `room` pixels: the
// device's own 2 when it fits, else 1, else (a window made smaller than the screen) the
// largest that fits, so that nothing of the screen is cut off.
double fittingScale(ui::Size points, double deviceScale, double roomWidth, double roomHeight) {
    const auto fits = [&](double scale) {
        return points.width * scale <= roomWidth + 0.5 && points.height * scale <= roomHeight + 0.5;
    };
    if (deviceScale >= 2 && fits(2)) return 2;
    if (fits(1) || points.width <= 0 || points.height <= 0) return 1;
    const double scale = std::min(roomWidth / points.width, roomHeight / points.height);
    return scale > 0 ? scale : 1;
}

}  // namespace

struct ScreenWindow::Impl {
    SDL_Window* window = nullptr;
    double scale = 1;
    std::uint32_t wakeEvent = 0;
    std::thread::id loopThread = std::this_thread::get_id();
    // One wake event in SDL's queue at a time is enough.
    std::atomic<bool> wakeQueued{false};
    // Input reached the view tree or the window was uncovered: draw whatever the tree says.
    bool dirty = true;
    // Work was posted from the loop's own thread while it was not asleep.
    bool posted = false;
    // The key window the last frame showed.
    std::weak_ptr<ui::Window> shown;
    bool closed = false;
    bool textInputOn = false;
    SDL_Rect textInputPlace{};
    std::uint64_t frames = 0;
    // The surface the last frame was drawn straight into, as it was then: while SDL hands out
    // the same one, its pixels still hold that frame, and the next is drawn over it.
    struct DrawnInPlace {
        SDL_Surface* surface = nullptr;
        void* pixels = nullptr;
        int w = 0, h = 0, pitch = 0;
        bool operator==(const DrawnInPlace&) const = default;
    } inPlace;

    // The press under way and the wheel: who takes them is the UI layer's rule.
    ui::DesktopPointer pointer;

    ~Impl() {
        if (window != nullptr) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // A window position (SDL's coordinates) in the key window's points.
    ui::Point pointIn(const ui::Window& keyWindow, double x, double y) const {
        ui::Rect frame = keyWindow.frame();
        return {x / scale - frame.origin.x, y / scale - frame.origin.y};
    }

    // A desktop may make the window smaller than it asked for (a tiling window manager, a
    // person's resize): the screen is then drawn at a scale that still shows all of it.
    void fitScale() {
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        const double fitted =
            fittingScale(ui::Device::current().screenSize(), ui::Device::current().screenScale(), width, height);
        if (fitted == scale) return;
        // A press under way was measured at the old scale.
        cancelPress();
        scale = fitted;
    }

    // --- Drawing ---

    // A frame is drawn only when something it shows may have changed: input or an uncovered
    // window, a change in the view tree (ui::takeDisplayChange), or another key window. A
    // timer or a posted task that changes nothing on screen draws nothing.
    bool needsFrame() {
        const bool changed = ui::takeDisplayChange();
        return dirty || changed || ui::Window::keyWindow() != shown.lock();
    }

    // A key window that fills the surface exactly is drawn straight into it, the frame's
    // pixels never copied: Cairo's ARGB32 is SDL's ARGB8888 and, its top byte unused,
    // XRGB8888 (RGB888).
    bool drawInPlace(ui::Window& keyWindow, SDL_Surface* target) {
        const Uint32 format = target->format->format;
        if (format != SDL_PIXELFORMAT_RGB888 && format != SDL_PIXELFORMAT_ARGB8888) return false;
        const ui::Rect at = keyWindow.frame();
        if (std::lround(at.origin.x * scale) != 0 || std::lround(at.origin.y * scale) != 0) return false;
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
        const DrawnInPlace now{target, target->pixels, target->w, target->h, target->pitch};
        const bool drawn = ui::renderViewInto(keyWindow, scale, static_cast<unsigned char*>(target->pixels), target->w,
                                              target->h, target->pitch, inPlace == now);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        inPlace = drawn ? now : DrawnInPlace{};
        return drawn;
    }

    void draw() {
        dirty = false;
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (target == nullptr) return;
        bool drawn = false;  // the key window's picture is on the surface
        auto keyWindow = ui::Window::keyWindow();
        if (keyWindow) drawn = drawInPlace(*keyWindow, target);
        // Drawn any other way, the surface holds no frame to draw over.
        if (!drawn) inPlace = {};
        if (keyWindow && !drawn) {
            ui::Image frame = ui::renderView(*keyWindow, scale);
            cairo_surface_t* pixels = frame.surface();
            if (pixels != nullptr && cairo_surface_status(pixels) == CAIRO_STATUS_SUCCESS) {
                cairo_surface_flush(pixels);
                // Cairo's ARGB32 is one native-endian 32-bit word per pixel, as SDL's ARGB8888 and,
                // its top byte unused, XRGB8888 (RGB888). Told as the surface's own format, the
                // blit is a plain copy instead of a conversion pixel by pixel.
                const Uint32 surfaceFormat = target->format->format;
                const Uint32 format =
                    surfaceFormat == SDL_PIXELFORMAT_RGB888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
                SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
                    cairo_image_surface_get_data(pixels), cairo_image_surface_get_width(pixels),
                    cairo_image_surface_get_height(pixels), 32, cairo_image_surface_get_stride(pixels), format);
                if (source != nullptr) {
                    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
                    ui::Rect at = keyWindow->frame();
                    SDL_Rect place{static_cast<int>(std::lround(at.origin.x * scale)),
                                   static_cast<int>(std::lround(at.origin.y * scale)), source->w, source->h};
                    const bool covers = place.x <= 0 && place.y <= 0 && place.x + place.w >= target->w &&
                                        place.y + place.h >= target->h;
                    // The surface is wiped black first only where the picture leaves some of it.
                    if (!covers) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
                    SDL_BlitSurface(source, nullptr, target, &place);
                    SDL_FreeSurface(source);
                    drawn = true;
                }
            }
        }
        if (!drawn) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        SDL_UpdateWindowSurface(window);
        ++frames;
        shown = keyWindow;
        // What the frame's own layout changed is in the frame.
        ui::takeDisplayChange();
    }

    // Keyboard text flows only while a text input is the first responder; the IME's
    // candidates sit under it.
    void syncTextInput() {
        std::shared_ptr<ui::Responder> holder;
        ui::TextInput* input = ui::textInputTakingKeys(holder);
        auto keyWindow = ui::Window::keyWindow();
        if (input == nullptr || !keyWindow) {
            if (textInputOn) SDL_StopTextInput();
            textInputOn = false;
            return;
        }
        ui::View& view = input->textInputView();
        ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
        ui::Rect at = keyWindow->frame();
        SDL_Rect place{static_cast<int>(std::lround((r.origin.x + at.origin.x) * scale)),
                       static_cast<int>(std::lround((r.origin.y + at.origin.y) * scale)),
                       static_cast<int>(std::lround(r.size.width * scale)),
                       static_cast<int>(std::lround(r.size.height * scale))};
        if (!textInputOn || !SDL_RectEquals(&place, &textInputPlace)) SDL_SetTextInputRect(&place);
        textInputPlace = place;
        if (!textInputOn) SDL_StartTextInput();
        textInputOn = true;
    }

    // --- The pointer ---

    void press(double x, double y, int clicks) {
        auto keyWindow = ui::Window::keyWindow();
        if (!keyWindow) return;
        pointer.press(*keyWindow, pointIn(*keyWindow, x, y), clicks);
        dirty = true;
    }

    void move(double x, double y) {
        auto keyWindow = ui::Window::keyWindow();
        if (!keyWindow || !pointer.isPressed()) return;
        pointer.move(pointIn(*keyWindow, x, y));
        dirty = true;
    }

    void release(double x, double y) {
        auto keyWindow = ui::Window::keyWindow();
        if (!pointer.isPressed()) return;
        // A window that stopped being key mid-press: the press ends where it last was.
        if (keyWindow) pointer.release(pointIn(*keyWindow, x, y));
        else pointer.cancel();
        dirty = true;
    }

    // The window lost the pointer in mid-press (focus went elsewhere).
    void cancelPress() {
        if (!pointer.isPressed()) return;
        pointer.cancel();
        dirty = true;
    }

    void wheel(double x, double y, double stepsX, double stepsY) {
        auto keyWindow = ui::Window::keyWindow();
        if (!keyWindow) return;
        if (pointer.turnWheel(*keyWindow, pointIn(*keyWindow, x, y), stepsX, stepsY)) dirty = true;
    }

    // --- The keyboard ---

    void typed(std::string_view text) {
        std::shared_ptr<ui::Responder> holder;
        ui::TextInput* input = ui::textInputTakingKeys(holder);
        if (input == nullptr || text.empty()) return;
        dirty = true;
        ui::typeText(*input, text);
    }

    void composing(std::string_view text, long start, long length) {
        std::shared_ptr<ui::Responder> holder;
        ui::TextInput* input = ui::textInputTakingKeys(holder);
        if (input == nullptr) return;
        if (text.empty() && !input->markedTextRange()) return;
        dirty = true;
        // Empty text ends the composition without a choice (the IME was dismissed).
        const std::size_t caret = unitsOfCodePoints(text, std::max(0L, start));
        const std::size_t end = unitsOfCodePoints(text, std::max(0L, start) + std::max(0L, length));
        input->setMarkedText(std::string(text), ui::Range(caret, end - caret));
    }

    void key(const SDL_Keysym& keysym) {
        const SDL_Keycode code = keysym.sym;
        if (code == SDLK_ESCAPE) {
            if (auto window = ui::Window::keyWindow(); window && ui::deliverEscapeKey(*window)) dirty = true;
            return;
        }
        // Alt+Left goes back, as in a desktop browser, even from a text being edited.
        const bool altOnly = (keysym.mod & KMOD_ALT) != 0 && (keysym.mod & (KMOD_CTRL | KMOD_GUI | KMOD_SHIFT)) == 0;
        if (code == SDLK_LEFT && altOnly) {
            if (auto window = ui::Window::keyWindow(); window && ui::deliverBackKey(*window)) dirty = true;
            return;
        }
        std::shared_ptr<ui::Responder> holder;
        ui::TextInput* input = ui::textInputTakingKeys(holder);
        const auto edit = textKey(keysym);
        // While a composition shows, these keys belong to the IME (pressTextKey leaves them).
        if (input == nullptr || !edit) return;
        // The pasteboard holds the desktop's clipboard while the window is open; a password
        // never leaves its field.
        if (ui::pressTextKey(*input, *edit, (keysym.mod & KMOD_SHIFT) != 0)) dirty = true;
    }

    // --- Events ---

    void close() {
        if (closed) return;
        closed = true;
        cancelPress();
        foundation::RunLoop::main().stop();
    }

    bool ours(std::uint32_t id) const { return id == 0 || id == SDL_GetWindowID(window); }

    void handle(SDL_Event& event) {
        if (event.type == wakeEvent) {
            // The loop runs what was posted; what that changes on screen counts as a change.
            wakeQueued = false;
            return;
        }
        switch (event.type) {
            case SDL_QUIT: close(); break;
            case SDL_WINDOWEVENT:
                if (!ours(event.window.windowID)) break;
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: close(); break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: cancelPress(); break;
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_RESTORED: dirty = true; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        // SDL makes the surface anew for the next frame, holding nothing drawn,
                        // and it may lie where the last one did: it is not drawn over.
                        inPlace = {};
                        dirty = true;
                        fitScale();
                        break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (ours(event.button.windowID) && event.button.button == SDL_BUTTON_LEFT) {
                    press(event.button.x, event.button.y, event.button.clicks);
                }
                break;
            case SDL_MOUSEMOTION:
                if (ours(event.motion.windowID) && (event.motion.state & SDL_BUTTON_LMASK) != 0) {
                    move(event.motion.x, event.motion.y);
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (ours(event.button.windowID) && event.button.button == SDL_BUTTON_LEFT) {
                    release(event.button.x, event.button.y);
                }
                break;
            case SDL_MOUSEWHEEL: {
                if (!ours(event.wheel.windowID)) break;
                double flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
                wheel(event.wheel.mouseX, event.wheel.mouseY, flip * event.wheel.preciseX, flip * event.wheel.preciseY);
                break;
            }
            case SDL_TEXTINPUT:
                if (ours(event.text.windowID)) typed(event.text.text);
                break;
            case SDL_TEXTEDITING:
                if (ours(event.edit.windowID)) composing(event.edit.text, event.edit.start, event.edit.length);
                break;
            case SDL_TEXTEDITING_EXT:
                if (ours(event.editExt.windowID) && event.editExt.text != nullptr) {
                    composing(event.editExt.text, event.editExt.start, event.editExt.length);
                }
                SDL_free(event.editExt.text);
                break;
            case SDL_KEYDOWN:
                if (ours(event.key.windowID)) key(event.key.keysym);
                break;
            default: break;
        }
    }

    void drain() {
        SDL_Event event;
        while (SDL_PollEvent(&event) == 1) handle(event);
    }
};

foundation::Result<std::unique_ptr<ScreenWindow>> ScreenWindow::open(const std::string& title) {
    // Long compositions (Chinese phrases) arrive whole rather than cut at 32 bytes.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // The frame is drawn on the CPU and copied whole: SDL's plain window surface (X shared
    // memory) shows it as well as a GPU texture would. Left to itself SDL would put the
    // surface behind an OpenGL renderer, which loads the GL driver and, without a GPU, a
    // software rasteriser and its compiler: some 100 MB resident for a copy per frame. The
    // environment (SDL_FRAMEBUFFER_ACCELERATION) still overrides this.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return foundation::Error("window", 1, fmt::format("cannot start the video: {}", SDL_GetError()));
    }
    auto impl = std::make_unique<Impl>();
    const ui::Size points = ui::Device::current().screenSize();
    impl->scale = ui::Device::current().screenScale() >= 2 ? 2 : 1;
    SDL_Rect usable;
    if (impl->scale == 2 && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        // A display too small even at scale 1 gets that size: its window manager may then
        // make the window smaller, and the scale follows (fitScale).
        impl->scale = std::max(1.0, fittingScale(points, 2, usable.w, usable.h));
    }
    const int width = static_cast<int>(std::lround(points.width * impl->scale));
    const int height = static_cast<int>(std::lround(points.height * impl->scale));
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                    SDL_WINDOW_SHOWN);
    if (impl->window == nullptr) {
        return foundation::Error("window", 2, fmt::format("cannot open a window: {}", SDL_GetError()));
    }
    impl->wakeEvent = SDL_RegisterEvents(1);
    if (impl->wakeEvent == static_cast<std::uint32_t>(-1)) {
        return foundation::Error("window", 3, "SDL has no event type left for waking the window");
    }
    // SDL starts with text input on; it stays off until a text input is the first responder.
    SDL_StopTextInput();
    // What the app copies goes to the desktop's clipboard, and what other programs copied
    // there is what it pastes.
    ui::Pasteboard::setDesktopClipboard({[] {
                                             std::string text;
                                             if (SDL_HasClipboardText() == SDL_TRUE) {
                                                 char* got = SDL_GetClipboardText();
                                                 if (got != nullptr) text = got;
                                                 SDL_free(got);
                                             }
                                             return text;
                                         },
                                         [](const std::string& text) { SDL_SetClipboardText(text.c_str()); }});
    return std::unique_ptr<ScreenWindow>(new ScreenWindow(std::move(impl)));
}

ScreenWindow::ScreenWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ScreenWindow::~ScreenWindow() {
    // A press under way when the window goes ends as a cancelled touch or a finished drag.
    impl_->cancelPress();
    if (impl_->textInputOn) SDL_StopTextInput();
    ui::Pasteboard::setDesktopClipboard({});
}

double ScreenWindow::shownScale() const { return impl_->scale; }
std::uint32_t ScreenWindow::windowId() const { return SDL_GetWindowID(impl_->window); }
bool ScreenWindow::isClosed() const { return impl_->closed; }
std::uint64_t ScreenWindow::framesDrawn() const { return impl_->frames; }

void ScreenWindow::processEvents() {
    impl_->drain();
    impl_->syncTextInput();
    if (impl_->needsFrame()) impl_->draw();
}

void ScreenWindow::wait(std::optional<double> seconds) {
    Impl& d = *impl_;
    d.syncTextInput();
    d.posted = false;
    if (d.needsFrame()) d.draw();
    // Drawing lays the tree out, which may post work: run it before sleeping.
    if (d.posted) return;
    SDL_Event event;
    int got = 0;
    if (seconds) {
        got = SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(std::min(*seconds, 3600.0) * 1000)));
        // The timer or delayed task is due: the loop runs it next.
        if (got == 0) return;
    } else {
        got = SDL_WaitEvent(&event);
        if (got == 0) {
            fmt::print(stderr, "window: waiting for events failed: {}\n", SDL_GetError());
            d.close();
            return;
        }
    }
    d.handle(event);
    d.drain();
}

void ScreenWindow::wake() {
    // The loop's own thread is not asleep when it posts: the next wait() sees the mark.
    if (std::this_thread::get_id() == impl_->loopThread) {
        impl_->posted = true;
        return;
    }
    if (impl_->wakeQueued.exchange(true)) return;
    SDL_Event event{};
    event.type = impl_->wakeEvent;
    if (SDL_PushEvent(&event) != 1) impl_->wakeQueued = false;
}

}  // namespace window
