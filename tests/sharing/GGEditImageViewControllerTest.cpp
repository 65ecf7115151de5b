// The photo editor as a user meets it: it loads the photo, turns it a quarter at a time,
// saves a rotated copy on confirm and reports it, or reports a confirmed deletion, and
// always closes with the status bar shown again.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "sharing/GGEditImageViewController.h"
#include "sharing/PhotoAlbumModel.h"
#include "tests/sharing/PhotoFixture.h"
#include "tests/support/LargePhoto.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/test/Finders.h"
#include "ui/test/KeyDriver.h"

namespace {

using phototest::asymmetric;
using phototest::solid;
using tolvane::test::samePixels;

// The upright picture turned a quarter clockwise, pixel by pixel.
ui::Image turnedClockwise(const ui::Image& image) {
    // Resolving the orientation first means pixelAt reads the picture as a viewer sees it, so
    // mirrored and turned inputs need no cases of their own. Width and height are taken after that
    // step, since a sideways orientation swaps them.
    const ui::Image up = image.upright();
    const int w = up.pixelWidth();
    const int h = up.pixelHeight();
    // The sides are swapped, h wide and w high, and the scale of 1.0 makes each 1 by 1 rectangle
    // below cover exactly one pixel.
    auto ctx = ui::GraphicsContext::bitmap({static_cast<double>(h), static_cast<double>(w)}, 1.0, true);
    for (int y = 0; y < w; ++y) {
        for (int x = 0; x < h; ++x) {
            // Target column x comes from source row h - 1 - x, and target row y from source column
            // y. For a 3 by 2 picture, target (0, 0) reads source (0, 1), the bottom left corner,
            // and target (1, 0) reads source (0, 0): the left edge becomes the top edge, which is
            // a clockwise turn.
            ctx->setFillColor(up.pixelAt(y, h - 1 - x));
            ctx->fillRect({static_cast<double>(x), static_cast<double>(y), 1, 1});
        }
    }
    return ctx->image();
}

// Writes both callbacks into one list of strings, such as "rotate 2 <url>", so a single comparison
// checks which callback came, its arguments, the order and that nothing else was reported.
class EditorSpy : public GGEditImageViewControllerDelegate {
  public:
    std::vector<std::string> calls;
    void didDeletePhotoWithAlAsset(const std::string& alasset, std::int32_t itemIndex) override {
        calls.push_back("delete " + alasset + " " + std::to_string(itemIndex));
    }
    void didRotatePhotoInIndex(std::int32_t index, const std::string& newAlAsset) override {
        calls.push_back("rotate " + std::to_string(index) + " " + newAlAsset);
    }
};

class GGEditImageViewControllerTest : public phototest::PhotoTest {
  protected:
    // Delegate, asset and index are set before presenting, because the editor looks up its photo
    // when it appears. The returned pointer lets a test inspect the editor even after the host has
    // closed it; tests that don't need that drop it, as the host holds the editor while it is up.
    std::shared_ptr<GGEditImageViewController> openEditor(long long assetId, std::int32_t index = 2) {
        auto editor = ui::make<GGEditImageViewController>();
        editor->setDelegate(spy);
        editor->setAlasset(url(assetId));
        editor->setSelectItemIndex(index);
        // The host's dress shows the status bar, as the photo screens' do: closing the editor
        // brings it back.
        host->setDress({std::nullopt, std::nullopt, false});
        host->presentViewController(editor, true);
        // The library answers the lookup later, not during the present call, so without this the
        // caller would see an editor with no photo yet.
        settle();
        return editor;
    }
    // Finds the button by its visible title, so the title must be on screen. A failed ASSERT here
    // leaves only this helper; the test itself carries on.
    void press(const std::string& title) {
        auto button = std::dynamic_pointer_cast<ui::Button>(ui::test::findByText(title));
        ASSERT_TRUE(button) << title;
        ui::test::tap(button);
        settle();
    }
    bool editorIsUp() const {
        // The cast gives null both when nothing is presented and when some other controller is, so
        // either counts as the editor being closed.
        return std::dynamic_pointer_cast<GGEditImageViewController>(host->presentedViewController()) != nullptr;
    }
    static bool statusBarHidden() { return ui::Application::shared().isStatusBarHidden(); }

