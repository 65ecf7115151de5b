// The second circle-topic composer: the length checks, the photo strip, the multipart post
// on the shared client, what a success and a refusal do, the anonymity box, the microblog
// notice and leaving with something entered.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "circles/GGPostCircleViewController.h"
#include "core/NSString+MD5.h"
#include "core/NotificationNames.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Strings.h"
#include "services/AnalyticsReporter.h"
#include "services/PhotoLibrary.h"
#include "services/SharingKit.h"
#include "tests/circles/CircleComposerFixture.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/Keyboard.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

constexpr const char* kPostCirclePath = "/circle/publishPost.do";
constexpr const char* kUpload = "/image/upload.do";

// The number ties each answer to its upload: 2 gives u2.jpg for the full picture and s2.jpg for
// the small one, nested inside image. The order of the addresses in the final post can then be
// checked.
Value uploaded(int n) {
    return Value{{"code", "00000"},
                 {"image", Value{{"url", "image/upload/u" + std::to_string(n) + ".jpg"},
                                 {"smallImage", Value{{"url", "image/upload/s" + std::to_string(n) + ".jpg"}}}}}};
}

// Tests fill the composer through write and holdPhotos, publish, and read the result from the
// stub's recorded requests, the prompt log and said, the list of notices. postToServer is called
// directly only by the photos-first tests.
class GGPostCircleViewControllerTest : public circletest::CircleComposerTest {
  protected:
    // Pushed in a kit navigation controller presented over the host: a success closes the
    // presentation, the back action pops.
    void open() {
        // The circle's id and title are set before the push, so they are in place when the screen
        // appears.
        screen = QVViewController::controller<GGPostCircleViewController>();
        screen->setCirCleID("c7");
        screen->setCircleTitle("家庭教育");
        // The plain root controller gives the back action something to pop to. The composer is
        // pushed only once the presentation has settled.
        modal = ui::make<QVNavigationController>(QVViewController::controller<QVViewController>());
        host->presentViewController(modal, false);
        settle();
        modal->pushViewController(screen, false);
        settle();
    }
    // Setting the text directly passes by the limits that apply to typing and pasting, which lets
    // a later test use a title of 101 letters.
    void write(const std::string& title, const std::string& content) {
        screen->titleTextField()->setText(title);
        screen->contentTextView()->setText(content);
    }
    // Does the picker's work: addresses and places first, then the call that loads them. The wait
    // is for exactly n loaded images, so a second use must replace the earlier selection, not add
    // to it.
    void holdPhotos(int n) {
        const auto ids = addPhotos(n);
        std::vector<std::string> urls;
        std::vector<ui::IndexPath> places;
        for (int i = 0; i < n; ++i) {
            urls.push_back(url(ids[i]));
            places.push_back(ui::IndexPath::forItem(i, 0));
        }
        screen->setPhotos(urls);
        screen->setSelecteIndexPathItem(places);
        screen->handleSelectedPhoto();
        ASSERT_TRUE(pump([&] { return screen->photoImags().size() == static_cast<std::size_t>(n); }));
        settle();
    }
    // For posts that really go out. A text the composer refuses sends no request, so this wait
    // would fail; such tests call postAction themselves. The request is part of the condition
    // because the prompt may not be up yet when the wait begins, and its absence alone could end
    // it too early.
    void publishAndWait() {
        screen->postAction();
        ASSERT_TRUE(pumpWithBackground([&] {
            auto prompt = widgets::ProgressPrompt::promptForView(*screen->view());
            return !server.requestsTo(kPostCirclePath).empty() && !(prompt && prompt->isVisible());
        }));
        settle();
    }
    // The image parts of the uploads, in the order they arrived.
    std::vector<std::string> uploadedJpegs() {
        std::vector<std::string> out;
        for (const auto& r : server.requests())
            if (r.path == kUpload)
                for (const auto& p : r.parts)
                    if (p.name == "image") out.push_back(p.bytes);
        return out;
    }
    // A published post tells the lists and the main screen, says so, and closes a moment
    // later.
    void expectPublishedAndClosed() {
        EXPECT_EQ(said, (std::vector<std::string>{"list", "main:YES"}));
        EXPECT_EQ(lastPrompt(), "发布成功");
        advance(1);
        settle();
        EXPECT_FALSE(host->presentedViewController());
    }
    // The record is a null pointer until a prompt has been shown; that case reads as an empty
    // string.
    static std::string lastPrompt() {
        auto* record = widgets::ProgressPrompt::lastAppPrompt();
        return record ? record->text : std::string();
    }

