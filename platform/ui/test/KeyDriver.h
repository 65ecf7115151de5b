#pragma once
// Keys of the desktop keyboard that the on-screen window hands to the app, for tests.

namespace ui::test {

// The Escape key, as the on-screen window delivers it to the key window. Whether a screen
// took it.
bool pressEscape();

}  // namespace ui::test
