// The class-topic composer as a user meets it: writing, the photo set, choosing who sees
// the topic, publishing through the multipart form and what the feed hears, the refusals,
// the parent's question, meeting mode and leaving with a draft.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campus/GGPostViewController.h"
#include "common/GGPrePostMeetingItem.h"
#include "contacts/GGContactsViewController.h"
#include "core/GGParentsItem.h"
#include "core/GGStudentItem.h"
#include "core/GGUserItem.h"
#include "core/NSString+MD5.h"
#include "core/NotificationNames.h"
#include "kit/QVNavigationController.h"
#include "meetings/GGPostMeetingViewController.h"
#include "net/NetworkActivity.h"
#include "services/PhotoLibrary.h"
#include "sharing/CTAssetsPickerController.h"
#include "sharing/CTAssetsViewController.h"
#include "sharing/GGEditImageViewController.h"
#include "sharing/GGPhotoPoupView.h"
#include "tests/campus/FeedFixture.h"
#include "tests/support/HostileReplies.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/CollectionView.h"
#include "ui/Image.h"
#include "ui/Keyboard.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "ui/test/KeyDriver.h"
#include "widgets/ModalPopup.h"

namespace {

using namespace campus_test;

// The same path is stubbed with server.on and looked up with server.requestsTo, so a test can show
// that a refused text left no request behind even where no reply was set up.
constexpr const char* kPublish = "/topic/publish.do";
// A teacher with one class. The id a9 comes back in the first test as the author of the published
// topic, although the stubbed reply names no user.
inline const char* kPostTeacher = R"({"uId":"a9","name":"王老师","role":1,"isRegist":"1",
    "classObj":[{"id":"c1","name":"初一(1)班","isActive":0}]})";

// Keeps the items in the order they were handed over, so a test can tell "not called yet" from
// "called once" and then look at what came. The test holds its own shared pointer to it, so the
// list can still be read after the composer has closed.
class MeetingSpy : public GGPostViewControllerDelegate {
  public:
    void didClikNextWithMeetingItem(const std::shared_ptr<GGPrePostMeetingItem>& item) override {
        items.push_back(item);
    }
    std::vector<std::shared_ptr<GGPrePostMeetingItem>> items;
};

