/*
 * Holds a rendered view against a PNG kept in the source tree and, on a mismatch, reports how far
 * apart they are. The caller's source path picks the reference folder, and environment variables
 * pick the output folder and whether references get rewritten. The check then loads the reference
 * and compares pixel by pixel, building a marked picture on the way. It passes, rewrites the
 * reference, or fails with the paths of the pictures written for a person to look at. Pixels are
 * read straight from Cairo's memory, so the images compared must outlive the views onto them.
 */
#include "tests/support/ReferencePicture.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "ui/Rendering.h"
#include "ui/View.h"

#ifndef TOLVANE_SOURCE_DIR
#error "the test support library is built with TOLVANE_SOURCE_DIR, the root of the source tree"
#endif

namespace tolvane::test {
namespace {

// One premultiplied ARGB32 pixel as Cairo stores it (native-endian 32-bit word).
struct Pixels {
    // Borrowed from the image's surface and never freed here; stays null when the image has no
    // surface, which callers test before reading a pixel.
    const unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    explicit Pixels(const ui::Image& image) {
        cairo_surface_t* s = image.surface();
        if (!s) return;
        // Cairo may still hold pending drawing, so the surface is flushed before its memory is
        // read directly.
        cairo_surface_flush(s);
        data = cairo_image_surface_get_data(s);
        width = cairo_image_surface_get_width(s);
        height = cairo_image_surface_get_height(s);
        stride = cairo_image_surface_get_stride(s);
    }
    // The stride counts bytes and may exceed width * 4, so rows are stepped by it and not by the
    // width. There is no range check: x and y must lie inside the picture.
    std::uint32_t at(int x, int y) const {
        return *reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride + x * 4);
    }
};

// Shift 24 gives alpha, 16 red, 8 green and 0 blue, each as 0 to 255.
int channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xff); }

// The worst channel decides, alpha included: 0xff102030 against 0xff142020 differs by 4 in red and
// 16 in blue, so the result is 16.
int largestChannelDifference(std::uint32_t a, std::uint32_t b) {
    int largest = 0;
    for (int shift : {0, 8, 16, 24}) largest = std::max(largest, std::abs(channel(a, shift) - channel(b, shift)));
    return largest;
}

// The name becomes part of a file path, so separators are refused, and so are names made of dots
// alone, such as "..".
bool plainName(std::string_view name) {
    if (name.empty() || name.find_first_not_of('.') == std::string_view::npos) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}

// Unset, empty and exactly "0" mean off; any other value, even "false", means on.
bool envFlag(const char* name) {
    const char* value = std::getenv(name);
    return value && *value && std::string_view(value) != "0";
}

// The path need not exist. If it can't be made absolute it comes back as given, since it only
// serves messages.
std::filesystem::path absolutePath(const std::filesystem::path& p) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(p, ec);
    return ec ? p : abs.lexically_normal();
}

// Writes `image` as `path`, making the folder; the path on success, else a note.
std::string writeInto(const ui::Image& image, const std::filesystem::path& path) {
    // The folder's error code is not looked at: without the folder the PNG can't be written
    // either, and that gives the note.
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!image.writePng(path.string())) return "(could not write " + path.string() + ")";
    return absolutePath(path).string();
}

constexpr const char* kRenewHint =
    "If the change is intended, run scripts/update-goldens and look at the renewed picture before "
    "committing it.";

}  // namespace

std::filesystem::path sourceRoot() { return TOLVANE_SOURCE_DIR; }

