// The photo album screen base as a user meets it: the chooser, the camera gate, the photo
// picker and the camera fill the screen's photo list; the images follow the photos in
// their order; the editor's delete and rotate change the lists; a post sends the photos
// in the upload form to the stub server.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ImageUploadForm.h"
#include "core/NSString+MD5.h"
#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "kit/QVPhotoAlbumViewController.h"
#include "net/HttpErrors.h"
#include "services/Camera.h"
#include "sharing/GGEditImageViewController.h"
#include "sharing/GGPhotoPoupView.h"
#include "tests/sharing/PhotoFixture.h"
#include "tests/support/StubServer.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/test/Finders.h"
#include "widgets/ModalPopup.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::Value;
using phototest::solid;
using tolvane::test::StubReply;

// Stands in for a real composer built on the album base: it supplies the photo limit and logs the
// base's notices, so a test can check when the subclass is told of new images and how many it sees
// then.
class AlbumScreen : public QVPhotoAlbumViewController {
  public:
    long maxNumberOfPhotos() const override { return maximum; }
    // Each call appends the image count at that moment, so {3} means one notice with three images,
    // while a notice per image would leave three entries. Tests that hold photos first clear the
    // log before the step they measure.
    void didReselectedImages() override {
        imagesAtReselect.push_back(photoImags().size());
        if (!placeViews) return;
        // Views land at x = 10, 80 and 150, each 60 wide with a gap of 10, so a tap on one cannot
        // hit its neighbour.
        double x = 10;
        for (const auto& v : photoImageViews()) {
            v->setFrame({x, 100, 60, 60});
            view()->addSubview(v);
            x += 70;
        }
    }
    long maximum = 6;
    bool placeViews = false;
    std::vector<std::size_t> imagesAtReselect;
};

// Builds grid places in section 0, keeping the order given, since the lists are compared in order.
// The rows are album positions counted from the oldest photo, not the newest-first item numbers
// that tapItem and ticked use.
std::vector<ui::IndexPath> items(std::initializer_list<int> rows) {
    std::vector<ui::IndexPath> out;
    for (int r : rows) out.push_back(ui::IndexPath::forItem(r, 0));
    return out;
}

// Shared setup: one album screen pushed on the navigation controller, with the app's requests
// pointed at a stub server. Tests drive the screen through the chooser or by calling its methods,
// then call settle() before looking at the result.
class QVPhotoAlbumViewControllerTest : public phototest::PhotoTest {
  protected:
    QVPhotoAlbumViewControllerTest() {
        // The picker's own bar colour, which the app's bar image would cover.
        ui::NavigationBar::appearance() = {};
        // As a member, the server is already constructed when this body runs, so its address can
        // be read here, before the screen exists to post anything.
        tolvane::test::useServerBase(server.baseUrl());
        screen = QVViewController::controller<AlbumScreen>();
        nav->pushViewController(screen, false);
        settle();
    }

    static std::shared_ptr<widgets::ModalPopup> popup() { return widgets::ModalPopup::sharedInstance(); }
    // Walks the user's way in: the screen's photo button brings up the shared chooser, then one of
    // its two buttons is tapped. The first settle() lets the chooser come up before the tap; the
    // second runs what the tap started, so callers can look at once for a picker, a camera or a
    // warning.
    void tapChooser(bool camera) {
        screen->photoButtonAction();
        settle();
        auto chooser = GGPhotoPoupView::sharedInstance();
        ui::test::tap(camera ? chooser->takePhotoButton() : chooser->photoAlbumButton());
        settle();
    }
    // Gives null when nothing is presented or when it is another kind of controller, so callers
    // assert on the result before using it.
    std::shared_ptr<CTAssetsPickerController> presentedPicker() const {
        return std::dynamic_pointer_cast<CTAssetsPickerController>(screen->presentedViewController());
    }
    // Photos `ids` held by the screen (with grid places 0, 1, ...), images loaded.
    void hold(const std::vector<long long>& ids) {
        // The places simply count up from 0, whatever the photos' real album positions: holding
        // ids[0] and ids[2] stores places 0 and 1. The rebuild at the end also logs a notice in
        // imagesAtReselect.
        std::vector<std::string> urls;
        std::vector<ui::IndexPath> places;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            urls.push_back(url(ids[i]));
            places.push_back(ui::IndexPath::forItem(static_cast<int>(i), 0));
        }
        screen->setPhotos(urls);
        screen->setSelecteIndexPathItem(places);
        screen->handleSelectedPhoto();
        settle();
    }
    // Loads the picture from the library anew, so the asset must still be there when this is
    // called; the result is dereferenced without a check.
    static ui::Color colorOf(long long id) { return library().asset(id)->loadImage().pixelAt(0, 0); }
    // Compares red, green and blue separately and ignores alpha. The default tolerance of 0.06 is
    // about 15 steps of 255, which leaves room for scaling and JPEG loss while the fixture's
    // colours stay apart.
    static bool near(const ui::Color& a, const ui::Color& b, double tolerance = 0.06) {
        return std::fabs(a.r - b.r) < tolerance && std::fabs(a.g - b.g) < tolerance && std::fabs(a.b - b.b) < tolerance;
    }

    tolvane::test::StubServer server;
    // Not fixed for the whole test: pointing it at another AlbumScreen makes tapChooser and
    // presentedPicker work on that one.
    std::shared_ptr<AlbumScreen> screen;
};