// Three controllers are kept in reach: the root that presents, the modal stack, and the composer
// on top of it. A test opens the composer, fills it through holdPhotos, pickFirstPhoto or type,
// calls publish and, where a request is expected, waitForPublish. A closed stack shows as
// root->presentedViewController() being null; a composer that was merely left shows as another top
// controller in modal.
class GGPostViewControllerTest : public FeedTest {
  protected:
    // The composer pushed on a navigation controller presented over a root screen, as the
    // ready-made topics open it.
    void openComposer(const std::function<void(GGPostViewController&)>& setUp = nullptr) {
        root = ui::make<ui::ViewController>();
        nav = showInNavigation(root);
        composer = ui::make<GGPostViewController>();
        // The set-up runs before the composer is pushed, so the meeting flags, the delegate and
        // the like are in place when the screen first appears. Setting them after openComposer()
        // would test a change of mode on an open screen instead.
        if (setUp) setUp(*composer);
        // An empty controller sits below the composer in the modal stack. The tests of leaving
        // need it: popping the composer then leaves another top controller while the stack itself
        // stays presented.
        auto first = ui::make<ui::ViewController>();
        modal = ui::make<QVNavigationController>(first);
        root->presentViewController(modal, false);
        settle();
        modal->pushViewController(composer, false);
        settle();
    }
    // Does without the picker: the addresses and their index paths are set first, since
    // handleSelectedPhoto() takes no arguments and works from what the composer holds. The order
    // of ids is the order of choice, so {ids[2], ids[0], ids[1]} makes the third library photo the
    // first of the topic.
    void holdPhotos(const std::vector<long long>& ids) {
        std::vector<std::string> urls;
        std::vector<ui::IndexPath> places;
        for (long long id : ids) {
            urls.push_back(services::PhotoLibrary::urlForAsset(id));
            // The size is read before the new entry is added, so the items are numbered 0, 1, 2 by
            // their place in the choice and not by their place in the library.
            places.push_back(ui::IndexPath::forItem(static_cast<int>(places.size()), 0));
        }
        composer->setPhotos(urls);
        composer->setSelecteIndexPathItem(places);
        composer->handleSelectedPhoto();
        // The images are waited for, as they need not be there when handleSelectedPhoto() returns.
        // The count is the whole condition, so a composer that already held as many images would
        // pass at once; the tests call this on a composer without photos.
        ASSERT_TRUE(pump([&] { return composer->photoImags().size() == ids.size(); }));
        settle();
    }
    // Fills the library with flat-coloured pictures, so that a single pixel tells which photo an
    // image came from. The colours repeat after four: of five photos the last is red like the
    // first, and only neighbours are sure to differ.
    std::vector<long long> addPhotos(int n) {
        std::vector<long long> ids;
        const ui::Color colors[] = {ui::Color::rgb255(230, 80, 80), ui::Color::rgb255(80, 170, 90),
                                    ui::Color::rgb255(70, 110, 220), ui::Color::rgb255(240, 200, 60)};
        for (int i = 0; i < n; ++i) {
            ids.push_back(services::PhotoLibrary::shared().addPhoto(ui::Image::filled({120, 90}, colors[i % 4], 1.0)));
        }
        return ids;
    }
    // The first photo of the album chosen through the picker, as a person does it.
    void pickFirstPhoto() {
        // A failed ASSERT in here returns from this helper alone, not from the test, so callers
        // look at HasFatalFailure() before they touch the photo that should have been chosen.
        ui::test::tap(composer->photoButton());
        settle();
        ui::test::tap(GGPhotoPoupView::sharedInstance()->photoAlbumButton());
        settle();
        auto picker = std::dynamic_pointer_cast<CTAssetsPickerController>(ui::test::topPresentedController());
        ASSERT_TRUE(picker);
        auto grid = std::dynamic_pointer_cast<CTAssetsViewController>(picker->topViewController());
        ASSERT_TRUE(grid);
        ASSERT_TRUE(ui::test::selectItem(*grid->collectionView(), ui::IndexPath::forItem(0, 0)));
        ui::test::tap(grid->finishButton());
        settle();
        // Exactly one image is expected, so the composer must hold none when the picker is opened.
        ASSERT_TRUE(pump([&] { return composer->photoImags().size() == 1; }));
        settle();
    }
    void type(const std::string& text) { ASSERT_TRUE(ui::test::typeText(*composer->contentTextView(), text)); }
    // Calls the handler of the right bar button directly. A refusal made on the spot can be
    // checked straight after this; a text that is really sent needs waitForPublish() as well,
    // because the reply comes later.
    void publish() {
        composer->onClickRight();
        settle();
    }
    // Here n is the total of requests to the publish path since the server began counting, not the
    // number of new ones. A test that publishes repeatedly takes the count beforehand and waits
    // for that count plus one.
    void waitForPublish(std::size_t n) {
        ASSERT_TRUE(pumpWithBackground([&] {
            auto prompt =
                composer->isViewLoaded() ? widgets::ProgressPrompt::promptForView(*composer->view()) : nullptr;
            // The arrival of the request is not enough, as the reply has still to be handled: the
            // prompt over the composer must be gone too. A composer without a loaded view, or
            // without a prompt, counts as done.
            return server.requestsTo(kPublish).size() >= n && !(prompt && prompt->isVisible());
        }));
        // Waits for the network counter to return to zero, so that no request of this publish is
        // still running when the checks begin or when the next case changes the reply.
        ASSERT_TRUE(pumpWithBackground([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
    }
    // Gives the first part of that name, or null when there is none. The pointer leads into
    // r.parts, so the request has to live as long as the pointer is used. Repeated parts such as
    // "images" need a loop of their own, since the later ones are not reached here.
    static const tolvane::test::RecordedPart* part(const RecordedRequest& r, const std::string& name) {
        for (const auto& p : r.parts)
            if (p.name == name) return &p;
        return nullptr;
    }
    // An empty string stands for no prompt so far, which lets a comparison fail with a readable
    // message instead of following a null record.
    static std::string lastPrompt() {
        auto* record = widgets::ProgressPrompt::lastAppPrompt();
        return record ? record->text : std::string();
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<QVNavigationController> modal;
    std::shared_ptr<GGPostViewController> composer;
};

TEST_F(GGPostViewControllerTest, PublishesTheTextAndPhotosInTheirOrderAndTellsTheFeed) {
    signIn(kPostTeacher);
    // The topic object in the reply matters: with the code alone the composer still closes, but no
    // notification is posted, as the "published" case of the next test shows.
    server.on("POST", kPublish,
              StubReply::json(parseJson(R"({"code":"00000","topic":{"id":"t77","content":"春游照片","type":0}})")));
    const auto ids = addPhotos(3);
    openComposer();
    EXPECT_EQ(composer->navigationItem()->title(), "发布分享");
    EXPECT_EQ(composer->contentTextView()->placeholder(), "分享教育心得、班级新鲜事...");
    EXPECT_TRUE(composer->titleTextField()->isHidden());
    EXPECT_TRUE(composer->contentTextView()->isFirstResponder()) << "the text takes the keyboard";
    // The choice runs against the order in the library on purpose. If the photos were sent sorted
    // by library position, the names checked below would come out as 0, 1, 2 instead of 2, 0, 1.
    holdPhotos({ids[2], ids[0], ids[1]});
    type("春游照片");
    // Editing ends before the picture is taken, so that the snapshot shows the page and its photos
    // without a text being edited.
    ui::test::endEditing();
    settle();
    snapshot("GGPostViewController_photos");

    // The callback writes to this variable by reference. It is declared before the token and
    // therefore outlives it.
    std::shared_ptr<GGTopicItem> heard;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_SUCCEES_POST_TOPIC,
        [&](const foundation::Notification& n) { heard = n.userInfo["TOPIC"].as<GGTopicItem>(); });
    publish();
    waitForPublish(1);
    // The request is copied out, which keeps the pointer that part() returns valid for the checks
    // that follow.
    const auto request = server.requestsTo(kPublish).at(0);
    const auto* topic = part(request, "topic");
    ASSERT_TRUE(topic);
    // The whole object is compared, so an extra or missing field fails as well. The title goes
    // along empty although its field is hidden, and UIDs is an empty string when no readers were
    // chosen; with a choice it becomes an array of ids.
    EXPECT_EQ(parseJson(topic->bytes), (Value{{"title", ""}, {"content", "春游照片"}, {"UIDs", ""}}));
    // A part without a file name is entered as an empty string, so it shows up as a difference in
    // the list rather than being skipped.
    std::vector<std::string> names;
    for (const auto& p : request.parts)
        if (p.name == "images") names.push_back(p.fileName.value_or(""));
    // The file name is the MD5 of the photo's library address plus ".jpg". That makes it possible
    // to tell from the names alone which photo went where, without comparing image bytes.
    const std::vector<std::string> expected{MD5Hash(services::PhotoLibrary::urlForAsset(ids[2])) + ".jpg",
                                            MD5Hash(services::PhotoLibrary::urlForAsset(ids[0])) + ".jpg",
                                            MD5Hash(services::PhotoLibrary::urlForAsset(ids[1])) + ".jpg"};
    EXPECT_EQ(names, expected) << "photos go in the order the user chose them";

    EXPECT_EQ(lastPrompt(), "发布成功");
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->topicId.str(), "t77");
    // The stubbed topic holds an id, a content and a type and nothing more. The right to interact,
    // the mark for images and the author checked below are therefore filled in by the app before
    // the feed hears of the topic.
    EXPECT_EQ(heard->canInteracts.str(), "1");
    EXPECT_EQ(heard->existsImage.integerValue(), 1);
    ASSERT_TRUE(heard->topicUser);
    EXPECT_EQ(heard->topicUser->userId.str(), "a9");
    EXPECT_FALSE(root->presentedViewController()) << "the whole modal stack closes";
}

// The cases share one server but get a fresh composer each. Every pass first tries an empty text,
// then publishes a real one and compares the prompt, the notification, the state of the screen and
// the draft with the table.
TEST_F(GGPostViewControllerTest, RefusalsKeepTheDraftAndTheScreenUsable) {
    signIn(kPostTeacher);
    struct Case {
        std::string name;
        StubReply reply;
        std::string prompt;
        // Closing and notifying are separate columns because they can differ: a success code
        // without a topic closes the screen, yet there is nothing to hand to the feed.
        bool closes;
        bool notifies;
    };
    std::vector<Case> cases = {
        {"refused", StubReply::json(parseJson(R"({"code":"10001","desc":"内容含有敏感词"})")), "内容含有敏感词", false,
         false},
        {"published", StubReply::json(parseJson(R"({"code":"00000"})")), "发布成功", true, false},
    };
    // Whatever else came, the draft stays and the prompt says so in the app's words.
    for (const auto& hostile : tolvane::test::hostileReplies()) {
        // The prompt is picked by the exact name of the reply. A server error and a numeric code
        // without a description have texts of their own; any other name, including one added to
        // the shared list later, is expected to give the prompt about an unusable format.
        const std::string name = hostile.name;
        const std::string prompt = name == "a 500" ? "请求出错，请重试!"
                                   : name == "refused with a numeric code and no desc"
                                       ? "服务器错误代码:10001"
                                       : "不可用的返回数据格式，请联系开发人员!";
        cases.push_back({name, hostile.reply, prompt, false, false});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("POST", kPublish, c.reply);
        // Taken before anything is clicked, because the log carries over from case to case. If the
        // first case sent one request, this is 1 for the second case, which must stay at 1 after
        // the empty text and reach 2 after the real one.
        const std::size_t before = server.requestsTo(kPublish).size();
        openComposer();
        publish();
        EXPECT_EQ(lastPrompt(), "请输入发布的内容");
        EXPECT_EQ(server.requestsTo(kPublish).size(), before) << "an empty text is never sent";

        type("今天的作业");
        // A new counter for each pass, so that a notification from one case cannot hide a missing
        // or surplus one in another.
        int notes = 0;
        auto token = foundation::NotificationCenter::defaultCenter().addObserver(
            NOTI_SUCCEES_POST_TOPIC, [&](const foundation::Notification&) { ++notes; });
        publish();
        waitForPublish(before + 1);
        EXPECT_EQ(lastPrompt(), c.prompt);
        EXPECT_EQ(notes, c.notifies ? 1 : 0);
        EXPECT_EQ(root->presentedViewController() == nullptr, c.closes);
        // Checked for the closing case too: the fixture still owns the composer, so its view can
        // be asked after the stack has gone.
        EXPECT_TRUE(composer->view()->isUserInteractionEnabled());
        if (!c.closes) {
            EXPECT_EQ(composer->contentTextView()->text(), "今天的作业");
            EXPECT_EQ(parseJson(part(server.requestsTo(kPublish).back(), "topic")->bytes)["content"].str(),
                      "今天的作业");
            EXPECT_TRUE(part(server.requestsTo(kPublish).back(), "images") == nullptr)
                << "no photos: the topic field alone";
            // A refusal leaves the modal stack up. It is taken down by hand here, so that the next
            // pass does not open its composer while this one is still presented.
            root->dismissViewController(false);
            settle();
        }
    }
}

TEST_F(GGPostViewControllerTest, ChosenUsersAreNamedSentAndClearedByTheRow) {
    signIn(kPostTeacher);
    server.on("POST", kPublish, StubReply::json(parseJson(R"({"code":"00000"})")));
    openComposer();
    // Builds a pupil with either, both or neither parent; a null name leaves that parent unset.
    // The id is "p-" followed by the name, so the expected id lists can be read without a table.
    auto child = [](const char* father, const char* mother) {
        auto s = std::make_shared<GGStudentItem>();
        if (father) {
            s->fatherItem = std::make_shared<GGParentsItem>();
            s->fatherItem->parentId = Value(std::string("p-") + father);
            s->fatherItem->parentName = Value(father);
        }
        if (mother) {
            s->motherItem = std::make_shared<GGParentsItem>();
            s->motherItem->parentId = Value(std::string("p-") + mother);
            s->motherItem->parentName = Value(mother);
        }
        return s;
    };
    auto teacher = std::make_shared<GGUserItem>();
    teacher->userId = Value("u-8");
    auto first = child("刘爸爸", "刘妈妈");
    // The same pupil is passed twice to show that parents are counted once: two parents of the
    // first child and one mother of the second make 3, not 5. The parents are named in the label,
    // while the teacher adds to the number of teachers only.
    composer->didSelectedMembers({first, first, child(nullptr, "陈妈妈")}, {teacher});
    EXPECT_EQ(composer->memberLabel()->text(), "已选择刘爸爸,刘妈妈,陈妈妈,3位学生家长,1位老师");
    EXPECT_EQ(composer->uIds(), (std::vector<std::string>{"p-刘爸爸", "p-刘妈妈", "p-陈妈妈", "u-8"}));
    EXPECT_TRUE(composer->checkButton()->isSelected());

    // A restriction that names nobody is refused before anything is sent.
    composer->didSelectedMembers({child(nullptr, nullptr)}, {});
    EXPECT_EQ(composer->memberLabel()->text(), "已选择0位学生家长");
    // The text is filled in first, so the refusal that follows can only come from the missing
    // readers and not from an empty content.
    type("家长会通知");
    publish();
    EXPECT_EQ(lastPrompt(), "请选择可见用户");
    EXPECT_TRUE(server.requestsTo(kPublish).empty());

    // A new choice replaces the former one, and the text survives the refusal. The same composer
    // can therefore publish now, with the one teacher's id as the whole list.
    composer->didSelectedMembers({}, {teacher});
    publish();
    waitForPublish(1);
    EXPECT_EQ(parseJson(part(server.requestsTo(kPublish)[0], "topic")->bytes)["UIDs"],
              (Value(foundation::Array{Value("u-8")})));

    // Tapping the row with a choice clears it.
    openComposer();
    composer->didSelectedMembers({}, {teacher});
    // The row has two uses. With readers chosen, as here, a tap takes the choice back; without a
    // choice it opens the contacts, which the next test covers.
    ui::test::tap(composer->checkButton());
    EXPECT_FALSE(composer->checkButton()->isSelected());
    EXPECT_TRUE(composer->uIds().empty());
    EXPECT_EQ(composer->memberLabel()->text(), "设定可见用户");
}

TEST_F(GGPostViewControllerTest, TheRowOpensTheContactsChooserWhichHandsTheReadersBack) {
    signIn(kPostTeacher);
    // The first pupil has both parents and the second a mother alone, so the counts in the label
    // show which pupil was really chosen.
    server.on("GET", "/contacts/group/list.do", StubReply::json(parseJson(R"({"code":"00000","group":[
        {"id":"c1","name":"初一(1)班","teacher":[{"uId":"t1","name":"王老师","role":1}],
         "student":[{"sId":"s1","name":"刘小明","father":{"uId":"p1","name":"刘爸爸"},
                     "mother":{"uId":"p2","name":"刘妈妈"}},
                    {"sId":"s2","name":"陈小红","mother":{"uId":"p3","name":"陈妈妈"}}]}]})")));
    openComposer();
    ui::test::tap(composer->checkButton());
    settle();
    auto chooser = std::dynamic_pointer_cast<GGContactsViewController>(modal->topViewController());
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->contactType(), 2);
    EXPECT_TRUE(chooser->fromPostViewForChooseTheMessagePeople());
    // The rows selected below exist only once the groups have arrived, so the test waits for a
    // filled list and for the end of loading.
    ASSERT_TRUE(pumpWithBackground([&] { return !chooser->groups().empty() && !chooser->isLoading(); }));
    settle();
    // The first class's teacher and second pupil.
    chooser->didSelectMember(nullptr, {0, 1});
    chooser->didSelectMember(nullptr, {0, 3});
    ui::test::tap(chooser->navigationItem()->rightBarButtonItem()->customView());
    settle();
    EXPECT_EQ(modal->topViewController(), composer) << "the chooser pops back to the composer";
    EXPECT_EQ(composer->memberLabel()->text(), "已选择陈妈妈,1位学生家长,1位老师");
    // Parents come before teachers in the list, although the teacher was selected first.
    EXPECT_EQ(composer->uIds(), (std::vector<std::string>{"p3", "t1"}));
    EXPECT_TRUE(composer->checkButton()->isSelected());
}

// No delegate and no setShouldDismiss() here, so the right button goes on to the next screen in
// the same stack. MeetingModeHandsTheThemeOn covers the other way, where the theme goes to a
// delegate and the stack closes.
TEST_F(GGPostViewControllerTest, NextPushesTheMeetingComposerWithTheTheme) {
    signIn(kPostTeacher);
    struct Case {
        bool fromPlatform;
        const char* zezUid;
    };
    // Both settings are run because the flag and the id have to pass through to the next screen
    // unchanged, also when they are off and empty.
    for (const Case& c : {Case{false, ""}, Case{true, "zez-42"}}) {
        SCOPED_TRACE(c.fromPlatform);
        openComposer([&](GGPostViewController& p) {
            p.setIsPostMeeting(true);
            p.setIsFromZEZ(c.fromPlatform);
            p.setZEZ_UID(c.zezUid);
        });
        ui::test::typeText(*composer->titleTextField(), "期中家长会");
        type("讨论期中成绩");
        composer->onClickRight();
        settle();
        auto meeting = std::dynamic_pointer_cast<GGPostMeetingViewController>(modal->topViewController());
        ASSERT_TRUE(meeting);
        ASSERT_TRUE(meeting->prePostMeetingItem());
        EXPECT_EQ(meeting->prePostMeetingItem()->title.str(), "期中家长会");
        EXPECT_EQ(meeting->prePostMeetingItem()->content.str(), "讨论期中成绩");
        EXPECT_EQ(meeting->isFromZEZ(), c.fromPlatform);
        EXPECT_EQ(meeting->ZEZ_UID(), c.zezUid);
        root->dismissViewController(false);
        settle();
    }
}

TEST_F(GGPostViewControllerTest, TitleAndTextStopAtTheirLimits) {
    signIn(kPostTeacher);
    openComposer([](GGPostViewController& c) { c.setIsPostMeeting(true); });
    auto title = composer->titleTextField();
    ui::test::typeText(*title, std::string(40, 'a'));
    // Shows that forty letters fit in full; without this, the check after the forty-first could
    // pass on a title that was cut earlier.
    ASSERT_EQ(title->text(), std::string(40, 'a'));
    ui::test::typeText(*title, "b");
    EXPECT_EQ(title->text(), std::string(40, 'a'));

    // Starts ten characters below the limit: 990 plus the 20 pasted ones would be 1010, and the
    // first ten are kept to make 1000. A paste that is too long is cut, not refused as a whole.
    composer->contentTextView()->setText(std::string(990, 'x'));
    ASSERT_TRUE(ui::test::beginEditing(*composer->contentTextView()));
    ui::test::paste(*composer->contentTextView(), "0123456789abcdefghij");
    EXPECT_EQ(composer->contentTextView()->text(), std::string(990, 'x') + "0123456789");
}

TEST_F(GGPostViewControllerTest, AParentAsksAQuestionWithoutTheStaffRows) {
    signIn(kParent);
    // No set-up is passed, so the other title, the other placeholder and the hidden rows follow
    // from the signed-in user alone.
    openComposer();
    EXPECT_EQ(composer->navigationItem()->title(), "提问");
    EXPECT_EQ(composer->contentTextView()->placeholder(), "向班内学生家长和老师发起提问");
    EXPECT_TRUE(composer->checkView()->isHidden());
    EXPECT_TRUE(composer->davivazezarButton()->isHidden());
    snapshot("GGPostViewController_parent");
}

TEST_F(GGPostViewControllerTest, MeetingModeHandsTheThemeOn) {
    signIn(kPostTeacher);
    auto spy = std::make_shared<MeetingSpy>();
    openComposer([&](GGPostViewController& c) {
        c.setIsPostMeeting(true);
        c.setShouldDismiss(true);
        c.setDelegate(spy);
    });
    EXPECT_EQ(composer->navigationItem()->title(), "自定义主题");
    EXPECT_TRUE(composer->weiboButton()->isHidden());
    EXPECT_TRUE(composer->titleTextField()->isFirstResponder());
    // Both fields are empty at this point, and the prompt asks for the title, so the title is
    // checked before the content. With the title filled in, the next click asks for the content.
    composer->onClickRight();
    EXPECT_EQ(lastPrompt(), "请输入家长会主题名称");
    ui::test::typeText(*composer->titleTextField(), "期中家长会");
    composer->onClickRight();
    EXPECT_EQ(lastPrompt(), "请输入发布的内容");
    EXPECT_TRUE(spy->items.empty());
    type("讨论期中成绩");
    composer->onClickRight();
    settle();
    // Exactly one item: the two refused clicks before it handed nothing to the delegate.
    ASSERT_EQ(spy->items.size(), 1u);
    EXPECT_EQ(spy->items[0]->title.str(), "期中家长会");
    EXPECT_EQ(spy->items[0]->content.str(), "讨论期中成绩");
    EXPECT_TRUE(spy->items[0]->photos.empty());
    EXPECT_FALSE(root->presentedViewController());
}

// A desktop's Tab goes from the theme's title on to its content, Shift+Tab back.
TEST_F(GGPostViewControllerTest, TabGoesFromTheThemesTitleToItsContent) {
    signIn(kPostTeacher);
    openComposer([](GGPostViewController& c) { c.setIsPostMeeting(true); });
    ASSERT_TRUE(composer->titleTextField()->isFirstResponder());
    ui::test::typeText(*composer->titleTextField(), "期中家长会");
    // The key must be taken as a move of the focus. If it also reached the text as a character,
    // the exact comparisons of the content and the title below would fail.
    EXPECT_TRUE(ui::test::pressKey(ui::TextKey::Tab));
    EXPECT_TRUE(composer->contentTextView()->isFirstResponder());
    type("讨论期中成绩");
    EXPECT_EQ(composer->contentTextView()->text(), "讨论期中成绩");
    EXPECT_TRUE(ui::test::pressKey(ui::TextKey::Tab, true));
    EXPECT_TRUE(composer->titleTextField()->isFirstResponder());
    EXPECT_EQ(composer->titleTextField()->text(), "期中家长会");
}

TEST_F(GGPostViewControllerTest, LeavingAsksOnlyWhenTextOrPhotosWouldBeLost) {
    signIn(kPostTeacher);
    // A title alone is no draft.
    openComposer([](GGPostViewController& c) { c.setIsPostMeeting(true); });
    ui::test::typeText(*composer->titleTextField(), "期中家长会");
    composer->onClickLeft();
    settle();
    EXPECT_FALSE(ui::test::topAlert());
    // Gone at once, without a question. The modal stack is still there, with the empty first
    // controller on top.
    EXPECT_NE(modal->topViewController(), composer);

    openComposer();
    type("还没写完");
    composer->onClickLeft();
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "当前有内容在编辑中,是否要退出?");
    // Cancelling has to leave the composer able to ask again, which is why the same button is used
    // a second time below before the question is confirmed.
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    settle();
    EXPECT_EQ(modal->topViewController(), composer);
    composer->onClickLeft();
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    settle();
    EXPECT_NE(modal->topViewController(), composer);
}

