// The attachments panel: how it grows with its files, which address a file button hands
// over, and its count line.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "circles/GGGroupAttachsView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/test/Driver.h"

namespace {

// Drives an attachments panel on a real host view by sending taps to its buttons and checking
// frames, text and what the callbacks recorded. The fixture puts the panel on the host with both
// actions set, and its lambdas write to a share counter and a list of opened addresses. Tests
// clear the panel, add files, then call the update before measuring.
class GGGroupAttachsViewTest : public tolvane::test::AppScreenTest {
  protected:
    GGGroupAttachsViewTest() {
        host = addHostView();
        panel = QVBaseView::viewWithFrame<GGGroupAttachsView>(ui::Rect{0, 100, 320, 75});
        panel->setDidClickBottomButtonAction(shareAction);
        panel->setDidClickAttachButtonAction(fileAction);
        panel->prepared();
        host->addSubview(panel);
    }

    std::shared_ptr<ui::View> host;
    std::shared_ptr<GGGroupAttachsView> panel;
    int shares = 0;
    std::vector<std::string> opened;
    // Default member initializers run before the constructor body, so both actions already exist
    // when the body hands them to the panel.
    std::shared_ptr<std::function<void()>> shareAction = std::make_shared<std::function<void()>>([this] { ++shares; });
    std::shared_ptr<std::function<void(const std::string&)>> fileAction =
        std::make_shared<std::function<void(const std::string&)>>(
            [this](const std::string& url) { opened.push_back(url); });
};

TEST_F(GGGroupAttachsViewTest, WithoutFilesOnlyTheShareButtonAndTheCountLineShow) {
    panel->cleanAttachs();
    panel->updateAttachs();
    // With no files the card takes no room: the button starts at 0, the count line at 40, and its
    // 25 points end at 65.
    EXPECT_DOUBLE_EQ(panel->frame().height(), 65);
    EXPECT_DOUBLE_EQ(panel->bottomBtn()->frame().y(), 0);
    EXPECT_DOUBLE_EQ(panel->bottomLabel()->frame().y(), 40);
    ASSERT_TRUE(ui::test::tapReaches(panel->bottomBtn()));
    EXPECT_EQ(shares, 1);
}

TEST_F(GGGroupAttachsViewTest, FilesStackOnTheCardAndHandOverTheirOwnAddress) {
    panel->cleanAttachs();
    panel->addAttachByType(0, "期末复习提纲", std::string("http://f/1.pdf"));
    // A file without an address gets no button and leaves no gap, so the card below is sized for
    // two files, not three.
    panel->addAttachByType(1, "no address", std::nullopt);
    panel->addAttachByType(4, "练习题合集", std::string("http://f/2.zip"));
    panel->updateAttachs();
    panel->setAttachCount(0);

    EXPECT_DOUBLE_EQ(panel->contentView()->frame().height(), 8 + 46 + 10 + 46 + 8);
    EXPECT_DOUBLE_EQ(panel->bottomBtn()->frame().y(), panel->contentView()->frame().maxY() + 10);
    // The card is 118 high, the button starts at 128, the count line at 168, and the panel ends at
    // 193.
    EXPECT_DOUBLE_EQ(panel->frame().height(), 118 + 10 + 40 + 25);
    EXPECT_EQ(panel->bottomLabel()->text(), "已有0个孩子获得以上资料");
    const auto& runs = panel->bottomLabel()->attributedText()->runs();
    ASSERT_GE(runs.size(), 3u);
    // The range counts characters, not UTF-8 bytes: two characters come before the digit, so the 0
    // sits at position 2 with length 1.
    EXPECT_EQ(runs[1].range, (ui::Range{2, 1}));
    EXPECT_EQ(runs[1].attributes.foregroundColor, ui::Color::rgb255(153, 153, 153));

    const auto& buttons = panel->contentView()->subviews();
    ASSERT_EQ(buttons.size(), 2u);
    // Tapping in reverse order shows that each button carries its own address, whatever the order
    // of adding.
    ASSERT_TRUE(ui::test::tapReaches(buttons[1]));
    ASSERT_TRUE(ui::test::tapReaches(buttons[0]));
    EXPECT_EQ(opened, (std::vector<std::string>{"http://f/2.zip", "http://f/1.pdf"}));
    snapshot("GGGroupAttachsView_two_files");

    // Emptied again for the next refresh.
    panel->cleanAttachs();
    EXPECT_TRUE(panel->contentView()->subviews().empty());
    // Cleaning alone restores the empty height; no update call follows it here.
    EXPECT_DOUBLE_EQ(panel->frame().height(), 65);
}

TEST_F(GGGroupAttachsViewTest, UnknownKindsLookLikeAPdf) {
    auto unknown = GGGroupAttachsView::configForType(9);
    auto pdf = GGGroupAttachsView::configForType(0);
    EXPECT_EQ(unknown.imageName, "icon_pdf");
    EXPECT_EQ(unknown.faceColor, pdf.faceColor);
    EXPECT_EQ(GGGroupAttachsView::configForType(4).imageName, "icon_zip");
}

TEST_F(GGGroupAttachsViewTest, ActionsTheOwnerLetGoOfAreNotCalled) {
    panel->cleanAttachs();
    panel->addAttachByType(2, "表格", std::string("http://f/3.xls"));
    panel->updateAttachs();
    // The fixture drops its references while the panel stays alive. The taps must still land on
    // the buttons, yet neither callback may run, so the panel must not keep the actions alive
    // itself.
    shareAction.reset();
    fileAction.reset();
    ASSERT_TRUE(ui::test::tapReaches(panel->bottomBtn()));
    ASSERT_TRUE(ui::test::tapReaches(panel->contentView()->subviews()[0]));
    EXPECT_EQ(shares, 0);
    EXPECT_TRUE(opened.empty());
}

}  // namespace
