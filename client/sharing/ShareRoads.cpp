/*
 * Carries a share from a screen to the social-sharing kit, or for SMS to the message composer, and
 * reports how it ended. The methods are static and keep no state here, so what links them is the
 * one status bar banner: isNetworkNormal leaves a spinner turning there, and a later notice or
 * dismissal has to end it. Every call into the kit carries standardAuthOptions. Kit results come
 * back through a handler that ends in showShareResult, while the composer's result comes back
 * through its delegate and finishMessageComposer.
 */
#include "sharing/ShareRoads.h"

#include "core/GGUtil.h"
#include "core/ServerAddress.h"
#include "core/ViewImageLoader.h"
#include "foundation/Strings.h"
#include "kit/QVNavigationController.h"
#include "sharing/AGViewDelegate.h"
#include "sharing/ShareEditViewController.h"
#include "sharing/SystemScreenDress.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/StatusBarBanner.h"

namespace {

using widgets::StatusBarBanner;
using widgets::StatusBarBannerStyle;

}  // namespace

// Builds a fresh value for each call, so a caller may change its copy without affecting the next
// share.
services::ShareAuthOptions ShareRoads::standardAuthOptions() {
    services::ShareAuthOptions options;
    options.autoAuth = true;
    options.allowCallback = false;
    options.scopes.clear();
    options.powerByHidden = true;
    options.followAccounts.clear();
    options.viewStyle = 1;
    options.viewDelegate = AGViewDelegate::sharedInstance();
    options.authManagerViewDelegate.reset();
    return options;
}

void ShareRoads::showShareResult(int state) {
    if (state == services::ShareState::Success) {
        StatusBarBanner::show(kShareSucceeded, kNoticeDuration, StatusBarBannerStyle::Success);
    } else if (state == services::ShareState::Fail) {
        StatusBarBanner::show(kShareFailed, kNoticeDuration, StatusBarBannerStyle::Error);
    } else {
        // Dismissing here also ends the spinner that isNetworkNormal may have started, so a state
        // that is neither success nor failure does not leave it turning.
        StatusBarBanner::dismiss();
    }
}

services::SharingKit::ShareHandler ShareRoads::shareResultHandler() {
    // The handler captures nothing, so it may outlive the screen that started the share. It drops
    // the kit's error, so a failure shows the fixed text; shareTitled has its own handler because
    // it needs the error's message.
    return [](int, int state, const foundation::Value&, const std::optional<foundation::Error>&, bool) {
        showShareResult(state);
    };
}

void ShareRoads::showOfflineNotice() {
    StatusBarBanner::show(kOfflineNotice, kNoticeDuration, StatusBarBannerStyle::Error);
}

// A true answer leaves the spinner running. The caller must follow it with something that ends in
// a banner notice or dismissal, as showShareResult does.
bool ShareRoads::isNetworkNormal() {
    if (GGUtil::checkNetworkConnection()) {
        StatusBarBanner::showActivityIndicator(true, ui::ActivityIndicatorStyle::Gray);
        return true;
    }
    showOfflineNotice();
    return false;
}

std::string ShareRoads::cutText(std::string_view text, int limit) {
    // A negative limit must become 0 before the cast: -1 converted directly to size_t would be the
    // largest value, and the whole text would pass uncut.
    const std::size_t units = limit < 0 ? 0 : static_cast<std::size_t>(limit);
    // A text exactly at the limit is returned whole: with limit 100, 100 units pass and 101 are
    // cut. An emoji stored as a surrogate pair counts as two units, so "ab" plus such an emoji has
    // 4 units, and limit 3 leaves just "ab".
    if (foundation::utf16Length(text) <= units) return std::string(text);
    return foundation::utf16Prefix(text, units);
}

void ShareRoads::showAuthView(ShareType type, std::function<void(bool)> completion) {
    services::SharingKit::shared().authorize(
        type, standardAuthOptions(),
        [completion = std::move(completion)](bool success, const foundation::Value&,
                                             const std::optional<foundation::Error>&) {
            // Calling an empty std::function throws, so a caller that passed no completion is
            // skipped here.
            if (completion) completion(success);
        });
}

void ShareRoads::shareTitled(ShareType type, const std::string& title, const std::string& imageUrl,
                             const std::string& content, const std::string& urlString, const std::string& errorMess,
                             int limit) {
    services::ShareContent share;
    share.content = cutText(content, limit);
    share.defaultContent.clear();
    // The logo path has no leading slash and nothing adds one here, so the server's base address
    // has to end with it.
    share.image = services::ShareAttachment::fromUrl(imageUrl.empty() ? ServerAddress::base() + kLogoPath : imageUrl);
    share.title = title;
    share.url = urlString;
    share.description.clear();
    share.mediaType = services::ShareMediaType::News;
    services::SharingKit::shared().share(
        share, type, standardAuthOptions(), true,
        [errorMess](int, int state, const foundation::Value&, const std::optional<foundation::Error>& error, bool) {
            // An error with a message takes precedence over the state, and the return below keeps
            // a second notice from following the prompt. An error with an empty message is not
            // shown as a prompt; the state then decides the notice.
            if (error && !error->message.empty()) {
                widgets::ProgressPrompt::showWarning(errorMess.empty() ? error->message : errorMess);
                // The check before sharing started the banner's spinner; it must not
                // keep spinning over a failure that the prompt reports.
                StatusBarBanner::dismiss();
                return;
            }
            showShareResult(state);
        });
}