    std::shared_ptr<GGPostCircleViewController> screen;
    std::shared_ptr<QVNavigationController> modal;
};

TEST_F(GGPostCircleViewControllerTest, OnlyEmptyFieldsAreRefusedAndAPostCarriesItsFields) {
    server.on("POST", kPostCirclePath, StubReply::json(parseJson(R"({"code":"00000","circlePost":{"id":91}})")));
    open();
    EXPECT_EQ(screen->circleLabel()->text(), "家庭教育");
    // With nothing written the counter shows the whole allowance.
    EXPECT_EQ(screen->numLabel()->text(), "1000字");
    EXPECT_TRUE(screen->titleTextField()->isFirstResponder());
    struct Case {
        const char* title;
        const char* content;
        const char* warning;
    };
    // Having both fields empty has a warning of its own, so it must be told apart from a single
    // missing field. The other two name the field that is missing.
    for (const Case& c : {Case{"", "", "不能发布空白帖"}, Case{"周末读书", "", "请输入发布的内容"},
                          Case{"", "推荐几本书", "请输入发布的标题"}}) {
        write(c.title, c.content);
        screen->postAction();
        settle();
        EXPECT_EQ(lastPrompt(), c.warning) << c.title << "/" << c.content;
    }
    // Counted after the three refusals and before the first valid post, so a request that slipped
    // out would show here.
    EXPECT_TRUE(server.requestsTo(kPostCirclePath).empty());

    // Spaces are a title: the check counts lengths only.
    write("   ", "推荐几本书");
    publishAndWait();
    ASSERT_EQ(server.requestsTo(kPostCirclePath).size(), 1u);
    const auto request = server.requestsTo(kPostCirclePath).back();
    // Without photos the multipart body has just the JSON part.
    ASSERT_EQ(request.parts.size(), 1u);
    EXPECT_EQ(request.parts[0].name, "publishCirclePost");
    const Value json = parseJson(request.parts[0].bytes);
    EXPECT_EQ(json["title"].str(), "   ");
    EXPECT_EQ(json["content"].str(), "推荐几本书");
    // The type is a string here, while the reply composer sends a number. A post under the user's
    // name carries "8", an anonymous one "4".
    EXPECT_EQ(json["type"].str(), "8");
    EXPECT_EQ(json["circleId"].str(), "c7");
    expectPublishedAndClosed();
}

