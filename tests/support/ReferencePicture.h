#pragma once
// What a test draws, held against a reference picture kept in the repository beside the
// tests: tests/<layer>/golden/<name>.png. The same tree renders to the same pixels on one
// machine, but another build (optimised, other sanitizers) may round an anti-aliased edge
// differently, so two pictures match when only a small share of their pixels differ by
// more than a small step in some channel and the mean difference stays small. A moved or
// recoloured label, or a background a shade lighter, changes far more.
//
// A mismatch or a missing reference fails the test and leaves the new picture and an image
// of the difference in the output folder ($TOLVANE_SNAPSHOT_DIR, else snapshot-failures
// in the working folder, which under CTest is the build tree's tests/ folder), named in
// the failure. After an intended change `scripts/update-goldens` runs the tests with
// TOLVANE_UPDATE_GOLDENS=1, which writes the references instead of failing; look at every
// renewed picture before committing it.

#include <gtest/gtest.h>

#include <filesystem>
#include <source_location>
#include <string>
#include <string_view>

#include "ui/Image.h"

namespace ui {
class View;
}

namespace tolvane::test {

struct PictureTolerance {
    // The largest difference in one channel (0..255, alpha premultiplied) still taken as
    // the same pixel: anti-aliasing noise.
    int channel = 8;
    // The largest share of all pixels (0..1) that may differ beyond `channel`.
    double share = 0.001;
    // The largest mean over all pixels of their channel difference (0..255): a faint
    // change all over (a lighter background) stays under `channel` everywhere.
    double mean = 1.0;
};

struct PictureDifference {
    bool sizesDiffer = false;
    long long differing = 0;  // pixels beyond the channel tolerance
    long long total = 0;
    int largest = 0;       // the largest channel difference met
    long long summed = 0;  // every pixel's largest channel difference, added up
    double share() const { return total ? static_cast<double>(differing) / static_cast<double>(total) : 0.0; }
    double mean() const { return total ? static_cast<double>(summed) / static_cast<double>(total) : 0.0; }
    bool within(const PictureTolerance& tolerance) const {
        return !sizesDiffer && differing <= static_cast<long long>(tolerance.share * static_cast<double>(total)) &&
               mean() <= tolerance.mean;
    }
};

// Compares the stored pixels of two pictures. With `marked`, also draws the difference:
// the reference faded to light grey, every pixel beyond the channel step red and every
// smaller change pale orange (nothing when the sizes differ).
PictureDifference comparePictures(const ui::Image& picture, const ui::Image& reference,
                                  const PictureTolerance& tolerance = {}, ui::Image* marked = nullptr);

// Whether two images hold the same pixels (two nil images do; images loaded twice from one
// file are different objects with the same pixels).
bool samePixels(const ui::Image& a, const ui::Image& b);

// The root of the source tree these tests were built from.
std::filesystem::path sourceRoot();

class ReferencePicture {
  public:
    struct Places {
        std::filesystem::path reference;  // the PNG kept in the repository
        std::filesystem::path output;     // where a failure leaves the new picture and the difference
        bool update = false;              // write the reference instead of comparing
        bool keepEvery = false;           // also leave every picture (not only failures) in `output`
    };

    // Where the reference of `name` lies for a test written in `testSource` (the path of
    // the test's source file, as the compiler saw it: tests/<layer>/...): the layer's
    // golden folder in this source tree. Output and update mode come from the environment.
    static Places placesFor(std::string_view name, std::string_view testSource);

    // Holds `picture` against the reference of `name`: success, or a failure that names
    // the files a person looks at. In update mode a missing or different reference is
    // written and the check succeeds.
    static ::testing::AssertionResult check(const ui::Image& picture, std::string_view name, const Places& places,
                                            const PictureTolerance& tolerance = {});
};

// Renders `view` (laid out) at the screen's scale and holds it against the reference of
// `name` in the calling test file's layer; a failure is reported at the caller's line.
// Returns the rendered picture.
ui::Image expectMatchesReference(ui::View& view, std::string_view name,
                                 std::source_location where = std::source_location::current());

}  // namespace tolvane::test
