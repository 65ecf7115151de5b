// Sharing the topic of the detail screen: the share sheet hands back a target, and the
// topic (or, for a repost, the topic it quotes) goes there as a news item, through the
// microblog editor or as a text message.

#include "campus/GGCircleDetailViewController.h"
#include "core/GGUserItem.h"
#include "core/OutsideText.h"
#include "core/ServerAddress.h"
#include "core/ViewImageLoader.h"
#include "foundation/Config.h"
#include "foundation/Strings.h"
#include "kit/QVNavigationController.h"
#include "kit/ShownText.h"
#include "services/AnalyticsReporter.h"
#include "services/SharingKit.h"
#include "sharing/ShareEditViewController.h"
#include "sharing/ShareRoads.h"
#include "ui/Image.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/StatusBarBanner.h"

namespace {

constexpr int kShareTextLimit = 100;
constexpr const char* kNewsTitle = "Tolvane 让校园和家没有边界";
constexpr const char* kQQErrorText = "需要安装和登录QQ";

// A repost is shared as the topic it quotes. Only one step is taken, and a repost whose quoted
// topic did not come is shared as itself.
std::shared_ptr<GGTopicItem> sharedTopic(const std::shared_ptr<GGTopicItem>& topic) {
    if (topic && topic->beRepostedTopic) return topic->beRepostedTopic;
    return topic;
}

std::string firstImageUrl(const GGTopicItem& topic) {
    // Only the first photo counts: if that entry is null the result is empty even when others
    // follow.
    if (!topic.images || topic.images->empty() || !topic.images->front()) return {};
    return outside_text::text(topic.images->front()->imageUrl);
}

}  // namespace

std::string GGCircleDetailViewController::shareLink(const GGTopicItem& topic) {
    // Nothing is put between the base and the path, so sharePageBase() has to end with a slash.
    return foundation::Config::sharePageBase() + "ts/" + outside_text::text(topic.topicId);
}

std::string GGCircleDetailViewController::shareMessage(const GGTopicItem& topic) {
    // Only the topic's text is cut; the source and the link are added afterwards, so a long topic
    // cannot push the link out.
    return ShareRoads::cutText(shownText(topic.topicContent), kShareTextLimit) + " 分享自【Tolvane】 " +
           shareLink(topic);
}

std::string GGCircleDetailViewController::newsText(const GGTopicItem& topic) {
    std::string text = shownText(topic.topicContent);
    // A topic of photos alone gets a dot, so that the news item has some text. Without text and
    // photo the result stays empty.
    if (text.empty() && !firstImageUrl(topic).empty()) text = ".";
    return ShareRoads::cutText(text, kShareTextLimit);
}

std::string GGCircleDetailViewController::newsImageUrl(const GGTopicItem& topic) {
    const std::string image = firstImageUrl(topic);
    return ServerAddress::base() + (image.empty() ? ShareRoads::kLogoPath : image);
}

// Picks the road by target. The two microblogs go through the editor, after signing in first if no
// authorization is held; messages take one plain text; WeChat and QQ take a news item. Any other
// type does nothing.
void GGCircleDetailViewController::didClickShareType(ShareType type, const std::shared_ptr<GGTopicItem>& topic) {
    auto shared = sharedTopic(topic);
    if (!shared) return;
    auto& analytics = services::AnalyticsReporter::shared();
    switch (type) {
        case ShareTypeSMS:
            analytics.event("topic_share_txt");
            showMessageView(shareMessage(*shared));
            break;
        case ShareTypeWeChatSession:
            analytics.event("topic_share_weixin");
            shareToPlatformWithType(type, shared);
            break;
        case ShareTypeWeChatTimeline:
            analytics.event("topic_share_wxcircle");
            shareToPlatformWithType(type, shared);
            break;
        case ShareTypeQQ:
            analytics.event("topic_share_qq");
            shareToPlatformWithType(type, shared);
            break;
        case ShareTypeSinaWeibo:
        case ShareTypeTencentWeibo:
            analytics.event(type == ShareTypeSinaWeibo ? "topic_share_weibo" : "topic_share_tqq");
            if (services::SharingKit::shared().hasAuthorized(type)) {
                showShareEditViewController(type, shared);
            } else {
                showAuthView(type, shared);
            }
            break;
        default: break;
    }
}

