#pragma once
// The caller's parts of a multipart/form-data body, in the order they were added. The
// client puts the request's parameters as plain fields before them (HttpRequest).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ValueDecl.h"

namespace net {

class MultipartForm {
  public:
    struct Part {
        std::string name;
        std::optional<std::string> fileName;  // file parts only
        std::optional<std::string> mimeType;  // no Content-Type line when absent
        std::string bytes;
    };

    // A plain field: no file name, no content type, the text as UTF-8.
    void appendText(std::string name, std::string_view text);
    // A file from memory.
    void appendFile(std::string name, std::string fileName, std::string mimeType, const foundation::Bytes& bytes);
    void appendFile(std::string name, std::string fileName, std::string mimeType, std::string bytes);
    void appendPart(Part part) { parts_.push_back(std::move(part)); }

    const std::vector<Part>& parts() const { return parts_; }
    bool empty() const { return parts_.empty(); }

    // The body for `fields` (sent first, as plain fields) and then the parts, delimited by
    // `boundary`. Quotes, CR and LF in names and file names are percent-escaped so they
    // cannot end the header line. nullopt when a MIME type holds a control character.
    std::optional<std::string> encode(const std::vector<std::pair<std::string, std::string>>& fields,
                                      std::string_view boundary) const;
    // A boundary that occurs nowhere in the fields or parts.
    std::string makeBoundary(const std::vector<std::pair<std::string, std::string>>& fields) const;

  private:
    std::vector<Part> parts_;
};

}  // namespace net
