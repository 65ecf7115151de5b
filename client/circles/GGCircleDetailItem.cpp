/*
 * Turns a post record into an object and works out from its raw values what the detail page and
 * the shares show. createByParameter copies the plain values through the mapping table, then
 * tidies the author's id and builds the nested pictures, which the table does not cover. The
 * getters compute their answer from the fields on every call and cache nothing, so a changed field
 * shows at the next call. Two numbers steer much of it: flag for the moderation state and type for
 * the bits, anonymity among them.
 */
#include "circles/GGCircleDetailItem.h"

#include <fmt/format.h>

#include <cmath>

#include "circles/CircleLinks.h"
#include "circles/CirclePostRules.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/ModelMapping.h"
#include "core/OutsideText.h"
#include "core/SessionStore.h"
#include "foundation/Strings.h"

using D = GGCircleDetailItem;

// replayCount gets no start value here, because numberOfPages tells an unknown count from 0.
GGCircleDetailItem::GGCircleDetailItem() : praiseCount(0) {}

// A row gives the record's key, then the field's name, then the member; the two names differ for
// "attachInfo", which fills schoolName. The table is built once, on the first call.
const ModelMapping<D>& GGCircleDetailItem::mappingDict() {
    static const ModelMapping<D> table{
        {"circlePostId", "circlePostId", &D::circlePostId},
        {"title", "title", &D::title},
        {"content", "content", &D::content},
        {"authorHeadImage", "authorHeadImage", &D::authorHeadImage},
        {"authorName", "authorName", &D::authorName},
        {"authorId", "authorId", &D::authorId},
        {"attachInfo", "schoolName", &D::schoolName},
        {"time", "time", &D::time},
        {"editStatus", "editStatus", &D::editStatus},
        {"praiseCount", "praiseCount", &D::praiseCount},
        {"replayCount", "replayCount", &D::replayCount},
        {"circleOwner", "circleOwner", &D::circleOwner},
        {"praised", "praised", &D::praised},
        {"flag", "flag", &D::flag},
        {"type", "type", &D::type},
        {"inCircle", "inCircle", &D::inCircle},
        {"circleId", "circleId", &D::circleId},
        {"circleName", "circleName", &D::circleName},
        {"hasVideo", "hasVideo", &D::hasVideo},
        {"videoId", "videoId", &D::videoId},
        {"viewCount", "viewCount", &D::viewCount},
        {"expertReplyCount", "expertReplyCount", &D::expertReplyCount},
        {"authorRole", "authorRole", &D::authorRole},
    };
    return table;
}

std::shared_ptr<D> GGCircleDetailItem::createByParameter(const foundation::Value& dictionary) {
    auto item = std::make_shared<D>();
    mappingDict().apply(*item, dictionary);
    // One's own topic is known as hers whatever surrounds the author's id.
    item->authorId = outside_text::keptId(item->authorId);
    // Anything but an array leaves the list null, so readers of images test the pointer before its
    // size.
    const foundation::Value& images = dictionary["images"];
    if (images.isArray()) item->images = GGImageItem::createArrayByArray(images);
    const foundation::Value& still = dictionary["videoImage"];
    if (still.isDictionary()) item->videoImage = GGImageItem::createByParameter(still);
    return item;
}

bool GGCircleDetailItem::avaliable() const { return !circle_post::isDeleted(flag); }

// Uses the same test as avaliable(), so a text comes back exactly when that returns false.
std::optional<std::string> GGCircleDetailItem::notAvaliableString() const {
    if (circle_post::isDeleted(flag)) return kDeletedText;
    return std::nullopt;
}

std::optional<std::string> GGCircleDetailItem::getAuthorStatus() const {
    if (circleOwner.boolValue()) return kOwnerText;
    return std::nullopt;
}

bool GGCircleDetailItem::isPraised() const { return praised.boolValue(); }

// Rounds up so that a part-filled last page counts: 20 replies give 2 pages, 21 give 2.1 and so 3,
// and 0 gives none.
int GGCircleDetailItem::numberOfPages() const {
    if (replayCount.isNilOrNull()) return 1;
    const double pages = std::ceil(replayCount.doubleValue() / kRepliesPerPage);
    // Also NaN: a broken count gives no pages rather than an undefined conversion.
    if (!(pages > 0)) return 0;
    // The limit is compared while the number is still a double, so a huge or infinite count never
    // reaches the cast to int, which would be undefined. 9,991 replies give 999.1, rounded up to
    // 1000, and meet the limit.
    return pages >= kMaxReplyPages ? kMaxReplyPages : static_cast<int>(pages);
}

