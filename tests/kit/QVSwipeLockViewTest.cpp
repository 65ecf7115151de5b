/*
 * Checks a panel that waits hidden over its host and springs a card with a paging banner into
 * view. PanelOwner acts as delegate and keeps a list of the calls it gets, which the tests compare
 * for order and identifier. reloadData() takes effect only when the loop runs, so a test that
 * needs pages calls drain() after it. show() and hide() are followed through the animation log and
 * by advancing time stage by stage, since the card's position, its tilt and the panel's hidden
 * flag change at different moments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kit/QVSwipeLockView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/AnimationLog.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/test/Driver.h"

namespace {

// A screen that drives its panels through one delegate, noting each call with the
// identifier it carried.
class PanelOwner : public QVSwipeLockViewDelegate {
  public:
    // Identifier 2 gets four pages and any other two, so the page count tells which panel asked.
    long qvSwipeLockViewNumberOfSwipeCellByIdentifier(int identifier) override {
        note("count", identifier);
        return identifier == 2 ? 4 : 2;
    }
    // Reuses the label it is handed; the cast gives null for no cell or for another type, and then
    // a new label is made. Indexes start at 0 but the texts at 1, so identifier 2 with index 0
    // reads 简介 1.
    std::shared_ptr<ui::View> qvSwipeLockView(int identifier, std::shared_ptr<ui::View> cell, long index) override {
        note("cell " + std::to_string(index), identifier);
        auto label = std::dynamic_pointer_cast<ui::Label>(cell);
        if (!label) label = ui::make<ui::Label>(ui::Rect{});
        label->setText(identifier == 2 ? "简介 " + std::to_string(index + 1) : "介绍 " + std::to_string(index + 1));
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
        return label;
    }
    // Keeps a raw pointer to the panel, which does not keep it alive. The tests only compare its
    // address.
    void qvSwipeLockView(int identifier, QVSwipeLockView& panel) override {
        note("reload", identifier);
        reloadedPanel = &panel;
    }
    void qvSwipeLockViewDidShow(int identifier) override { note("didShow", identifier); }
    void qvSwipeLockViewDidHidden(int identifier) override { note("didHidden", identifier); }

    // Entries read like "cell 0 #2": the call with its index, then the identifier it carried.
    void note(const std::string& what, int identifier) { calls.push_back(what + " #" + std::to_string(identifier)); }
    std::vector<std::string> calls;
    QVSwipeLockView* reloadedPanel = nullptr;
};

class QVSwipeLockViewTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();

    std::shared_ptr<QVSwipeLockView> makePanel(int identifier = 0) {
        auto panel = QVSwipeLockView::swipeLockViewWithBindView(host);
        // Identifier 0 skips the setter, so the panel keeps the value it was made with. The reload
        // test relies on this to check that default.
        if (identifier) panel->setIdentifier(identifier);
        panel->setDelegate(owner);
        return panel;
    }
    // Any rotation, scale or shift left in the layer's transform counts as not upright.
    static bool isUpright(const ui::View& view) { return view.layer().transform().isIdentity(); }

    // One owner serves all the panels of a test, so only the identifier in a call tells them
    // apart.
    std::shared_ptr<PanelOwner> owner = std::make_shared<PanelOwner>();
};

TEST_F(QVSwipeLockViewTest, WaitsHiddenInItsHostWithItsCardAndBanner) {
    auto panel = makePanel();
    EXPECT_EQ(panel->superview(), host);
    EXPECT_TRUE(panel->isHidden());
    EXPECT_EQ(panel->frame(), host->frame());
    EXPECT_EQ(panel->backgroundColor(), ui::Color(0, 0, 0, 0.7));

    auto card = panel->contentView();
    EXPECT_EQ(card->bounds().size, ui::Size(240, 360));
    // The centre of a host 320 wide and 568 high: 320 / 2 = 160 and 568 / 2 = 284.
    EXPECT_EQ(card->center(), ui::Point(160, 284));
    EXPECT_DOUBLE_EQ(card->layer().cornerRadius(), 5);
    EXPECT_TRUE(card->clipsToBounds());

    auto banner = panel->swipe();
    EXPECT_EQ(banner->superview(), card);
    // As wide as the card and 257 of its 360 high, which leaves 103 below the banner.
    EXPECT_EQ(banner->frame(), ui::Rect(0, 0, 240, 257));
    EXPECT_EQ(banner->page()->pageIndicatorTintColor(), ui::Color::rgb255(207, 207, 207));
    EXPECT_EQ(banner->page()->currentPageIndicatorTintColor(), ui::Color::rgb255(134, 190, 246));
    ASSERT_NE(banner->timer(), nullptr) << "the card's banner keeps the kit's auto-scroll";
    EXPECT_DOUBLE_EQ(banner->timer()->timeInterval(), 5.0);
}

TEST_F(QVSwipeLockViewTest, ReloadRunsOnALaterTurnAndEveryCallCarriesTheIdentifier) {
    auto intro = makePanel();
    auto description = makePanel(2);
    intro->reloadData();
    description->reloadData();
    EXPECT_TRUE(owner->calls.empty()) << "the creator may still be setting the panel up";

    drain();
    // Each of the two panels makes at least a reload and a count call, 2 x 2 = 4, and the cell
    // calls come on top. The ASSERT keeps the indexing below within the list.
    ASSERT_GE(owner->calls.size(), 4u);
    EXPECT_EQ(owner->calls[0], "reload #0") << "an identifier nobody set is the tag 0";
    EXPECT_EQ(owner->calls[1], "count #0");
    // Searched for and not indexed, because the first panel's calls for its cells may come in
    // between.
    const auto second = std::find(owner->calls.begin(), owner->calls.end(), "reload #2");
    ASSERT_NE(second, owner->calls.end());
    EXPECT_EQ(*(second + 1), "count #2") << "the delegate fills the card before the banner reloads";
    EXPECT_EQ(owner->reloadedPanel, description.get());
    EXPECT_EQ(intro->swipe()->swipe()->numberOfPages(), 2);
    EXPECT_EQ(description->swipe()->swipe()->numberOfPages(), 4);
    EXPECT_EQ(description->identifier(), description->tag());
}

TEST_F(QVSwipeLockViewTest, ShowSpringsTheCardInFromAboveAndTellsTheDelegateAtTheStart) {
    auto panel = makePanel(1);
    auto card = panel->contentView();
    panel->reloadData();
    drain();
    // The list holds the reload's calls and the animation log is shared, so both are emptied: the
    // checks below expect exactly one call and one spring.
    owner->calls.clear();
    ui::AnimationLog::shared().clear();

    panel->show();
    EXPECT_FALSE(panel->isHidden());
    EXPECT_EQ(owner->calls, std::vector<std::string>{"didShow #1"}) << "told when the animation starts";
    const auto springs = ui::AnimationLog::shared().ofKind(ui::AnimationKind::Spring);
    ASSERT_EQ(springs.size(), 1u);
    EXPECT_DOUBLE_EQ(springs[0].duration, 0.35);
    EXPECT_DOUBLE_EQ(springs[0].damping, 0.5);
    EXPECT_DOUBLE_EQ(springs[0].velocity, 15);
    EXPECT_TRUE(springs[0].touched(card.get(), "center"));
    EXPECT_TRUE(springs[0].touched(panel.get(), "alpha"));
    // No time has passed yet. The centre and the alpha already read as their final values while
    // the spring is only starting; the tilt is not yet undone.
    EXPECT_EQ(card->center(), ui::Point(160, 284)) << "to the centre of the host";
    EXPECT_DOUBLE_EQ(panel->alpha(), 1);
    EXPECT_NEAR(card->layer().transform().affine().angle(), -0.1, 1e-9) << "tilted while it falls in";

    // First the 0.35 s of the spring logged above, then 0.15 s more, by which time the tilt must
    // be gone.
    advance(0.35);
    advance(0.15);
    EXPECT_TRUE(isUpright(*card));
    snapshot("kit-swipe-panel");
}

TEST_F(QVSwipeLockViewTest, HideFallsOutAndShowBringsTheCardBackUpright) {
    auto panel = makePanel(2);
    auto card = panel->contentView();
    panel->show();
    ui::test::finishAnimations();
    // Moves the card off the host's centre at y 284, so that a restored position can be told from
    // a newly computed centre.
    card->setCenter(ui::Point(160, 300));  // a later show springs to wherever the card was

    panel->hide();
    EXPECT_EQ(owner->calls.back(), "didHidden #2");
    EXPECT_FALSE(panel->isHidden()) << "still falling";
    advance(0.15);
    // 568 is the host's height and 360 the card's, so the centre lands at 568 + 252 = 820. Half a
    // card above that is 640, still below the host's edge at 568.
    EXPECT_EQ(card->center(), ui::Point(160, 568 + 0.7 * 360)) << "below the bottom edge";
    advance(0.35);
    EXPECT_TRUE(panel->isHidden());
    // When the fall is over, the hidden panel is put back as it was: card in its old place and
    // upright, alpha 1. Otherwise the next show would spring the card to a point off the screen.
    EXPECT_EQ(card->center(), ui::Point(160, 300));
    EXPECT_TRUE(isUpright(*card));
    EXPECT_DOUBLE_EQ(panel->alpha(), 1);

    panel->show();
    ui::test::finishAnimations();
    EXPECT_EQ(card->center(), ui::Point(160, 300));
    EXPECT_TRUE(isUpright(*card));
    EXPECT_DOUBLE_EQ(panel->alpha(), 1);
    EXPECT_FALSE(panel->isHidden());
}

TEST_F(QVSwipeLockViewTest, ShowPutsAPanelTakenOutOfItsHostBack) {
    auto panel = makePanel();
    panel->removeFromSuperview();
    panel->show();
    EXPECT_EQ(panel->superview(), host);
    EXPECT_EQ(panel->frame(), host->bounds());
}

TEST_F(QVSwipeLockViewTest, WithoutAHostShowDoesNothing) {
    std::shared_ptr<QVSwipeLockView> panel;
    {
        // Lives only inside this block, so the host is gone before show() is called. The panel
        // must not hold it strongly, or bindView() would not be null below.
        auto lonelyHost = ui::make<ui::View>(ui::Rect(0, 0, 320, 480));
        panel = QVSwipeLockView::swipeLockViewWithBindView(lonelyHost);
        panel->setDelegate(owner);
    }
    ASSERT_EQ(panel->bindView(), nullptr);
    panel->show();
    EXPECT_TRUE(owner->calls.empty());
    EXPECT_EQ(panel->superview(), nullptr);
}

TEST_F(QVSwipeLockViewTest, TheBannerTurnsWhileThePanelWaitsAndStopsWithIt) {
    auto panel = makePanel();
    panel->reloadData();
    drain();
    auto banner = panel->swipe();
    // The panel is never shown in this test, so the banner turns while the panel is still hidden.
    advance(5);
    EXPECT_EQ(banner->swipe()->currentPage(), 0) << "2 pages: the first turn went to page 1, this one back";

    // The timer is held here so that it can be asked after the panel is gone. The banner is held
    // too and outlives the panel, so the stop has to come from the panel's end and not from the
    // banner's.
    auto timer = banner->timer();
    // The host holds the panel as a subview, so without this the reset below would not release it.
    panel->removeFromSuperview();
    panel.reset();
    EXPECT_FALSE(timer->isValid()) << "a panel that goes stops its banner's paging";
}

}  // namespace
