#pragma once
// The keys of a desktop keyboard that edit text, and the input they reach. A phone's own
// keyboard types, deletes backward and returns; a desktop's also moves the caret (the
// arrows, Home, End, and Ctrl+Home, Ctrl+End to the whole text's ends, Ctrl+Left and
// Ctrl+Right a word at a time), selects (with Shift, Ctrl+A), deletes forward, a word at a time
// (Ctrl+Backspace, Ctrl+Delete), copies, cuts and pastes (Ctrl+C, Ctrl+X, Ctrl+V), takes edits
// back and makes them again (Ctrl+Z; Ctrl+Shift+Z or Ctrl+Y) and goes from one field of a
// form to the next (Tab; Shift+Tab back). The on-screen window and the test driver both
// deliver them here.

#include <memory>

namespace ui {

class Responder;
class TextInput;

enum class TextKey {
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    TextStart,
    TextEnd,
    WordLeft,
    WordRight,
    Backspace,
    Delete,
    DeleteWordBackward,
    DeleteWordForward,
    Return,
    Tab,
    SelectAll,
    Copy,
    Cut,
    Paste,
    Undo,
    Redo
};

// The input a key reaches: the first responder when it takes text and the keyboard is up for
// it over the key window (as on the phone, nothing types into an input while no keyboard
// shows for it). `holder` keeps it alive. nullptr when there is none.
TextInput* textInputTakingKeys(std::shared_ptr<Responder>& holder);

// What `key` does to `input`: Shift (`shift`) extends the selection with the keys that move
// the caret, and takes Tab back to the field before. Return, where a field's return key says
// "next" and the field let it, goes on to the next field as Tab does. While a composition
// shows the keys are the IME's and do nothing here. False when the key changed nothing.
bool pressTextKey(TextInput& input, TextKey key, bool shift = false);

// Makes the input after `input` in its window (before it, `backwards`) the first responder:
// the inputs that show and take typing, in the order a person reads them (top to bottom,
// left to right). False when there is none or it would not begin editing.
bool moveToNextInput(TextInput& input, bool backwards = false);

}  // namespace ui
