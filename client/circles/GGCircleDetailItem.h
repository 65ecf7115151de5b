#pragma once
// One circle post as "circle/postDetail.do" gives it under "circlePost", with what the
// detail views show of it (the author under anonymity, pictures, video, reply pages) and
// the texts and links of its shares.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GGImageItem.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"
#include "sharing/ShareType.h"

template <class T>
class ModelMapping;

class GGCircleDetailItem : public foundation::Object {
  public:
    static constexpr const char* kDeletedText = "该话题已被删除";
    static constexpr const char* kOwnerText = "圈主";
    static constexpr const char* kDefaultShareImage = "image/icon/icon_logo.png";
    // Replies come ten to a page.
    static constexpr int kRepliesPerPage = 10;
    // The page menu offers no more pages than this, whatever count a server sends.
    static constexpr int kMaxReplyPages = 1000;
    // Longer texts are cut to this many UTF-16 units and "..." in a share.
    static constexpr std::size_t kShareContentLength = 20;

    // Bits of `type`.
    static constexpr long kTypeTop = 1;
    static constexpr long kTypeEssence = 2;
    static constexpr long kTypeAnonymous = 4;
    static constexpr long kTypeOrdinary = 8;
    static constexpr long kTypeSeekHelp = 64;
    static constexpr long kTypeAttachments = 128;
    static constexpr long kTypeHot = 256;

    GGCircleDetailItem();

    foundation::Value circlePostId;
    foundation::Value title;
    foundation::Value content;
    MutableList<GGImageItem> images;
    foundation::Value authorHeadImage;
    foundation::Value authorName;
    foundation::Value authorId;
    foundation::Value schoolName;  // from "attachInfo"
    foundation::Value time;        // number, milliseconds
    foundation::Value editStatus;
    foundation::Value praiseCount;  // number
    foundation::Value replayCount;  // number, all filters together
    foundation::Value circleOwner;  // boolean number
    foundation::Value praised;      // boolean number
    foundation::Value flag;         // number: moderation state
    foundation::Value type;         // number: bits above
    foundation::Value inCircle;     // boolean number
    foundation::Value circleId;
    foundation::Value circleName;
    foundation::Value hasVideo;  // boolean number
    std::shared_ptr<GGImageItem> videoImage;
    foundation::Value videoId;
    foundation::Value viewCount;         // number
    foundation::Value expertReplyCount;  // number
    foundation::Value authorRole;        // number

    bool avaliable() const;
    std::optional<std::string> notAvaliableString() const;
    std::optional<std::string> getAuthorStatus() const;
    bool isPraised() const;
    // Pages of ten replies: 1 while the count is unknown, none for a count below 1, at
    // most kMaxReplyPages.
    int numberOfPages() const;
    std::string getUpdateTime() const;
    std::string getShareContentWithType(ShareType type) const;
    // The text of sharing the attachments to one's child, in the signed-in user's words.
    std::string getShareContentWithResourceShareType() const;
    std::string getShareTitle() const;
    std::string getShareImage() const;
    std::string getShareUrlString() const;
    foundation::Value getAuthorName() const;
    std::optional<std::string> getAuthorImage() const;
    // What the header shows: the video's still alone, else the pictures, else nothing.
    MutableList<GGImageItem> getAllImages() const;
    std::optional<std::string> getVideoUrl() const;
    std::optional<std::string> getImageUrlAtIndex(long index) const;
    bool isImageIndexPointToVideo(long index) const;
    bool getIsReported() const;
    // Whether a bit of `type` is set.
    bool hasType(long bit) const;

    static std::shared_ptr<GGCircleDetailItem> createByParameter(const foundation::Value& dictionary);
    static const ModelMapping<GGCircleDetailItem>& mappingDict();
};
