// What only the request controller's share half has: its share-text limit kept in the
// controller's dictionary, the authorisation check for composers and the direct post to a
// microblog. The roads it shares with the share screen are run in
// tests/sharing/ShareRoadsTest.cpp.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/QVAFViewController.h"
#include "services/ShareContent.h"
#include "ui/Image.h"
#include "sharing/AGViewDelegate.h"
#include "sharing/ShareType.h"
#include "tests/sharing/ShareFixture.h"

namespace {

class QVAFShareTest : public sharingtest::ShareTest {
  protected:
    QVAFShareTest() { showInNavigation(screen); }

    void shareToWeChat(const std::string& text) {
        screen->shareToWeixinSessionWithTitle("t", "", text, "http://s.example/1");
    }
    std::string lastSharedText() const {
        return kit().shares().empty() ? std::string() : kit().shares().back().content.content;
    }

    std::shared_ptr<QVAFViewController> screen = ui::make<QVAFViewController>();
};

TEST_F(QVAFShareTest, TheLimitIsOneHundredUntilSetAndLivesInTheScreensDictionary) {
    EXPECT_TRUE(screen->kQVDictionary()[QVAFViewController::MAXSHARECONTENTIDENTIFIER].isNil());
    EXPECT_EQ(screen->maxShareContent(), 100);
    // The first read stores the default.
    EXPECT_EQ(screen->kQVDictionary()[QVAFViewController::MAXSHARECONTENTIDENTIFIER].intValue(), 100);
    shareToWeChat(std::string(150, 'a'));
    EXPECT_EQ(lastSharedText(), std::string(100, 'a'));

    // Set after a read, or on a fresh screen before any read: the new limit holds either way.
    screen->setMaxShareContentIndentifier(60);
    shareToWeChat(std::string(150, 'a'));
    EXPECT_EQ(lastSharedText(), std::string(60, 'a'));
    auto fresh = ui::make<QVAFViewController>();
    fresh->setMaxShareContentIndentifier(60);
    fresh->shareToQQWithTitle("t", "", std::string(150, 'b'), "http://s.example/1");
    EXPECT_EQ(lastSharedText(), std::string(60, 'b'));

    // Opening the sheet keeps the limit as it is.
    screen->shareAction();
    settle();
    EXPECT_EQ(screen->maxShareContent(), 60);
}

TEST_F(QVAFShareTest, TheAuthorisationCheckAnswersAtOnceOrAfterAuthorising) {
    std::vector<bool> answers;
    auto record = [&](bool ok) { answers.push_back(ok); };

    // Not a microblog: no at once, nothing shown.
    screen->checkAuthorizeWithType(ShareTypeWeChatSession, record);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_TRUE(kit().authorizations().empty());

    kit().setAuthorized(ShareTypeSinaWeibo, true);
    screen->checkAuthorizeWithType(ShareTypeSinaWeibo, record);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    EXPECT_TRUE(kit().authorizations().empty());

    screen->checkAuthorizeWithType(ShareTypeTencentWeibo, record);
    ASSERT_EQ(kit().authorizations().size(), 1u);
    EXPECT_EQ(answers.size(), 2u);
    kit().answerAuthorization(false);
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false}));

    // An empty block is never called, whatever the answer.
    screen->checkAuthorizeWithType(ShareTypeQQ, {});
    screen->checkAuthorizeWithType(ShareTypeSinaWeibo, {});
    screen->checkAuthorizeWithType(ShareTypeTencentWeibo, {});
    EXPECT_TRUE(kit().answerAuthorization(true));
}

TEST_F(QVAFShareTest, TheDirectPostSendsTextAndPictureWithoutLinkOrEditor) {
    const ui::Image photo = ui::Image::filled(ui::Size(20, 10), ui::Color::green());
    screen->synShareToSinaWeiBoWithContent("新帖 http://s.example/p/1", photo, "http://s.example/p/1");
    screen->synShareToTencentWeiBoWithContent("新帖", ui::Image(), "http://s.example/p/2");
    ASSERT_EQ(kit().shares().size(), 2u);

    const auto& sina = kit().shares()[0];
    EXPECT_EQ(sina.network, ShareTypeSinaWeibo);
    EXPECT_EQ(sina.content.content, "新帖 http://s.example/p/1");
    EXPECT_EQ(sina.content.url, "");
    EXPECT_EQ(sina.content.title, "");
    EXPECT_EQ(sina.content.mediaType, services::ShareMediaType::News);
    EXPECT_EQ(sina.content.image, services::ShareAttachment::jpegImage(photo, 0.5));
    EXPECT_FALSE(sina.statusBarTips);
    EXPECT_EQ(sina.options.viewDelegate.lock(), GGAppDelegate::sharedDelegate()->agViewDelegte());

    // Without a picture it carries the app's own share picture at full quality.
    const auto& tencent = kit().shares()[1];
    EXPECT_EQ(tencent.network, ShareTypeTencentWeibo);
    const ui::Image fallback = ui::Image::named("icon_new_share");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(tencent.content.image, services::ShareAttachment::jpegImage(fallback, 1.0));

    // No authorisation step and no editor.
    EXPECT_TRUE(kit().authorizations().empty());
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    ASSERT_TRUE(kit().finishShare(services::ShareState::Success));
    EXPECT_EQ(lastNotice()->text, "分享成功!");
}

TEST_F(QVAFShareTest, OfflineTheDirectPostOnlySaysSo) {
    setNetworkReachable(false);
    screen->synShareToSinaWeiBoWithContent("新帖", ui::Image(), "");
    EXPECT_TRUE(kit().shares().empty());
    ASSERT_NE(lastNotice(), nullptr);
    EXPECT_EQ(lastNotice()->text, "网络已断开,分享失败");
    EXPECT_FALSE(lastNotice()->spinner);
}

}  // namespace
