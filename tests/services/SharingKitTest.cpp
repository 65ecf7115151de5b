/*
 * Drives the shared sharing kit through registration, authorisation, sharing and the handling of
 * callback addresses. A request is given a completion that writes into an answer struct. It then
 * either waits until the test answers it by hand, takes a result queued beforehand, or is settled
 * by the kit itself on a later turn of the main loop. The tests therefore look at the call counts
 * before and after running the loop, to tell an answer given inside the call from a later one, and
 * a late answer from none at all.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "services/SharingKit.h"
#include "tests/support/TestFixture.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using services::ShareAuthOptions;
using services::ShareContent;
using services::SharingKit;
namespace Net = services::ShareNetwork;

// Turns each callback into a line of text, so that the order, the number and the arguments of the
// events are all checked by comparing one vector.
class RecordingViewDelegate : public services::SharingViewDelegate {
  public:
    void viewOnWillDisplay(ui::ViewController& screen, int network) override {
        events.push_back("display " + std::to_string(network) + " " + screen.title());
    }
    void viewOnWillDismiss(ui::ViewController&, int network) override {
        events.push_back("dismiss " + std::to_string(network));
    }
    std::vector<std::string> events;
};

// The call count sits beside the outcome because success starts as false: without it, a refusal
// could not be told from an answer that never came.
struct AuthAnswer {
    int calls = 0;
    bool success = false;
    std::optional<foundation::Error> error;
};

struct ShareAnswer {
    int calls = 0;
    int network = 0;
    // Starts at a value outside the states the tests expect, which are 1, 2 and 3, so a share that
    // was never answered cannot pass for a finished one.
    int state = -1;
    std::optional<foundation::Error> error;
    bool end = false;
};

class SharingKitTest : public tolvane::test::TolvaneTest {
  protected:
    SharingKit& kit = SharingKit::shared();
    std::shared_ptr<RecordingViewDelegate> viewDelegate = std::make_shared<RecordingViewDelegate>();

    // Builds the options afresh for each request. They carry the view delegate, which is how the
    // tests learn whether the kit showed a screen, and a view style that is read back from the
    // recorded request.
    ShareAuthOptions options() {
        ShareAuthOptions o;
        o.autoAuth = true;
        o.allowCallback = false;
        o.powerByHidden = true;
        o.viewStyle = 1;
        o.viewDelegate = viewDelegate;
        return o;
    }
    // The completion keeps a reference to the answer, so the struct has to outlive the request.
    // The tests keep it as a local until the request is answered.
    SharingKit::AuthCompletion record(AuthAnswer& a) {
        return [&a](bool success, const foundation::Value&, const auto& error) {
            ++a.calls;
            a.success = success;
            a.error = error;
        };
    }
    // Chosen over the other overload by the type of the answer. The same lifetime rule holds: the
    // share must be finished before the answer goes out of scope.
    SharingKit::ShareHandler record(ShareAnswer& a) {
        return [&a](int network, int state, const foundation::Value&, const auto& error, bool end) {
            ++a.calls;
            a.network = network;
            a.state = state;
            a.error = error;
            a.end = end;
        };
    }
    void runLoop() { foundation::RunLoop::main().runUntilIdle(); }
    // The order of these calls is the order expected of connectedNetworks(). The app ids also
    // decide which callback addresses the kit accepts, so changing one here means changing the
    // cases of the address test. Both WeChat entries share one id.
    void connectAll() {
        kit.registerApp("1c2d3e4f5a6b");
        kit.connect({Net::SinaWeibo, "1234567890", "secret", "http://www.tolvane.example/", ""});
        kit.connect({Net::QQ, "100000001", "", "", "QQApi"});
        kit.connect({Net::WeChatTimeline, "wx0123456789abcdef", "", "", "WXApi"});
        kit.connect({Net::WeChatSession, "wx0123456789abcdef", "", "", "WXApi"});
        kit.connect({Net::TencentWeibo, "801234567", "secret2", "http://www.tolvane.example/", "WeiboApi"});
    }
};

TEST_F(SharingKitTest, RegistrationAndConnectionsAreKeptInOrder) {
    connectAll();
    EXPECT_TRUE(kit.registeredWithKey("1c2d3e4f5a6b"));
    EXPECT_EQ(kit.connectedNetworks(),
              (std::vector<int>{Net::SinaWeibo, Net::QQ, Net::WeChatTimeline, Net::WeChatSession, Net::TencentWeibo}));
    ASSERT_TRUE(kit.connection(Net::TencentWeibo));
    EXPECT_EQ(kit.connection(Net::TencentWeibo)->redirectUri, "http://www.tolvane.example/");
    EXPECT_EQ(kit.connection(Net::QQ)->apiName, "QQApi");
    // A network that connectAll() did not connect has no connection to return.
    EXPECT_FALSE(kit.connection(19));
}

TEST_F(SharingKitTest, AuthorisationWaitsForTheAnswerBehindTheKitScreen) {
    connectAll();
    // Without this the kit takes the device to have no sign-in page and fails the request on the
    // next turn instead of waiting.
    kit.setSignInShown(Net::SinaWeibo, true);
    EXPECT_FALSE(kit.hasAuthorized(Net::SinaWeibo));
    AuthAnswer answer;
    kit.authorize(Net::SinaWeibo, options(), record(answer));
    // Running the loop until it is idle shows that the request is really held for an answer and
    // not just put off to a later turn.
    runLoop();
    EXPECT_EQ(answer.calls, 0) << "not decided until answered";
    EXPECT_EQ(kit.pendingAuthorizationCount(), 1u);
    ASSERT_TRUE(kit.authorizationScreen());
    EXPECT_EQ(viewDelegate->events, std::vector<std::string>{"display 1 新浪微博"});

    // The answer reaches the completion inside this call: the count is already 1 with no further
    // run of the loop. It also takes the screen down, which adds the dismiss event.
    EXPECT_TRUE(kit.answerAuthorization(true));
    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.success);
    EXPECT_FALSE(answer.error);
    EXPECT_TRUE(kit.hasAuthorized(Net::SinaWeibo));
    EXPECT_FALSE(kit.authorizationScreen());
    EXPECT_EQ(viewDelegate->events, (std::vector<std::string>{"display 1 新浪微博", "dismiss 1"}));
    EXPECT_FALSE(kit.answerAuthorization(true)) << "nothing waits any more";

    // Authorised now: the next request succeeds on a later turn without a screen.
    AuthAnswer again;
    kit.authorize(Net::SinaWeibo, options(), record(again));
    EXPECT_EQ(again.calls, 0);
    runLoop();
    EXPECT_EQ(again.calls, 1);
    EXPECT_TRUE(again.success);
    // Still the two events of the first request, so the second one showed nothing.
    EXPECT_EQ(viewDelegate->events.size(), 2u);
    // Every request is recorded with its options, including the one that was answered without a
    // screen.
    ASSERT_EQ(kit.authorizations().size(), 2u);
    EXPECT_EQ(kit.authorizations()[0].options.viewStyle, 1);
}

TEST_F(SharingKitTest, RefusedAuthorisationLeavesTheAccountUnauthorised) {
    kit.setSignInShown(Net::TencentWeibo, true);
    AuthAnswer answer;
    kit.authorize(Net::TencentWeibo, options(), record(answer));
    // The loop is not run before this, so a request can be answered as soon as authorize() has
    // returned. The text given here becomes the message of the error.
    kit.answerAuthorization(false, "user cancelled");
    EXPECT_FALSE(answer.success);
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->message, "user cancelled");
    EXPECT_FALSE(kit.hasAuthorized(Net::TencentWeibo));
}

// Without the network's sign-in page (a desktop) an authorisation that needs one says so and
// fails on the next turn, with no screen shown, where it would otherwise wait for ever; an
// account authorised already needs no page.
TEST_F(SharingKitTest, AnAuthorisationThisDeviceCannotSignInToFailsAtOnceAndSaysWhy) {
    connectAll();
    // Makes QQ the contrasting case: no sign-in page has been enabled for it either, yet it
    // succeeds because it is authorised beforehand.
    kit.setAuthorized(Net::QQ, true);
    struct Case {
        int network;
        const char* said;  // nullptr: answered success, nothing said
    };
    const Case cases[] = {
        {Net::SinaWeibo, "设备无法登录新浪微博"},
        {Net::TencentWeibo, "设备无法登录腾讯微博"},
        {Net::QQ, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        // The last prompt outlives a case. Without the reset the QQ case, which expects none,
        // would find the warning left by the case before it.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        AuthAnswer answer;
        kit.authorize(c.network, options(), record(answer));
        EXPECT_EQ(answer.calls, 0) << "answered on the main loop, not inside the call";
        runLoop();
        ASSERT_EQ(answer.calls, 1);
        EXPECT_EQ(kit.pendingAuthorizationCount(), 0u);
        EXPECT_FALSE(kit.authorizationScreen());
        EXPECT_TRUE(viewDelegate->events.empty()) << "no screen was shown";
        const auto* said = widgets::ProgressPrompt::lastAppPrompt();
        if (!c.said) {
            EXPECT_TRUE(answer.success);
            EXPECT_FALSE(said);
            continue;
        }
        EXPECT_FALSE(answer.success);
        EXPECT_FALSE(kit.hasAuthorized(c.network));
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->message, c.said);
        ASSERT_TRUE(said);
        EXPECT_EQ(said->kind, widgets::AppPromptKind::Warning);
        EXPECT_EQ(said->text, c.said);
    }
}

// Queued results are used up first in, first out: the refusal goes to the first request and the
// approval to the second. They take the place of a sign-in, so neither request needs a page or is
// left pending.
TEST_F(SharingKitTest, QueuedResultsAnswerInOrderOnALaterTurn) {
    kit.queueAuthorizationResult(false);
    kit.queueAuthorizationResult(true);
    AuthAnswer first, second;
    kit.authorize(Net::SinaWeibo, options(), record(first));
    kit.authorize(Net::SinaWeibo, options(), record(second));
    EXPECT_EQ(first.calls + second.calls, 0);
    runLoop();
    EXPECT_FALSE(first.success);
    EXPECT_TRUE(second.success);
    EXPECT_EQ(kit.pendingAuthorizationCount(), 0u);
}

TEST_F(SharingKitTest, SharesAreRecordedAndAnsweredWithStateAndError) {
    ShareContent content;
    content.content = "家长会通知";
    content.image = services::ShareAttachment::fromUrl("http://api.tolvane.example/image/icon/icon_logo.png");
    content.title = "标题";
    content.url = "http://share.tolvane.example/t/1";
    content.mediaType = services::ShareMediaType::News;

    // Both apps are marked as installed so that the shares wait instead of failing. The flag of
    // the WeChat session covers the timeline as well, so the third share needs no line of its own.
    kit.setAppInstalled(Net::WeChatSession, true);
    kit.setAppInstalled(Net::QQ, true);
    ShareAnswer success, failure, other;
    kit.share(content, Net::WeChatSession, options(), true, record(success));
    kit.share(content, Net::QQ, options(), true, record(failure));
    kit.share(content, Net::WeChatTimeline, options(), false, record(other));
    runLoop();
    EXPECT_EQ(success.calls + failure.calls + other.calls, 0) << "not decided until answered";
    ASSERT_EQ(kit.shares().size(), 3u);
    EXPECT_EQ(kit.shares()[0].content, content);
    EXPECT_EQ(kit.shares()[1].network, Net::QQ);
    EXPECT_TRUE(kit.shares()[0].statusBarTips);
    EXPECT_FALSE(kit.shares()[2].statusBarTips);

    // Each call answers the share that has waited longest. Success therefore goes to the WeChat
    // session, the failure with its message to QQ and the cancellation to the timeline, giving the
    // states 1, 2 and 3.
    kit.finishShare(services::ShareState::Success);
    kit.finishShare(services::ShareState::Fail, "未安装QQ");
    kit.finishShare(services::ShareState::Cancel);
    EXPECT_EQ(success.state, 1);
    EXPECT_EQ(success.network, Net::WeChatSession);
    EXPECT_FALSE(success.error);
    EXPECT_TRUE(success.end);
    EXPECT_EQ(failure.state, 2);
    ASSERT_TRUE(failure.error);
    EXPECT_EQ(failure.error->message, "未安装QQ");
    EXPECT_EQ(other.state, 3);
    // All three shares are answered by now, so there is nothing left to finish.
    EXPECT_FALSE(kit.finishShare(1));

    // A result queued before the share is made answers it on the next turn, with no call to
    // finishShare().
    kit.queueShareResult(services::ShareState::Success);
    ShareAnswer queued;
    kit.share(content, Net::SinaWeibo, options(), false, record(queued));
    runLoop();
    EXPECT_EQ(queued.state, 1);
}

// A network that hands the share to its own app, on a device without that app (a desktop):
// the share fails on the next turn and says why, where it would otherwise wait for ever. A
// network shared from within the kit (the microblogs) still waits for its answer.
TEST_F(SharingKitTest, AShareToAnAppTheDeviceLacksFailsAtOnceAndSaysWhy) {
    // The flag is set for WeChat only. It lets the timeline wait but does nothing for QQ, which
    // fails in both of its cases.
    struct Case {
        int network;
        bool weChatInstalled;
        const char* error;  // nullptr: it waits
    };
    const Case cases[] = {
        {Net::WeChatSession, false, "设备没有安装微信"},
        {Net::WeChatTimeline, false, "设备没有安装微信"},
        {Net::QQ, false, "设备没有安装QQ"},
        {Net::QQ, true, "设备没有安装QQ"},
        {Net::WeChatTimeline, true, nullptr},
        {Net::SinaWeibo, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        // Set in every round, to false as well, because the kit is shared and would keep the value
        // of the round before.
        kit.setAppInstalled(Net::WeChatSession, c.weChatInstalled);
        ShareAnswer answer;
        kit.share(ShareContent{}, c.network, options(), false, record(answer));
        EXPECT_EQ(answer.calls, 0) << "answered on the main loop, not inside the call";
        runLoop();
        if (!c.error) {
            EXPECT_EQ(answer.calls, 0);
            // Ends the waiting share before the round does. Its handler refers to this round's
            // answer, and a share left over would be the oldest one and take the answer meant for
            // the next.
            EXPECT_TRUE(kit.finishShare(services::ShareState::Cancel));
            continue;
        }
        EXPECT_EQ(kit.pendingShareCount(), 0u);
        ASSERT_EQ(answer.calls, 1);
        EXPECT_EQ(answer.network, c.network);
        EXPECT_EQ(answer.state, services::ShareState::Fail);
        EXPECT_TRUE(answer.end);
        ASSERT_TRUE(answer.error);
        EXPECT_EQ(answer.error->message, c.error);
    }
}

TEST_F(SharingKitTest, JpegAttachmentHoldsTheEncodedImage) {
    // The sides differ, so an image that came back with width and height swapped would be noticed.
    const ui::Image image = ui::Image::filled({20, 10}, ui::Color(1, 0, 0, 1), 1.0);
    const auto attachment = services::ShareAttachment::jpegImage(image, 0.5);
    EXPECT_EQ(attachment.kind, services::ShareAttachment::Kind::Jpeg);
    EXPECT_EQ(attachment.quality, 0.5);
    // Decoding the bytes again shows that the attachment holds a real image of the same size, and
    // not just the settings it was made with.
    const ui::Image decoded = ui::Image::fromData(attachment.jpeg);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.pixelWidth(), 20);
    EXPECT_EQ(decoded.pixelHeight(), 10);
}

TEST_F(SharingKitTest, OpenUrlIsTakenOnlyForConnectedCallbackSchemes) {
    // The same address is accepted further down once the networks are connected, so this check has
    // to come before connectAll().
    EXPECT_FALSE(kit.handleOpenURL("wx0123456789abcdef://oauth?code=1", foundation::Value()))
        << "nothing registered yet";
    connectAll();
    // A scheme is matched against the connected ids: as it stands for WeChat, after "tencent" for
    // QQ and after "wb" for the two microblogs. Upper and lower case are alike. The right prefix
    // with an unknown id, such as wb999, is refused, and so is an address with no scheme.
    const std::vector<std::pair<std::string, bool>> cases{
        {"wx0123456789abcdef://oauth?code=1", true},
        {"WX0123456789ABCDEF://pay", true},
        {"tencent100000001://qzapp/mqzone/0", true},
        {"wb1234567890://response", true},
        {"wb801234567://response", true},
        {"wb999://response", false},
        {"http://www.tolvane.example/open?type=1", false},
        {"tencent100000002://x", false},
        {"", false},
        {"://nothing", false},
    };
    for (const auto& [url, expected] : cases) {
        EXPECT_EQ(kit.handleOpenURL(url, foundation::Value()), expected) << url;
        // The form that also names the calling app has to decide in the same way.
        EXPECT_EQ(kit.handleOpenURL(url, "com.tencent.xin", foundation::Value(), foundation::Value()), expected) << url;
    }
    // Refused addresses are counted too: the one before connecting plus two calls for each of the
    // ten cases makes 21.
    EXPECT_EQ(kit.handledUrls().size(), 1 + 2 * cases.size());
}

}  // namespace