// Escape over the photo source chooser closes the chooser alone, as its cancel does: the
// composer and its draft stay, and Alt+Left leaves both as they are. With the chooser gone
// the key is the composer's again, and after 确定 nothing of the chooser stays on the screen
// below.
TEST_F(GGPostViewControllerTest, EscapeClosesThePhotoChooserAndTheComposerStays) {
    signIn(kPostTeacher);
    openComposer();
    type("还没写完");
    ui::test::tap(composer->photoButton());
    settle();
    // The popup is a shared instance that outlives the composer, so the test can hold it and ask
    // at the end whether it is still attached to a view.
    const auto popup = widgets::ModalPopup::sharedInstance();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_FALSE(ui::test::pressBackKey());
    settle();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(modal->topViewController(), composer);
    EXPECT_TRUE(ui::test::pressEscape());
    settle();
    // Asks for the superview and not just for visibility: the popup has to be taken out of the
    // view tree, not merely hidden in it.
    EXPECT_FALSE(popup->superview());
    EXPECT_EQ(modal->topViewController(), composer);
    EXPECT_FALSE(ui::test::topAlert());
    EXPECT_EQ(composer->contentTextView()->text(), "还没写完");

    // The draft is still there, so this second press raises the composer's question about leaving
    // instead of closing it directly.
    EXPECT_TRUE(ui::test::pressEscape());
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    settle();
    EXPECT_NE(modal->topViewController(), composer);
    EXPECT_FALSE(popup->superview());
}