TEST_F(QVPhotoAlbumViewControllerTest, TheCameraIsOfferedOnlyBelowTheMaximumAndOnADeviceWithOne) {
    struct Case {
        int held;
        bool camera;
        const char* warning;  // nullptr: the camera opens
    };
    // The first case has a camera, so its warning can come only from the limit; the second is
    // below the limit, so only the missing camera can stop it. The case that opens the camera
    // comes last because nothing here closes it, and the warning cases expect nothing presented.
    const std::vector<Case> cases{{6, true, "已选择6张照片"}, {2, false, "设备无法拍照"}, {2, true, nullptr}};
    const auto ids = addPhotos(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held);
        // The warnings are compared as a whole list, so those of the previous case must be gone
        // first.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        services::Camera::shared().setAvailable(c.camera);
        // Takes the first c.held ids: with 2 held, the screen gets ids[0] and ids[1].
        hold(std::vector<long long>(ids.begin(), ids.begin() + c.held));
        tapChooser(true);
        if (c.warning) {
            EXPECT_EQ(warnings(), std::vector<std::string>{c.warning});
            EXPECT_TRUE(popup()->isVisible());  // the chooser stays
            EXPECT_FALSE(nav->presentedViewController());
        } else {
            EXPECT_TRUE(warnings().empty());
            EXPECT_FALSE(popup()->isVisible());
            auto camera = std::dynamic_pointer_cast<services::ImagePickerController>(nav->presentedViewController());
            ASSERT_TRUE(camera);
            EXPECT_EQ(camera->sourceType(), services::ImagePickerSourceType::Camera);
            EXPECT_EQ(camera, screen->imagePicker());
        }
        // After a warning the chooser is still up. It is hidden without animation so that the next
        // case starts from a closed one.
        popup()->hide(false);
    }
}

TEST_F(QVPhotoAlbumViewControllerTest, TheAlbumButtonOpensThePickerWithTheHeldPhotosTicked) {
    const auto ids = addPhotos(8);
    // Added last, the video would be the newest item if the filter let it through, and every photo
    // would move down one place in the grid: position 0 would be item 8 rather than 7.
    library().addVideo(solid(ui::Color::blue()), 4.9);
    hold({ids[0], ids[1], ids[2], ids[3], ids[4], ids[5]});

    tapChooser(false);

    EXPECT_FALSE(popup()->isVisible());
    auto picker = presentedPicker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->maximumNumberOfSelections(), 6);
    EXPECT_EQ(picker->assetsFilter(), services::AssetsFilter::AllPhotos);
    EXPECT_FALSE(picker->showsEmptyGroups());
    EXPECT_EQ(picker->selectedItems(), items({0, 1, 2, 3, 4, 5}));
    // The grid shows the newest first: album positions 0-5 are its items 7 down to 2.
    EXPECT_EQ(ticked(picker), (std::vector<int>{7, 6, 5, 4, 3, 2}));
    // Item 0 is album position 7, which is not held. With six already ticked it would be the
    // seventh, so the tap is refused and the limit warning appears.
    EXPECT_FALSE(tapItem(picker, 0));
    EXPECT_EQ(warnings(), std::vector<std::string>{"已达选择上限"});
    // The picker's screens are styled for the status bar they show under.
    EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::LightContent);
    EXPECT_TRUE(picker->navigationBar()->isTranslucent());
    EXPECT_EQ(picker->viewControllers().front()->edgesForExtendedLayout(), ui::RectEdge::All);
}

