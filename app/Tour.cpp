#include "Tour.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "ui/FrameCheck.h"
#include "ui/Rendering.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"

namespace app {

namespace {

// Lets the loop run until `ready` holds, finishing animations as they start so a
// picture never catches a screen half-way in.
bool settle(const std::function<bool()>& ready, double timeout) {
    return foundation::RunLoop::main().runUntil(
        [&] {
            ui::test::finishAnimations();
            return !ready || ready();
        },
        timeout);
}

// How far two pictures of one screen may differ: anti-aliasing and a blinking caret, not a
// moved bar or list (a share of the pixels, each beyond a step in some channel).
constexpr double kChannelStep = 8.0 / 255.0;
constexpr double kDifferingShare = 0.005;

// The share of pixels that differ beyond the step; 1 when the sizes differ.
double differingShare(const ui::Image& picture, const ui::Image& reference) {
    const int width = picture.pixelWidth(), height = picture.pixelHeight();
    if (width != reference.pixelWidth() || height != reference.pixelHeight()) return 1;
    if (width == 0 || height == 0) return 0;
    long long differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const ui::Color a = picture.pixelAt(x, y), b = reference.pixelAt(x, y);
            if (std::fabs(a.r - b.r) > kChannelStep || std::fabs(a.g - b.g) > kChannelStep ||
                std::fabs(a.b - b.b) > kChannelStep || std::fabs(a.a - b.a) > kChannelStep)
                ++differing;
        }
    }
    return static_cast<double>(differing) / (static_cast<double>(width) * height);
}

void reportFailure(const TourStep& step, const std::string& reason) {
    std::fprintf(stderr, "tour: step \"%s\" failed: %s\n", step.name.c_str(), reason.c_str());
    std::string shown;
    for (const std::string& text : ui::test::shownTexts()) shown += (shown.empty() ? "" : " | ") + text;
    std::fprintf(stderr, "tour: on screen: %s\n", shown.empty() ? "(no text)" : shown.c_str());
}

}  // namespace

bool runTour(const std::filesystem::path& dir, const std::vector<TourStep>& steps) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "tour: cannot make %s: %s\n", dir.c_str(), ec.message().c_str());
        return false;
    }
    // Pictures of an earlier tour whose steps were numbered otherwise would mix with these.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string file = entry.path().filename().string();
        if (file.size() > 7 && std::isdigit(static_cast<unsigned char>(file[0])) &&
            std::isdigit(static_cast<unsigned char>(file[1])) && file[2] == '-' && entry.path().extension() == ".png")
            std::filesystem::remove(entry.path(), ec);
    }
    int number = 0;
    // Only the pictures a later step is held against are kept.
    std::set<std::string> references;
    for (const TourStep& step : steps)
        if (!step.sameAs.empty()) references.insert(step.sameAs);
    std::map<std::string, ui::Image> pictures;
    // Each step's picture is drawn over the last step's; it must be what drawing it afresh gives.
    std::vector<std::string> frameDifferences;
    ui::setFrameCheck(true);
    ui::setFrameCheckFailureHandler([&](const std::string& report) { frameDifferences.push_back(report); });
    struct CheckHandlerBack {
        ~CheckHandlerBack() { ui::setFrameCheckFailureHandler(nullptr); }
    } handlerBack;
    for (const TourStep& step : steps) {
        ++number;
        try {
            if (step.act) step.act();
        } catch (const std::exception& error) {
            reportFailure(step, error.what());
            return false;
        }
        if (step.arrived && !settle(step.arrived, step.timeout)) {
            reportFailure(step, fmt::format("dead link: {} did not open its screen (not on top after {} s)",
                                            step.link.empty() ? "the link tapped" : step.link, step.timeout));
            return false;
        }
        if (!settle(step.ready, step.timeout)) {
            const char* what = step.arrived ? "the screen came but had not loaded" : "the screen was not there";
            reportFailure(step, fmt::format("{} after {} s", what, step.timeout));
            return false;
        }
        auto window = ui::test::window();
        if (!window) {
            reportFailure(step, "there is no key window");
            return false;
        }
        window->layoutIfNeeded();
        const auto file = dir / fmt::format("{:02}-{}.png", number, step.name);
        const ui::Image picture = ui::renderView(*window);
        if (!frameDifferences.empty()) {
            reportFailure(step, frameDifferences.front());
            return false;
        }
        if (!picture.writePng(file.string())) {
            reportFailure(step, "cannot write " + file.string());
            return false;
        }
        std::printf("tour: %s\n", file.c_str());
        if (!step.sameAs.empty()) {
            const auto reference = pictures.find(step.sameAs);
            if (reference == pictures.end()) {
                reportFailure(step, "no earlier picture \"" + step.sameAs + "\" to hold it against");
                return false;
            }
            const double share = differingShare(picture, reference->second);
            if (share > kDifferingShare) {
                reportFailure(step, fmt::format("the screen differs from its picture \"{}\" in {:.1f}% of its pixels",
                                                step.sameAs, share * 100));
                return false;
            }
        }
        if (references.count(step.name)) pictures[step.name] = picture;
    }
    return true;
}

}  // namespace app