TEST_F(GGPostCircleViewControllerTest, TheStripGrowsToTwoRowsAndThePhotosGoOutAsJpegParts) {
    server.on("POST", kPostCirclePath, StubReply::json(parseJson(R"({"code":"00000","circlePost":{"id":92}})")));
    open();
    EXPECT_TRUE(screen->photoView()->isHidden());
    // Four photos fill one row; the fifth below begins a second one at x = 0.
    holdPhotos(4);
    EXPECT_FALSE(screen->photoView()->isHidden());
    EXPECT_DOUBLE_EQ(screen->photoView()->frame().height(), 82);
    // Clears the earlier selection, so the five photos that follow stand alone instead of joining
    // the four.
    screen->setPhotos(std::nullopt);
    holdPhotos(5);
    const auto& strip = screen->photoView();
    // The second row starts at 78 and its photos are 74 high, so the strip ends with them at 78 +
    // 74 = 152.
    EXPECT_DOUBLE_EQ(strip->frame().height(), 152);
    ASSERT_EQ(strip->subviews().size(), 5u);
    EXPECT_EQ(strip->subviews()[4]->frame(), (ui::Rect{0, 78, 74, 74}));
    EXPECT_EQ(strip->subviews()[4]->tag(), 204);
    // The strip hangs 4 below the text box, so its place depends on the height of the text.
    EXPECT_DOUBLE_EQ(strip->frame().y(), screen->contentTextView()->frame().maxY() + 4);
    // The keyboard goes away before the picture is taken, since an open one would change the
    // layout.
    screen->view()->endEditing(true);
    settle();
    snapshot("GGPostCircleViewController_photos");

    // Anonymous, with the five photos read in full only now.
    ASSERT_TRUE(ui::test::tapReaches(screen->checkButton()));
    EXPECT_TRUE(screen->isAnonymous());
    EXPECT_TRUE(screen->checkButton()->isSelected());
    write("手工作品", "孩子们的手工");
    publishAndWait();
    ASSERT_EQ(server.requestsTo(kPostCirclePath).size(), 1u);
    const auto request = server.requestsTo(kPostCirclePath).back();
    // Five photos and one JSON part make six.
    ASSERT_EQ(request.parts.size(), 6u);
    std::vector<std::string> names;
    // The JSON part is recognised by its name, so its position among the photos does not matter.
    for (const auto& p : request.parts) {
        if (p.name == "publishCirclePost") {
            EXPECT_EQ(parseJson(p.bytes)["type"].str(), "4");
            continue;
        }
        EXPECT_EQ(p.name, "images");
        EXPECT_EQ(p.contentType, std::optional<std::string>("image/jpeg"));
        names.push_back(p.fileName.value_or(""));
    }
    std::vector<std::string> expected;
    // A photo's file name is the MD5 of its library address plus ".jpg", so it can be worked out
    // here without looking at the image.
    for (const auto& u : *screen->photos()) expected.push_back(MD5Hash(u) + ".jpg");
    // Both lists are sorted because only the set of photos is checked, not the order in which they
    // were read and added.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    // The full-screen image of the first photo is the notice's picture.
    EXPECT_EQ(screen->weiboImage().size(), (ui::Size{40, 30}));
}

TEST_F(GGPostCircleViewControllerTest, APhotoTheLibraryCannotFindKeepsItsPlaceholderAndIsNeverSent) {
    open();
    const auto ids = addPhotos(1);
    // The second address is built from an id 1000 above the one just added, which the library does
    // not hold.
    screen->setPhotos(std::vector<std::string>{url(ids[0]), url(ids[0] + 1000)});
    screen->handleSelectedPhoto();
    ASSERT_TRUE(pump([&] { return screen->photoView()->subviews().size() == 2; }));
    settle();
    const auto found = std::dynamic_pointer_cast<ui::ImageView>(screen->photoView()->subviews()[0]);
    const auto missing = std::dynamic_pointer_cast<ui::ImageView>(screen->photoView()->subviews()[1]);
    ASSERT_TRUE(found && missing);
    // A loaded photo has no spinner left on it, while the missing one keeps both the placeholder
    // picture and a spinner that is still turning.
    EXPECT_TRUE(found->subviews().empty());
    EXPECT_EQ(missing->image().size(), ui::Image::named("btn_photo_normal").size());
    ASSERT_EQ(missing->subviews().size(), 1u);
    auto spinner = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(missing->subviews()[0]);
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinner->isAnimating());

    // Title and content are both valid, so the photo that cannot be read is the one thing that
    // holds the post back.
    write("标题", "内容");
    screen->postAction();
    // The screen is locked as soon as the post starts, and unlocking it is the sign that the
    // attempt has ended.
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    ASSERT_TRUE(pump([&] { return screen->view()->isUserInteractionEnabled(); }));
    // The condition is never true, so this simply runs the loop for 0.3 s and gives a late request
    // the time to appear.
    pump([] { return false; }, 0.3);
    EXPECT_TRUE(server.requestsTo(kPostCirclePath).empty());
}

TEST_F(GGPostCircleViewControllerTest, ARefusedPostStaysOpenWithTheServersWords) {
    server.on("POST", kPostCirclePath, StubReply::json(parseJson(R"({"code":"40001","desc":"圈子已关闭"})")));
    open();
    write("标题", "内容");
    publishAndWait();
    // A success closes within a second; three seconds show that a refusal has not planned a close
    // either.
    advance(3);
    settle();
    EXPECT_EQ(lastPrompt(), "圈子已关闭");
    // Neither the lists nor the main screen may hear of a post that the server turned down.
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(host->presentedViewController(), modal);
    EXPECT_EQ(modal->topViewController(), screen);
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
}