// What a user sees of the picker over this screen: a coloured bar under the status bar
// that its white title and pale cancel text stand out from, and the grid's bottom bar
// reaching down to the screen's edge.
TEST_F(QVPhotoAlbumViewControllerTest, ThePickerWearsAColouredBarItsTextsReadOn) {
    addPhotos(8);
    tapChooser(false);
    auto picker = presentedPicker();
    ASSERT_TRUE(picker);
    showThumbnails();

    const auto fill = picker->navigationBar()->barTintColor();
    ASSERT_TRUE(fill);
    auto cancel = std::dynamic_pointer_cast<ui::Button>(ui::test::findByText("取消"));
    ASSERT_TRUE(cancel);
    // A button without a title colour of its own is measured as white, so a missing colour is
    // still held to the contrast limit.
    EXPECT_GT(cancel->titleColorForState(ui::ControlState::Normal).value_or(ui::Color::white()).contrastWith(*fill),
              2.0);
    EXPECT_GT(ui::Color::white().contrastWith(*fill), 2.5);

    const ui::Image picture = snapshot(*window, "photo_album_picker");
    const double scale = picture.scale();
    // Takes points and reads pixels: at scale 2, the point (160, 10) is pixel (320, 20). Without
    // the scaling, the checks below would sample the wrong spots on a denser screen.
    auto at = [&](double x, double y) {
        return picture.pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
    };
    // The strip under the status bar is the bar's colour, not the page behind it.
    EXPECT_LT(std::abs(at(160, 10).b - fill->b), 0.1);
    EXPECT_LT(std::abs(at(160, 10).r - fill->r), 0.1);
    // Below the bottom bar: the bar's grey, not a white strip of the grid.
    const ui::Color bottom = at(10, window->bounds().height() - 10);
    // Two conditions work together: the sample 10 points above the edge must not be near white,
    // and it must match the one 60 points above the edge to within 0.02, so the same grey runs all
    // the way down.
    EXPECT_LT(bottom.r, 0.95);
    EXPECT_NEAR(bottom.r, at(10, window->bounds().height() - 60).r, 0.02);
}

TEST_F(QVPhotoAlbumViewControllerTest, PickedPhotosArriveInTickOrderWithTheirImages) {
    const auto ids = addPhotos(5);
    tapChooser(false);
    auto picker = presentedPicker();
    ASSERT_TRUE(picker);
    EXPECT_FALSE(picker->selectedItems());  // nothing held, nothing preselected
    // The grid's items 1, 4 and 0 are the album's positions 3, 0 and 4 (newest first).
    tapItem(picker, 1);
    // Grid item and album position add up to 4 with five photos. The ticks run 3, 0, 4, which is
    // neither album order nor its reverse, so a list sorted either way would fail below.
    tapItem(picker, 4);
    tapItem(picker, 0);
    ui::test::tap(grid(picker)->finishButton());
    settle();

    EXPECT_FALSE(screen->presentedViewController());
    // A picker's end gives the status bar the default style (from system 7.0).
    EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::Default);
    EXPECT_EQ(screen->photos(), (std::vector<std::string>{url(ids[3]), url(ids[0]), url(ids[4])}));
    EXPECT_EQ(screen->selecteIndexPathItem(), items({3, 0, 4}));
    // One entry with all three images: the subclass hears once, after the last image, and not once
    // per image.
    EXPECT_EQ(screen->imagesAtReselect, std::vector<std::size_t>{3});
    ASSERT_EQ(screen->photoImageViews().size(), 3u);
    const std::vector<long long> order{ids[3], ids[0], ids[4]};
    for (int i = 0; i < 3; ++i) {
        const auto& v = screen->photoImageViews()[static_cast<std::size_t>(i)];
        // The tag is the photo's index in the list, not its album position: the view of ids[3] has
        // tag 0 because that photo was ticked first.
        EXPECT_EQ(v->tag(), i);
        EXPECT_TRUE(v->isUserInteractionEnabled());
        EXPECT_EQ(v->contentMode(), ui::ContentMode::ScaleAspectFill);
        EXPECT_FALSE(v->superview());  // the base places nothing
        EXPECT_TRUE(near(screen->photoImags()[static_cast<std::size_t>(i)].pixelAt(1, 1), colorOf(order[i])));
    }
}

