// The photo source chooser as a user meets it: one shared chooser in the modal popup that
// reports its taps to its latest delegate and never closes itself.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sharing/GGPhotoPoupView.h"
#include "tests/sharing/PhotoFixture.h"
#include "ui/Button.h"
#include "ui/test/Driver.h"
#include "widgets/ModalPopup.h"

namespace {

class ChooserSpy : public GGPhotoPoupViewDelegate {
  public:
    std::vector<std::string> calls;
    void didClickPhotoAlbumButton() override { calls.push_back("album"); }
    void didClickTakePhotoButton() override { calls.push_back("camera"); }
};

// A delegate that answers neither callback.
class SilentChooserDelegate : public GGPhotoPoupViewDelegate {};

class GGPhotoPoupViewTest : public phototest::PhotoTest {};

TEST_F(GGPhotoPoupViewTest, TheChooserReportsItsTapsToItsLatestDelegate) {
    auto chooser = GGPhotoPoupView::sharedInstance();
    ASSERT_TRUE(chooser);
    EXPECT_EQ(GGPhotoPoupView::sharedInstance(), chooser);
    ASSERT_TRUE(chooser->takePhotoButton());
    ASSERT_TRUE(chooser->photoAlbumButton());
    EXPECT_FALSE(chooser->takePhotoButton()->backgroundImageForState(ui::ControlState::Normal).isNull());
    EXPECT_FALSE(chooser->takePhotoButton()->backgroundImageForState(ui::ControlState::Highlighted).isNull());

    auto first = std::make_shared<ChooserSpy>();
    auto second = std::make_shared<ChooserSpy>();
    GGPhotoPoupView::showWithDelegate(first);
    GGPhotoPoupView::showWithDelegate(second);
    settle();
    auto popup = widgets::ModalPopup::sharedInstance();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->contentView(), chooser);
    snapshot("photo_chooser");

    ui::test::tap(chooser->photoAlbumButton());
    ui::test::tap(chooser->takePhotoButton());
    EXPECT_TRUE(first->calls.empty());
    EXPECT_EQ(second->calls, (std::vector<std::string>{"album", "camera"}));
    // The chooser never closes itself.
    EXPECT_TRUE(popup->isVisible());

    // A delegate that does not answer: a tap does nothing; nor does one that has gone.
    auto silent = std::make_shared<SilentChooserDelegate>();
    GGPhotoPoupView::showWithDelegate(silent);
    ui::test::tap(chooser->takePhotoButton());
    silent.reset();
    ui::test::tap(chooser->takePhotoButton());
    EXPECT_EQ(second->calls.size(), 2u);
}

}  // namespace
