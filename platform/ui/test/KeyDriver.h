#pragma once
// Keys of the desktop keyboard that the on-screen window hands to the app, for tests.

#include "ui/TextKeys.h"

namespace ui::test {

// The Escape key, as the on-screen window delivers it to the key window. Whether a screen
// took it.
bool pressEscape();
// Alt+Left, as the on-screen window delivers it (ui/BackKey.h).
bool pressBackKey();

// A key that edits text (with Shift held when `shift`), as the on-screen window delivers it:
// to the input being edited while the keyboard is up for it. False when it reached none or
// changed nothing.
bool pressKey(TextKey key, bool shift = false);

}  // namespace ui::test