// A photo ticked in the picker whose picture is gone by 确定 (its file deleted from the
// folder, or the photo taken out of the library) leaves the screen's lists with a word; the
// photo held before and the other one ticked stay, each view at its photo's position.
TEST_F(QVPhotoAlbumViewControllerTest, APickedPhotoGoneBeforeFinishingIsDroppedWithAWarning) {
    namespace fs = std::filesystem;
    // Both rounds use the same screen, so each one rebuilds the library and sets the screen's
    // lists and notice log again before it opens the picker.
    for (const bool deletedFile : {false, true}) {
        SCOPED_TRACE(deletedFile ? "its file deleted" : "taken out of the library");
        library().clear();
        std::vector<long long> ids;
        const fs::path folder = tempDir() / "Pictures";
        if (deletedFile) {
            fs::create_directories(folder);
            for (int i = 0; i < 4; ++i) {
                const fs::path file = folder / fmt::format("IMG_{}.png", i);
                // The colours run from (20, 100, 200) to (200, 100, 80). Neighbours differ by 60
                // in red and 40 in blue, well beyond the tolerance of near(), so a picture at the
                // wrong position is noticed.
                ASSERT_TRUE(solid(ui::Color::rgb255(20 + 60 * i, 100, 200 - 40 * i)).writePng(file.string()));
                // The files are dated 4, 3, 2 and 1 hours ago, which gives them a clear age order.
                // The taps below count on ids[3] being the newest.
                fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(4 - i));
            }
            library().loadFolder(folder);
            for (const auto& record : library().albumAssets(rollId(), services::AssetsFilter::AllAssets))
                ids.push_back(record->id);
        } else {
            ids = addPhotos(4);
        }
        ASSERT_EQ(ids.size(), 4u);
        // The lists are set directly, without a rebuild, so the only notice logged in this round
        // comes from finishing the picker.
        screen->setPhotos(std::vector<std::string>{url(ids[0])});
        screen->setSelecteIndexPathItem(items({0}));
        screen->imagesAtReselect.clear();
        // Prompts are not reset between the rounds, so the check at the end counts from here:
        // exactly one more warning, and the newest one is the expected text.
        const std::size_t warned = warnings().size();

        tapChooser(false);
        auto picker = presentedPicker();
        ASSERT_TRUE(picker);
        showThumbnails();
        tapItem(picker, 0);  // the newest, ids[3]
        tapItem(picker, 1);  // ids[2]
        // The photo must vanish after it was ticked and before the finish button is tapped;
        // removed earlier, it could not be ticked at all.
        if (deletedFile) fs::remove(library().asset(ids[3])->file());
        else library().removeAsset(ids[3]);
        ui::test::tap(grid(picker)->finishButton());
        settle();

        EXPECT_FALSE(screen->presentedViewController());
        EXPECT_EQ(screen->photos(), (std::vector<std::string>{url(ids[0]), url(ids[2])}));
        // The held photo and the ticks give places 0, 3, 2. Dropping the lost photo must take its
        // 3 out as well, or places and photos would no longer match by index.
        EXPECT_EQ(screen->selecteIndexPathItem(), items({0, 2}));
        EXPECT_EQ(screen->imagesAtReselect, std::vector<std::size_t>{2});
        ASSERT_EQ(screen->photoImageViews().size(), 2u);
        // The tags close the gap: ids[2] was third in the selection and now has tag 1, which is
        // its index in the shortened list.
        for (int i = 0; i < 2; ++i) EXPECT_EQ(screen->photoImageViews()[static_cast<std::size_t>(i)]->tag(), i);
        EXPECT_TRUE(near(screen->photoImags()[1].pixelAt(1, 1), colorOf(ids[2])));
        ASSERT_EQ(warnings().size(), warned + 1);
        EXPECT_EQ(warnings().back(), "获取照片信息失败");
    }
}

TEST_F(QVPhotoAlbumViewControllerTest, FinishingWithoutChangesKeepsTheStoredPlaces) {
    const auto ids = addPhotos(4);
    screen->setPhotos(std::vector<std::string>{url(ids[1]), url(ids[2])});
    // Here the places are the photos' real album positions, 1 and 2, so numbering them anew from 0
    // on finishing would show up as a failure.
    screen->setSelecteIndexPathItem(items({1, 2}));
    tapChooser(false);
    auto picker = presentedPicker();
    ASSERT_TRUE(picker);
    ui::test::tap(grid(picker)->finishButton());
    settle();
    EXPECT_EQ(screen->selecteIndexPathItem(), items({1, 2}));
    EXPECT_EQ(screen->photos(), (std::vector<std::string>{url(ids[1]), url(ids[2])}));
}

TEST_F(QVPhotoAlbumViewControllerTest, CancellingThePickerChangesNothing) {
    const auto ids = addPhotos(2);
    hold({ids[0]});
    tapChooser(false);
    auto picker = presentedPicker();
    ASSERT_TRUE(picker);
    // With two photos, item 1 is album position 0, the photo already held. The tap therefore
    // touches an existing tick, and cancelling has to leave that photo in the screen's list all
    // the same.
    tapItem(picker, 1);
    ui::test::tapBarButtonItem(grid(picker)->navigationItem()->rightBarButtonItem());
    settle();
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::Default);
    EXPECT_EQ(screen->photos(), std::vector<std::string>{url(ids[0])});
}