TEST_F(GGPostCircleViewControllerTest, TheCounterShowsWhatIsLeftAndAPasteIsCutToFit) {
    open();
    const auto& text = screen->contentTextView();
    ASSERT_TRUE(ui::test::beginEditing(*text));
    ASSERT_TRUE(ui::test::typeText(*text, "你好"));
    // Two characters leave 1000 - 2 = 998. The count is in UTF-16 units; in bytes the same text
    // would take six.
    EXPECT_EQ(screen->numLabel()->text(), "998字");
    ui::test::paste(*text, std::string(1200, 'x'));
    // What does not fit is cut from the paste, instead of the whole paste being refused.
    EXPECT_EQ(foundation::utf16Length(text->text()), 1000u);
    EXPECT_EQ(screen->numLabel()->text(), "0字");
    // A full box turns the next letter away, which typeText reports as false.
    EXPECT_FALSE(ui::test::typeText(*text, "y"));

    const auto& title = screen->titleTextField();
    ASSERT_TRUE(ui::test::beginEditing(*title));
    // The title keeps the first 20 of the 30 pasted letters.
    ui::test::paste(*title, std::string(30, 't'));
    EXPECT_EQ(title->text(), std::string(20, 't'));
}

TEST_F(GGPostCircleViewControllerTest, TheBarRidesOnTheKeyboardAndReturnsToTheBottom) {
    open();
    // Half a second lets the keyboard finish moving before frames are compared.
    advance(0.5);
    settle();
    const double height = screen->view()->bounds().height();
    const double keyboard = ui::Keyboard::kDefaultHeight;
    // The title field took the focus as the screen appeared.
    EXPECT_DOUBLE_EQ(screen->bottomView()->frame().maxY(), height - keyboard);
    EXPECT_DOUBLE_EQ(screen->numLabel()->frame().maxY(), screen->bottomView()->frame().y());
    EXPECT_TRUE(screen->contentTextView()->isScrollEnabled());
    EXPECT_DOUBLE_EQ(screen->contentScrollView()->frame().maxY(), screen->bottomView()->frame().y());

    screen->view()->endEditing(true);
    advance(0.5);
    settle();
    EXPECT_DOUBLE_EQ(screen->bottomView()->frame().maxY(), height);
    // With the keyboard down the text box stops scrolling by itself, and without text it is 60
    // high.
    EXPECT_FALSE(screen->contentTextView()->isScrollEnabled());
    EXPECT_DOUBLE_EQ(screen->contentTextView()->frame().height(), 60);
    snapshot("GGPostCircleViewController_empty");

    // The photo button lets the keyboard go first, then offers the sources.
    ASSERT_TRUE(ui::test::tapReaches(screen->photoButton()));
    settle();
    // Right after the tap the list of sources must not be up yet; it may appear only once the
    // keyboard has had its 0.2 s to leave.
    EXPECT_FALSE(ui::test::isTextShown("从手机相册选择"));
    advance(0.2);
    settle();
    EXPECT_TRUE(ui::test::isTextShown("从手机相册选择"));
}

