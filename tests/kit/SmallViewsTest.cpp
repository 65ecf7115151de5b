/*
 * Drives the small kit views (segment switch, base cell, alignment view, label, hairline and image
 * view) by taps, row presses, off-screen renderings and HTTP loads from a stub server, then checks
 * what they show and whom they tell. Views that need touches are added to the inherited `host`,
 * while the label is only rendered and the separator is built through a registered nib. System
 * version and screen scale live in one shared device object, so a test sets them before it makes
 * the view that depends on them. The image tests start a load, pump until a block has run, a
 * picture has changed or the cache has filled, and only then look at the view.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/GGBaseCell.h"
#include "kit/GGSeparatorView.h"
#include "kit/GGView.h"
#include "kit/QVImageView.h"
#include "kit/QVLabel.h"
#include "kit/ZJSegmentView.h"
#include "net/ImageCache.h"
#include "ui/Device.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"
#include "ui/Rendering.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"
#include "tests/kit/KitViewsFixture.h"
#include "tests/support/StubServer.h"

namespace kitviews {
namespace {

using foundation::Value;

// --- ZJSegmentView ---

class SideRecorder : public ZJSegmentViewDelegate {
  public:
    // Keeps each reported index in order, so a test can tell a missing call from a repeated one.
    void zjSegmentViewDidSelectedIndex(long index) override { sides.push_back(index); }
    std::vector<long> sides;
};

// A 200 by 30 segment at (60, 100). The fixture owns the recorder because the segment holds its
// delegate weakly. The recorder exists before the constructor body runs, since its default
// initializer comes first.
class SegmentViewTest : public KitViewsTest {
  protected:
    SegmentViewTest() {
        segment = QVBaseView::viewWithFrame<ZJSegmentView>(ui::Rect(60, 100, 200, 30));
        segment->setDelegate(recorder);
        segment->prepared();
        host->addSubview(segment);
    }
    std::shared_ptr<SideRecorder> recorder = std::make_shared<SideRecorder>();
    std::shared_ptr<ZJSegmentView> segment;
};

TEST_F(SegmentViewTest, BuildsTwoOverlappingButtonsInARoundedOutline) {
    // For a width of 200 the right button starts at 0.4 * 200 = 80 while the left one reaches to
    // 95, so 15 points overlap. The right button ends at 80 + 121 = 201, one point past the
    // segment, where clipping cuts it off.
    EXPECT_EQ(segment->leftBtn()->frame(), ui::Rect(0, 0, 95, 30));
    EXPECT_EQ(segment->rightBtn()->frame(), ui::Rect(80, 0, 121, 30));
    EXPECT_EQ(segment->leftBtn()->currentTitle(), std::optional<std::string>("全部"));
    EXPECT_EQ(segment->rightBtn()->currentTitle(), std::optional<std::string>("仅作者"));
    EXPECT_TRUE(segment->leftBtn()->isSelected()) << "starts on the left";
    EXPECT_FALSE(segment->rightBtn()->isSelected());
    EXPECT_EQ(segment->leftBtn()->backgroundColor(), ui::Color::white());
    EXPECT_EQ(segment->leftBtn()->currentTitleColor(), ui::Color::rgb255(87, 163, 221));
    EXPECT_EQ(segment->rightBtn()->currentTitleColor(), ui::Color::white());
    EXPECT_DOUBLE_EQ(segment->layer().cornerRadius(), 15);
    EXPECT_DOUBLE_EQ(segment->layer().borderWidth(), 1);
    EXPECT_EQ(segment->layer().borderColor(), ui::Color::white());
    EXPECT_TRUE(segment->clipsToBounds());
    // The right button lies over the part of the left one that reaches past 0.4 W.
    EXPECT_EQ(segment->subviews().back(), segment->rightBtn());
    // 85 points into the segment is inside both buttons (0 to 95 and 80 to 201), so the hit shows
    // which one lies on top. The y of 115 is the middle of the 30-point height that starts at 100.
    EXPECT_EQ(ui::test::tapAt({60 + 85, 115}), segment->rightBtn());
}

// Left is reported as 0 and right as 1. The recorded list grows through the whole test, so each
// comparison also proves that the steps before it added nothing extra.
TEST_F(SegmentViewTest, ChoosingASideTellsTheDelegateOnlyOnAChange) {
    ASSERT_TRUE(ui::test::tapReaches(segment->rightBtn()));
    EXPECT_TRUE(segment->rightBtn()->isSelected());
    EXPECT_FALSE(segment->leftBtn()->isSelected());
    EXPECT_EQ(segment->rightBtn()->backgroundColor(), ui::Color::white());
    EXPECT_EQ(segment->leftBtn()->backgroundColor(), ui::Color::clear());
    EXPECT_EQ(recorder->sides, std::vector<long>{1});

    ASSERT_TRUE(ui::test::tapReaches(segment->rightBtn()));
    EXPECT_EQ(recorder->sides, std::vector<long>{1}) << "already chosen";

    ASSERT_TRUE(ui::test::tapReaches(segment->leftBtn()));
    EXPECT_EQ(recorder->sides, (std::vector<long>{1, 0}));
    EXPECT_EQ(segment->rightBtn()->backgroundColor(), ui::Color::clear());

    // An index of 5 selects the right side and is reported as 1, not 5. Choosing from code tells
    // the delegate just as a tap does, which is why the list gains 1 and then 0.
    segment->setZJSegmentViewSelectedIndex(5);
    EXPECT_TRUE(segment->rightBtn()->isSelected());
    segment->setZJSegmentViewSelectedIndex(0);
    EXPECT_TRUE(segment->leftBtn()->isSelected());
    EXPECT_EQ(recorder->sides, (std::vector<long>{1, 0, 1, 0}));

    recorder.reset();  // held weakly: a later choice tells nobody and breaks nothing
    ASSERT_TRUE(ui::test::tapReaches(segment->rightBtn()));
    EXPECT_TRUE(segment->rightBtn()->isSelected());
}

TEST_F(SegmentViewTest, Snapshot) {
    // The chosen button, the outline and the right title are white, so they need a coloured ground
    // to show in the picture.
    host->setBackgroundColor(ui::Color::rgb255(87, 163, 221));
    snapshot("kit_segment_view");
}

// --- GGBaseCell ---

class OneCell : public ui::TableViewDataSource {
  public:
    int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&,
                                                             const ui::IndexPath&) override {
        // The cell is made once and kept, so the test can inspect the very object the table
        // displays. Handing out one cell works only because the section has a single row.
        if (!cell)
            cell = ui::make<GGBaseCell>(ui::TableViewCell::kDefaultFrame,
                                        ui::TableViewCellStyle::Default, "c");
        cell->textLabel()->setText("一行");
        return cell;
    }
    std::shared_ptr<GGBaseCell> cell;
};

TEST_F(KitViewsTest, BaseCellTurnsDarkerWhileAFingerRestsOnIt) {
    auto table = ui::make<ui::TableView>(ui::Rect(0, 0, 320, 300));
    auto source = std::make_shared<OneCell>();
    table->setDataSource(source);
    host->addSubview(table);
    // The reload and the layout make the table ask its source for the row now. Without a cell the
    // checks below would have nothing to read.
    table->reloadData();
    table->layoutIfNeeded();
    ASSERT_TRUE(source->cell);

    // The press leaves the finger down, so the darker grey can be read before the release brings
    // back the lighter one.
    ASSERT_TRUE(ui::test::pressRow(*table, ui::IndexPath{0, 0}));
    EXPECT_EQ(source->cell->backgroundColor(), ui::Color::rgb255(231, 231, 231));
    ui::test::releaseRow(*table, ui::IndexPath{0, 0});
    EXPECT_EQ(source->cell->backgroundColor(), ui::Color::rgb255(242, 242, 242));
}

// --- GGView ---

TEST_F(KitViewsTest, ViewAlignmentInsetsFollowTheSettingFromRelease7) {
    // Insets run top, left, bottom, right. From 7.0 on, alignment 1 gives 20 on the left and 2
    // gives 10 on the right; other values, and both of these on 6.1, give none.
    struct Case {
        const char* version;
        long alignment;
        ui::EdgeInsets expected;
    };
    for (const Case& c : {Case{"7.0", 1, {0, 20, 0, 0}}, Case{"7.0", 2, {0, 0, 0, 10}},
                          Case{"8.0", 1, {0, 20, 0, 0}}, Case{"7.0", 3, {}}, Case{"7.0", 0, {}},
                          Case{"6.1", 1, {}}, Case{"6.1", 2, {}}}) {
        SCOPED_TRACE(std::string(c.version) + " alignment " + std::to_string(c.alignment));
        // Set before the view is made and asked, so the result holds whether the view reads the
        // version early or late.
        ui::Device::current().setSystemVersion(c.version);
        auto view = ui::make<GGView>(ui::Rect(0, 0, 100, 40));
        view->setAlignment(c.alignment);
        EXPECT_EQ(view->alignmentRectInsets(), c.expected);
    }
}

// --- QVLabel ---

// The columns and rows that hold dark ink in a rendering at scale 1.
ui::Rect inkBox(ui::View& view) {
    // At scale 1 a pixel is a point, so the box can be compared directly with frames and insets.
    const ui::Image image = ui::renderView(view, 1);
    // The bounds start inside out: the first dark pixel sets all four, and maxX stays at -1 if
    // there is none.
    int minX = image.pixelWidth(), minY = image.pixelHeight(), maxX = -1, maxY = -1;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            // Red alone is enough to tell dark text from the white background the labels here are
            // given.
            if (image.pixelAt(x, y).r < 0.5) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0) return {};
    // Both ends count, hence the + 1: ink in columns 10 to 89 gives x = 10 and width 80, so x +
    // width is 90, the first column past the ink.
    return ui::Rect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

TEST_F(KitViewsTest, LabelDrawsItsTextInsideItsInsets) {
    auto make = [](const ui::EdgeInsets& insets) {
        auto label = ui::make<QVLabel>(ui::Rect(0, 0, 100, 40), insets);
        label->setBackgroundColor(ui::Color::white());
        // Twenty characters with free line count and wrapping at any character push the text
        // against the sides, so a label that ignored its insets would put ink outside them.
        label->setText("一二三四五六七八九十一二三四五六七八九十");
        label->setNumberOfLines(0);
        label->setLineBreakMode(ui::LineBreakMode::CharWrap);
        return label;
    };
    auto plain = make({});
    const ui::Rect plainInk = inkBox(*plain);
    // The control case: if plain text already began far from the edge, the inset checks below
    // would prove little.
    ASSERT_LT(plainInk.x(), 4) << "without insets the text starts at the edge";

    auto inset = make({5, 10, 5, 10});
    const ui::Rect ink = inkBox(*inset);
    // An empty box has x and width 0, so this stops a label that drew nothing from passing the
    // upper limits.
    ASSERT_GT(ink.width(), 0);
    EXPECT_GE(ink.x(), 10);
    // The label is 100 by 40, so insets of 10 and 5 leave x from 10 to 90 and y from 5 to 35.
    EXPECT_LE(ink.x() + ink.width(), 90);
    EXPECT_GE(ink.y(), 5);
    EXPECT_LE(ink.y() + ink.height(), 35);

    // New insets wait for the next redraw, which they do not ask for.
    const int requests = inset->displayRequestCount();
    inset->setEdgeInsets({0, 30, 0, 30});
    EXPECT_EQ(inset->displayRequestCount(), requests);
    EXPECT_EQ(inset->edgeInsets(), ui::EdgeInsets(0, 30, 0, 30));
    // The helper renders the view itself, so the new insets take effect here although no redraw
    // was requested.
    EXPECT_GE(inkBox(*inset).x(), 30);
}

// --- GGSeparatorView ---

TEST_F(KitViewsTest, SeparatorTurnsItsBackgroundIntoAHairlineWhenLoaded) {
    // The builder stands in for a nib file. The colour must be set before the line is awoken,
    // because waking is when the view moves its background into the layer's border.
    ui::NibRegistry::registerNib("TestSeparatorCell", [](ui::NibContext& nib) {
        auto root = ui::make<ui::View>(ui::Rect(0, 0, 320, 44));
        auto line = ui::make<GGSeparatorView>(ui::Rect(0, 43, 320, 1));
        line->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
        root->addSubview(line);
        nib.addTopLevel(root);
        nib.awake(line);
    });
    for (double scale : {2.0, 1.0}) {
        SCOPED_TRACE(scale);
        // The scale is set before the nib is loaded, because the border width is worked out from
        // it: 0.5 / 2 = 0.25 at scale 2 and 0.5 at scale 1.
        ui::Device::current().setScreenScale(scale);
        auto root = ui::NibRegistry::loadAs<ui::View>("TestSeparatorCell");
        ASSERT_TRUE(root);
        auto line = std::dynamic_pointer_cast<GGSeparatorView>(root->subviews().front());
        ASSERT_TRUE(line);
        EXPECT_EQ(line->layer().borderColor(), ui::Color::rgb255(220, 220, 220));
        EXPECT_DOUBLE_EQ(line->layer().borderWidth(), 0.5 / scale);
        EXPECT_EQ(line->backgroundColor(), ui::Color::clear());
    }
}

// --- QVImageView ---

class ImageViewTest : public KitViewsTest {
  protected:
    ImageViewTest() {
        picture = ui::Image::filled({8, 6}, ui::Color::green()).pngData();
        server.on("GET", "/pic.png",
                  tolvane::test::StubReply{.status = 200,
                                           .body = std::string(picture.begin(), picture.end()),
                                           .contentType = "image/png"});
        // Status 200 with a body that is no image: the transfer succeeds and the load fails only
        // at decoding.
        server.on("GET", "/broken.png", tolvane::test::StubReply::text("not a picture"));
        imageView = ui::make<QVImageView>(ui::Rect(10, 10, 100, 80));
        host->addSubview(imageView);
    }
    // Keeps the arguments of one run of the complete block, so they can be checked after the pump
    // returns. The number of entries is the number of runs.
    struct Outcome {
        bool failed = false;
        std::string url;
        std::optional<net::HttpResponse> response;
        ui::Image image;
        std::optional<foundation::Error> error;
    };
    QVImageView::CompleteBlock recordInto(std::vector<Outcome>& out) {
        // The vector is captured by reference, so the test reads results from its own local while
        // the block is held elsewhere.
        return [&out](bool failed, const net::HttpRequest& request,
                      const std::optional<net::HttpResponse>& response, const ui::Image& image,
                      const std::optional<foundation::Error>& error) {
            out.push_back({failed, request.url, response, image, error});
        };
    }
    net::HttpRequest get(const std::string& path) {
        return net::HttpRequest{.url = server.url(path)};
    }
    bool spinnerShown() const {
        auto spinner = imageView->activityIndicator();
        // All three must hold. A spinner that was taken out of the view, or one left in place but
        // stopped, counts as not shown.
        return spinner && spinner->superview() == imageView && spinner->isAnimating();
    }

    foundation::Bytes picture;
    tolvane::test::StubServer server;
    std::shared_ptr<QVImageView> imageView;
    // 4 by 4, unlike the 8 by 6 served picture, so the two can be told apart by size as well as by
    // content.
    ui::Image placeholder = ui::Image::filled({4, 4}, ui::Color::gray());
};

TEST_F(ImageViewTest, SpinsFromCreationAndTakesTaps) {
    auto spinner = imageView->activityIndicator();
    ASSERT_TRUE(spinner);
    EXPECT_TRUE(spinnerShown());
    EXPECT_EQ(spinner->style(), ui::ActivityIndicatorStyle::Gray);
    EXPECT_EQ(spinner->color(), ui::Color::red());
    // The centre is in the image view's own coordinates: half of 100 by 80 here, and half of 200
    // by 160 after the resize below.
    EXPECT_EQ(spinner->center(), ui::Point(50, 40));
    EXPECT_TRUE(imageView->isUserInteractionEnabled());
    EXPECT_TRUE(imageView->userInfo().isDictionary());
    EXPECT_EQ(imageView->userInfo().count(), 0u);
    imageView->setFrame(ui::Rect(10, 10, 200, 160));
    EXPECT_EQ(spinner->center(), ui::Point(100, 80)) << "stays in the middle";
}

TEST_F(ImageViewTest, ALoadedPictureReplacesThePlaceholderAndTheSpinner) {
    std::vector<Outcome> outcomes;
    imageView->setImageWithURLRequest(get("pic.png"), placeholder, recordInto(outcomes));
    // Checked before any pumping, so the placeholder must be set within the call itself.
    EXPECT_EQ(imageView->image(), placeholder) << "shown while loading";
    ASSERT_TRUE(pumpWithBackground([&] { return !outcomes.empty(); }));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_FALSE(outcomes[0].failed);
    EXPECT_EQ(outcomes[0].url, server.url("pic.png"));
    EXPECT_FALSE(outcomes[0].error);
    EXPECT_EQ(outcomes[0].image.size(), ui::Size(8, 6));
    EXPECT_EQ(imageView->image(), outcomes[0].image);
    EXPECT_FALSE(spinnerShown());
    EXPECT_FALSE(imageView->activityIndicator()->isAnimating());

    // A later load puts the spinner back while it runs.
    std::vector<Outcome> again;
    // Nothing is pumped after this call, so the checks below see the state right after the start,
    // whatever the load would bring.
    imageView->setImageWithURLRequest(get("slow.png"), placeholder, recordInto(again));
    EXPECT_TRUE(spinnerShown());
    EXPECT_EQ(imageView->image(), placeholder);
}

TEST_F(ImageViewTest, AFailedLoadKeepsThePlaceholderAndTheSpinner) {
    struct Case {
        const char* path;
        long status;
    };
    // One case fails by status and one by content. Both carry a response, so a failure does not
    // mean that the server gave no answer.
    for (const Case& c : {Case{"missing.png", 404}, Case{"broken.png", 200}}) {
        SCOPED_TRACE(c.path);
        std::vector<Outcome> outcomes;
        imageView->setImageWithURLRequest(get(c.path), placeholder, recordInto(outcomes));
        ASSERT_TRUE(pumpWithBackground([&] { return !outcomes.empty(); }));
        EXPECT_TRUE(outcomes[0].failed);
        EXPECT_TRUE(outcomes[0].error);
        EXPECT_TRUE(outcomes[0].image.isNull());
        ASSERT_TRUE(outcomes[0].response);
        EXPECT_EQ(outcomes[0].response->status, c.status);
        EXPECT_EQ(imageView->image(), placeholder);
        EXPECT_TRUE(spinnerShown());
    }
}

TEST_F(ImageViewTest, OnlyTheLatestLoadReachesTheView) {
    server.on("GET", "/late.png",
              tolvane::test::StubReply{.status = 200,
                                       .body = std::string(picture.begin(), picture.end()),
                                       .contentType = "image/png",
                                       .delaySeconds = 0.2});
    std::vector<Outcome> first;
    std::vector<Outcome> second;
    imageView->setImageWithURLRequest(get("late.png"), placeholder, recordInto(first));
    imageView->setImageWithURLRequest(get("missing.png"), placeholder, recordInto(second));
    // The late picture is in the cache once its transfer has ended and been handed over.
    ASSERT_TRUE(pumpWithBackground([&] {
        // Waiting for the second block alone could end before the slow transfer does, and the
        // first list would then be empty merely because it was too early. The cache entry proves
        // that the late picture arrived and was still not shown.
        return !second.empty() && net::ImageCache::shared().cached(server.url("late.png"));
    }));
    EXPECT_TRUE(first.empty()) << "superseded";
    EXPECT_TRUE(second[0].failed);
    EXPECT_EQ(imageView->image(), placeholder);
    EXPECT_TRUE(spinnerShown());
}

TEST_F(ImageViewTest, APictureSetMeanwhileCancelsThePendingLoad) {
    // A recycled cell: the load it started for its last row ends after it was given its
    // own picture.
    server.on("GET", "/late.png",
              tolvane::test::StubReply{.status = 200,
                                       .body = std::string(picture.begin(), picture.end()),
                                       .contentType = "image/png",
                                       .delaySeconds = 0.2});
    std::vector<Outcome> outcomes;
    imageView->setImageWithURLRequest(get("late.png"), placeholder, recordInto(outcomes));
    const ui::Image own = ui::Image::filled({5, 5}, ui::Color::blue());
    // Setting a picture drops the pending load's result, not its transfer: the picture still
    // reaches the cache, which is what the wait below relies on.
    imageView->setImage(own);
    ASSERT_TRUE(pumpWithBackground([&] { return net::ImageCache::shared().cached(server.url("late.png")) != nullptr; }));
    EXPECT_TRUE(outcomes.empty()) << "cancelled";
    EXPECT_EQ(imageView->image(), own);

    // A load started afterwards is not cancelled by the placeholder it shows.
    imageView->setImageWithURLRequest(get("pic.png"), placeholder, recordInto(outcomes));
    // The list is still empty at this point, so its first entry can only come from the new load.
    ASSERT_TRUE(pumpWithBackground([&] { return !outcomes.empty(); }));
    EXPECT_FALSE(outcomes[0].failed);
    EXPECT_EQ(imageView->image().size(), ui::Size(8, 6));
}

TEST_F(ImageViewTest, AnEmptyCompleteBlockIsNotRun) {
    imageView->setImageWithURLRequest(get("pic.png"), placeholder, nullptr);
    // With no block to record the end, the change of picture is the only sign that the load is
    // done.
    ASSERT_TRUE(pumpWithBackground([&] { return imageView->image() != placeholder; }));
    EXPECT_EQ(imageView->image().size(), ui::Size(8, 6));
    EXPECT_FALSE(spinnerShown());
}

TEST_F(ImageViewTest, ATapRunsTheClickBlockOnlyWhileItsOwnerHoldsIt) {
    imageView->setTag(7);
    imageView->userInfo().set("topicId", 42);
    std::vector<std::pair<int, long long>> taps;
    // The view refers to the block without owning it, so this shared pointer decides how long taps
    // have an effect.
    auto block = std::make_shared<QVImageView::ClickBlock>(
        [&taps](int tag, Value& info) { taps.emplace_back(tag, info["topicId"].integerValue()); });
    imageView->setClickBlock(block);

    ASSERT_TRUE(ui::test::tapReaches(imageView));
    EXPECT_EQ(taps, (std::vector<std::pair<int, long long>>{{7, 42}}));

    block.reset();
    // Once the owner lets go, the view reports no block. The next tap still lands on the view but
    // adds no entry, so the count stays at 1.
    EXPECT_FALSE(imageView->clickBlock());
    ASSERT_TRUE(ui::test::tapReaches(imageView));
    EXPECT_EQ(taps.size(), 1u);
}

}  // namespace
}  // namespace kitviews
