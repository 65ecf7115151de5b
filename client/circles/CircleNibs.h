#pragma once
// The circle views' interfaces: each registered once under its name, then loaded as its
// class.

#include <memory>
#include <mutex>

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

}  // namespace circle_nibs
