/*
 * Collects named parts and joins them with the request's fields into one multipart/form-data body
 * held in memory. A caller takes a boundary from makeBoundary() and passes it to encode() with the
 * same fields, since encode() does not check its content for the boundary it is given. Names and
 * file names are escaped on the way into the header lines, while a MIME type is either used as it
 * stands or makes the encoding fail.
 */
#include "net/MultipartForm.h"

#include <fmt/format.h>

#include "foundation/Random.h"

namespace net {
namespace {

// Quotes, CR and LF would end a quoted header parameter; escape them as browsers do.
std::string quotedParameter(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        switch (c) {
            case '"': out += "%22"; break;
            case '\r': out += "%0D"; break;
            case '\n': out += "%0A"; break;
            default: out += c;
        }
    }
    out += '"';
    return out;
}

bool isCleanHeaderValue(std::string_view text) {
    // Read as unsigned so that UTF-8 bytes from 0x80 up do not turn negative and fail the
    // comparison; a tab (0x09) is refused.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) return false;
    }
    return true;
}

}  // namespace

void MultipartForm::appendText(std::string name, std::string_view text) {
    parts_.push_back(Part{std::move(name), std::nullopt, std::nullopt, std::string(text)});
}

void MultipartForm::appendFile(std::string name, std::string fileName, std::string mimeType,
                               const foundation::Bytes& bytes) {
    appendFile(std::move(name), std::move(fileName), std::move(mimeType), std::string(bytes.begin(), bytes.end()));
}

void MultipartForm::appendFile(std::string name, std::string fileName, std::string mimeType, std::string bytes) {
    parts_.push_back(Part{std::move(name), std::move(fileName), std::move(mimeType), std::move(bytes)});
}

std::optional<std::string> MultipartForm::encode(const std::vector<std::pair<std::string, std::string>>& fields,
                                                 std::string_view boundary) const {
    // Only an estimate, to spare regrowing the string: file names and MIME types are not counted,
    // and a body that outgrows it costs another allocation.
    std::size_t size = 0;
    for (const auto& [name, value] : fields) size += name.size() + value.size() + 128;
    for (const auto& part : parts_) size += part.name.size() + part.bytes.size() + 192;
    std::string body;
    body.reserve(size);

    auto head = [&](std::string_view name) {
        body += "--";
        body += boundary;
        body += "\r\nContent-Disposition: form-data; name=";
        body += quotedParameter(name);
    };
    for (const auto& [name, value] : fields) {
        head(name);
        body += "\r\n\r\n";
        body += value;
        body += "\r\n";
    }
    for (const auto& part : parts_) {
        head(part.name);
        if (part.fileName) {
            body += "; filename=";
            body += quotedParameter(*part.fileName);
        }
        body += "\r\n";
        if (part.mimeType) {
            // The type stands unquoted in its header line, where a line break would start another
            // header; the half-built body is dropped.
            if (!isCleanHeaderValue(*part.mimeType)) return std::nullopt;
            body += "Content-Type: ";
            body += *part.mimeType;
            body += "\r\n";
        }
        body += "\r\n";
        body += part.bytes;
        body += "\r\n";
    }
    body += "--";
    body += boundary;
    body += "--\r\n";
    return body;
}

std::string MultipartForm::makeBoundary(const std::vector<std::pair<std::string, std::string>>& fields) const {
    // Draws again until the boundary is found in no field value and no part's bytes.
    for (;;) {
        std::string boundary = fmt::format("Boundary+{:016X}", foundation::Random::shared().next());
        bool clash = false;
        for (const auto& [name, value] : fields) {
            if (value.find(boundary) != std::string::npos) clash = true;
        }
        for (const auto& part : parts_) {
            if (part.bytes.find(boundary) != std::string::npos) clash = true;
        }
        if (!clash) return boundary;
    }
}

}  // namespace net
