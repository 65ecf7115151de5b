// The post header: how it stacks its parts, the praise button's states, the panel under
// the text, the experts strip, and how the two headers keep their filters in step.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circles/GGExpertView.h"
#include "circles/GGGroupDetailHeaderView.h"
#include "services/AnalyticsReporter.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Layer.h"
#include "ui/test/Driver.h"

namespace {

using foundation::Value;

// Delegate that serves as both data source and recorder. The image, name and tips getters feed the
// expert tiles with fixed answers, with the index kept in the name, while each click callback
// appends one entry to said. Tests can therefore check what the header reported and in which
// order.
class Experts : public GGGroupDetailHeaderViewDelegate {
  public:
    Value gGGroupDetailHeaderUserImageAtIndex(int) override { return Value("e.png"); }
    Value gGGroupDetailHeaderUserNameAtIndex(int i) override { return Value("专家" + std::to_string(i)); }
    Value gGGroupDetailHeaderUserTipsAtIndex(int) override { return Value("家庭教育"); }
    void gGGroupDetailHeaderDidClickUserAtIndex(int i) override { said.push_back("expert " + std::to_string(i)); }
    void gGGroupDetailHeaderDidClickTypeForTag(int tag) override { said.push_back("filter " + std::to_string(tag)); }
    void gGGroupDetailHeaderDidClickUserHeaderImage() override { said.push_back("author"); }
    std::vector<std::string> said;
};

class GGGroupDetailHeaderViewTest : public tolvane::test::AppScreenTest {
  protected:
    // The default member initialisers run before this body, so experts and praiseAction already
    // exist when they are handed over, although they are declared after header.
    GGGroupDetailHeaderViewTest() {
        header = GGGroupDetailHeaderView::view();
        header->setPraiseClickAction(praiseAction);
        header->prepared();
        header->setDelegate(experts);
        header->setArticleTitle(Value("标题"), Value("正文"), {});
        addHostView()->addSubview(header);
    }

