/*
 * Drives the QVView helpers on small view trees built by hand and compares frames, offsets and
 * search results with numbers worked out from those trees. The geometry and search tests keep
 * their views out of the window, since the helpers need only the tree itself; the tests that tap
 * or press first add their view to the fixture's window, so that the driver's touches can reach
 * it. Blocks count or record their runs in locals captured by reference, so a wrong or doubled run
 * shows up as a different value. The last test covers ownership and ties a block's lifetime to its
 * view.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/UIView+QVView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Application.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TextView.h"
#include "ui/View.h"
#include "ui/test/Driver.h"

namespace {

class UIViewQVViewTest : public tolvane::test::AppScreenTest {};

// Setting an edge or a centre moves the view and keeps its size. From {10, 20, 100, 50}, right 300
// gives left 300 - 100 = 200, bottom 100 gives top 100 - 50 = 50, centre x 160 gives left 160 - 50
// = 110, and centre y 100 gives top 100 - 25 = 75.
TEST_F(UIViewQVViewTest, FrameSettersChangeOnePartAndKeepTheRest) {
    const ui::Rect start{10, 20, 100, 50};
    const struct {
        const char* name;
        std::function<void(ui::View&)> set;
        ui::Rect expected;
    } cases[] = {
        {"setLeft", [](ui::View& v) { QVView::setLeft(v, 7); }, {7, 20, 100, 50}},
        {"setTop", [](ui::View& v) { QVView::setTop(v, 9); }, {10, 9, 100, 50}},
        {"setRight", [](ui::View& v) { QVView::setRight(v, 300); }, {200, 20, 100, 50}},
        {"setBottom", [](ui::View& v) { QVView::setBottom(v, 100); }, {10, 50, 100, 50}},
        {"setWidth 0", [](ui::View& v) { QVView::setWidth(v, 0); }, {10, 20, 0, 50}},
        {"setHeight", [](ui::View& v) { QVView::setHeight(v, 80); }, {10, 20, 100, 80}},
        {"setCenterX", [](ui::View& v) { QVView::setCenterX(v, 160); }, {110, 20, 100, 50}},
        {"setCenterY", [](ui::View& v) { QVView::setCenterY(v, 100); }, {10, 75, 100, 50}},
        {"setOrigin",
         [](ui::View& v) {
             QVView::setOrigin(v, {1, 2});
         },
         {1, 2, 100, 50}},
        {"setSize",
         [](ui::View& v) {
             QVView::setSize(v, {3, 4});
         },
         {10, 20, 3, 4}},
    };
    for (const auto& c : cases) {
        // A new view for each case, so every expected frame is worked out from the same start and
        // the order of the cases does not matter.
        auto view = ui::make<ui::View>(start);
        c.set(*view);
        EXPECT_EQ(view->frame(), c.expected) << c.name;
    }

    // The readers on the same start: right is 10 + 100, bottom 20 + 50, centre x 10 + 100 / 2 and
    // centre y 20 + 50 / 2.
    auto view = ui::make<ui::View>(start);
    EXPECT_EQ(QVView::left(*view), 10);
    EXPECT_EQ(QVView::top(*view), 20);
    EXPECT_EQ(QVView::right(*view), 110);
    EXPECT_EQ(QVView::bottom(*view), 70);
    EXPECT_EQ(QVView::centerX(*view), 60);
    EXPECT_EQ(QVView::centerY(*view), 45);
    EXPECT_EQ(QVView::width(*view), 100);
    EXPECT_EQ(QVView::height(*view), 50);
    EXPECT_EQ(QVView::origin(*view), (ui::Point{10, 20}));
    EXPECT_EQ(QVView::size(*view), (ui::Size{100, 50}));
}

// The root's top of 5 is there to show that the sum includes the topmost view's own position.
TEST_F(UIViewQVViewTest, ScreenPositionsAddLeftsAndTopsAndOnlyScrollOffsetsAreTakenOff) {
    auto root = ui::make<ui::View>(ui::Rect{0, 5, 320, 480});
    auto scroll = ui::make<ui::ScrollView>(ui::Rect{20, 30, 200, 200});
    scroll->setContentSize({1000, 1000});
    auto view = ui::make<ui::View>(ui::Rect{10, 40, 50, 60});
    root->addSubview(scroll);
    scroll->addSubview(view);
    scroll->setContentOffset({5, 7});

    // Lefts add up to 10 + 20 + 0 = 30, and taking off the scroll offset of 5 gives 25. Tops add
    // up to 40 + 30 + 5 = 75, and less 7 that is 68. screenX and screenY ignore the offset;
    // screenViewX, screenViewY and screenFrame take it off.
    EXPECT_EQ(QVView::screenX(*view), 30);
    EXPECT_EQ(QVView::screenViewX(*view), 25);
    EXPECT_EQ(QVView::screenY(*view), 75);
    EXPECT_EQ(QVView::screenViewY(*view), 68);
    EXPECT_EQ(QVView::screenFrame(*view), (ui::Rect{25, 68, 50, 60}));
    // A scroll view takes its own offset off as well.
    EXPECT_EQ(QVView::screenViewX(*scroll), 15);
}

// Each level has its own order of magnitude, so a sum shows which views were counted.
TEST_F(UIViewQVViewTest, OffsetFromViewStopsBelowTheAncestorOrRunsToTheRoot) {
    auto root = ui::make<ui::View>(ui::Rect{1000, 1000, 320, 480});
    auto grand = ui::make<ui::View>(ui::Rect{100, 200, 300, 300});
    auto parent = ui::make<ui::View>(ui::Rect{10, 20, 200, 200});
    auto view = ui::make<ui::View>(ui::Rect{1, 2, 50, 50});
    root->addSubview(grand);
    grand->addSubview(parent);
    parent->addSubview(view);
    auto stranger = ui::make<ui::View>(ui::Rect{0, 0, 10, 10});

    // The ancestor's own origin is left out: 1 + 10 = 11 and 2 + 20 = 22, without the 100 and 200
    // of `grand`.
    EXPECT_EQ(QVView::offsetFromView(*view, grand.get()), (ui::Point{11, 22}));
    EXPECT_EQ(QVView::offsetFromView(*view, parent.get()), (ui::Point{1, 2}));
    // A view that is not an ancestor never stops the walk, so it adds everything up to and
    // including the root: 1 + 10 + 100 + 1000 = 1111 and 2 + 20 + 200 + 1000 = 1222.
    EXPECT_EQ(QVView::offsetFromView(*view, stranger.get()), (ui::Point{1111, 1222}));
    EXPECT_EQ(QVView::offsetFromView(*view, view.get()), (ui::Point{0, 0}));
}

TEST_F(UIViewQVViewTest, ClassSearchesGoDepthFirstDownAndNearestFirstUp) {
    auto root = ui::make<ui::View>(ui::Rect{0, 0, 100, 100});
    auto first = ui::make<ui::View>(ui::Rect{});
    auto nested = ui::make<ui::Label>(ui::Rect{});
    auto direct = ui::make<ui::Label>(ui::Rect{});
    root->addSubview(first);
    first->addSubview(nested);
    root->addSubview(direct);

    // `direct` is nearer to the root, but `nested` sits under the first child, and that branch is
    // searched to its end before the next child is looked at.
    EXPECT_EQ(QVView::descendantOrSelfWithClass<ui::Label>(*root), nested);
    EXPECT_EQ(QVView::descendantOrSelfWithClass<ui::Label>(*direct), direct);
    EXPECT_EQ(QVView::descendantOrSelfWithClass<ui::ImageView>(*root), nullptr);

    auto scroll = ui::make<ui::ScrollView>(ui::Rect{0, 0, 50, 50});
    auto inner = ui::make<ui::View>(ui::Rect{});
    root->addSubview(scroll);
    scroll->addSubview(inner);
    EXPECT_EQ(QVView::ancestorOrSelfWithClass<ui::ScrollView>(*inner), scroll);
    // The search starts at the view itself, so a view of the wanted class is its own answer.
    EXPECT_EQ(QVView::ancestorOrSelfWithClass<ui::ScrollView>(*scroll), scroll);
    EXPECT_EQ(QVView::ancestorOrSelfWithClass<ui::Label>(*inner), nullptr);
}

// The view's frame stays the same throughout; only the status bar orientation decides which side
// is reported as the width.
TEST_F(UIViewQVViewTest, OrientationSizesSwapInLandscape) {
    auto view = ui::make<ui::View>(ui::Rect{0, 0, 320, 480});
    EXPECT_EQ(QVView::orientationWidth(*view), 320);
    EXPECT_EQ(QVView::orientationHeight(*view), 480);
    for (auto o : {ui::InterfaceOrientation::LandscapeLeft, ui::InterfaceOrientation::LandscapeRight}) {
        ui::Application::shared().setStatusBarOrientation(o);
        EXPECT_EQ(QVView::orientationWidth(*view), 480);
        EXPECT_EQ(QVView::orientationHeight(*view), 320);
    }
    // Upside down still counts as portrait, so nothing is swapped. The orientation is set on the
    // shared application, not on the view.
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::PortraitUpsideDown);
    EXPECT_EQ(QVView::orientationWidth(*view), 320);
}

// Notes the tag of each child as it is about to be removed, which keeps the order visible after
// the subview list is empty.
class RemovalRecorder : public ui::View {
  public:
    std::vector<int> removedTags;
    void willRemoveSubview(ui::View* subview) override {
        ui::View::willRemoveSubview(subview);
        removedTags.push_back(subview->tag());
    }
};

TEST_F(UIViewQVViewTest, RemoveAllSubviewsTakesTheLastOneFirst) {
    auto view = ui::make<RemovalRecorder>(ui::Rect{0, 0, 10, 10});
    for (int tag = 1; tag <= 3; ++tag) {
        auto child = ui::make<ui::View>(ui::Rect{});
        child->setTag(tag);
        view->addSubview(child);
    }
    QVView::removeAllSubviews(*view);
    EXPECT_TRUE(view->subviews().empty());
    EXPECT_EQ(view->removedTags, (std::vector<int>{3, 2, 1}));
}

// Setting a block again must reuse the one recognizer; a second recognizer would run both blocks
// on a single tap.
TEST_F(UIViewQVViewTest, ATapBlockIsReplacedNotAddedAndAnEmptyBlockClearsIt) {
    auto view = ui::make<ui::View>(ui::Rect{10, 10, 100, 100});
    window->addSubview(view);
    std::vector<std::string> ran;
    QVView::setTapActionWithBlock(*view, [&] { ran.push_back("first"); });
    QVView::setTapActionWithBlock(*view, [&] { ran.push_back("second"); });
    EXPECT_EQ(view->gestureRecognizers().size(), 1u);

    ui::test::tap(view);
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));

    // Clearing takes away the block but not the recognizer: the tap adds nothing to `ran`, and the
    // view still has one recognizer.
    QVView::setTapActionWithBlock(*view, nullptr);
    ui::test::tap(view);
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_EQ(view->gestureRecognizers().size(), 1u);
}

// A tap meant to place the cursor must not also run the block of the view around the text, while
// read-only text gives the tap up to that block.
TEST_F(UIViewQVViewTest, ATapBlockLeavesTapsOnAnEditableTextToTheText) {
    auto view = ui::make<ui::View>(ui::Rect{0, 0, 320, 300});
    window->addSubview(view);
    auto editable = ui::make<ui::TextView>(ui::Rect{10, 10, 300, 100});
    auto readOnly = ui::make<ui::TextView>(ui::Rect{10, 120, 300, 60});
    readOnly->setEditable(false);
    view->addSubview(editable);
    view->addSubview(readOnly);
    int taps = 0;
    QVView::setTapActionWithBlock(*view, [&] { taps++; });
    struct Case {
        const char* where;
        ui::Point at;
        int taps;
        bool editing;
    };
    // All three points lie inside the outer view. y 90 is in the editable text (10 to 110), y 150
    // in the read-only one (120 to 180), and y 250 is below both.
    for (const Case& c :
         {Case{"below the first line of the editable text", {160, 90}, 0, true},
          Case{"the read-only text", {160, 150}, 1, false}, Case{"beside the texts", {160, 250}, 1, false}}) {
        SCOPED_TRACE(c.where);
        // The first case leaves the editable text focused, so without this the later cases would
        // still find it as first responder.
        window->endEditing(true);
        taps = 0;
        ui::test::tapAt(c.at);
        EXPECT_EQ(taps, c.taps);
        EXPECT_EQ(editable->isFirstResponder(), c.editing);
    }
}

TEST_F(UIViewQVViewTest, ATapBlockLeavesUserInteractionAsItIs) {
    // Image views take no touches until the caller turns them on.
    auto image = ui::make<ui::ImageView>(ui::Rect{10, 10, 100, 100});
    window->addSubview(image);
    int taps = 0;
    QVView::setTapActionWithBlock(*image, [&] { taps++; });
    // Setting the block must not turn touches on by itself. The tap that follows therefore does
    // nothing, and the same block runs once touches are enabled.
    EXPECT_FALSE(image->isUserInteractionEnabled());
    ui::test::tap(image);
    EXPECT_EQ(taps, 0);
    image->setUserInteractionEnabled(true);
    ui::test::tap(image);
    EXPECT_EQ(taps, 1);
}

TEST_F(UIViewQVViewTest, ALongPressBlockRunsOnceWhenRecognisedNotAgainAtTheEnd) {
    auto view = ui::make<ui::View>(ui::Rect{10, 10, 100, 100});
    window->addSubview(view);
    int presses = 0;
    QVView::setLongPressActionWithBlock(*view, [&] { presses++; });
    // Adds 10 where the first block adds 1, so the total tells the failures apart: 1 means the old
    // block ran, 11 both, and 20 the new one twice.
    QVView::setLongPressActionWithBlock(*view, [&] { presses += 10; });
    EXPECT_EQ(view->gestureRecognizers().size(), 1u);

    // Held well past the recognition and then lifted: one run, of the second block.
    ui::test::longPress(view, 2.0);
    EXPECT_EQ(presses, 10);
}

TEST_F(UIViewQVViewTest, TheBlockLivesWithTheView) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    {
        auto view = ui::make<ui::View>(ui::Rect{0, 0, 10, 10});
        QVView::setTapActionWithBlock(*view, [token] {});
        // The copy captured by the block is now the only owner, so a live `watch` proves that the
        // view holds the block. Once the view goes out of scope, an expired one proves that
        // nothing else kept either of them.
        token.reset();
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}

}  // namespace