    // Owned by the fixture, so the calls can still be read once the editor is gone. GoogleTest
    // builds a new fixture for each test, so the list starts empty.
    std::shared_ptr<EditorSpy> spy = std::make_shared<EditorSpy>();
};

TEST_F(GGEditImageViewControllerTest, QuarterTurnsFollowTheOrientationTable) {
    auto editor = ui::make<GGEditImageViewController>();
    struct Step {
        std::int32_t from, to;
    };
    // Two closed rings, 0, 3, 1, 2 and 4, 7, 5, 6: a plain orientation never turns into a mirrored
    // one or the reverse, and four turns lead back to the start.
    for (const Step s :
         {Step{0, 3}, Step{3, 1}, Step{1, 2}, Step{2, 0}, Step{4, 7}, Step{7, 5}, Step{5, 6}, Step{6, 4}}) {
        EXPECT_EQ(editor->newOrientation(s.from), s.to) << s.from;
        // newOrientation works from its argument but also stores its result, so each call changes
        // the editor's state as well as returning a value.
        EXPECT_EQ(editor->currentOrientation(), s.to);
    }
    // A value that is no orientation is neither changed nor stored.
    editor->setCurrentOrientation(1);
    EXPECT_EQ(editor->newOrientation(9), 9);
    EXPECT_EQ(editor->currentOrientation(), 1);
}

TEST_F(GGEditImageViewControllerTest, EveryOrientationTurnsTheShownPictureAQuarterClockwise) {
    // What a save writes must look, upright, like what the turned preview showed: the
    // photo as it was shown, a quarter turn further. Mirrored photos included.
    const ui::Image pixels = asymmetric(3, 2);
    auto editor = ui::make<GGEditImageViewController>();
    for (std::int32_t o = 0; o <= 7; ++o) {
        const ui::Image shown = pixels.withScaleAndOrientation(1, static_cast<ui::ImageOrientation>(o));
        const std::int32_t next = editor->newOrientation(o);
        const ui::Image saved = pixels.withScaleAndOrientation(1, static_cast<ui::ImageOrientation>(next));
        // Only the orientation differs between the two sides' sources; the pixels stay the same 3
        // by 2 block. For orientation 0 the next is 3, and both sides come out 2 wide and 3 high.
        EXPECT_TRUE(samePixels(saved.upright(), turnedClockwise(shown))) << "orientation " << o;
    }
}

TEST_F(GGEditImageViewControllerTest, LoadsThePhotoWhenItAppears) {
    const long long id = library().addPhoto(asymmetric(6, 4), std::nullopt, std::nullopt, ui::ImageOrientation::Left);
    auto editor = openEditor(id);
    EXPECT_TRUE(statusBarHidden());
    // 2 is the number of Left: the editor starts from the stored orientation, so the first turn
    // continues from there and not from 0.
    EXPECT_EQ(editor->currentOrientation(), 2);
    EXPECT_FALSE(editor->isRotetaImage());
    EXPECT_EQ(editor->photo().orientation(), ui::ImageOrientation::Left);
    EXPECT_EQ(editor->photo().scale(), 1.0);
    // The pixels are still 6 by 4 although Left shows them 4 by 6: the turn is carried by the
    // orientation alone and is not drawn into the picture.
    EXPECT_TRUE(samePixels(editor->photo(), asymmetric(6, 4)));
    EXPECT_EQ(editor->photoImageView()->image(), editor->photo());
    EXPECT_EQ(editor->testImage()->image(), editor->photo());
    EXPECT_TRUE(ui::test::findAll<ui::ActivityIndicatorView>(editor->view()).empty());
}

// A 48-megapixel camera photo (red left half, blue right half) is over the bound of a whole
// decode: the editor shows its screen-size picture, upright, and a turn saves that turned.
TEST_F(GGEditImageViewControllerTest, APhotoOverThePixelBoundShowsAndTurnsItsScreenSizePicture) {
    const std::filesystem::path folder = tempDir() / "Large";
    std::filesystem::create_directories(folder);
    // The macro ends this test if an ASSERT fails inside the writer, which would otherwise return
    // quietly and leave no file to load.
    ASSERT_NO_FATAL_FAILURE(tolvane::test::writeLargeHalves(folder / "large.jpg", 8000, 6000, false));
    ASSERT_TRUE(library().loadFolder(folder));
    const auto records = library().albumAssets(rollId(), services::AssetsFilter::AllPhotos);
    ASSERT_EQ(records.size(), 1u);
    const long long id = records.front()->id;

    auto editor = openEditor(id);
    const ui::Image photo = editor->photo();
    ASSERT_TRUE(photo) << "the editor stayed black";
    // The 4 to 3 shape is kept at a height of 640: 640 * 8000 / 6000 is 853.3, cut to 853.
    EXPECT_EQ(photo.pixelWidth(), 853);
    EXPECT_EQ(photo.pixelHeight(), 640);
    // Both samples lie far from the colour seam near column 426, and the limits are loose because
    // JPEG does not keep colours exact.
    const ui::Color left = photo.pixelAt(100, 320);
    const ui::Color right = photo.pixelAt(750, 320);
    EXPECT_GT(left.r, 0.8);
    EXPECT_LT(left.b, 0.2);
    EXPECT_GT(right.b, 0.8);
    EXPECT_LT(right.r, 0.2);
    EXPECT_EQ(editor->photoImageView()->image(), photo);

    press("旋转");
    press("确定");
    // The library numbers assets in sequence, so the copy written by the confirm has the id after
    // the original's.
    const auto saved = library().asset(id + 1);
    ASSERT_TRUE(saved);
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"rotate 2 " + url(id + 1)}));
    // The record keeps the orientation apart from the loaded pixels, so it has to be applied
    // before upright() can give the picture as shown.
    const ui::Image turned = saved->loadImage().withScaleAndOrientation(1, saved->orientation).upright();
    EXPECT_EQ(turned.pixelWidth(), 640);
    EXPECT_EQ(turned.pixelHeight(), 853);
    EXPECT_FALSE(editorIsUp());
}

