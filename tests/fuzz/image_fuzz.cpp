// libFuzzer target: arbitrary bytes as a downloaded picture (PNG or JPEG, sniffed). A
// picture is refused from its header when it declares more than the decoder takes, before
// anything its size is allocated; a bad one is a null image, never a crash; a decoded one
// reads, draws and encodes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ui/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ui::Image::Bytes bytes(data, data + size);
    const ui::Image image = ui::Image::fromData(bytes);
    if (!image) return 0;
    const long long w = image.pixelWidth(), h = image.pixelHeight();
    if (w <= 0 || h <= 0 || w > 16384 || h > 16384 || w * h > 40'000'000) std::abort();
    (void)image.pixelAt(0, 0);
    (void)image.pixelAt(int(w - 1), int(h - 1));
    (void)image.hasAlpha();
    // Encoding reads every pixel: only for the small pictures a fuzzer mostly makes.
    if (w * h <= 256 * 256) {
        const ui::Image back = ui::Image::fromData(image.pngData());
        if (!back || back.pixelWidth() != w || back.pixelHeight() != h) std::abort();
        (void)image.resized({8, 8}).jpegData(0.5);
    }
    return 0;
}