// A composer presented over another screen: cancelling its picker closes the picker alone,
// and the status bar takes the default style after the composer's own dress.
TEST_F(QVPhotoAlbumViewControllerTest, CancellingThePickerOfAPresentedScreenClosesOnlyThePicker) {
    addPhotos(2);
    auto composer = QVViewController::controller<AlbumScreen>();
    // The light style differs from the default one checked at the end, so that check cannot pass
    // merely because the composer's own style was left in place.
    composer->setDress({false, ui::StatusBarStyle::LightContent, false});
    auto composerNav = ui::make<QVNavigationController>(composer);
    nav->presentViewController(composerNav, false);
    settle();
    // From here the helpers act on the composer; the screen pushed by the fixture stays underneath
    // it.
    screen = composer;
    tapChooser(false);
    auto picker = presentedPicker();
    ASSERT_TRUE(picker);
    ui::test::tapBarButtonItem(grid(picker)->navigationItem()->rightBarButtonItem());
    settle();
    EXPECT_EQ(composer->presentedViewController(), nullptr);
    EXPECT_EQ(nav->presentedViewController(), composerNav) << "the composer stays";
    EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::Default);
}

TEST_F(QVPhotoAlbumViewControllerTest, DeletingRemovesThatPositionFromBothLists) {
    const auto ids = addPhotos(4);
    hold({ids[0], ids[1], ids[2]});
    screen->imagesAtReselect.clear();

    // The call names both the photo and its index. Places 0, 1, 2 become 0, 2: the remaining
    // places keep their values, because they refer to the album, which has not changed.
    screen->didDeletePhotoWithAlAsset(url(ids[1]), 1);
    settle();
    EXPECT_EQ(screen->photos(), (std::vector<std::string>{url(ids[0]), url(ids[2])}));
    EXPECT_EQ(screen->selecteIndexPathItem(), items({0, 2}));
    EXPECT_EQ(screen->photoImags().size(), 2u);

    // A position out of range changes nothing, even when the photo is held elsewhere.
    screen->imagesAtReselect.clear();
    // Covers both sides of the range, 7 with two photos held and -1. The photos named are really
    // in the list, so a deletion that searched by photo instead of index would be caught.
    screen->didDeletePhotoWithAlAsset(url(ids[2]), 7);
    screen->didDeletePhotoWithAlAsset(url(ids[0]), -1);
    settle();
    EXPECT_EQ(screen->photos(), (std::vector<std::string>{url(ids[0]), url(ids[2])}));
    EXPECT_EQ(screen->selecteIndexPathItem(), items({0, 2}));
    EXPECT_TRUE(screen->imagesAtReselect.empty());

    screen->didDeletePhotoWithAlAsset(url(ids[2]), 1);
    settle();
    EXPECT_EQ(screen->photos(), std::vector<std::string>{url(ids[0])});
    EXPECT_EQ(screen->selecteIndexPathItem(), items({0}));

    // Past the end nothing happens; a position list that fell behind does not fail.
    screen->deletePhotoAtIndex(1);
    EXPECT_EQ(screen->photos()->size(), 1u);
    // One photo is still held while the place list is empty, so deleting index 0 must not assume
    // that a place exists at that index.
    screen->setSelecteIndexPathItem(std::vector<ui::IndexPath>{});
    screen->imagesAtReselect.clear();
    // No settle() follows: with no images left to load, the notice with a count of 0 has to arrive
    // within this call.
    screen->deletePhotoAtIndex(0);
    // The last photo gone: the subclass hears at once, with empty lists.
    EXPECT_EQ(screen->imagesAtReselect, std::vector<std::size_t>{0});
    EXPECT_TRUE(screen->photos()->empty());
    EXPECT_TRUE(screen->photoImageViews().empty());
}

TEST_F(QVPhotoAlbumViewControllerTest, ARotatedCopyTakesThePhotosPlaceAndTheNewestGridPlace) {
    const auto ids = addPhotos(3);
    hold({ids[0], ids[2]});
    library().addVideo(solid(ui::Color::blue()), 9);  // not counted: the grid shows photos
    // The library now has photos at positions 0 to 2, a video, and this copy. Counting photos
    // alone puts the copy at 3; counting the video too would give 4.
    const long long copy = library().addPhoto(solid(ui::Color::yellow()));

    // The photo list changes within the call, while the grid place and the image are checked only
    // after settle(). Index 0 keeps its place 0, and index 1 goes from 1 to 3.
    screen->didRotatePhotoInIndex(1, url(copy));
    EXPECT_EQ((*screen->photos())[1], url(copy));
    settle();
    EXPECT_EQ(screen->selecteIndexPathItem(), items({0, 3}));
    ASSERT_EQ(screen->photoImags().size(), 2u);
    EXPECT_TRUE(near(screen->photoImags()[1].pixelAt(1, 1), ui::Color::yellow()));

    // Indexes past the end and below zero are ignored; the list neither grows nor loses a photo.
    screen->didRotatePhotoInIndex(5, url(copy));
    screen->didRotatePhotoInIndex(-1, url(copy));
    settle();
    EXPECT_EQ(screen->photos()->size(), 2u);
}

