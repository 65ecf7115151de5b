#pragma once
// The window's tests run without a display: SDL's offscreen driver, and its plain software
// framebuffer rather than an OpenGL texture one (no GPU driver is loaded, and the tests read
// the very pixels the window shows).

#include <cstdlib>

namespace tolvane::test {

inline void useOffscreenVideo() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
}

}  // namespace tolvane::test
