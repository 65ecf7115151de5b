/*
 * Keeps one process-wide device whose settings go back to fixed defaults on construction and at
 * each reset, and compares dotted version strings by splitting them into numbers.
 */
#include "ui/Device.h"

#include <cstdlib>
#include <vector>

#include "foundation/RunLoop.h"

namespace ui {

Device::Device() {
    reset();
    foundation::registerTestReset([] { Device::current().reset(); });
}

Device& Device::current() {
    static Device device;
    return device;
}

// The constructor relies on this too, so a new setting left out here would carry its value from
// one test to the next.
void Device::reset() {
    systemVersion_ = "7.0";
    model_ = "iPhone";
    name_ = "Tolvane Simulator";
    systemName_ = "iPhone OS";
    screenSize_ = {320, 568};
    screenScale_ = 2;
    orientation_ = InterfaceOrientation::Portrait;
    statusBarHeight_ = 20;
    textInputLanguage_ = "zh-Hans";
}

namespace {
std::vector<long long> versionParts(std::string_view v) {
    std::vector<long long> parts;
    std::size_t i = 0;
    // `<=` lets empty text, or the end after a last dot, still give a part of 0.
    while (i <= v.size()) {
        long long n = 0;
        bool any = false;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
            // Further digits are dropped once n reaches 1000000000, so a long run cannot overflow.
            if (n < 1000000000LL) n = n * 10 + (v[i] - '0');
            any = true;
            ++i;
        }
        parts.push_back(any ? n : 0);
        // Skip to after the next dot (anything else in a part is ignored).
        while (i < v.size() && v[i] != '.') ++i;
        if (i >= v.size()) break;
        ++i;
    }
    return parts;
}
}  // namespace

int Device::compareVersions(std::string_view a, std::string_view b) {
    auto pa = versionParts(a), pb = versionParts(b);
    std::size_t n = std::max(pa.size(), pb.size());
    for (std::size_t i = 0; i < n; ++i) {
        // The shorter version is padded with zeros: "7" against "7.0.1" ties twice, then 0 < 1
        // gives -1.
        long long x = i < pa.size() ? pa[i] : 0, y = i < pb.size() ? pb[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace ui