TEST_F(GGEditImageViewControllerTest, FourTurnsComeBackButAConfirmStillSavesACopy) {
    const long long id = library().addPhoto(asymmetric(6, 4));
    auto editor = openEditor(id, 1);
    for (int i = 0; i < 4; ++i) press("旋转");
    EXPECT_EQ(editor->currentOrientation(), 0);
    // The flag tells that a turn was made, not that the orientation differs from the stored one.
    // That is why the confirm below saves a copy even though the orientation is 0 again.
    EXPECT_TRUE(editor->isRotetaImage());
    const ui::AffineTransform t = editor->photoImageView()->transform();
    // For a rotation a is the cosine and b the sine, so a full circle gives 1 and 0, within
    // rounding from the added quarter turns.
    EXPECT_NEAR(t.a, 1, 1e-9);
    EXPECT_NEAR(t.b, 0, 1e-9);
    // The photo itself is never replaced by a turn.
    EXPECT_EQ(editor->photo().orientation(), ui::ImageOrientation::Up);

    press("确定");
    const long long copy = id + 1;
    ASSERT_TRUE(library().asset(copy));
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"rotate 1 " + url(copy)}));
    EXPECT_FALSE(editorIsUp());
    EXPECT_FALSE(statusBarHidden());
    // The original stays in the library.
    EXPECT_TRUE(library().asset(id));
}

TEST_F(GGEditImageViewControllerTest, OneTurnSavesTheCopyTurnedAsThePreviewShowedIt) {
    struct Case {
        ui::ImageOrientation stored;
        ui::ImageOrientation saved;
    };
    for (const Case c : {Case{ui::ImageOrientation::Up, ui::ImageOrientation::Right},
                         Case{ui::ImageOrientation::UpMirrored, ui::ImageOrientation::RightMirrored}}) {
        const long long id = library().addPhoto(asymmetric(6, 4), std::nullopt, std::nullopt, c.stored);
        auto editor = openEditor(id);
        press("旋转");
        // The two views show a turn differently: testImage gets an image with the new orientation,
        // while photoImageView keeps its image and is rotated by its transform.
        EXPECT_EQ(editor->testImage()->image().orientation(), c.saved);
        EXPECT_EQ(editor->photoImageView()->contentMode(), ui::ContentMode::ScaleAspectFit);
        EXPECT_NEAR(editor->photoImageView()->transform().b, 1, 1e-9);  // a quarter turn
        press("确定");
        const auto saved = library().asset(id + 1);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->orientation, c.saved);
        const ui::Image shown = asymmetric(6, 4).withScaleAndOrientation(1, c.stored);
        EXPECT_TRUE(samePixels(saved->loadImage().withScaleAndOrientation(1, saved->orientation).upright(),
                               turnedClockwise(shown)));
        spy->calls.clear();
    }
}

TEST_F(GGEditImageViewControllerTest, ConfirmWithoutATurnOnlyCloses) {
    const long long id = library().addPhoto(solid(ui::Color::red()));
    openEditor(id);
    press("确定");
    EXPECT_TRUE(spy->calls.empty());
    EXPECT_FALSE(editorIsUp());
    EXPECT_FALSE(statusBarHidden());
    // The next id is still free, so no copy was written.
    EXPECT_FALSE(library().asset(id + 1));
}

