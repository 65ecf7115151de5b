#include "ui/FrameCheck.h"

#include <cairo.h>
#include <cxxabi.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <typeinfo>
#include <vector>

#include "foundation/Strings.h"
#include "ui/GraphicsContext.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/View.h"
#include "ui/internal/FramePlan.h"
#include "ui/internal/Painting.h"

namespace ui {

namespace {

std::atomic<bool> gCheckOn{false};

bool onFromEnvironment() {
    static const bool on = [] {
        const char* value = std::getenv("TOLVANE_FRAME_CHECK");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return on;
}

std::mutex gHandlerLock;
std::function<void(const std::string&)>& handlerSlot() {
    static std::function<void(const std::string&)> handler;
    return handler;
}

thread_local int gAfresh = 0;

std::string className(const View& view) {
    const char* mangled = typeid(view).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? plain.get() : mangled;
}

std::string describe(const View& view) {
    const Rect f = view.frame();
    std::string text = fmt::format("{} ({} {}; {} {})", className(view), f.x(), f.y(), f.width(), f.height());
    if (view.tag() != 0) text += fmt::format(" tag {}", view.tag());
    if (const auto* label = dynamic_cast<const Label*>(&view); label && !label->text().empty()) {
        text += fmt::format(" \"{}\"", foundation::utf16Prefix(label->text(), 40));
    }
    return text;
}

// Which pixels differ, counted so that any box's count is four reads.
class DifferingPixels {
  public:
    DifferingPixels(int width, int height) : width_(width), height_(height), sums_((width + 1) * (height + 1), 0) {}

    void set(int x, int y) { sums_[index(x + 1, y + 1)] = 1; }
    void sum() {
        for (int y = 1; y <= height_; ++y)
            for (int x = 1; x <= width_; ++x)
                sums_[index(x, y)] += sums_[index(x - 1, y)] + sums_[index(x, y - 1)] - sums_[index(x - 1, y - 1)];
    }
    // How many differ in [x0, x1) x [y0, y1), clamped to the frame.
    long long in(int x0, int y0, int x1, int y1) const {
        x0 = std::clamp(x0, 0, width_), x1 = std::clamp(x1, 0, width_);
        y0 = std::clamp(y0, 0, height_), y1 = std::clamp(y1, 0, height_);
        if (x0 >= x1 || y0 >= y1) return 0;
        return sums_[index(x1, y1)] - sums_[index(x0, y1)] - sums_[index(x1, y0)] + sums_[index(x0, y0)];
    }

  private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_ + 1) + static_cast<std::size_t>(x);
    }
    int width_, height_;
    std::vector<long long> sums_;
};

// How far apart two pixels are: the largest difference of one of their channels.
int channelsApart(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

// How far a pixel may lie from the plain painter's and still be the same: a level of a channel.
// A see-through view is drawn into a group, and a picture drawn into one is resampled from
// the group's origin: the frame makes the group the size of what the view may touch (the same
// whichever way the frame is drawn), the plain painter the size of the clips around it, and a
// faded picture's pixels come out a level apart here and there. A view's pixels left stale, cut
// or left out are many levels off.
constexpr int kLevelsApart = 1;

// The deepest views shown whose bounds (out to whole pixels, and a pixel more for smoothed
// edges) hold differing pixels: what drew there, or should have. True when `view` or a view
// it holds is listed.
bool findViewsOver(const View& view, const View& root, double scale, const DifferingPixels& differing,
                   std::vector<std::string>& found, int& more) {
    if (view.isHidden() || view.alpha() <= 0) return false;
    bool below = false;
    for (const auto& sub : view.subviews()) below = findViewsOver(*sub, root, scale, differing, found, more) || below;
    if (below) return true;
    const Rect r = view.convertRectToView(view.bounds(), &root);
    const Rect rb = root.bounds();
    const double left = (r.x() - rb.x()) * scale, top = (r.y() - rb.y()) * scale;
    const double right = (r.maxX() - rb.x()) * scale, bottom = (r.maxY() - rb.y()) * scale;
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) return false;
    auto pixel = [](double v) { return static_cast<int>(std::clamp(v, -1e9, 1e9)); };
    const long long n = differing.in(pixel(std::floor(left)) - 1, pixel(std::floor(top)) - 1,
                                     pixel(std::ceil(right)) + 1, pixel(std::ceil(bottom)) + 1);
    if (n == 0) return false;
    constexpr std::size_t kListed = 8;
    if (found.size() < kListed) {
        std::string line = describe(view);
        if (auto up = view.superview()) line += " in " + className(*up);
        found.push_back(fmt::format("{} ({} differing)", line, n));
    } else {
        ++more;
    }
    return true;
}

// Every view in order, each drawn whole where its own drawing and its layer put it: none of
// the frame's plan, its cover, its occluders, its backgrounds cut around what covers them, nor
// its kept pictures. Only what the views draw is shared with the frame.
void paintPlainly(View& view, GraphicsContext& ctx) {
    if (view.isHidden() || view.alpha() <= 0) return;
    Layer& layer = view.layer();
    const bool group = view.alpha() < 1;
    if (group) {
        ctx.saveGState();
        cairo_push_group(ctx.cairo());
    }
    internal::paintLayerShadow(ctx, layer);
    ctx.saveGState();
    internal::clipToLayer(ctx, layer);
    internal::paintLayerBackground(ctx, layer);
    internal::paintViewContents(ctx, view);
    // Held while drawn: a view's drawing may change who holds whom.
    const auto subs = view.subviews();
    for (const auto& sub : subs) {
        ctx.saveGState();
        ctx.concat(internal::frame::toSuperview(*sub));
        paintPlainly(*sub, ctx);
        ctx.restoreGState();
    }
    ctx.restoreGState();
    internal::paintLayerBorder(ctx, layer);
    if (group) {
        cairo_pop_group_to_source(ctx.cairo());
        cairo_paint_with_alpha(ctx.cairo(), view.alpha());
        ctx.restoreGState();
    }
}

}  // namespace

