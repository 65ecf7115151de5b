// The meeting's share targets behind the detail's menu.

#include <fmt/format.h>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/OutsideText.h"
#include "core/ServerAddress.h"
#include "core/ViewImageLoader.h"
#include "foundation/Config.h"
#include "kit/QVNavigationController.h"
#include "kit/ShownText.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "services/AnalyticsReporter.h"
#include "services/SharingKit.h"
#include "sharing/ShareEditViewController.h"
#include "sharing/ShareRoads.h"
#include "ui/ImageView.h"

using foundation::Value;

namespace {

constexpr const char* kMeetingDetailViewControllerShareQQErrorText = "需要安装和登录QQ";
constexpr int kNoCut = 1 << 20;

// The first picture of the first theme (in the meeting's order) that has pictures.
std::string firstThemePicture(const GGTopicItem& meeting) {
    // An empty result means that no picture was found, and callers choose their fallback by it.
    if (!meeting.themes) return {};
    for (const auto& theme : *meeting.themes) {
        // Skips a theme that is null, has no picture list, has an empty one, or whose first entry
        // is null; later entries of such a list are not tried.
        if (!theme || !theme->images || theme->images->empty() || !theme->images->front()) continue;
        // The search ends at this theme even if the address turns out to be empty text.
        return outside_text::text(theme->images->front()->imageUrl);
    }
    return {};
}

std::string firstPicture(const GGTopicItem& meeting) {
    // Looks at the first entry alone: if it is null the result is empty, even when more pictures
    // follow.
    if (!meeting.images || meeting.images->empty() || !meeting.images->front()) return {};
    return outside_text::text(meeting.images->front()->imageUrl);
}

// The first picture already shown in a photo column.
std::optional<ui::Image> shownPicture(const std::shared_ptr<ui::View>& column) {
    // The column may be gone, since the caller passes a locked weak reference.
    if (!column) return std::nullopt;
    for (const auto& sub : column->subviews()) {
        auto image = std::dynamic_pointer_cast<ui::ImageView>(sub);
        // An image view whose picture has not arrived yet is passed over, so the result can be the
        // second or a later one in the column.
        if (image && !image->image().isNull()) return image->image();
    }
    return std::nullopt;
}

}  // namespace

std::string GGMeetingDetailViewController::shareLink(const GGTopicItem& topic) {
    // The id is encoded because it becomes part of a path. No slash is put before "ts/", so the
    // configured base has to end in one; id 42 gives the base followed by "ts/42".
    return foundation::Config::sharePageBase() + "ts/" + GGUtil::urlEncodeValue(outside_text::text(topic.topicId));
}

std::string GGMeetingDetailViewController::shareText(const GGTopicItem& topic, bool withLink) {
    // A meeting without a publisher still gives a sentence, which then starts at "发布了".
    const std::string publisher = topic.topicUser ? topic.topicUser->sentUserName() : std::string();
    // The short form is for targets that receive the link as a separate argument; the long form
    // carries it inside the text.
    if (!withLink)
        return fmt::format("{}发布了【{}】家长会，快来参加吧！", publisher, outside_text::text(topic.topicTitle));
    return fmt::format("{}发布了【{}】家长会，快来参加吧！分享自【Tolvane】 {}", publisher,
                       outside_text::text(topic.topicTitle), shareLink(topic));
}

void GGMeetingDetailViewController::didClickShareType(ShareType type, const std::shared_ptr<GGTopicItem>& topic) {
    // The analytics events are sent after this test, so a tap without a meeting is not counted.
    if (!topic) return;
    auto& analytics = services::AnalyticsReporter::shared();
    switch (type) {
        case ShareTypeSMS:
            analytics.event("meeting_share_txt");
            // A text message has no separate field for a link, so the long form is used.
            showMessageView(shareText(*topic, true));
            break;
        case ShareTypeWeChatSession:
            analytics.event("meeting_share_weixin");
            shareToPlatformWithType(type, topic);
            break;
        case ShareTypeWeChatTimeline:
            analytics.event("meeting_share_wxcircle");
            shareToPlatformWithType(type, topic);
            break;
        case ShareTypeQQ:
            analytics.event("meeting_share_qq");
            shareToPlatformWithType(type, topic);
            break;
        case ShareTypeSinaWeibo:
        case ShareTypeTencentWeibo:
            // Both microblogs share one road and differ in the event name. The event is sent
            // before the authorization test, so it counts taps and not finished shares.
            analytics.event(type == ShareTypeSinaWeibo ? "meeting_share_weibo" : "meeting_share_tqq");
            // An authorized account goes straight to the editor; otherwise the editor opens from
            // the authorization's callback.
            if (services::SharingKit::shared().hasAuthorized(type)) {
                showShareEditViewController(type, topic);
            } else {
                showAuthView(type, topic);
            }
            break;
        // Other share types do nothing and send no event.
        default: break;
    }
}