TEST_F(GGEditImageViewControllerTest, AFailedSaveWarnsAndStaysOpen) {
    const long long id = library().addPhoto(solid(ui::Color::red()));
    auto editor = openEditor(id);
    press("旋转");
    // Set only after the photo has loaded, and it stays in force until it is cleared, so the
    // confirm's write is what fails.
    library().setWriteFailure(foundation::Error{"ALAssetsLibraryErrorDomain", -3301, "busy"});
    press("确定");
    EXPECT_EQ(warnings(), (std::vector<std::string>{"更换图片失败"}));
    EXPECT_TRUE(spy->calls.empty());
    EXPECT_TRUE(editorIsUp());
    // The turn survives the failure, so the second confirm can save it without another press of
    // the turn button.
    EXPECT_EQ(editor->currentOrientation(), 3);

    library().setWriteFailure(std::nullopt);
    press("确定");
    EXPECT_EQ(spy->calls.size(), 1u);
    EXPECT_FALSE(editorIsUp());
}

TEST_F(GGEditImageViewControllerTest, DeleteAsksFirst) {
    const long long id = library().addPhoto(solid(ui::Color::red()));
    openEditor(id, 4);
    press("删除");
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "您确定删除该照片吗？");

    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    settle();
    EXPECT_TRUE(spy->calls.empty());
    EXPECT_TRUE(editorIsUp());

    press("删除");
    // The alert's button has the same title as the editor's own confirm button, so it is pressed
    // through the alert and not with press().
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    settle();
    EXPECT_EQ(spy->calls, (std::vector<std::string>{"delete " + url(id) + " 4"}));
    EXPECT_FALSE(editorIsUp());
    EXPECT_FALSE(statusBarHidden());
    // Only reported: the library keeps the photo.
    EXPECT_TRUE(library().asset(id));
}

TEST_F(GGEditImageViewControllerTest, APhotoThatCannotBeFoundShowsNothingButBackAndDeleteWork) {
    const long long id = library().addPhoto(solid(ui::Color::red()));
    // The url is still well formed but no longer leads to an asset, so the lookup ends without a
    // photo.
    library().removeAsset(id);
    auto editor = openEditor(id);
    EXPECT_TRUE(editor->photo().isNull());
    EXPECT_TRUE(editor->photoImageView()->image().isNull());
    // The indicator has to go on this path too, or the editor would seem to load for ever.
    EXPECT_TRUE(ui::test::findAll<ui::ActivityIndicatorView>(editor->view()).empty());

    press("返回");
    EXPECT_FALSE(editorIsUp());
    EXPECT_TRUE(spy->calls.empty());
    EXPECT_FALSE(statusBarHidden());
}

// Escape and Alt+Left close the editor as 返回 does: nothing is saved or deleted.
TEST_F(GGEditImageViewControllerTest, EscapeAndAltLeftCloseAsBackDoes) {
    const long long id = library().addPhoto(solid(ui::Color::red()));
    // The loop variable hides the fixture's press(title) within the loop. Each round opens a new
    // editor on the same photo.
    for (bool (*press)() : {ui::test::pressEscape, ui::test::pressBackKey}) {
        openEditor(id);
        ASSERT_TRUE(editorIsUp());
        EXPECT_TRUE(press());
        settle();
        EXPECT_FALSE(editorIsUp());
        EXPECT_TRUE(spy->calls.empty());
        EXPECT_FALSE(statusBarHidden());
    }
}

TEST_F(GGEditImageViewControllerTest, AnEditorThatClosedIgnoresALateAnswer) {
    const long long id = library().addPhoto(solid(ui::Color::red()));
    auto editor = ui::make<GGEditImageViewController>();
    editor->setDelegate(spy);
    editor->setAlasset(url(id));
    // There is no settle() here, so the lookup is still unanswered when the editor is dismissed.
    host->presentViewController(editor, false);
    std::weak_ptr<GGEditImageViewController> weak = editor;
    // Gone before the library answers its lookup.
    host->dismissViewController(false);
    // With the host's and the test's references gone, only the pending lookup could keep the
    // editor alive; the weak pointer shows whether it did.
    editor.reset();
    settle();
    EXPECT_TRUE(weak.expired());
}

TEST_F(GGEditImageViewControllerTest, EditorSnapshot) {
    // Six coloured blocks, so the snapshot shows which way the picture turned.
    const long long id = library().addPhoto(asymmetric(3, 2).resized({300, 200}, 1));
    openEditor(id);
    press("旋转");
    settle();
    // Each block is 100 by 100, and after one turn the grid of three by two stands two wide and
    // three high.
    snapshot("photo_editor");
}

}  // namespace
