// The comparison that holds what the tests draw against the reference pictures: where a
// layer's references lie, what passes (the same picture, anti-aliasing noise), what fails
// (a moved block, a faint change all over, a moved label in a screen-sized window, another
// size, no reference), the files a failure leaves, and the update mode that renews
// references.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/support/ReferencePicture.h"
#include "tests/support/TestFixture.h"
#include "ui/Color.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Rendering.h"
#include "ui/View.h"
#include "ui/Window.h"

namespace {

using tolvane::test::comparePictures;
using tolvane::test::PictureTolerance;
using tolvane::test::ReferencePicture;
namespace fs = std::filesystem;

// A grey page with a dark, anti-aliased disc and a block; the disc drawn `dx` pixels
// further right, `specks` single pixels turned red along the top edge, the page a shade
// `darker`.
ui::Image page(double dx = 0, double blockX = 40, int specks = 0, int darker = 0) {
    // At scale 1.0 a point is a pixel, so the counts the tests expect can be worked out from the
    // rectangles: 200 x 120 gives 24000 pixels in all.
    auto ctx = ui::GraphicsContext::bitmap({200, 120}, 1.0, true);
    ctx->setFillColor(ui::Color::rgb255(240 - darker, 240 - darker, 240 - darker));
    ctx->fillRect({0, 0, 200, 120});
    ctx->setFillColor(ui::Color::rgb255(30, 60, 90));
    ctx->beginPath();
    // The fractional origin leaves the rim covering pixels only in part, so a tiny `dx` changes
    // those edge pixels and nothing else.
    ctx->addEllipseInRect({120.3 + dx, 20.6, 61, 61});
    ctx->fillPath();
    // Whole coordinates keep the block's edges sharp: moved by whole pixels, it changes full
    // columns and no blended ones.
    ctx->fillRect({blockX, 30, 30, 30});
    ctx->setFillColor(ui::Color::red());
    // Each speck fills exactly one pixel. They stand 9 apart on row 2, clear of the disc and the
    // block, so 20 specks are 20 changed pixels, the last at x 181.
    for (int i = 0; i < specks; ++i) ctx->fillRect({10.0 + 9 * i, 2, 1, 1});
    return ctx->image();
}

// Tests that keep or renew a reference do so under tempDir(): references in "golden", what a
// failure leaves in "out". The source tree's own pictures stay untouched.
class ReferencePictureTest : public tolvane::test::TolvaneTest {
  protected:
    // The reference of `name` in a folder of this test, failures into another.
    ReferencePicture::Places places(const std::string& name, bool update = false) const {
        return {tempDir() / "golden" / (name + ".png"), tempDir() / "out", update, false};
    }
    // Writes the PNG directly, not through the update mode, so a comparison test does not depend
    // on renewal working. It returns void because ASSERT_TRUE leaves the function with a bare
    // return.
    void keepAsReference(const ui::Image& image, const std::string& name) const {
        fs::create_directories(tempDir() / "golden");
        ASSERT_TRUE(image.writePng(places(name).reference.string()));
    }
    // The existence test has to come first: is_empty throws on a path that isn't there, and "out"
    // is missing until a failure makes it.
    bool wroteOutput() const { return fs::exists(tempDir() / "out") && !fs::is_empty(tempDir() / "out"); }
};

TEST_F(ReferencePictureTest, TheReferenceLiesInTheGoldenFolderOfTheTestsLayer) {
    const fs::path root = tolvane::test::sourceRoot();
    struct Case {
        const char* source;
        const char* layer;
    };
    // Only the layer is taken from the source path; the rest comes from the source root. The last
    // case has two "tests" folders: the one directly above the file's layer counts, not the first.
    for (const Case& c : {Case{"/src/tolvane/tests/kit/QVBadgeViewTest.cpp", "kit"},
                          Case{"../../tests/sharing/ShareFixture.h", "sharing"},
                          Case{"/home/tests/tolvane/tests/widgets/ExtendedPageControlTest.cpp", "widgets"}}) {
        SCOPED_TRACE(c.source);
        const auto p = ReferencePicture::placesFor("badge-dot", c.source);
        // Both sides are normalised, so a symlink or a ".." in the root makes no difference. The
        // weak form also accepts a picture that does not exist.
        EXPECT_EQ(fs::weakly_canonical(p.reference),
                  fs::weakly_canonical(root / "tests" / c.layer / "golden" / "badge-dot.png"));
    }
    // Without a layer the reference path is empty, and check() turns that into a failure with its
    // own message.
    EXPECT_TRUE(ReferencePicture::placesFor("x", "/src/Elsewhere.cpp").reference.empty());
    const auto failed = ReferencePicture::check(page(), "x", ReferencePicture::placesFor("x", "/src/Elsewhere.cpp"));
    EXPECT_FALSE(failed);
    EXPECT_NE(std::string(failed.message()).find("no tests/<layer>/ folder"), std::string::npos);
}

TEST_F(ReferencePictureTest, TheSamePictureAndAntiAliasingNoisePass) {
    keepAsReference(page(), "page");
    EXPECT_TRUE(ReferencePicture::check(page(), "page", places("page")));

    // A fiftieth of a pixel further: only the disc's edge pixels change, each a little.
    const auto shifted = comparePictures(page(0.02), page());
    // Guards the next line: had the shift drawn the very same pixels, zero differing would prove
    // nothing.
    EXPECT_GT(shifted.largest, 0) << "the edge did change";
    EXPECT_EQ(shifted.differing, 0);
    EXPECT_TRUE(ReferencePicture::check(page(0.02), "page", places("page")));

    // A few stray pixels beyond the channel step stay under the share (0.1% of 24000).
    EXPECT_EQ(comparePictures(page(0.02, 40, 20), page()).differing, 20);
    // 0.1% of 24000 is 24 pixels, so 20 specks pass. At the tighter 0.0005 below the limit is 12,
    // and the same 20 fail.
    EXPECT_TRUE(ReferencePicture::check(page(0.02, 40, 20), "page", places("page")));
    // Asked before the tighter check, whose failure is expected and would leave files.
    EXPECT_FALSE(wroteOutput()) << "a match leaves no files";
    // A tighter share catches them.
    EXPECT_FALSE(ReferencePicture::check(page(0.02, 40, 20), "page", places("page"), PictureTolerance{8, 0.0005}));
}

TEST_F(ReferencePictureTest, AMovedBlockFailsAndLeavesTheNewPictureAndTheDifference) {
    keepAsReference(page(), "page");
    const auto diff = comparePictures(page(0, 44), page());
    EXPECT_FALSE(diff.within(PictureTolerance{}));
    // The block goes from columns 40-69 to 44-73, so 40-43 and 70-73 change over 30 rows: 240
    // pixels, 1% of the page and ten times the default share.
    EXPECT_EQ(diff.differing, 2 * 4 * 30) << "a 4-point strip on either side";

    const auto result = ReferencePicture::check(page(0, 44), "page", places("page"));
    ASSERT_FALSE(result);
    const std::string message = result.message();
    const fs::path newPicture = tempDir() / "out" / "page.png";
    const fs::path difference = tempDir() / "out" / "page.diff.png";
    EXPECT_NE(message.find(newPicture.string()), std::string::npos) << message;
    EXPECT_NE(message.find(difference.string()), std::string::npos) << message;
    EXPECT_NE(message.find(places("page").reference.string()), std::string::npos) << message;
    EXPECT_NE(message.find("scripts/update-goldens"), std::string::npos) << message;

    // The picture left behind is the new one, pixel for pixel after its trip through PNG, so it
    // can be judged by eye or compared again.
    EXPECT_TRUE(tolvane::test::samePixels(ui::Image::fromFile(newPicture.string()), page(0, 44)));
    const ui::Image marked = ui::Image::fromFile(difference.string());
    ASSERT_FALSE(marked.isNull());
    EXPECT_TRUE(marked.pixelAt(41, 45).nearlyEquals(ui::Color::rgb255(255, 0, 0))) << "uncovered by the move";
    EXPECT_TRUE(marked.pixelAt(72, 45).nearlyEquals(ui::Color::rgb255(255, 0, 0))) << "newly covered";
    // Column 55 lies in the block both before and after the move.
    EXPECT_TRUE(marked.pixelAt(55, 45).nearlyEquals(ui::Color::rgb255(205, 205, 205)))
        << "the unchanged block, faded to a light grey";
}

TEST_F(ReferencePictureTest, AFaintChangeAllOverFails) {
    const auto diff = comparePictures(page(0, 40, 0, 6), page());
    EXPECT_EQ(diff.largest, 6);
    EXPECT_EQ(diff.differing, 0) << "every pixel within the channel step";
    // The disc's shifted edge also had zero differing pixels and passed. The count alone cannot
    // tell the two apart, so within() has to weigh more than that.
    EXPECT_FALSE(diff.within(PictureTolerance{}));
    ui::Image marked;
    comparePictures(page(0, 40, 0, 6), page(), {}, &marked);
    // This point is bare page, away from the disc and the block, which `darker` leaves as they
    // were.
    EXPECT_TRUE(marked.pixelAt(5, 100).nearlyEquals(ui::Color::rgb255(255, 200, 150)))
        << "a change within the step shows pale orange";
    keepAsReference(page(), "page");
    EXPECT_FALSE(ReferencePicture::check(page(0, 40, 0, 6), "page", places("page")));
}

TEST_F(ReferencePictureTest, AFewPointsOfMovementOfOneLabelInAScreenSizedWindowFail) {
    auto window = ui::make<ui::Window>(ui::Rect{0, 0, 320, 568});
    window->setBackgroundColor(ui::Color::white());
    auto label = ui::make<ui::Label>(ui::Rect{20, 100, 120, 24});
    label->setText("确定");
    window->addSubview(label);
    const ui::Image before = ui::renderView(*window, 2);
    // Three points are six pixels at scale 2. The window has 640 x 1136 = 727040 pixels, so a
    // short label's strokes are a very small part of it.
    label->setFrame({20, 103, 120, 24});
    const ui::Image after = ui::renderView(*window, 2);
    const auto diff = comparePictures(after, before);
    EXPECT_GT(diff.differing, 0);
    EXPECT_FALSE(diff.within(PictureTolerance{})) << diff.differing << " of " << diff.total << " pixels";
}

TEST_F(ReferencePictureTest, ACardMovedTwoPointsOnTheLightPaletteFails) {
    // The app's lists: white cards on a 234 grey, each channel only 21 apart.
    auto window = ui::make<ui::Window>(ui::Rect{0, 0, 320, 568});
    window->setBackgroundColor(ui::Color::rgb255(234, 234, 234));
    auto card = ui::make<ui::View>(ui::Rect{10, 100, 300, 80});
    card->setBackgroundColor(ui::Color::white());
    window->addSubview(card);
    const ui::Image before = ui::renderView(*window, 2);
    card->setFrame({12, 100, 300, 80});
    const ui::Image after = ui::renderView(*window, 2);
    const auto diff = comparePictures(after, before);
    // 255 - 234 = 21, beyond the channel step of 8, so the uncovered and newly covered strips
    // count as differing.
    EXPECT_EQ(diff.largest, 21);
    // Two points are 4 pixels at scale 2, and the card is 160 pixels high: two strips of 640 make
    // 1280 pixels, about 0.18% of the window against a share of 0.1%.
    EXPECT_FALSE(diff.within(PictureTolerance{})) << diff.differing << " of " << diff.total << " pixels";
}

TEST_F(ReferencePictureTest, AnotherSizeFails) {
    keepAsReference(page(), "page");
    // One row taller and nothing drawn on it: the message must speak of the sizes, the new
    // picture's first, not of differing pixels.
    auto ctx = ui::GraphicsContext::bitmap({200, 121}, 1.0, true);
    const auto result = ReferencePicture::check(ctx->image(), "page", places("page"));
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("200x121 pixels against 200x120"), std::string::npos)
        << result.message();
}

