#pragma once
// The social-sharing kit: registered at launch with the app key and connected to the
// networks; authorises accounts, shares content, and takes the URLs the networks' apps
// open back with. Nothing goes out: every authorisation and share is recorded and stays
// undecided until the test (or a queued result) answers it; answers run on the main loop.
// A share to a network that hands over to its own app (WeChat, QQ) on a device without that
// app (a desktop has none, unless a test installs one) is answered on the next turn of the
// main loop as the kit answers on a phone without it: failed, with an error that says so.
// An authorisation needs the network's sign-in page, which the kit shows on a phone and a
// desktop cannot (unless a test puts one there): the kit says so in a warning prompt and
// answers failed on the next turn, instead of waiting for a sign-in that never comes.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"
#include "services/ShareContent.h"

namespace ui {
class NavigationController;
}

namespace services {

class SharingKit {
  public:
    using AuthCompletion = std::function<void(bool success, const foundation::Value& userInfo,
                                              const std::optional<foundation::Error>& error)>;
    // (network, state, share record, error, end)
    using ShareHandler = std::function<void(int network, int state, const foundation::Value& record,
                                            const std::optional<foundation::Error>& error, bool end)>;

    struct ShareRecord {
        ShareContent content;
        int network = 0;
        ShareAuthOptions options;
        bool statusBarTips = false;
    };
    struct AuthRecord {
        int network = 0;
        ShareAuthOptions options;
    };

    static SharingKit& shared();

    // --- What the client calls ---
    void registerApp(std::string_view appKey);
    void connect(ShareConnection connection);
    bool hasAuthorized(int network) const;
    // The user-information request: authorises when needed. An account already
    // authorised answers success on the next turn of the main loop; otherwise, where the
    // network's sign-in page can be shown, the kit's authorisation screen is "shown" (the
    // view delegate hears it) and the answer waits, and where it cannot, the kit says so
    // and answers failed on the next turn.
    void authorize(int network, const ShareAuthOptions& options, AuthCompletion completion);
    void share(const ShareContent& content, int network, const ShareAuthOptions& options, bool statusBarTips,
               ShareHandler handler);
    // Whether sharing to `network` goes through an app of its own, and whether this device
    // has that app (always true for a network that needs none).
    static bool needsOwnApp(int network);
    bool isAppInstalled(int network) const;
    // The error description of a share answered for want of the network's app.
    static std::string missingAppDescription(int network);
    // What the kit says, and the error it answers with, for an authorisation this device
    // cannot sign in to.
    static std::string noSignInDescription(int network);
    // True for a URL whose scheme is the callback scheme of a connected network: the
    // WeChat app id, "tencent" + the QQ app id, "wb" + a microblog's app key.
    bool handleOpenURL(std::string_view url, const foundation::Value& wxDelegate);
    bool handleOpenURL(std::string_view url, std::string_view sourceApplication, const foundation::Value& annotation,
                       const foundation::Value& wxDelegate);

    // --- Test side ---
    bool isRegistered() const { return registered_; }
    bool registeredWithKey(std::string_view appKey) const { return registered_ && appKey == appKey_; }
    // Networks in connection order.
    std::vector<int> connectedNetworks() const;
    const ShareConnection* connection(int network) const;
    void setAuthorized(int network, bool authorized);
    // Puts the network's app on this device (its shares then wait for an answer) or takes
    // it off.
    void setAppInstalled(int network, bool installed);
    // Puts the network's sign-in page on this device (its authorisations then show the
    // kit's screen and wait for an answer) or takes it off.
    void setSignInShown(int network, bool shown);
    // Results used, in order, by the next requests instead of waiting for an answer.
    void queueAuthorizationResult(bool success, std::string errorDescription = {});
    void queueShareResult(int state, std::string errorDescription = {});
    std::size_t pendingAuthorizationCount() const { return pendingAuths_.size(); }
    std::size_t pendingShareCount() const { return pendingShares_.size(); }
    // Answers the oldest waiting request now (false when none waits). A successful
    // authorisation marks the network authorised. An error description makes an error.
    bool answerAuthorization(bool success, std::string errorDescription = {});
    bool finishShare(int state, std::string errorDescription = {});
    const std::vector<AuthRecord>& authorizations() const { return authorizations_; }
    const std::vector<ShareRecord>& shares() const { return shares_; }
    const std::vector<std::string>& handledUrls() const { return handledUrls_; }
    // The kit's authorisation screen while an authorisation with a view delegate waits.
    std::shared_ptr<ui::NavigationController> authorizationScreen() const { return authScreen_; }
    void reset();

  private:
    struct PendingAuth {
        int network;
        std::weak_ptr<SharingViewDelegate> viewDelegate;
        AuthCompletion completion;
    };
    struct PendingShare {
        int network;
        ShareHandler handler;
    };
    struct Scripted {
        int value;
        std::string errorDescription;
    };

    SharingKit() = default;
    void completeAuth(PendingAuth pending, bool success, const std::string& errorDescription);
    void completeShare(PendingShare pending, int state, const std::string& errorDescription);
    void showAuthScreen(int network, const std::weak_ptr<SharingViewDelegate>& delegate);
    void dismissAuthScreen(int network, const std::weak_ptr<SharingViewDelegate>& delegate);

    bool registered_ = false;
    std::string appKey_;
    std::vector<ShareConnection> connections_;
    std::set<int> authorized_;
    std::set<int> installedApps_;
    std::set<int> signInPages_;
    std::deque<Scripted> scriptedAuths_;
    std::deque<Scripted> scriptedShares_;
    std::deque<PendingAuth> pendingAuths_;
    std::deque<PendingShare> pendingShares_;
    std::vector<AuthRecord> authorizations_;
    std::vector<ShareRecord> shares_;
    std::vector<std::string> handledUrls_;
    std::shared_ptr<ui::NavigationController> authScreen_;
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace services