TEST_F(QVPhotoAlbumViewControllerTest, AShotJoinsThePhotosAtOnceAndItsGridPlaceOnceTheCameraHasClosed) {
    addPhotos(2);
    auto& camera = services::Camera::shared();
    camera.setAvailable(true);
    camera.setImage(solid(ui::Color::green(), 80, 60));
    tapChooser(true);
    auto picker = screen->imagePicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->takePicture());
    // The spinner is shown in the camera's own view while the shot is being saved, and must be
    // gone once the library has answered.
    EXPECT_FALSE(ui::test::findAll<ui::ActivityIndicatorView>(picker->view()).empty());

    // Stops short of settle() on purpose: at this point the shot is in the photo list, but the
    // camera's closing has not finished, so the in-between state can be checked.
    foundation::RunLoop::main().runUntilIdle();  // the library answers; the camera closes, animated
    ASSERT_EQ(screen->photos()->size(), 1u);
    const std::string shot = screen->photos()->front();
    EXPECT_TRUE(library().asset(*services::PhotoLibrary::assetIdFromUrl(shot)));
    EXPECT_TRUE(ui::test::findAll<ui::ActivityIndicatorView>(picker->view()).empty());
    // The list exists but is empty, which is not the same as unset. The shot's place is still to
    // come, so photos and places differ in length for a moment.
    EXPECT_EQ(screen->selecteIndexPathItem(), std::vector<ui::IndexPath>{});

    settle();
    EXPECT_FALSE(nav->presentedViewController());
    // Two photos were there before, so the shot is the third, at position 2.
    EXPECT_EQ(screen->selecteIndexPathItem(), items({2}));
    EXPECT_EQ(screen->photoImags().size(), 1u);
}

TEST_F(QVPhotoAlbumViewControllerTest, AShotTheLibraryDoesNotKeepAddsNothing) {
    struct Case {
        bool failWrite;
        const char* warning;
    };
    // Two stages can fail: saving the shot, or looking up the saved photo afterwards. Each has its
    // own warning, and both must leave the screen's lists untouched.
    for (const Case c : {Case{true, "保存照片失败"}, Case{false, "获取照片信息失败"}}) {
        SCOPED_TRACE(c.warning);
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        const foundation::Error error{"ALAssetsLibraryErrorDomain", -3301, "busy"};
        // Every round sets one failure and clears the other, so the second case does not inherit
        // the write failure of the first.
        library().setWriteFailure(c.failWrite ? std::optional(error) : std::nullopt);
        library().setLookupFailure(c.failWrite ? std::nullopt : std::optional(error));
        auto& camera = services::Camera::shared();
        camera.setAvailable(true);
        camera.setImage(solid(ui::Color::green()));
        tapChooser(true);
        ASSERT_TRUE(screen->imagePicker()->takePicture());
        settle();
        EXPECT_EQ(warnings(), std::vector<std::string>{c.warning});
        EXPECT_FALSE(nav->presentedViewController());
        // The lists must stay unset, not become empty: a failed shot leaves no trace that a
        // selection was ever made.
        EXPECT_FALSE(screen->photos());
        EXPECT_FALSE(screen->selecteIndexPathItem());
    }
}

