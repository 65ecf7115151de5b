// libFuzzer target: arbitrary bytes as what a client sends the sample server, through the
// checks every request passes before a handler sees it. The first byte says how they come:
// as a JSON body, as a multipart form (its text fields and files), as the JSON text inside a
// composer's field, or as an uploaded picture. A bad input is refused with a code (10001),
// never a crash, a walk without end or an allocation its header asked for; a picture that
// decodes is within the limits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Decode.h"
#include "Http.h"
#include "Input.h"

namespace {

constexpr const char* kBoundary = "fuzzBoundary";

void checkRequest(const tolvane_server::HttpRequest& request) {
    try {
        std::vector<tolvane_server::Upload> files;
        tolvane_server::json params = tolvane_server::readParams(request, files);
        tolvane_server::checkInput(request.path.substr(1), params);
        if (files.size() > tolvane_server::kMaxFormFiles) std::abort();
        for (auto& file : files) (void)tolvane_server::decodeUpload(file);
    } catch (const tolvane_server::Refusal& refusal) {
        if (refusal.code != std::string(tolvane_server::codes::badParams)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    tolvane_server::HttpRequest request;
    request.method = "POST";
    request.path = "/topic/publish.do";
    switch (data[0] % 4) {
        case 0:
            request.headers = {{"Content-Type", "application/json"}};
            request.body = bytes;
            break;
        case 1:
            request.headers = {{"Content-Type", std::string("multipart/form-data; boundary=") + kBoundary}};
            request.body = bytes;
            break;
        case 2:
            request.headers = {{"Content-Type", std::string("multipart/form-data; boundary=") + kBoundary}};
            request.body = std::string("--") + kBoundary +
                           "\r\nContent-Disposition: form-data; name=\"topic\"\r\n\r\n" + bytes + "\r\n--" + kBoundary +
                           "--\r\n";
            break;
        default: {
            tolvane_server::ImageSize size = tolvane_server::decodePicture(bytes);
            if (size.width != 0 || size.height != 0) {
                if (size.width <= 0 || size.height <= 0 || size.width > tolvane_server::kMaxPictureSide ||
                    size.height > tolvane_server::kMaxPictureSide ||
                    int64_t{size.width} * size.height > tolvane_server::kMaxPicturePixels) {
                    std::abort();
                }
            }
            return 0;
        }
    }
    checkRequest(request);
    return 0;
}