TEST_F(GGPostViewControllerTest, ThePhotoGridGrowsWithTheSetAndTheFirstPhotoIsTheShareImage) {
    signIn(kPostTeacher);
    const auto ids = addPhotos(5);
    openComposer();
    EXPECT_TRUE(composer->photoView()->isHidden());
    holdPhotos(ids);
    EXPECT_FALSE(composer->photoView()->isHidden());
    // Five photos need two rows of four: 74 for a thumbnail, 4 for the gap and 74 again make 152.
    // The fifth one starts the second row, at x 0 and y 74 + 4 = 78.
    EXPECT_DOUBLE_EQ(composer->photoView()->frame().height(), 152);
    ASSERT_EQ(composer->photoView()->subviews().size(), 5u);
    EXPECT_EQ(composer->photoView()->subviews()[4]->frame(), ui::Rect(0, 78, 74, 74));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(composer->photoView()->subviews()[i]->tag(), 200 + i);
    // A thumbnail opens the editor on its own photo.
    ui::test::tap(composer->photoView()->subviews()[2]);
    settle();
    auto editor = std::dynamic_pointer_cast<GGEditImageViewController>(composer->presentedViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->selectItemIndex(), 2);
    EXPECT_EQ(editor->alasset(), services::PhotoLibrary::urlForAsset(ids[2]));
    composer->dismissViewController(false);
    settle();
    // The pictures are flat colours, so one pixel is enough to compare them.
    EXPECT_EQ(composer->weiboImage().pixelAt(1, 1), composer->photoImags()[0].pixelAt(1, 1));

    composer->didDeletePhotoWithAlAsset("", 0);
    ASSERT_TRUE(pump([&] { return composer->photoImags().size() == 4; }));
    settle();
    // Four photos fit in one row, which takes 82, that is 8 more than a thumbnail's 74. The two
    // heights are thus not multiples of one row height.
    EXPECT_DOUBLE_EQ(composer->photoView()->frame().height(), 82);
    EXPECT_EQ(composer->weiboImage().pixelAt(1, 1), ui::Color::rgb255(80, 170, 90)) << "the next photo is first now";
    // The remaining photos move up after each removal, so index 0 is right four times over. The
    // calls follow one another without waiting, and the images are waited for once at the end.
    for (int i = 0; i < 4; ++i) composer->didDeletePhotoWithAlAsset("", 0);
    ASSERT_TRUE(pump([&] { return composer->photoImags().empty(); }));
    settle();
    EXPECT_TRUE(composer->photoView()->isHidden());
}