bool renderPlainlyInto(View& view, double scale, unsigned char* pixels, int width, int height, int stride) {
    if (pixels == nullptr || width <= 0 || height <= 0 ||
        stride < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width))
        return false;
    auto keep = view.self();
    view.layoutIfNeeded();
    const auto rows = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    std::memset(pixels, 0, rows);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    {
        // A frame a view's drawing asks for meanwhile is drawn afresh and left unrecorded.
        DrawAfresh afresh;
        internal::paintWholeFrame(view, scale, surface, paintPlainly);
    }
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return true;
}

void setFrameCheck(bool on) { gCheckOn.store(on); }

bool frameCheckOn() { return gCheckOn.load() || onFromEnvironment(); }

void setFrameCheckFailureHandler(std::function<void(const std::string& report)> handler) {
    const std::lock_guard hold(gHandlerLock);
    handlerSlot() = std::move(handler);
}

DrawAfresh::DrawAfresh() { ++gAfresh; }
DrawAfresh::~DrawAfresh() { --gAfresh; }
bool drawingAfresh() { return gAfresh > 0; }

namespace internal {

bool checkFrame(View& view, double scale, const unsigned char* pixels, int width, int height, int stride) {
    if (width <= 0 || height <= 0 || stride < width * 4) return true;
    // Words, so that Cairo's bitmap is aligned as its own are.
    std::vector<std::uint32_t> fresh(static_cast<std::size_t>(stride / 4) * static_cast<std::size_t>(height), 0);
    if (!renderPlainlyInto(view, scale, reinterpret_cast<unsigned char*>(fresh.data()), width, height, stride))
        return true;
    const auto* drawn = reinterpret_cast<const unsigned char*>(fresh.data());
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    auto rowDiffers = [&](int y) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        return std::memcmp(pixels + at, drawn + at, rowBytes) != 0;
    };
    int firstRow = 0;
    while (firstRow < height && !rowDiffers(firstRow)) ++firstRow;
    if (firstRow == height) return true;

    DifferingPixels differing(width, height);
    long long count = 0;
    int worst = 0;
    int x0 = width, x1 = 0;
    std::string rows;
    int runStart = -1;
    auto endRun = [&](int end) {
        if (runStart < 0) return;
        rows +=
            fmt::format("{}{}", rows.empty() ? "" : ", ",
                        end - 1 == runStart ? fmt::format("{}", runStart) : fmt::format("{}-{}", runStart, end - 1));
        runStart = -1;
    };
    for (int y = firstRow; y < height; ++y) {
        bool off = false;
        if (rowDiffers(y)) {
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
            const auto* a = reinterpret_cast<const std::uint32_t*>(pixels + at);
            const auto* b = reinterpret_cast<const std::uint32_t*>(drawn + at);
            for (int x = 0; x < width; ++x) {
                const int apart = channelsApart(a[x], b[x]);
                if (apart <= kLevelsApart) continue;
                off = true;
                worst = std::max(worst, apart);
                differing.set(x, y);
                ++count;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x + 1);
            }
        }
        if (!off) endRun(y);
        else if (runStart < 0) runStart = y;
    }
    endRun(height);
    if (count == 0) return true;
    differing.sum();

    std::vector<std::string> views;
    int more = 0;
    findViewsOver(view, view, scale, differing, views, more);
    std::string report = fmt::format(
        "A frame of {} differs from the same frame drawn plainly (every view in order, each drawn whole): {} "
        "pixels, in rows {} (columns {}-{}) of {} x {} pixels at scale {}, up to {} levels apart.",
        describe(view), count, rows, x0, x1 - 1, width, height, scale, worst);
    if (views.empty()) {
        report += "\nNo view's bounds hold them.";
    } else {
        report += "\nViews over them:";
        for (const std::string& line : views) report += "\n  " + line;
        if (more > 0) report += fmt::format("\n  and {} more", more);
    }
    std::function<void(const std::string&)> handler;
    {
        const std::lock_guard hold(gHandlerLock);
        handler = handlerSlot();
    }
    if (handler) handler(report);
    else std::fprintf(stderr, "%s\n", report.c_str());
    return false;
}

}  // namespace internal

}  // namespace ui
