// libFuzzer target: arbitrary bytes as a downloaded picture (PNG or JPEG, sniffed). A
// picture is refused from its header when it declares more than the decoder takes, before
// anything its size is allocated; a bad one is a null image, never a crash; a decoded one
// reads, draws and encodes. The same bytes as a file of the person's Pictures folder go
// through the reduced decode a thumbnail is made from and the header reads of its size and
// orientation. As a picture from the network it is decoded for the views that draw it (an
// avatar, a photo shown whole), never past what such a view may take.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "tests/fuzz/FuzzSupport.h"
#include "ui/Image.h"
#include "ui/RemoteImage.h"

namespace {

void readAsAFileOfThePictures(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzz::scratchFolder() / "picture";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const auto declared = ui::Image::pixelSizeOfFile(file.string());
    (void)ui::Image::orientationOfFile(file.string());
    const ui::Image reduced = ui::Image::fromFileReduced(file.string(), 3, 3);
    if (!reduced) return;
    // Never larger than the picture's own declared size.
    if (!declared || reduced.pixelWidth() > declared->width || reduced.pixelHeight() > declared->height) std::abort();
    (void)reduced.pixelAt(reduced.pixelWidth() - 1, reduced.pixelHeight() - 1);
}

void readAsAPictureFromTheNetwork(const ui::Image::Bytes& bytes) {
    // An avatar of 40 x 40 points at scale 2, allowed what loadRemoteImage allows it.
    constexpr long long kAvatarBudget = 8 * 80 * 80;
    const ui::Image avatar = ui::Image::fromDataReduced(bytes, 80, 80, kAvatarBudget);
    if (avatar) {
        if (static_cast<long long>(avatar.pixelWidth()) * avatar.pixelHeight() > kAvatarBudget) std::abort();
        (void)avatar.pixelAt(avatar.pixelWidth() - 1, avatar.pixelHeight() - 1);
    }
    const ui::Image shownWhole = ui::Image::fromDataReduced(bytes, 0, 0, ui::kMaxRemotePicturePixels);
    if (shownWhole &&
        static_cast<long long>(shownWhole.pixelWidth()) * shownWhole.pixelHeight() > ui::kMaxRemotePicturePixels)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readAsAFileOfThePictures(data, size);
    const ui::Image::Bytes bytes(data, data + size);
    readAsAPictureFromTheNetwork(bytes);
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