void GGMeetingDetailViewController::showMessageView(const std::string& text) {
    // shared_from_this() gives a pointer to a base type, hence the cast. The screen must already
    // be owned by a shared_ptr when this runs.
    std::shared_ptr<services::MessageComposeViewControllerDelegate> delegate =
        std::static_pointer_cast<GGMeetingDetailViewController>(shared_from_this());
    ShareRoads::presentMessageComposer(*this, text, delegate);
}

void GGMeetingDetailViewController::messageComposeViewControllerDidFinish(
    services::MessageComposeViewController& controller, services::MessageComposeResult result) {
    ShareRoads::finishMessageComposer(controller, result);
}

void GGMeetingDetailViewController::shareToPlatformWithType(ShareType type, const std::shared_ptr<GGTopicItem>& topic) {
    // The network is tested before any text or address is put together; when the test fails the
    // share ends here.
    if (!topic || !ShareRoads::isNetworkNormal()) return;
    const std::string picture = firstPicture(*topic);
    // The stored address is relative to the server, so the base goes in front. With no picture the
    // result stays empty, as the bare base would look like a valid address.
    const std::string imageUrl = picture.empty() ? std::string() : ServerAddress::base() + picture;
    const std::string text = shareText(*topic, false);
    // For the timeline the whole sentence serves as the title; the other targets show the app's
    // name there and the sentence as text.
    const std::string title = type == ShareTypeWeChatTimeline ? text : std::string("Tolvane");
    // The error text is filled in for QQ alone, because it asks for that app to be installed;
    // other targets pass an empty one.
    ShareRoads::shareTitled(type, title, imageUrl, text, shareLink(*topic),
                            type == ShareTypeQQ ? kMeetingDetailViewControllerShareQQErrorText : std::string(), kNoCut);
}

void GGMeetingDetailViewController::showAuthView(ShareType type, const std::shared_ptr<GGTopicItem>& topic) {
    // Authorization can outlast this screen. A weak reference lets the screen go, and the callback
    // then does nothing.
    std::weak_ptr<GGMeetingDetailViewController> weak =
        std::static_pointer_cast<GGMeetingDetailViewController>(shared_from_this());
    ShareRoads::showAuthView(type, [weak, type, topic](bool success) {
        auto self = weak.lock();
        // A refused or failed authorization opens no editor; the topic was captured by value, so
        // it is still alive here.
        if (self && success) self->showShareEditViewController(type, topic);
    });
}

void GGMeetingDetailViewController::showShareEditViewController(ShareType type,
                                                                const std::shared_ptr<GGTopicItem>& topic) {
    if (!topic) return;
    auto editor = ui::make<ShareEditViewController>();
    editor->setShareType(type);
    // The editor gets one body of text, so the link has to be inside it.
    editor->setDefaultText(shareText(*topic, true));
    auto wrapper = ui::make<QVNavigationController>(editor);
    // Which picture goes with the text: the meeting's own, else one the theme shows, else
    // the app's share picture.
    std::string url;
    std::optional<ui::Image> image;
    // A theme's page tries its parent meeting's first picture, then one already on screen.
    // Otherwise the address comes from the first theme with pictures, and no shown picture is
    // looked up.
    if (isTopicDetail_) {
        url = parentTopic_ ? firstPicture(*parentTopic_) : std::string();
        // Copied now, while the photo column can be reached, so the block below does not depend on
        // this screen.
        if (url.empty()) image = shownPicture(outlets_.photoView.lock());
    } else {
        url = firstThemePicture(*topic);
    }
    // The block holds the editor weakly, so it does not keep it alive if it is closed early.
    std::weak_ptr<ShareEditViewController> weakEditor = editor;
    presentViewController(wrapper, true, [weakEditor, url, image] {
        auto e = weakEditor.lock();
        // The picture view is null if the editor is gone or has none, and then no picture is set.
        auto picture = e ? e->shareImage() : nullptr;
        if (!picture) return;
        // An address wins over a picture at hand. With neither, image is empty and the named share
        // icon is used.
        if (!url.empty()) {
            ViewImageLoader::setImageForView(picture, Value(url), Value());
        } else {
            picture->setImage(image ? *image : ui::Image::named("icon_new_share"));
        }
    });
}
