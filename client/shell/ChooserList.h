#pragma once
// How the school and class choosers load their lists: a GET under the screen's progress
// prompt, which goes away however the request ends. `onReply` hears only a dictionary reply,
// and only while the screen is alive.

#include <functional>
#include <string_view>

#include "foundation/ValueDecl.h"
#include "ui/ViewController.h"

void loadChooserList(ui::ViewController& screen, std::string_view path, const foundation::Value& parameters,
                     std::function<void(const foundation::Value& reply)> onReply);
