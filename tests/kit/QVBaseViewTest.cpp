/*
 * Checks the life cycle shared by the kit's base views: creation, the background picture,
 * preparation and changes of window. Recording subclasses override the hooks, call their
 * superclass first and then note what they saw. Each way of creating a view runs initParams once,
 * with the background picture already in place. prepared then runs the whole paramsPrepared chain
 * before any subclass lays itself out. QVBasalView follows the same course but lets its background
 * view be swapped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/QVBasalView.h"
#include "kit/QVBaseView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/NibRegistry.h"
#include "ui/View.h"

namespace {

// A log of hook calls that the recording subclasses append to.
using BaseViewCallLog = std::vector<std::string>;

// A two-level chain of views that records every hook, as the kit's views chain them: each
// override calls its superclass first, and each prepared() lays its own parts out after.
class PanelView : public QVBaseView {
  public:
    // Stays null until a test sets it, which happens after creation, so hooks that run while the
    // view is being created go unrecorded.
    BaseViewCallLog* log = nullptr;
    // Both fields are filled in during initParams, because the state at that moment can no longer
    // be read once the subclass has added its own views.
    bool sawBackgroundViewInInitParams = false;
    std::size_t subviewsSeenInInitParams = 0;

    void initParams() override {
        QVBaseView::initParams();
        sawBackgroundViewInInitParams = backgroundImageView() != nullptr;
        subviewsSeenInInitParams = subviews().size();
        // Counted rather than flagged, so a creation path that ran the hook twice would be
        // noticed.
        initCount++;
        content = ui::make<ui::View>(ui::Rect{0, 0, 10, 10});
        addSubview(content);
    }
    void paramsPrepared() override {
        QVBaseView::paramsPrepared();
        note("paramsPrepared:panel");
    }
    // The superclass call triggers paramsPrepared as a virtual call, so every subclass's
    // parameters are set before the first layout note is written.
    void prepared() override {
        QVBaseView::prepared();
        note("layout:panel");
    }
    void willAppear() override {
        QVBaseView::willAppear();
        note("willAppear");
    }
    // A view without a log is allowed, and its notes are dropped.
    void note(const std::string& s) {
        if (log) log->push_back(s);
    }

    int initCount = 0;
    std::shared_ptr<ui::View> content;
};

class NamedPanelView : public PanelView {
  public:
    void paramsPrepared() override {
        PanelView::paramsPrepared();
        note("paramsPrepared:named");
    }
    void prepared() override {
        PanelView::prepared();
        note("layout:named");
    }
};

class PictureView : public QVBaseView {
  public:
    // Asked for by the base class when it fills the background, so a subclass supplies its picture
    // by overriding this.
    ui::Image backgroundImage() const override { return picture(); }
    // The superclass call comes first, as in the other overrides, and the extra view is there to
    // show that the picture stays behind it.
    void initParams() override {
        QVBaseView::initParams();
        addSubview(ui::make<ui::View>(ui::Rect{0, 0, 5, 5}));
    }
    static ui::Image picture() {
        // One image is kept for all calls, so the tests compare against the very picture the view
        // was given.
        static const ui::Image image = ui::Image::filled({4, 4}, ui::Color::red());
        return image;
    }
};

class QVBaseViewTest : public tolvane::test::AppScreenTest {};

TEST_F(QVBaseViewTest, PreparedRunsParamsUpTheChainThenEachLayoutBaseFirst) {
    BaseViewCallLog log;
    auto view = QVBaseView::viewWithFrame<NamedPanelView>({0, 0, 100, 50});
    view->log = &log;
    view->prepared();
    // Parameters come first for both levels, then the layouts, each time from the base down. A
    // subclass layout can therefore rely on parameters set at any level.
    EXPECT_EQ(log, (BaseViewCallLog{"paramsPrepared:panel", "paramsPrepared:named", "layout:panel", "layout:named"}));

    // No guard on the states: a second prepared re-applies the parameters.
    log.clear();
    view->prepared();
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(log.front(), "paramsPrepared:panel");
}

TEST_F(QVBaseViewTest, EveryConstructionPathBuildsTheBackgroundOnceBeforeInitParams) {
    // The registered builder stands in for an interface file and makes the panel with a plain
    // frame, which is why the third view below is not in layout-rule mode.
    ui::NibRegistry::registerNib("ViewBaseTestPanel", [](ui::NibContext& nib) {
        nib.addTopLevel(ui::make<PanelView>(ui::Rect{0, 0, 80, 40}));
    });
    const std::shared_ptr<PanelView> views[] = {
        QVBaseView::view<PanelView>(),
        QVBaseView::viewWithFrame<PanelView>({0, 0, 80, 40}),
        ui::NibRegistry::loadAs<PanelView>("ViewBaseTestPanel"),
    };
    for (const auto& view : views) {
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->initCount, 1);
        EXPECT_TRUE(view->sawBackgroundViewInInitParams);
        // Only the background is there when initParams starts; the panel's own content makes it
        // two afterwards.
        EXPECT_EQ(view->subviewsSeenInInitParams, 1u);
        ASSERT_EQ(view->subviews().size(), 2u);
        // The first subview is the one furthest back, so the picture has to be at the front of
        // this list.
        EXPECT_EQ(view->subviews().front(), view->backgroundImageView());
        EXPECT_EQ(view->backgroundImageView()->contentMode(), ui::ContentMode::ScaleAspectFill);
        EXPECT_TRUE(view->backgroundImageView()->clipsToBounds());
    }
    EXPECT_TRUE(views[0]->isAutoLayout());
    EXPECT_FALSE(views[1]->isAutoLayout());
    EXPECT_FALSE(views[2]->isAutoLayout());
}

TEST_F(QVBaseViewTest, TheBackgroundFollowsTheViewInBothModes) {
    // Layout-rule mode: the picture is pinned to the edges by a rule.
    auto ruled = QVBaseView::view<PanelView>();
    window->addSubview(ruled);
    ruled->setFrame({10, 20, 200, 120});
    // A rule takes effect only in a layout pass, so the picture's frame is read after this call.
    window->layoutIfNeeded();
    EXPECT_TRUE(ruled->backgroundImageView()->hasLayoutRule());
    EXPECT_EQ(ruled->backgroundImageView()->frame(), (ui::Rect{0, 0, 200, 120}));

    // Frame mode: the picture has the bounds and stretches with them.
    auto framed = QVBaseView::viewWithFrame<PanelView>({0, 0, 100, 50});
    EXPECT_FALSE(framed->backgroundImageView()->hasLayoutRule());
    EXPECT_EQ(framed->backgroundImageView()->frame(), (ui::Rect{0, 0, 100, 50}));
    EXPECT_EQ(framed->backgroundImageView()->autoresizingMask(),
              ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // No layout pass is needed here, because the autoresizing mask stretches the picture as soon
    // as the frame changes.
    framed->setFrame({0, 0, 300, 90});
    EXPECT_EQ(framed->backgroundImageView()->frame(), (ui::Rect{0, 0, 300, 90}));
}

TEST_F(QVBaseViewTest, ASubclassPictureShowsBehindItsSubviewsAndSetBackgroundImageReplacesOnlyWhatShows) {
    auto view = QVBaseView::viewWithFrame<PictureView>({0, 0, 40, 40});
    ASSERT_EQ(view->subviews().size(), 2u);
    EXPECT_EQ(view->subviews().front(), view->backgroundImageView());
    EXPECT_EQ(view->backgroundImageView()->image(), PictureView::picture());

    // The setter changes what is shown and leaves the subclass's backgroundImage() alone, so the
    // two may differ from now on.
    view->setBackgroundImage(ui::Image());
    EXPECT_TRUE(view->backgroundImageView()->image().isNull());
    EXPECT_EQ(view->backgroundImage(), PictureView::picture());

    auto plain = QVBaseView::viewWithFrame<QVBaseView>({0, 0, 40, 40});
    EXPECT_TRUE(plain->backgroundImageView()->image().isNull());
    plain->setBackgroundImage(PictureView::picture());
    EXPECT_EQ(plain->backgroundImageView()->image(), PictureView::picture());
    // The same split the other way round: a picture is on show, yet the plain class still supplies
    // none.
    EXPECT_TRUE(plain->backgroundImage().isNull());
}

TEST_F(QVBaseViewTest, WillAppearRunsOnEveryChangeOfWindowTheDepartureIncluded) {
    BaseViewCallLog log;
    auto view = QVBaseView::viewWithFrame<PanelView>({0, 0, 50, 50});
    view->log = &log;
    auto holder = ui::make<ui::View>(ui::Rect{0, 0, 100, 100});
    holder->addSubview(view);  // no window yet: no change of window
    EXPECT_TRUE(log.empty());
    window->addSubview(holder);
    EXPECT_EQ(log, (BaseViewCallLog{"willAppear"}));
    // Leaving the window fires the hook as well, so work placed in willAppear also runs on the way
    // out.
    holder->removeFromSuperview();
    EXPECT_EQ(log, (BaseViewCallLog{"willAppear", "willAppear"}));
}

// The counterpart of PanelView for the second base class. It adds no views, so the background is
// its only subview.
class BasalPanel : public QVBasalView {
  public:
    int initCount = 0;
    bool sawBackground = false;
    void initParams() override {
        QVBasalView::initParams();
        initCount++;
        sawBackground = backgroundImageView() != nullptr;
    }
};

TEST_F(QVBaseViewTest, BasalViewSharesTheLifecycleAndItsSetterOnlyReplacesTheReference) {
    auto ruled = QVBasalView::view<BasalPanel>();
    EXPECT_TRUE(ruled->isAutoLayout());
    auto view = QVBasalView::viewWithFrame<BasalPanel>({0, 0, 60, 30});
    EXPECT_FALSE(view->isAutoLayout());
    EXPECT_EQ(view->initCount, 1);
    EXPECT_TRUE(view->sawBackground);
    // Kept so that the test can follow the first image view after the reference is replaced.
    auto old = view->backgroundImageView();
    ASSERT_EQ(view->subviews().size(), 1u);
    EXPECT_EQ(view->subviews().front(), old);

    auto replacement = ui::make<ui::ImageView>();
    // Changes the reference and nothing else: neither view is added or removed, so a caller who
    // wants the new one on screen has to place it.
    view->setBackgroundImageView(replacement);
    EXPECT_EQ(view->backgroundImageView(), replacement);
    ASSERT_EQ(view->subviews().size(), 1u);
    EXPECT_EQ(view->subviews().front(), old);      // the old one stays on screen
    EXPECT_EQ(replacement->superview(), nullptr);  // the new one is not shown

    // setBackgroundImage reaches the view now held, not the one on screen.
    view->setBackgroundImage(PictureView::picture());
    EXPECT_EQ(replacement->image(), PictureView::picture());
    EXPECT_TRUE(old->image().isNull());
}

}  // namespace