TEST_F(ReferencePictureTest, AMissingReferenceFailsUnlessReferencesAreBeingRenewed) {
    const auto missing = ReferencePicture::check(page(), "fresh", places("fresh"));
    ASSERT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("no reference picture"), std::string::npos);
    EXPECT_NE(std::string(missing.message()).find("scripts/update-goldens"), std::string::npos);
    // The new picture is left for inspection, but a plain check must not create the reference
    // itself, or the next run would pass unseen.
    EXPECT_TRUE(fs::exists(tempDir() / "out" / "fresh.png"));
    EXPECT_FALSE(fs::exists(places("fresh").reference));

    // Renewing writes a missing or differing reference, and then it matches.
    EXPECT_TRUE(ReferencePicture::check(page(), "fresh", places("fresh", true)));
    EXPECT_TRUE(ReferencePicture::check(page(), "fresh", places("fresh")));
    // The block now stands at 60 instead of 40, so this renewal replaces a reference that exists
    // and differs.
    EXPECT_TRUE(ReferencePicture::check(page(0, 60), "fresh", places("fresh", true)));
    EXPECT_TRUE(ReferencePicture::check(page(0, 60), "fresh", places("fresh")));
    // The first page no longer matches, which shows the file was really overwritten: 20 columns on
    // either side over 30 rows are 1200 pixels, 5%.
    EXPECT_FALSE(ReferencePicture::check(page(), "fresh", places("fresh")));
}

TEST_F(ReferencePictureTest, NamesStayInsideTheGoldenFolder) {
    for (const char* name : {"../escape", "a/b", "", ".."}) {
        SCOPED_TRACE(name);
        // The places are valid and renewing is on, so a missing or differing reference would not
        // fail here. Only the name can be the reason.
        EXPECT_FALSE(ReferencePicture::check(page(), name, places("x", true)));
    }
    // "../escape" taken from "golden" or "out" would land here.
    EXPECT_FALSE(fs::exists(tempDir() / "escape.png"));
}

}  // namespace
