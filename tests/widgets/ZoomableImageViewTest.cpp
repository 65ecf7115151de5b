/*
 * Checks that a picture is fitted whole into the view, centred with its proportions kept, and
 * fitted again when the view's frame changes.
 */
#include <gtest/gtest.h>

#include "tests/widgets/WidgetsFixture.h"
#include "widgets/ZoomableImageView.h"

namespace widgetstest {
namespace {

using widgets::ZoomableImageView;

class ZoomableImageViewTest : public WidgetsTest {};

TEST_F(ZoomableImageViewTest, FitsThePictureAndReadsItBack) {
    auto zoom = ui::make<ZoomableImageView>(ui::Rect(0, 0, 320, 480));
    window->addSubview(zoom);
    EXPECT_TRUE(zoom->image().isNull());

    const ui::Image wide = ui::Image::filled({640, 320}, ui::Color::red());
    zoom->setImage(wide);
    EXPECT_EQ(zoom->image(), wide);
    // Width decides: 640 x 320 halves to 320 x 160, and (480 - 160) / 2 = 160.
    EXPECT_EQ(zoom->imageView()->frame(), ui::Rect(0, 160, 320, 160));

    const ui::Image tall = ui::Image::filled({100, 400}, ui::Color::blue());
    zoom->setImage(tall);
    // Height decides: 480 / 400 = 1.2 makes it 120 wide, and (320 - 120) / 2 = 100.
    EXPECT_EQ(zoom->imageView()->frame(), ui::Rect(100, 0, 120, 480));

    zoom->setFrame(ui::Rect(0, 0, 200, 200));
    EXPECT_EQ(zoom->imageView()->frame(), ui::Rect(75, 0, 50, 200)) << "a new frame fits it again";
    EXPECT_EQ(zoom->contentSize(), ui::Size(200, 200));

    ui::Image img = render(*zoom, "zoomable-image-view");
    EXPECT_TRUE(near(img.pixelAt(100, 100), ui::Color::blue()));
    // The picture covers x 75 to 125, so this pixel lies beside it.
    EXPECT_TRUE(near(img.pixelAt(10, 100), ui::Color::clear()));
}

}  // namespace
}  // namespace widgetstest