// The photo picker and the photo editor change the status bar while they show: once the
// picker has finished, the status bar is shown with the default style (from system 7.0);
// closing the editor gives the composer its own dress back, light text over its green bar.
TEST_F(GGPostViewControllerTest, ThePickerAndTheEditorGiveTheComposerItsStatusBarBack) {
    signIn(kPostTeacher);
    addPhotos(2);
    auto& application = ui::Application::shared();
    // The application object is shared, so its style is set to a known value first. The light
    // style seen after opening is then the composer's doing and not a leftover.
    application.setStatusBarStyle(ui::StatusBarStyle::Default);
    openComposer();
    auto expectComposersLook = [&](const char* when, ui::StatusBarStyle style) {
        SCOPED_TRACE(when);
        EXPECT_EQ(composer->presentedViewController(), nullptr);
        EXPECT_FALSE(application.isStatusBarHidden());
        EXPECT_EQ(application.statusBarStyle(), style);
    };
    expectComposersLook("shown", ui::StatusBarStyle::LightContent);

    pickFirstPhoto();
    if (HasFatalFailure()) return;
    expectComposersLook("back from the picker", ui::StatusBarStyle::Default);

    // The editor shows the photo on the whole screen.
    ui::test::tap(composer->photoView()->subviews()[0]);
    settle();
    auto editor = std::dynamic_pointer_cast<GGEditImageViewController>(composer->presentedViewController());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(application.isStatusBarHidden());
    ui::test::tap(std::dynamic_pointer_cast<ui::Button>(ui::test::findByText("返回", editor->view())));
    settle();
    expectComposersLook("back from the editor", ui::StatusBarStyle::LightContent);
}

