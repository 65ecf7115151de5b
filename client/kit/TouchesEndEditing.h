#pragma once
// Whether touches that reached a screen (none of its views took them) put the keyboard away.
// A touch that began on the input being edited does not: a tap on the text to place the caret
// keeps it editing, so what is typed next lands in it.

#include "ui/Touch.h"

bool touchesEndEditing(const ui::TouchSet& touches);