TEST_F(QVPhotoAlbumViewControllerTest, ImagesTakeTheirPhotosPlaceWhateverOrderTheyArriveIn) {
    const auto ids = addPhotos(3);
    screen->setPhotos(std::vector<std::string>{url(ids[0]), url(ids[1]), url(ids[2])});
    // The images are handed over directly in the order 2, 0, 1, without asking the library. The
    // first one arrives while no lower index is filled, so appending in order of arrival would
    // give tags 2, 0, 1.
    screen->handleSelectedPhotoImage(solid(ui::Color::blue()), 2);
    screen->handleSelectedPhotoImage(solid(ui::Color::red()), 0);
    screen->handleSelectedPhotoImage(solid(ui::Color::green()), 1);
    std::vector<int> tags;
    for (const auto& v : screen->photoImageViews()) tags.push_back(v->tag());
    EXPECT_EQ(tags, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(screen->photoImags()[0].pixelAt(0, 0), ui::Color::red());
    EXPECT_EQ(screen->photoImags()[2].pixelAt(0, 0), ui::Color::blue());
}

TEST_F(QVPhotoAlbumViewControllerTest, AnswersOfAnEarlierRebuildAreDropped) {
    const auto ids = addPhotos(3);
    screen->setPhotos(std::vector<std::string>{url(ids[0]), url(ids[1]), url(ids[2])});
    // Not followed by settle(), so the answers for these three photos are still pending when the
    // second rebuild starts.
    screen->handleSelectedPhoto();
    screen->setPhotos(std::vector<std::string>{url(ids[2]), url(ids[1])});
    screen->handleSelectedPhoto();
    settle();
    // One notice with two images: the first rebuild neither reports nor adds anything. A late
    // answer from it could put ids[0] at index 0 or bring a third image, and the checks below
    // would fail on either.
    EXPECT_EQ(screen->imagesAtReselect, std::vector<std::size_t>{2});
    ASSERT_EQ(screen->photoImags().size(), 2u);
    EXPECT_TRUE(near(screen->photoImags()[0].pixelAt(1, 1), colorOf(ids[2])));
    EXPECT_TRUE(near(screen->photoImags()[1].pixelAt(1, 1), colorOf(ids[1])));
}

TEST_F(QVPhotoAlbumViewControllerTest, ATapOnAPhotoOpensTheEditorForIt) {
    const auto ids = addPhotos(3);
    // Must be set before hold(), because the views are placed during the notice that hold()
    // triggers. The base puts them in no view, and one that is not on the screen cannot be tapped.
    screen->placeViews = true;
    hold({ids[0], ids[1], ids[2]});
    ui::test::tap(screen->photoImageViews()[1]);
    settle();
    auto editor = std::dynamic_pointer_cast<GGEditImageViewController>(screen->presentedViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->alasset(), url(ids[1]));
    EXPECT_EQ(editor->selectItemIndex(), 1);
    // The cast brings the screen to the delegate's type so that the two pointers can be compared;
    // it must be the same object, as the editor's delete and rotate come back through it.
    EXPECT_EQ(editor->delegate(), std::static_pointer_cast<GGEditImageViewControllerDelegate>(screen));
    EXPECT_TRUE(ui::Application::shared().isStatusBarHidden());

    // The editor's delete comes back to the lists.
    ui::test::tap(std::dynamic_pointer_cast<ui::Button>(ui::test::findByText("删除")));
    // The delete button only asks; the photo goes once the alert is confirmed.
    ui::test::pressAlertButton("确定");
    settle();
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(screen->photos(), (std::vector<std::string>{url(ids[0]), url(ids[2])}));
    EXPECT_FALSE(ui::Application::shared().isStatusBarHidden());

    // A view whose position the photos do not have opens nothing.
    screen->handleSelectedPhotoImage(solid(ui::Color::red()), 2);
    auto stray = screen->photoImageViews().back();
    stray->setFrame({200, 300, 60, 60});
    screen->view()->addSubview(stray);
    ui::test::tap(stray);
    settle();
    EXPECT_FALSE(screen->presentedViewController());
}

// The picker wears the system screens' status bar by the system version; once it is gone
// the screen's own dress puts its style back.
TEST_F(QVPhotoAlbumViewControllerTest, ThePickersStatusBarFollowsTheSystemAndTheScreensComesBack) {
    addPhotos(2);
    struct Case {
        const char* version;
        ui::StatusBarStyle picker;
    };
    for (const Case c : {Case{"6.1", ui::StatusBarStyle::BlackOpaque}, Case{"7.0", ui::StatusBarStyle::LightContent}}) {
        SCOPED_TRACE(c.version);
        ui::Device::current().setSystemVersion(c.version);
        // A screen under a light bar, whose dark text differs from the picker's on every system.
        screen->setDress({true, ui::StatusBarStyle::Default, false});
        tapChooser(false);
        auto picker = presentedPicker();
        ASSERT_TRUE(picker);
        EXPECT_EQ(ui::Application::shared().statusBarStyle(), c.picker);
        ui::test::tapBarButtonItem(grid(picker)->navigationItem()->rightBarButtonItem());
        settle();
        EXPECT_FALSE(screen->presentedViewController());
        EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::Default);
    }
}

// Adds a server route that accepts posts, and a way to send one and count the answers.
class QVPhotoAlbumViewControllerPostTest : public QVPhotoAlbumViewControllerTest {
  protected:
    QVPhotoAlbumViewControllerPostTest() {
        server.on("POST", "/circle/postReply.do", StubReply::json(Value{{"code", "00000"}, {"desc", ""}}));
    }
    // Counts instead of flags, so a callback that ran twice, or a success and a failure for the
    // same post, would show.
    struct Outcome {
        int successes = 0;
        int failures = 0;
        std::optional<foundation::Error> error;
    };
    // The callbacks keep a reference to the caller's outcome, which must outlive the request. The
    // tests therefore wait for an answer before they return.
    void post(Outcome& outcome) {
        screen->postToUrl(
            "circle/postReply.do", Value{{"postId", "7"}, {"content", "看图"}}, "postReply",
            [&outcome](const Value&) { ++outcome.successes; },
            [&outcome](const foundation::Error& e) {
                ++outcome.failures;
                outcome.error = e;
            });
    }
};