TEST_F(GGPostViewControllerTest, ATapBelowTheTextStartsEditing) {
    signIn(kPostTeacher);
    openComposer();
    auto text = composer->contentTextView();
    type("第一行");
    composer->view()->endEditing(true);
    settle();
    // The tap below proves something only if the text has really lost the keyboard before it.
    ASSERT_FALSE(text->isFirstResponder());
    const ui::Rect frame = text->convertRectToView(text->bounds(), nullptr);
    // The point is taken in window coordinates, 40 below the lower edge of the text view. It lies
    // outside that view, so the editing has to be started by whatever lies under it.
    ui::test::tapAt({frame.midX(), frame.maxY() + 40});
    settle();
    EXPECT_TRUE(text->isFirstResponder()) << "the free space under the text edits it";
}

// Back from the photo picker with the keyboard up: the tool bar rides on the keyboard and
// the chosen photo's thumbnail shows between the text and the bar; a tap in the text
// changes neither.
TEST_F(GGPostViewControllerTest, AfterThePickerTheBarRidesOnTheKeyboardAndThePhotoStaysInSight) {
    signIn(kPostTeacher);
    addPhotos(3);
    openComposer();
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    pickFirstPhoto();
    if (HasFatalFailure()) return;

    // The views compared have different parents. Converting them to window coordinates makes their
    // edges comparable with one another and with the frame of the keyboard.
    auto inWindow = [](const std::shared_ptr<ui::View>& v) { return v->convertRectToView(v->bounds(), nullptr); };
    auto expectLaidOutOverTheKeyboard = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(ui::Keyboard::shared().isVisible());
        ASSERT_TRUE(composer->contentTextView()->isFirstResponder());
        const ui::Rect keyboard = ui::Keyboard::shared().frame();
        const ui::Rect bar = inWindow(composer->bottomView());
        EXPECT_FALSE(composer->bottomView()->isHidden());
        // An exact match on purpose: a bar lower than this would be covered by the keyboard, and a
        // higher one would leave a gap.
        EXPECT_DOUBLE_EQ(bar.maxY(), keyboard.minY()) << "the bar sits on the keyboard";
        ASSERT_FALSE(composer->photoView()->isHidden());
        ASSERT_EQ(composer->photoView()->subviews().size(), 1u);
        const ui::Rect thumb = inWindow(composer->photoView()->subviews()[0]);
        const ui::Rect shown = inWindow(composer->contentScrollView());
        EXPECT_GE(thumb.minY(), inWindow(composer->contentTextView()).maxY()) << "under the text";
        EXPECT_GE(thumb.minY(), shown.minY());
        EXPECT_LE(thumb.maxY(), shown.maxY()) << "within the visible part of the page";
        EXPECT_LE(thumb.maxY(), bar.minY()) << "above the bar";
        // A finger on them would meet them, not something over them.
        for (const auto& v :
             {composer->photoView()->subviews()[0], std::shared_ptr<ui::View>(composer->photoButton())}) {
            // Tests the middle of the view as a touch would find it. A descendant counts as well,
            // since a button may be hit on one of its inner views.
            const ui::Rect at = inWindow(v);
            const auto hit = ui::test::window()->hitTest({at.midX(), at.midY()});
            EXPECT_TRUE(hit && hit->isDescendantOf(v.get()));
        }
    };
    expectLaidOutOverTheKeyboard("back from the picker");
    ui::test::tap(composer->contentTextView());
    settle();
    expectLaidOutOverTheKeyboard("after a tap in the text");
    // Run a third time after typing, because a changed text may lay the page out again.
    type("周末去公园");
    settle();
    expectLaidOutOverTheKeyboard("after typing");
}

}  // namespace