TEST_F(GGPostCircleViewControllerTest, AnAuthorisedToggleSharesTheTopicAfterPublishing) {
    server.on("POST", kPostCirclePath, StubReply::json(parseJson(R"({"code":"00000","circlePost":{"id":93}})")));
    auto& kit = services::SharingKit::shared();
    // The first network is authorised in advance, so its toggle turns on at the first tap.
    kit.setAuthorized(ShareTypeSinaWeibo, true);
    open();
    screen->view()->endEditing(true);
    settle();
    ASSERT_TRUE(ui::test::tapReaches(screen->weiboButton()));
    EXPECT_TRUE(screen->weiboButton()->isSelected());
    // Without an authorisation the toggle waits for it; a refusal leaves it off.
    kit.setSignInShown(ShareTypeTencentWeibo, true);
    ASSERT_TRUE(ui::test::tapReaches(screen->qqButton()));
    EXPECT_FALSE(screen->qqButton()->isSelected());
    // The refusal is delivered through the queue, so it has to be drained before the toggle is
    // read again.
    ASSERT_TRUE(kit.answerAuthorization(false, "用户取消"));
    drain();
    EXPECT_FALSE(screen->qqButton()->isSelected());
    // One letter more than the notice quotes: the first 100 are kept and "..." stands for the
    // rest.
    const std::string title = std::string(101, 'a');
    write(title, "内容");
    publishAndWait();
    // Only the network whose toggle stayed on gets a share; the refused one must not.
    ASSERT_EQ(kit.shares().size(), 1u);
    const auto& share = kit.shares()[0];
    EXPECT_EQ(share.network, ShareTypeSinaWeibo);
    EXPECT_NE(share.content.content.find("我在Tolvane发表了一个话题:" + std::string(100, 'a') + "...,快来看看吧!"),
              std::string::npos);
    // The id in the link is the one from the server's answer, so the share can be put together
    // only after the post has succeeded.
    EXPECT_NE(share.content.content.find("circle/post-details.html?postId=93"), std::string::npos);
    // Each event is looked for by itself, since opening and publishing may record others around
    // them.
    const auto events = services::AnalyticsReporter::shared().eventIds();
    EXPECT_NE(std::find(events.begin(), events.end(), "publish_sync_weibo"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "publish_school_sync_weibo"), events.end());
}

TEST_F(GGPostCircleViewControllerTest, LeavingWithOnlyPhotosAsksFirst) {
    open();
    // Title and content stay empty, so the photo alone must be enough to bring up the question.
    holdPhotos(1);
    screen->backAction();
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "当前有内容在编辑中,是否要退出?");
    // Cancelling keeps the composer on top, and the next back action has to ask again before
    // confirming pops it.
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    settle();
    EXPECT_EQ(modal->topViewController(), screen);
    screen->backAction();
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    settle();
    EXPECT_NE(modal->topViewController(), screen);
}

}  // namespace

