#pragma once
// The headless tour: walks the client through its screens as a person would (taps and
// typing through the test driver), and photographs each screen into a folder, so that
// without a display one can still see what the client shows.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace app {

struct TourStep {
    // Names the picture: "<NN>-<name>.png".
    std::string name;
    // What a person does to get there (nothing for the first screen).
    std::function<void()> act;
    // Holds once the screen is there and loaded; the picture is taken then.
    std::function<bool()> ready;
    // Real seconds to wait for `arrived`, and again for `ready`.
    double timeout = 20;
    // The link the step taps, as a person reads it (its text and where it sits), for the
    // failure when the screen it opens does not come: a dead link fails the tour by name.
    std::string link{};
    // Holds once the screen the link opens is on top, before its content has loaded.
    std::function<bool()> arrived{};
    // The name of an earlier step that pictured the same screen: this step's picture is held
    // against that one, its reference, and the tour fails when they differ (a screen drawn
    // elsewhere after coming back to it).
    std::string sameAs{};
};

// Runs the steps in order and writes one picture per step into `dir` (made if missing).
// Prints each picture's path; on the first step that does not get ready, or whose picture
// differs from the one it must match, prints the step, the reason (naming the link when the
// screen it opens did not come) and the texts on screen, and answers false.
bool runTour(const std::filesystem::path& dir, const std::vector<TourStep>& steps);

}  // namespace app
