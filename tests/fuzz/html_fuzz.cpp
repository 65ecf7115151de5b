// libFuzzer target: arbitrary bytes as a web page. The page is read within its bounds
// (nesting, elements, text), laid out at the phone's width, drawn, and tapped; a hostile
// page never crashes it, nests past the bound or takes unbounded time or memory.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ui/GraphicsContext.h"
#include "ui/internal/HtmlReader.h"
#include "ui/internal/PageDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    const std::string html = ui::internal::boundedHtml(page);
    if (ui::internal::htmlDepth(html) > ui::internal::HtmlBounds::kMaxDepth + 8) std::abort();

    ui::internal::PageDocument document(page, "http://example.com/dir/page.html", [](const std::string& url) {
        if (url.empty()) std::abort();
    });
    const ui::Size laidOut = document.layout({320, 480});
    if (laidOut.width < 320) std::abort();
    // A picture arrives for whatever the page names, then the page lays out again. It has
    // detail, as photos do: a picture of one colour costs the same however it is filtered.
    static const ui::Image picture = [] {
        ui::ImageContext image({96, 96}, true, 1);
        for (int y = 0; y < 96; y += 4) {
            image.context().setFillColor(ui::Color::rgb255((y * 37) % 256, (y * 91) % 256, 255 - (y * 53) % 256));
            image.context().fillRect(ui::Rect{0, double(y), 96, 4});
        }
        image.context().setFillColor(ui::Color::rgb255(20, 20, 20));
        for (int x = 0; x < 96; x += 6) image.context().fillRect(ui::Rect{double(x), 0, 1, 96});
        return image.image();
    }();
    document.setImage("http://example.com/dir/a.png", picture);
    document.layout({320, 480});
    auto ctx = ui::GraphicsContext::bitmap({320, 480}, 2);
    document.draw(*ctx, ui::Rect{0, 0, 320, 480});
    // Further down, as a scroll shows it: a strip that a frame redraws.
    ctx->translate(0, -1000);
    document.draw(*ctx, ui::Rect{0, 1000, 320, 120});
    for (double y = 5; y < 480; y += 60) (void)document.linkAt({20, y});
    (void)document.title();
    return 0;
}
