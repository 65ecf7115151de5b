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
    // A picture arrives for whatever the page names, then the page lays out again.
    document.setImage("http://example.com/dir/a.png", ui::Image::filled({8, 8}, ui::Color::red()));
    document.layout({320, 480});
    auto ctx = ui::GraphicsContext::bitmap({320, 480}, 1);
    document.draw(*ctx, ui::Rect{0, 0, 320, 480});
    for (double y = 5; y < 480; y += 60) (void)document.linkAt({20, y});
    (void)document.title();
    return 0;
}