// Nothing on the screen takes the photos-first road, so it is driven directly.
TEST_F(GGPostCircleViewControllerTest, PhotosFirstRoadUploadsInTurnThenPostsTheirAddresses) {
    std::atomic<int> uploads{0};
    // The counter rises before the answer is built, so the first upload gets number 1 and the
    // second number 2.
    server.on("POST", kUpload, [&](const RecordedRequest&) { return StubReply::json(uploaded(++uploads)); });
    server.on("POST", kPostCirclePath, StubReply::json(parseJson(R"({"code":"00000","circlePost":{"id":93}})")));
    open();
    const Value fields{{"title", "春游"}, {"content", "照片"}, {"type", "8"}, {"circleId", "c7"}};
    const ui::Image first = phototest::solid(ui::Color::rgb255(200, 20, 20));
    // Another colour and another size give different JPEG bytes, so swapped uploads would be
    // noticed.
    const ui::Image second = phototest::solid(ui::Color::rgb255(20, 20, 200), 30, 20);
    screen->postToServer(fields, {first, second});
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    // The test holds on to the prompt itself, so its progress can still be read once it has been
    // hidden.
    auto prompt = widgets::ProgressPrompt::promptForView(*screen->view());
    ASSERT_TRUE(prompt);
    // The number of uploads is known beforehand, so this road shows measured progress that must
    // end at 1.0.
    EXPECT_EQ(prompt->mode(), widgets::ProgressPrompt::Mode::Determinate);
    ASSERT_TRUE(
        pumpWithBackground([&] { return !server.requestsTo(kPostCirclePath).empty() && !prompt->isVisible(); }));
    settle();
    EXPECT_DOUBLE_EQ(prompt->progress(), 1.0);

    // The bytes are compared exactly, so the quality of 0.5 must match the one used for the
    // upload.
    const auto jpeg = [](const ui::Image& image) {
        const auto bytes = image.jpegData(0.5);
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(uploadedJpegs(), (std::vector<std::string>{jpeg(first), jpeg(second)}));
    ASSERT_EQ(server.requestsTo(kPostCirclePath).size(), 1u);
    // The photos are already on the server, so the post is plain JSON with their addresses, not a
    // multipart body. The fields passed in must come through unchanged.
    const Value body = server.requestsTo(kPostCirclePath)[0].json;
    for (const char* key : {"title", "content", "type", "circleId"}) EXPECT_EQ(body[key], fields[key]) << key;
    // Full and small addresses go in two separate lists in the same order, so entry i of both
    // belongs to photo i.
    EXPECT_EQ(body["image"], (Value{foundation::Array{Value("image/upload/u1.jpg"), Value("image/upload/u2.jpg")}}));
    EXPECT_EQ(body["smallImage"],
              (Value{foundation::Array{Value("image/upload/s1.jpg"), Value("image/upload/s2.jpg")}}));
    EXPECT_EQ(screen->uploadImageArray().size(), 2u);
    expectPublishedAndClosed();
}

// Of three photos the first is accepted and the second fails in a different way in each case. The
// third must not be tried, which leaves two uploads and no post.
TEST_F(GGPostCircleViewControllerTest, AFailedUploadEndsThePhotosFirstRoadWithNothingPosted) {
    server.on("POST", kPostCirclePath, StubReply::json(parseJson(R"({"code":"00000","circlePost":{"id":94}})")));
    struct Case {
        const char* name;
        StubReply second;
        std::string warning;
    };
    // The second case has the success code but status 500, and the third has the success code
    // without an image, so the code alone does not make an upload good. Only the refusal brings
    // words of its own; the others show the general text.
    const Case cases[] = {
        {"refused", StubReply::json(parseJson(R"({"code":"40001","desc":"图片过大"})")), "图片过大"},
        {"server error", StubReply::json(Value{{"code", "00000"}}, 500), GGPostCircleViewController::kUploadFailed},
        {"no image in the reply", StubReply::json(parseJson(R"({"code":"00000"})")),
         GGPostCircleViewController::kUploadFailed},
    };
    std::atomic<int> uploads{0};
    std::atomic<const Case*> current{nullptr};
    // The first upload of a round succeeds; later ones get the current case's answer.
    server.on("POST", kUpload, [&](const RecordedRequest&) {
        return ++uploads == 1 ? StubReply::json(uploaded(1)) : current.load()->second;
    });
    open();
    const Value fields{{"title", "春游"}, {"content", "照片"}, {"type", "8"}, {"circleId", "c7"}};
    const ui::Image photo = phototest::solid(ui::Color::rgb255(200, 20, 20));
    for (const Case& c : cases) {
        // One screen serves the three cases, so the requests and the upload counter start afresh
        // in each. The prompt log keeps growing and is compared with its earlier length.
        server.clearRequests();
        const std::size_t promptsBefore = widgets::ProgressPrompt::appPromptLog().size();
        uploads = 0;
        current = &c;
        screen->postToServer(fields, {photo, photo, photo});
        ASSERT_TRUE(pumpWithBackground([&] { return screen->view()->isUserInteractionEnabled(); })) << c.name;
        // The screen is free again by now; another 0.3 s would reveal a third upload or a post
        // sent late.
        pumpWithBackground([] { return false; }, 0.3);
        settle();
        EXPECT_EQ(uploadedJpegs().size(), 2u) << c.name;
        EXPECT_TRUE(server.requestsTo(kPostCirclePath).empty()) << c.name;
        // Exactly one warning per failure, so the failing upload and the end of the road must not
        // both report it.
        EXPECT_EQ(widgets::ProgressPrompt::appPromptLog().size(), promptsBefore + 1) << c.name;
        EXPECT_EQ(lastPrompt(), c.warning) << c.name;
        auto prompt = widgets::ProgressPrompt::promptForView(*screen->view());
        EXPECT_FALSE(prompt && prompt->isVisible()) << c.name;
        EXPECT_EQ(modal->topViewController(), screen) << c.name;
    }
    // Checked once after the three cases: a single notice from one of them would be enough to
    // fail.
    EXPECT_TRUE(said.empty());
}