void ShareRoads::presentEditor(ui::ViewController& presenter, ShareType type, std::string defaultText,
                               const std::string& imageUrl) {
    auto editor = ui::make<ShareEditViewController>();
    // Type and text are set before the editor is wrapped and presented, so it already has them
    // when it comes up.
    editor->setShareType(type);
    editor->setDefaultText(std::move(defaultText));
    auto navigation = ui::make<QVNavigationController>(editor);
    // The completion runs after this method has returned, so it takes its own copy of the address
    // and holds the editor weakly. An editor that is gone by then is not kept alive for a picture.
    std::weak_ptr<ShareEditViewController> weakEditor = editor;
    presenter.presentViewController(navigation, true, [weakEditor, imageUrl] {
        if (imageUrl.empty()) return;
        auto editor = weakEditor.lock();
        if (!editor) return;
        if (auto picture = editor->shareImage()) {
            ViewImageLoader::setImageForView(picture, foundation::Value(imageUrl), foundation::Value());
        }
    });
}

void ShareRoads::presentMessageComposer(ui::ViewController& presenter, const std::string& body,
                                        std::weak_ptr<services::MessageComposeViewControllerDelegate> delegate) {
    // Asked before a composer is made: a device that cannot send texts gets the notice alone, and
    // the delegate then never hears of a result.
    if (!services::MessageComposeViewController::canSendText()) {
        StatusBarBanner::show(kNoTextMessages, kNoticeDuration, StatusBarBannerStyle::Error);
        return;
    }
    auto composer = ui::make<services::MessageComposeViewController>();
    composer->setRecipients(std::nullopt);
    composer->setBody(body);
    // The delegate arrives as a weak pointer, so the caller must keep it alive while the composer
    // is up.
    composer->setMessageComposeDelegate(std::move(delegate));
    dressAsSystemScreen(*composer);
    presenter.presentViewController(composer, true);
}

void ShareRoads::finishMessageComposer(services::MessageComposeViewController& composer,
                                       services::MessageComposeResult result) {
    // The composer is closed first whatever the result, and without animation. Cancelled then
    // shows no notice.
    composer.dismissViewController(false);
    switch (result) {
        case services::MessageComposeResult::Sent:
            StatusBarBanner::show(kMessageSent, kNoticeDuration, StatusBarBannerStyle::Success);
            break;
        case services::MessageComposeResult::Failed:
            StatusBarBanner::show(kMessageFailed, kNoticeDuration, StatusBarBannerStyle::Error);
            break;
        case services::MessageComposeResult::Cancelled: break;
    }
}

void ShareRoads::postDirect(ShareType type, const std::string& content, const ui::Image& image) {
    // Asks GGUtil directly instead of isNetworkNormal, which would start the banner's spinner on
    // success.
    if (!GGUtil::checkNetworkConnection()) {
        showOfflineNotice();
        return;
    }
    services::ShareContent share;
    share.content = content;
    share.defaultContent.clear();
    // The caller's picture is encoded at quality 0.5, the bundled fallback at 1.0. If neither
    // exists, the image stays unset and the text is posted without one.
    if (image) {
        share.image = services::ShareAttachment::jpegImage(image, 0.5);
    } else if (auto fallback = ui::Image::named(kDefaultPostImage)) {
        share.image = services::ShareAttachment::jpegImage(fallback, 1.0);
    }
    share.mediaType = services::ShareMediaType::News;
    services::SharingKit::shared().share(share, type, standardAuthOptions(), false, shareResultHandler());
}

ui::Image ShareRoads::imageForSheetPosition(int position) {
    const ShareSheetEntry* entry = ShareSheetEntryAt(position);
    // Position 2 gives the "icon_qq" image; position 5 or -1 has no entry and gives a null image,
    // which sheetCell then leaves out.
    return entry ? ui::Image::named(entry->iconName) : ui::Image();
}

std::optional<std::string> ShareRoads::titleForSheetPosition(int position) {
    const ShareSheetEntry* entry = ShareSheetEntryAt(position);
    if (!entry) return std::nullopt;
    return std::string(entry->title);
}

std::shared_ptr<AWActionSheetCell> ShareRoads::sheetCell(int position, const ui::Image& image,
                                                         const std::optional<std::string>& title) {
    auto cell = AWActionSheetCell::init();
    if (image) cell->iconView()->setImage(image);
    if (title) cell->titleLabel()->setText(*title);
    // The cell carries its sheet position, not its share type; ShareTypeForSheetPosition turns one
    // into the other.
    cell->setIndex(position);
    return cell;
}
