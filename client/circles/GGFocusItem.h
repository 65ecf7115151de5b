#pragma once
// One banner of the circles tab and where a tap on it leads: a circle page (type 0), a
// post (type 1) or a web page (type 2 with an address).

#include <memory>
#include <optional>
#include <string>

#include "core/GGImageItem.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGFocusItem : public foundation::Object {
  public:
    foundation::Value createTime;  // number
    foundation::Value focusName;   // text
    foundation::Value focusId;     // text
    foundation::Value idOrUrl;     // text: a circle id, a post id or a web address
    foundation::Value type;        // number
    foundation::Value weight;      // number
    std::shared_ptr<GGImageItem> pic;

    // The banner's picture, absolute; nothing when the banner has none.
    std::optional<std::string> pictureImage() const;
    bool isJumpToCircle() const;
    bool isJumpToArticle() const;
    bool isJumpToWebSize() const;
    std::string webSiteUrl() const;

    static std::shared_ptr<GGFocusItem> createByParameter(const foundation::Value& dictionary);
    static MutableList<GGFocusItem> createByArray(const foundation::Value& array);
    static const ModelMapping<GGFocusItem>& mappingDict();
};
