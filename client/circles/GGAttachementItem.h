#pragma once
// One attachment file of a circle post: its title, kind and download address.

#include <memory>
#include <optional>
#include <string>

#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGAttachementItem : public foundation::Object {
  public:
    // File kinds of the attachments panel.
    static constexpr int kKindPdf = 0;
    static constexpr int kKindWord = 1;
    static constexpr int kKindExcel = 2;
    static constexpr int kKindPpt = 3;
    static constexpr int kKindArchive = 4;

    foundation::Value fileName;      // the title shown
    foundation::Value url;           // the download address (not in the reply)
    foundation::Value fileType;      // number
    foundation::Value downLoadName;  // the file's name under the download base

    bool avaliable() const;
    // The panel's kind of file (kKind...).
    int type() const;
    foundation::Value resourceUrlString() const { return url; }

    static std::shared_ptr<GGAttachementItem> itemWithParameters(const foundation::Value& dictionary);
    // One item per element; with a base, each item's address is the base and its name
    // (encoded as one path segment).
    static MutableList<GGAttachementItem> arrayWithArray(const foundation::Value& array,
                                                         const std::optional<std::string>& base);
    static const ModelMapping<GGAttachementItem>& mappingDict();
};
