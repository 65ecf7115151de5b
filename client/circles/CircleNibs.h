#pragma once
// The circle views' interfaces: each registered once under its name, then loaded as its
// class; and the plain label they are built with.

#include <memory>
#include <mutex>
#include <string>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NibRegistry.h"

namespace circle_nibs {

using Build = void (*)(ui::NibContext&);

// One registration per class, even when its interface is asked for from several places.
template <class T>
void registerOnce(const char* name, Build build) {
    static std::once_flag once;
    std::call_once(once, [name, build] {
        if (!ui::NibRegistry::has(name)) ui::NibRegistry::registerNib(name, build);
    });
}

template <class T>
std::shared_ptr<T> load(const char* name, Build build) {
    registerOnce<T>(name, build);
    return ui::NibRegistry::loadAs<T>(name);
}

// A label in "MicrosoftYaHei" of `size` and `color` on a clear background.
template <class L = ui::Label>
std::shared_ptr<L> label(const ui::Rect& frame, double size, const ui::Color& color, const std::string& text = "") {
    auto l = ui::make<L>(frame);
    l->setFont(ui::Font::withName("MicrosoftYaHei", size));
    l->setTextColor(color);
    l->setBackgroundColor(ui::Color::clear());
    if (!text.empty()) l->setText(text);
    return l;
}

}  // namespace circle_nibs