    std::shared_ptr<GGGroupDetailHeaderView> header;
    std::shared_ptr<Experts> experts = std::make_shared<Experts>();
    std::vector<bool> praises;
    // The fixture keeps its own shared pointer to the action, so the callback, which writes to
    // praises through this, stays alive for the test however the header holds it.
    std::shared_ptr<GGGroupDetailHeaderView::PraiseAction> praiseAction =
        std::make_shared<GGGroupDetailHeaderView::PraiseAction>([this](bool on) { praises.push_back(on); });
};

TEST_F(GGGroupDetailHeaderViewTest, APraisedCountSizesTheButtonAndItStaysOffUntilTheNextCount) {
    header->setPraiseCount(Value(128), true);
    auto button = header->praiseBtn();
    EXPECT_EQ(header->praiseLabel()->text(), "128");
    // The label ends 15 before the button's right edge, so 55 of the extra 70 lies to its left. A
    // label 30 wide gives a button 100 wide with the number between 55 and 85.
    EXPECT_DOUBLE_EQ(button->frame().width(), header->praiseLabel()->frame().width() + 70);
    EXPECT_DOUBLE_EQ(header->praiseLabel()->frame().maxX(), button->frame().maxX() - 15);
    EXPECT_DOUBLE_EQ(header->replyBtn()->frame().x(), button->frame().maxX() + 20);
    EXPECT_EQ(button->layer().borderColor(), ui::Color::rgb255(153, 153, 153));

    ASSERT_TRUE(ui::test::tapReaches(button));
    // The post was set as praised, so the tap asks for the opposite state, false. The button then
    // disables itself, and the next setPraiseCount is what enables it again.
    EXPECT_EQ(praises, std::vector<bool>{false});
    EXPECT_FALSE(button->isEnabled());

    // Without a count only the state and the border change.
    const double width = button->frame().width();
    header->setPraiseCount(Value(), false);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(button->isSelected());
    EXPECT_DOUBLE_EQ(button->frame().width(), width);
    EXPECT_EQ(button->layer().borderColor(), ui::Color::rgb255(0, 213, 147));
}

TEST_F(GGGroupDetailHeaderViewTest, APanelUnderTheTextReplacesTheOldOneAndPushesTheRestDown) {
    const double bare = header->frame().height();
    auto first = ui::make<ui::View>(ui::Rect{0, 0, 100, 40});
    auto second = ui::make<ui::View>(ui::Rect{0, 0, 100, 60});
    header->setAttachsView(first);
    header->setAttachsView(second);
    EXPECT_FALSE(first->superview());
    EXPECT_DOUBLE_EQ(second->frame().y(), header->contentView()->frame().maxY());
    // The panel is made 100 wide, but the header sets its width to that of the text; its height of
    // 60 is kept.
    EXPECT_DOUBLE_EQ(second->frame().width(), header->contentView()->frame().width());
    EXPECT_DOUBLE_EQ(header->bottomView()->frame().y(), second->frame().maxY());
    // The panels are 40 and 60 high. Growth of exactly 60 shows that the first panel's height was
    // given back; 100 would mean that both still counted.
    EXPECT_DOUBLE_EQ(header->frame().height(), bare + 60);
    header->setAttachsView(nullptr);
    EXPECT_FALSE(second->superview());
    EXPECT_DOUBLE_EQ(header->frame().height(), bare);
}

TEST_F(GGGroupDetailHeaderViewTest, ExpertsFillAStripTwoAtATimeOrHideTheirArea) {
    header->setExpertsNumber(3);
    auto strip = header->scrollView();
    ASSERT_EQ(strip->subviews().size(), 3u);
    // Two tiles share one strip width, so the tile at index 2 starts a full width in, and three
    // tiles need 3 / 2 = 1.5 widths of content.
    EXPECT_DOUBLE_EQ(strip->subviews()[2]->frame().x(), strip->frame().width());
    EXPECT_DOUBLE_EQ(strip->contentSize().width, 1.5 * strip->frame().width());
    EXPECT_EQ(header->countLabel()->text(), "3位专家参与讨论");
    // The same call also fills the compact header, whose label has a shorter wording, so the two
    // texts are checked separately.
    EXPECT_EQ(header->getShortHeadView()->expertLabel()->text(), "3位专家参与");
    EXPECT_DOUBLE_EQ(header->typeView()->frame().y(), header->countContentView()->frame().maxY() + 5);
    snapshot("GGGroupDetailHeaderView_three_experts");

    header->setExpertsNumber(0);
    EXPECT_TRUE(header->countContentView()->isHidden());
    // The hidden area gives up its room: the filters move to where it began, and the gap of 5 goes
    // too.
    EXPECT_DOUBLE_EQ(header->typeView()->frame().y(), header->countContentView()->frame().y());
    EXPECT_DOUBLE_EQ(header->countView()->frame().height(), header->typeView()->frame().maxY());
    EXPECT_TRUE(header->getShortHeadView()->expertView()->isHidden());

    auto badge = GGExpertView::expertView();
    badge->setExpertsNumber(0);
    EXPECT_TRUE(badge->isHidden());
    badge->setExpertsNumber(2);
    EXPECT_EQ(badge->expertsLabel()->text(), "2位专家参与");
}

TEST_F(GGGroupDetailHeaderViewTest, BothHeadersKeepTheirFiltersInStep) {
    // The counts go to the filters by index: 25 to 0, 0 to 1 and 4 to 2. A count of zero is
    // written as "0" rather than left blank.
    header->setCountRepliesAll(25, 0, 4);
    auto shortHead = header->getShortHeadView();
    EXPECT_EQ(shortHead->typeArray()[1]->numberLabel()->text(), "0");
    EXPECT_EQ(header->typeArray()[2]->numberLabel()->text(), "4");

    // Chosen in the compact header: the full header follows and reports once.
    shortHead->typeArray()[1]->didClickAction();
    EXPECT_TRUE(header->typeArray()[1]->isSelected());
    EXPECT_FALSE(header->typeArray()[0]->isSelected());
    EXPECT_EQ(experts->said, std::vector<std::string>{"filter 1"});

    // Chosen in the full header, again: reported again, the compact header follows.
    ASSERT_TRUE(ui::test::tapReaches(header->typeArray()[1]));
    ASSERT_TRUE(ui::test::tapReaches(header->typeArray()[2]));
    EXPECT_TRUE(shortHead->typeArray()[2]->isSelected());
    EXPECT_FALSE(shortHead->typeArray()[1]->isSelected());
    EXPECT_EQ(experts->said, (std::vector<std::string>{"filter 1", "filter 1", "filter 2"}));

    // Set by the screen: nothing reported.
    header->setViewTypeWithIndex(0);
    EXPECT_TRUE(shortHead->typeArray()[0]->isSelected());
    EXPECT_EQ(experts->said.size(), 3u);
}

TEST_F(GGGroupDetailHeaderViewTest, TheAuthorsAvatarAndAnExpertTileReport) {
    header->setExpertsNumber(1);
    // Clears events recorded earlier, because the last check compares the whole list: the two taps
    // together must leave exactly one event.
    services::AnalyticsReporter::shared().reset();
    ASSERT_TRUE(ui::test::tapReaches(header->authorImageView()));
    auto tile = std::dynamic_pointer_cast<ZJCircleListSectionHeaderUserView>(header->scrollView()->subviews()[0]);
    ASSERT_TRUE(tile);
    ASSERT_TRUE(ui::test::tapReaches(tile->imageView()));
    EXPECT_EQ(experts->said, (std::vector<std::string>{"author", "expert 0"}));
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds(), std::vector<std::string>{"content_floorhosthead"});
}

}  // namespace
