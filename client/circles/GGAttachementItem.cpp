/*
 * Turns attachment records from the server into items and sorts them into kinds. The mapping
 * copies three fields from a record; the download address is not among them and is added only when
 * a list is built with a base. An item therefore needs both steps before it counts as available.
 */
#include "circles/GGAttachementItem.h"

#include "core/GGUtil.h"
#include "core/ModelMapping.h"

using A = GGAttachementItem;

// Built on first use and shared by all items; a new field of the record needs a row here to be
// filled.
const ModelMapping<A>& GGAttachementItem::mappingDict() {
    static const ModelMapping<A> table{
        {"fileName", "fileName", &A::fileName},
        {"fileType", "fileType", &A::fileType},
        {"downLoadName", "downLoadName", &A::downLoadName},
    };
    return table;
}

std::shared_ptr<A> GGAttachementItem::itemWithParameters(const foundation::Value& dictionary) {
    auto item = std::make_shared<A>();
    mappingDict().apply(*item, dictionary);
    return item;
}

MutableList<A> GGAttachementItem::arrayWithArray(const foundation::Value& array,
                                                 const std::optional<std::string>& base) {
    auto list = makeMutableList<A>();
    models::appendEach(list, array, [&](const foundation::Value& element) {
        auto item = itemWithParameters(element);
        // Without a base, or without a download name, `url` is left untouched. The name is encoded
        // before joining, so a blank or a slash in it does not alter the address's structure.
        if (base && !item->downLoadName.isNilOrNull()) {
            // A name from the server never reaches outside the download folder.
            item->url = foundation::Value(*base + GGUtil::urlEncodeValue(item->downLoadName.description()));
        }
        return item;
    });
    return list;
}

// Looks only at whether a type and an address are present, not at whether the type is one that
// type() knows.
bool GGAttachementItem::avaliable() const { return !fileType.isNilOrNull() && !url.isNilOrNull(); }

// Codes 4 and 5 share the archive kind, and an unknown code such as 9 falls back to Word, so a
// Word result does not prove that the server sent 0.
int GGAttachementItem::type() const {
    switch (fileType.integerValue()) {
        case 0: return kKindWord;
        case 1: return kKindPdf;
        case 2: return kKindExcel;
        case 3: return kKindPpt;
        case 4:
        case 5: return kKindArchive;
        default: return kKindWord;
    }
}
