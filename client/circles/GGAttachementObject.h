#pragma once
// The attachment set of a circle post: its id, how many children received it, where its
// files are downloaded from, and the files.

#include <memory>
#include <string>

#include "circles/GGAttachementItem.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

class GGAttachementObject : public foundation::Object {
  public:
    std::string attachementId;
    foundation::Value attachementShareDownLoadCount;  // number
    std::string downloadBaseUrl;
    MutableList<GGAttachementItem> attachementArray;

    static std::shared_ptr<GGAttachementObject> objectWithId(const foundation::Value& attachementId,
                                                             const foundation::Value& downloadCount,
                                                             const foundation::Value& downloadBaseUrl,
                                                             const foundation::Value& attachementArray);
    // The share page of the post's attachments, for the signed-in user.
    std::string getShareContentWithResourceUrlStringWithDetailId(const foundation::Value& detailId) const;
};
