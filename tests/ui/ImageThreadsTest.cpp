// Pictures are drawn on any thread (an avatar made on the background queue while the main
// loop shows it): what is kept beside a picture's pixels, its scaled copies, the drawings
// made of it and whether it is opaque, is found, made and let go by several threads at once.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/internal/ImagePaint.h"

namespace {

using ui::GraphicsContext;
using ui::Image;
using ui::Rect;
namespace internal = ui::internal;

// An opaque picture of two colours side by side, so that a wrong copy shows.
Image twoColours(int side) {
    auto ctx = GraphicsContext::bitmap({double(side), double(side)}, 1, true);
    ctx->setFillColor(ui::Color::rgb255(200, 40, 40));
    ctx->fillRect({0, 0, side / 2.0, double(side)});
    ctx->setFillColor(ui::Color::rgb255(40, 40, 200));
    ctx->fillRect({side / 2.0, 0, side / 2.0, double(side)});
    return ctx->image();
}

bool sameStoredBytes(const Image& a, const Image& b) {
    cairo_surface_t* sa = a.surface();
    cairo_surface_t* sb = b.surface();
    const int h = cairo_image_surface_get_height(sa), stride = cairo_image_surface_get_stride(sa);
    if (cairo_image_surface_get_width(sa) != cairo_image_surface_get_width(sb) ||
        h != cairo_image_surface_get_height(sb) || stride != cairo_image_surface_get_stride(sb))
        return false;
    return std::memcmp(cairo_image_surface_get_data(sa), cairo_image_surface_get_data(sb),
                       static_cast<std::size_t>(stride) * h) == 0;
}

// The sizes a picture of 120 pixels is drawn at: smaller and larger (its scaled copies) and
// its own (the opaque copy).
constexpr double kSides[] = {20, 33, 47, 64, 120, 150};

std::vector<Image> drawnAtEachSide(const Image& picture) {
    std::vector<Image> drawn;
    for (double side : kSides) {
        auto ctx = GraphicsContext::bitmap({side, side}, 1, false);
        ctx->drawImage(picture, Rect{0, 0, side, side});
        drawn.push_back(ctx->image());
    }
    return drawn;
}

const internal::DrawingKey kRounded{2, 0, 0, 44, 44, 0, 0, 44, 44, 6, 0, 0, 0, 0};

// A drawer's drawing of `picture`: the kept one, else made and kept.
void drawRounded(const Image& picture) {
    std::uint64_t pixels = 0;
    if (cairo_surface_t* kept = internal::keptDrawing(picture, kRounded, &pixels)) {
        cairo_surface_destroy(kept);
        return;
    }
    cairo_surface_t* drawing = internal::newSurface(88, 88);
    ASSERT_NE(drawing, nullptr);
    internal::keepDrawing(picture, kRounded, drawing, pixels);
    cairo_surface_destroy(drawing);
}

// Several threads draw one picture at several sizes, and keep drawings of it, while the main
// thread hands its bitmap in again (as a frame's bitmap is, drawn into anew); more sizes than
// a picture keeps copies of push its oldest out on every round. Every drawing comes out as
// one thread alone draws it.
TEST(KeptCopiesThreads, APictureDrawnOnSeveralThreadsWhileItsBitmapIsHandedInAgain) {
    const Image picture = twoColours(120);
    const std::vector<Image> expected = drawnAtEachSide(twoColours(120));
    constexpr int kThreads = 4, kRounds = 40;
    std::atomic<int> running{kThreads};
    std::atomic<int> wrong{0};
    std::vector<std::thread> drawers;
    for (int t = 0; t < kThreads; ++t) {
        drawers.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                const std::vector<Image> drawn = drawnAtEachSide(picture);
                for (std::size_t i = 0; i < drawn.size(); ++i)
                    if (!sameStoredBytes(drawn[i], expected[i])) ++wrong;
                drawRounded(picture);
            }
            --running;
        });
    }
    while (running > 0) {
        const Image again = Image::fromSurface(picture.surface(), picture.scale());
        drawRounded(again);
    }
    for (auto& drawer : drawers) drawer.join();
    EXPECT_EQ(wrong, 0);
}

// What a thread made from a picture's pixels is not kept when the pixels changed meanwhile
// (the bitmap was drawn into and handed in again): it would show the old picture.
TEST(KeptCopiesThreads, ADrawingOfPixelsChangedMeanwhileIsNotKept) {
    const Image picture = twoColours(60);
    std::uint64_t pixels = 0;
    ASSERT_EQ(internal::keptDrawing(picture, kRounded, &pixels), nullptr);
    cairo_surface_t* drawing = internal::newSurface(88, 88);

    // The pixels change between the look and the keeping.
    const Image again = Image::fromSurface(picture.surface(), picture.scale());
    internal::keepDrawing(picture, kRounded, drawing, pixels);
    EXPECT_EQ(internal::keptDrawing(again, kRounded), nullptr);

    // Kept when they did not.
    ASSERT_EQ(internal::keptDrawing(again, kRounded, &pixels), nullptr);
    internal::keepDrawing(again, kRounded, drawing, pixels);
    cairo_surface_t* kept = internal::keptDrawing(again, kRounded);
    EXPECT_EQ(kept, drawing);
    if (kept) cairo_surface_destroy(kept);
    cairo_surface_destroy(drawing);
}

}  // namespace
