#pragma once
// The pieces every share road is made of, shared by the request controller's share
// actions, the share screen and the microblog editor: the standard authorisation options,
// the network check with its offline notice, the share-result notice, the titled road to
// WeChat and QQ, the microblog editor's opening, the SMS composer and the direct
// microblog post. Main thread only.
//
// Share texts are cut in UTF-16 units and never inside a surrogate pair.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/MessageComposeViewController.h"
#include "services/MessageComposeViewControllerDelegate.h"
#include "services/ShareContent.h"
#include "services/SharingKit.h"
#include "sharing/AWActionSheetCell.h"
#include "sharing/ShareType.h"
#include "ui/Image.h"
#include "ui/ViewController.h"

class ShareRoads {
  public:
    static constexpr double kNoticeDuration = 2;
    static constexpr const char* kShareSucceeded = "分享成功!";
    static constexpr const char* kShareFailed = "分享失败!";
    static constexpr const char* kOfflineNotice = "网络已断开,分享失败";
    static constexpr const char* kNoTextMessages = "设备没有短信功能";
    static constexpr const char* kMessageSent = "发送成功";
    static constexpr const char* kMessageFailed = "发送失败";
    static constexpr const char* kQQErrorText = "需要安装和登入QQ";
    // The app's logo on the server: the picture of a WeChat or QQ share without one.
    static constexpr const char* kLogoPath = "image/icon/icon_logo.png";
    // The bundle picture of a direct microblog post without one.
    static constexpr const char* kDefaultPostImage = "icon_new_share";
    static constexpr int kDefaultMaxShareContent = 100;

    // Automatic authorisation on, no callback, no scopes, the kit's mark hidden, no
    // accounts to follow, view style 1, the app's one view delegate
    // (AGViewDelegate::sharedInstance).
    static services::ShareAuthOptions standardAuthOptions();

    // --- Notices on the status bar ---
    // State 1 "分享成功!" (success style), 2 "分享失败!" (error style), both for 2 s;
    // any other state dismisses the banner.
    static void showShareResult(int state);
    // A share handler that ends in showShareResult.
    static services::SharingKit::ShareHandler shareResultHandler();
    // "网络已断开,分享失败" in the error style for 2 s.
    static void showOfflineNotice();
    // The network check: reachable starts the banner's spinner and answers true; offline
    // shows the offline notice and answers false.
    static bool isNetworkNormal();

    // The first `limit` UTF-16 units of the text (a pair is never split; a limit below 0
    // counts as 0).
    static std::string cutText(std::string_view text, int limit);

    // Authorises the account on the network through the kit; the completion (when given)
    // hears the kit's success flag.
    static void showAuthView(ShareType type, std::function<void(bool)> completion);

    // The titled road (WeChat friend, WeChat moments, QQ): a titled link with text and
    // picture (the logo when no image address is given). A kit error with a description
    // shows as a warning prompt (`errorMess` when not empty, else the kit's text) and
    // takes the banner's spinner away; otherwise the share-result notice.
    static void shareTitled(ShareType type, const std::string& title, const std::string& imageUrl,
                            const std::string& content, const std::string& urlString, const std::string& errorMess,
                            int limit);

    // Presents the microblog editor for `type` in a navigation controller over the
    // presenter, starting with `defaultText`; once shown, loads the image address (when
    // given) into its picture.
    static void presentEditor(ui::ViewController& presenter, ShareType type, std::string defaultText,
                              const std::string& imageUrl);

    // The SMS road: the composer with the body over the presenter, or the notice that the
    // device sends no texts. The composer wears the system screens' dress
    // (sharing/SystemScreenDress.h); the presenter's own gives the status bar back.
    static void presentMessageComposer(ui::ViewController& presenter, const std::string& body,
                                       std::weak_ptr<services::MessageComposeViewControllerDelegate> delegate);
    // The end of the SMS road: closes the composer and shows how it went.
    static void finishMessageComposer(services::MessageComposeViewController& composer,
                                      services::MessageComposeResult result);
    // The direct microblog post (no editor, no authorisation step, no spinner).
    static void postDirect(ShareType type, const std::string& content, const ui::Image& image);

    // The sheet item at a position of the share sheet: its icon and title, nil outside it.
    static ui::Image imageForSheetPosition(int position);
    static std::optional<std::string> titleForSheetPosition(int position);
    // A new sheet cell for the position, filled with imageForSheetPosition and
    // titleForSheetPosition (each only when present).
    static std::shared_ptr<AWActionSheetCell> sheetCell(int position, const ui::Image& image,
                                                        const std::optional<std::string>& title);
};
