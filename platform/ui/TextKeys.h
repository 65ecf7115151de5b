#pragma once
// The keys of a desktop keyboard that edit text, and the input they reach. A phone's own
// keyboard types, deletes backward and returns; a desktop's also moves the caret (the
// arrows, Home, End), selects (with Shift, Ctrl+A), deletes forward and copies, cuts and
// pastes (Ctrl+C, Ctrl+X, Ctrl+V). The on-screen window and the test driver both deliver
// them here.

#include <memory>

namespace ui {

class Responder;
class TextInput;

enum class TextKey { Left, Right, Up, Down, Home, End, Backspace, Delete, Return, SelectAll, Copy, Cut, Paste };

// The input a key reaches: the first responder when it takes text and the keyboard is up for
// it over the key window (as on the phone, nothing types into an input while no keyboard
// shows for it). `holder` keeps it alive. nullptr when there is none.
TextInput* textInputTakingKeys(std::shared_ptr<Responder>& holder);

// What `key` does to `input`: Shift (`shift`) extends the selection with the keys that move
// the caret. While a composition shows the keys are the IME's and do nothing here. False
// when the key changed nothing.
bool pressTextKey(TextInput& input, TextKey key, bool shift = false);

}  // namespace ui