PictureDifference comparePictures(const ui::Image& picture, const ui::Image& reference,
                                  const PictureTolerance& tolerance, ui::Image* marked) {
    PictureDifference diff;
    // Emptied first, so that an early return leaves no picture from an earlier comparison with the
    // caller.
    if (marked) *marked = {};
    const Pixels a(picture);
    const Pixels b(reference);
    // Two images without pixels also end here as differing in size; samePixels settles null images
    // before it calls this.
    if (!a.data || !b.data || a.width != b.width || a.height != b.height) {
        diff.sizesDiffer = true;
        return diff;
    }
    // Widened before multiplying, so that a very large picture doesn't overflow int.
    diff.total = static_cast<long long>(a.width) * a.height;

    cairo_surface_t* out = marked ? cairo_image_surface_create(CAIRO_FORMAT_ARGB32, a.width, a.height) : nullptr;
    unsigned char* outData = out ? cairo_image_surface_get_data(out) : nullptr;
    const int outStride = out ? cairo_image_surface_get_stride(out) : 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::uint32_t pa = a.at(x, y);
            const std::uint32_t pb = b.at(x, y);
            const int d = pa == pb ? 0 : largestChannelDifference(pa, pb);
            diff.largest = std::max(diff.largest, d);
            // The sum also takes in differences too small to be counted below, so a faint shift
            // over the whole picture still leaves a trace.
            diff.summed += d;
            // A difference equal to the tolerance is still allowed: with a tolerance of 2, a pixel
            // off by 2 isn't counted and one off by 3 is.
            const bool differs = d > tolerance.channel;
            if (differs) ++diff.differing;
            if (!outData) continue;
            std::uint32_t shown;
            if (differs) {
                shown = 0xffff0000u;
            } else if (d > 0) {
                shown = 0xffffc896u;  // a change within the step, pale orange
            } else {
                // The reference's brightness (over white), faded so the red stands out.
                const int alpha = channel(pb, 24);
                // Colours are premultiplied, so adding 255 - alpha lays the pixel over white: a
                // fully transparent one gives 0 + 255 = 255.
                const int luma = (channel(pb, 16) * 3 + channel(pb, 8) * 6 + channel(pb, 0)) / 10 + (255 - alpha);
                // Keeps a quarter of the distance from white: black becomes 255 - 255 / 4 = 192
                // and white stays 255, so all greys fall between 192 and 255.
                const std::uint32_t grey = static_cast<std::uint32_t>(255 - (255 - std::min(luma, 255)) / 4);
                shown = 0xff000000u | (grey << 16) | (grey << 8) | grey;
            }
            *reinterpret_cast<std::uint32_t*>(outData + static_cast<std::ptrdiff_t>(y) * outStride + x * 4) = shown;
        }
    }
    if (out) {
        // The pixels were written behind Cairo's back, so it must be told before the surface is
        // used again.
        cairo_surface_mark_dirty(out);
        *marked = ui::Image::fromSurface(out, reference.scale());
        cairo_surface_destroy(out);
    }
    return diff;
}

// Two null images count as the same, a null and a drawn one as different. With a channel tolerance
// of 0, a single step in one channel is enough to differ.
bool samePixels(const ui::Image& a, const ui::Image& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    const PictureDifference d = comparePictures(a, b, PictureTolerance{0, 0});
    return !d.sizesDiffer && d.differing == 0;
}

ReferencePicture::Places ReferencePicture::placesFor(std::string_view name, std::string_view testSource) {
    Places places;
    // The layer is the folder under the last "tests" of the source path, whatever the
    // compiler was handed (absolute, or relative to the build tree under ccache).
    std::vector<std::string> parts;
    for (const auto& part : std::filesystem::path(testSource)) parts.push_back(part.string());
    std::string layer;
    // Searched from the end, so a "tests" folder higher up in the checkout's path doesn't win. At
    // least two parts must follow: "../tests/ui/FooTest.cpp" gives "ui", while "tests/FooTest.cpp"
    // gives no layer, leaving the reference path empty for check to refuse.
    for (std::size_t i = parts.size(); i-- > 0;) {
        if (parts[i] == "tests" && i + 2 < parts.size()) {
            layer = parts[i + 1];
            break;
        }
    }
    if (!layer.empty()) places.reference = sourceRoot() / "tests" / layer / "golden" / (std::string(name) + ".png");

    // A folder named by the variable receives every picture, passing ones too; without it,
    // pictures go under the working directory and only when a check fails.
    if (const char* dir = std::getenv("TOLVANE_SNAPSHOT_DIR"); dir && *dir) {
        places.output = dir;
        places.keepEvery = true;
    } else {
        places.output = std::filesystem::current_path() / "snapshot-failures";
    }
    places.update = envFlag("TOLVANE_UPDATE_GOLDENS");
    return places;
}