void GGCircleDetailViewController::shareToPlatformWithType(ShareType type, const std::shared_ptr<GGTopicItem>& topic) {
    if (!topic || !ShareRoads::isNetworkNormal()) return;
    services::ShareContent news;
    news.content = newsText(*topic);
    news.image = services::ShareAttachment::fromUrl(newsImageUrl(*topic));
    // The timeline gets the topic's own text as its title, the other targets the fixed line. The
    // content must be filled before this, as it is copied from there.
    news.title = type == ShareTypeWeChatTimeline ? news.content : std::string(kNewsTitle);
    news.url = shareLink(*topic);
    news.mediaType = services::ShareMediaType::News;
    const bool qq = type == ShareTypeQQ;
    // The result block holds no pointer to this screen, so the outcome can still be told after the
    // user has left. An error on QQ shows a fixed hint in place of the message that came with it.
    services::SharingKit::shared().share(
        news, type, ShareRoads::standardAuthOptions(), false,
        [qq](int, int state, const foundation::Value&, const std::optional<foundation::Error>& error, bool) {
            if (error) {
                widgets::ProgressPrompt::showWarning(qq ? kQQErrorText : error->message);
                // The network check started the banner's spinner; the prompt reports the end.
                widgets::StatusBarBanner::dismiss();
                return;
            }
            ShareRoads::showShareResult(state);
        });
}

void GGCircleDetailViewController::showShareEditViewController(ShareType type,
                                                               const std::shared_ptr<GGTopicItem>& topic) {
    if (!topic) return;
    auto editor = ui::make<ShareEditViewController>();
    editor->setShareType(type);
    editor->setDefaultText(shareMessage(*topic));
    auto navigation = ui::make<QVNavigationController>(editor);
    std::weak_ptr<ShareEditViewController> weakEditor = editor;
    const std::string image = firstImageUrl(*topic);
    // The picture is filled in after the presentation, and skipped if the editor is gone or has no
    // image view. A topic without a photo gets a picture from the app's own images.
    presentViewController(navigation, true, [weakEditor, image] {
        auto shown = weakEditor.lock();
        auto picture = shown ? shown->shareImage() : nullptr;
        if (!picture) return;
        if (image.empty()) {
            picture->setImage(ui::Image::named(ShareRoads::kDefaultPostImage));
        } else {
            ViewImageLoader::setImageForView(picture, foundation::Value(image), foundation::Value());
        }
    });
}

void GGCircleDetailViewController::showAuthView(ShareType type, const std::shared_ptr<GGTopicItem>& topic) {
    std::weak_ptr<GGCircleDetailViewController> weak = selfScreen();
    // The topic is held by the block, so after a successful sign-in the editor opens with the one
    // the user chose, even if the screen has loaded a newer copy. The screen is held weakly; if it
    // has gone, nothing opens.
    ShareRoads::showAuthView(type, [weak, type, topic](bool success) {
        auto self = weak.lock();
        if (self && success) self->showShareEditViewController(type, topic);
    });
}

void GGCircleDetailViewController::showMessageView(const std::string& text) {
    // The screen passes itself as the delegate, so the end of the composer comes back to
    // messageComposeViewControllerDidFinish() below.
    ShareRoads::presentMessageComposer(*this, text, selfScreen());
}

void GGCircleDetailViewController::messageComposeViewControllerDidFinish(
    services::MessageComposeViewController& controller, services::MessageComposeResult result) {
    ShareRoads::finishMessageComposer(controller, result);
}