TEST_F(QVPhotoAlbumViewControllerPostTest, PhotosGoInTheUploadFormInTheirOrder) {
    const auto ids = addPhotos(4);
    // The order 2, 0, 3 is not the album's, so an upload sorted by album position would be
    // noticed.
    hold({ids[2], ids[0], ids[3]});
    Outcome outcome;
    post(outcome);
    // The ring shows while the form goes up.
    ASSERT_TRUE(screen->promt()->hud());
    EXPECT_EQ(screen->promt()->hud()->mode(), QVPromt::Mode::AnnularDeterminate);
    // Waits for either answer, so a failed post ends the wait at once and is reported by the next
    // check instead of by a timeout.
    ASSERT_TRUE(pump([&] { return outcome.successes + outcome.failures > 0; }));
    EXPECT_EQ(outcome.successes, 1);

    ASSERT_EQ(server.requestCount(), 1u);
    const auto request = server.requests().front();
    EXPECT_EQ(request.path, "/circle/postReply.do");
    EXPECT_EQ(request.header("accessToken"), "");
    // Two plain fields, three photos and one JSON part make six.
    ASSERT_EQ(request.parts.size(), 6u);
    // The plain fields first (in the dictionary's order), then the photos, then the JSON.
    EXPECT_EQ(request.parts[0].name, "content");
    EXPECT_EQ(request.parts[0].bytes, "看图");
    EXPECT_EQ(request.parts[1].name, "postId");
    const std::vector<long long> order{ids[2], ids[0], ids[3]};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& part = request.parts[2 + i];
        EXPECT_EQ(part.name, "images");
        // The file name is the MD5 hash of the photo's library URL, so it identifies the photo
        // without decoding the picture.
        EXPECT_EQ(part.fileName, MD5Hash(url(order[i])) + ".jpg");
        EXPECT_EQ(part.contentType, "image/jpeg");
        // The name alone would not prove that the right picture was sent, so the bytes are decoded
        // and compared by colour. JPEG loses a little, hence near() and not equality.
        const ui::Image sent = ui::Image::fromData(foundation::Bytes(part.bytes.begin(), part.bytes.end()));
        ASSERT_FALSE(sent.isNull());
        EXPECT_TRUE(near(sent.pixelAt(2, 2), colorOf(order[i]))) << i;
    }
    EXPECT_EQ(request.parts[5].name, "postReply");
    EXPECT_FALSE(request.parts[5].fileName);
    // Compared as parsed values, so spacing and escaping in the sent text do not matter.
    EXPECT_EQ(foundation::parseJson(request.parts[5].bytes), (Value{{"postId", "7"}, {"content", "看图"}}));
}

TEST_F(QVPhotoAlbumViewControllerPostTest, APostMadeWhileImagesLoadWaitsForThem) {
    const auto ids = addPhotos(3);
    screen->setPhotos(std::vector<std::string>{url(ids[0]), url(ids[1]), url(ids[2])});
    screen->handleSelectedPhoto();
    Outcome outcome;
    // All three photos must still go up: a form built from the images loaded so far would have
    // fewer than six parts.
    post(outcome);  // before the library has answered
    ASSERT_TRUE(pump([&] { return outcome.successes + outcome.failures > 0; }));
    EXPECT_EQ(outcome.successes, 1);
    ASSERT_EQ(server.requestCount(), 1u);
    const auto parts = server.requests().front().parts;
    ASSERT_EQ(parts.size(), 6u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(parts[2 + i].fileName, MD5Hash(url(ids[i])) + ".jpg");
}

TEST_F(QVPhotoAlbumViewControllerPostTest, APhotoGoneFromTheLibraryStopsThePost) {
    const auto ids = addPhotos(3);
    // Removed before hold(), so the list names three photos but only two images can be loaded.
    library().removeAsset(ids[1]);
    hold({ids[0], ids[1], ids[2]});
    // The subclass still hears of the images that could be loaded.
    EXPECT_EQ(screen->imagesAtReselect, std::vector<std::size_t>{2});

    Outcome outcome;
    post(outcome);
    settle();
    EXPECT_EQ(outcome.successes, 0);
    // A hard assertion, because the next line dereferences the error, which is set only by the
    // failure callback.
    ASSERT_EQ(outcome.failures, 1);
    EXPECT_EQ(outcome.error->domain, net::kDomainRequest);
    EXPECT_EQ(warnings(), std::vector<std::string>{"获取照片信息失败"});
    // Nothing may reach the server: a post with two of the three photos would lose one without the
    // user knowing.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(QVPhotoAlbumViewControllerPostTest, WithoutPhotosOnlyTheFieldsGo) {
    Outcome outcome;
    post(outcome);
    ASSERT_TRUE(pump([&] { return outcome.successes + outcome.failures > 0; }));
    ASSERT_EQ(server.requestCount(), 1u);
    const auto parts = server.requests().front().parts;
    // The two fields and the JSON part remain. No photos were ever set on this screen, so the post
    // must cope with an unset list and has no images to wait for.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[2].name, "postReply");
}

}  // namespace