::testing::AssertionResult ReferencePicture::check(const ui::Image& picture, std::string_view name,
                                                   const Places& places, const PictureTolerance& tolerance) {
    const std::string shown(name);
    if (!plainName(name))
        return ::testing::AssertionFailure()
               << "picture name '" << shown << "': use only letters, digits, '-', '_' and '.'";
    if (picture.isNull()) return ::testing::AssertionFailure() << "picture '" << shown << "' rendered nothing";
    if (places.reference.empty())
        return ::testing::AssertionFailure()
               << "picture '" << shown << "': the test's source file lies in no tests/<layer>/ folder";

    const std::filesystem::path newPicture = places.output / (shown + ".png");
    const std::filesystem::path difference = places.output / (shown + ".diff.png");
    // Written before the comparison, so that the picture is kept whatever the outcome.
    if (places.keepEvery) writeInto(picture, newPicture);

    std::error_code ec;
    // The error code overload doesn't throw; a path that can't be examined counts as having no
    // reference.
    const bool haveReference = std::filesystem::exists(places.reference, ec);
    const ui::Image reference = haveReference ? ui::Image::fromFile(places.reference.string()) : ui::Image{};
    if (!haveReference || reference.isNull()) {
        if (places.update) {
            writeInto(picture, places.reference);
            std::printf("reference picture written: %s\n", absolutePath(places.reference).c_str());
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "no reference picture for '" << shown << "' at " << absolutePath(places.reference).string()
               << (haveReference ? " (unreadable)" : "") << "\n  new picture: " << writeInto(picture, newPicture)
               << "\nRun scripts/update-goldens to make it, and look at it before committing it.";
    }

    ui::Image marked;
    const PictureDifference diff = comparePictures(picture, reference, tolerance, &marked);
    // Tested before the update flag, so an update run leaves a reference file untouched while the
    // picture is within tolerance.
    if (diff.within(tolerance)) return ::testing::AssertionSuccess();
    if (places.update) {
        writeInto(picture, places.reference);
        std::printf("reference picture renewed: %s\n", absolutePath(places.reference).c_str());
        return ::testing::AssertionSuccess();
    }

    auto failure = ::testing::AssertionFailure();
    failure << "picture '" << shown << "' differs from its reference: ";
    if (diff.sizesDiffer) {
        failure << picture.pixelWidth() << "x" << picture.pixelHeight() << " pixels against " << reference.pixelWidth()
                << "x" << reference.pixelHeight();
    } else {
        char share[64];
        // The share is a fraction, shown as a percentage: 0.005 prints as 0.500%.
        std::snprintf(share, sizeof share, "%.3f%% (allowed %.3f%%)", diff.share() * 100, tolerance.share * 100);
        char mean[64];
        std::snprintf(mean, sizeof mean, "%.2f (allowed %.2f)", diff.mean(), tolerance.mean);
        failure << diff.differing << " of " << diff.total << " pixels differ by more than " << tolerance.channel
                << " in a channel (largest " << diff.largest << "), " << share << "; mean difference " << mean;
    }
    failure << "\n  reference:   " << absolutePath(places.reference).string()
            << "\n  new picture: " << writeInto(picture, newPicture);
    // Empty when the sizes differ, as there is then no pixel-to-pixel match to mark.
    if (!marked.isNull()) failure << "\n  difference:  " << writeInto(marked, difference);
    failure << "\n" << kRenewHint;
    return failure;
}

// The caller's location serves twice: its file finds the reference folder, and file and line are
// where the failure is reported. The failure is non-fatal, so the test goes on and gets the
// picture either way.
ui::Image expectMatchesReference(ui::View& view, std::string_view name, std::source_location where) {
    ui::Image picture = ui::renderView(view);
    const auto result = ReferencePicture::check(picture, name, ReferencePicture::placesFor(name, where.file_name()));
    if (!result) ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << result.message();
    return picture;
}

}  // namespace tolvane::test