std::string GGCircleDetailItem::getUpdateTime() const { return circle_post::relativeTime(time); }

std::string GGCircleDetailItem::getShareContentWithType(ShareType type) const {
    if (type == ShareTypeSMS) return fmt::format("推荐一个话题:{}(分享自Tolvane)", title);
    if (type == ShareTypeSinaWeibo || type == ShareTypeTencentWeibo) {
        return fmt::format("推荐一个话题:{}{}", title, "(分享自Tolvane)");
    }
    // The remaining share types quote the post's content. An unset one gets a fixed text, while an
    // empty one passes through and is returned empty.
    if (content.isNilOrNull()) return "分享自Tolvane圈子";
    const std::string text = content.description();
    // A text of 20 units is returned whole; one of 21 is cut to 20 and grows to 23 with the dots.
    // Characters outside the basic plane, such as most emoji, count as two units.
    if (foundation::utf16Length(text) > kShareContentLength) {
        return foundation::utf16Prefix(text, kShareContentLength) + "...";
    }
    return text;
}

std::string GGCircleDetailItem::getShareContentWithResourceShareType() const {
    std::string self = "爸爸";
    if (auto user = SessionStore::currentUser()) {
        // The role is tested before the gender, so a user with a nonzero role is called a teacher
        // whichever gender is set. With role 0 the gender picks mother or father, and father also
        // stands when nobody is signed in.
        if (user->role.integerValue() != 0) {
            self = "老师";
        } else if (user->userGender.boolValue()) {
            self = "妈妈";
        }
    }
    return fmt::format("孩子，这是{}在【Tolvane】上找到的《{}》，可能对你有帮助！", self, title);
}

std::string GGCircleDetailItem::getShareTitle() const {
    std::string text = title.description();
    // Removes every plain space, also those between words: "a b c" becomes "abc". Full-width
    // spaces stay, and the title field itself is not changed.
    std::erase(text, ' ');
    return text;
}

std::string GGCircleDetailItem::getShareImage() const {
    std::optional<std::string> image;
    // Tries the video's still, then the first picture, then the default image. A still whose
    // address yields nothing falls through to the pictures too.
    if (hasVideo.boolValue() && videoImage) image = circle_post::pictureOnServer(videoImage->imageUrl);
    if (!image && images && !images->empty()) image = circle_post::pictureOnServer(images->front()->imageUrl);
    return image.value_or(circle_post::onServer(foundation::Value(kDefaultShareImage)));
}

std::string GGCircleDetailItem::getShareUrlString() const {
    return fmt::format("{}circle/post-details.html?postId={}", circle_links::sharePageBase(),
                       GGUtil::urlEncodeValue(circlePostId.description()));
}

// Views should take the name from here and the picture from getAuthorImage, since authorName and
// authorHeadImage keep what the record held even for an anonymous post.
foundation::Value GGCircleDetailItem::getAuthorName() const {
    if (circle_post::isAnonymous(type)) return foundation::Value(GGUtil::getAnonymouseName(authorName));
    return authorName;
}

std::optional<std::string> GGCircleDetailItem::getAuthorImage() const {
    if (circle_post::isAnonymous(type)) return circle_post::onServer(foundation::Value(circle_post::kAnonymousHead));
    return circle_post::pictureOnServer(authorHeadImage);
}

MutableList<GGImageItem> GGCircleDetailItem::getAllImages() const {
    if (hasVideo.boolValue() && videoImage) {
        auto still = makeMutableList<GGImageItem>();
        still->push_back(videoImage);
        return still;
    }
    // An empty list is turned into null, so callers need one test for "nothing to show".
    if (images && !images->empty()) return images;
    return nullptr;
}

std::optional<std::string> GGCircleDetailItem::getVideoUrl() const {
    if (videoId.isNilOrNull()) return std::nullopt;
    return circle_links::videoBase() + GGUtil::urlEncodeValue(videoId.description());
}

// The index counts within images, not within the result of getAllImages, which may hold just the
// still.
std::optional<std::string> GGCircleDetailItem::getImageUrlAtIndex(long index) const {
    return circle_post::imageUrlAt(images, index);
}

bool GGCircleDetailItem::isImageIndexPointToVideo(long index) const { return hasVideo.boolValue() && index == 0; }

bool GGCircleDetailItem::getIsReported() const { return circle_post::isReported(flag); }

// An unset type has no bits. Type 132 is 128 + 4, so the attachments and anonymous bits answer
// true and the top bit false.
bool GGCircleDetailItem::hasType(long bit) const { return !type.isNilOrNull() && (type.integerValue() & bit) != 0; }
