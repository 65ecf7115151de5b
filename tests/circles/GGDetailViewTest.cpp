// The column of a post or reply: where the text starts with and without a title, how high
// the pictures are, how many show, and which taps reach the owner.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/GGDetailView.h"
#include "foundation/Json.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/test/Driver.h"

namespace {

using foundation::Value;

// Detail views are filled with parsed picture items through setTitle, and the tests check the
// frames, links and taps that come out. Order matters: callbacks, the middle view and the copy
// option are set first, prepared() follows, and setTitle brings the content last. Taps end up in
// the fixture's links and images vectors, which the tests compare as whole lists so that a doubled
// tap shows. Text positions are checked against neighbouring frames rather than fixed numbers, so
// they do not depend on font heights.
std::shared_ptr<GGImageItem> detailViewImage(const std::string& json) {
    return GGImageItem::createByParameter(foundation::parseJson(json));
}

class GGDetailViewTest : public tolvane::test::AppScreenTest {
  protected:
    // A 290-point view with 10-point side insets: a 270-point column.
    std::shared_ptr<GGDetailView> make(bool withCallbacks = true) {
        auto view = QVBaseView::viewWithFrame<GGDetailView>(ui::Rect{15, 70, 290, 400});
        // The callbacks go in ahead of the content because pictures laid out without one take no
        // taps, even if it is set later.
        if (withCallbacks) {
            view->setDidClickLinkUrl(linkAction);
            view->setDidClickImageBlock(imageAction);
        }
        view->prepared();
        host()->addSubview(view);
        return view;
    }
    std::shared_ptr<ui::View> host() {
        // Made on first use and then shared, so a test that calls make() in a loop stacks its
        // views in the same host.
        if (!host_) host_ = addHostView();
        return host_;
    }

    std::vector<std::string> links;
    std::vector<int> images;
    // The fixture keeps its own reference, so the actions last as long as the test whatever hold
    // the view has on them. They write to the vectors above and, being declared after them, are
    // destroyed first.
    std::shared_ptr<GGDetailView::LinkAction> linkAction =
        std::make_shared<GGDetailView::LinkAction>([this](const std::string& url) { links.push_back(url); });
    std::shared_ptr<GGDetailView::ImageAction> imageAction =
        std::make_shared<GGDetailView::ImageAction>([this](int i) { images.push_back(i); });
    std::shared_ptr<ui::View> host_;
};

TEST_F(GGDetailViewTest, ABlankTitlePutsTheTextAtTheTitlesTopAndHidesTheMiddleView) {
    // Four ways to be blank: an unset value, a JSON null, an empty string, and nothing but spaces
    // and a tab.
    for (const Value& title : {Value(), Value::null(), Value(""), Value("  \t ")}) {
        auto view = make();
        auto middle = ui::make<ui::View>(ui::Rect{0, 0, 10, 30});
        view->setMidAttachView(middle);
        // make() has already run prepared() once; this second run comes after the middle view was
        // set and before the content.
        view->prepared();
        view->setTitle(title, Value("正文"), {});
        // The title label is in no superview here, yet its frame still gives the top at which the
        // text has to start.
        EXPECT_DOUBLE_EQ(view->contentLabel()->frame().y(), view->titleLabel()->frame().y()) << title.description();
        EXPECT_FALSE(middle->superview()) << title.description();
        EXPECT_FALSE(view->titleLabel()->superview());
        // No pictures: the text, the fixed 10 and the bottom inset.
        EXPECT_DOUBLE_EQ(view->contentHeight(), view->contentLabel()->frame().maxY() + 10 + 10);
    }
}

TEST_F(GGDetailViewTest, ATitleStacksTheMiddleViewAndTheTextUnderIt) {
    auto view = make();
    auto middle = ui::make<ui::View>(ui::Rect{0, 0, 10, 30});
    view->setMidAttachView(middle);
    view->prepared();
    view->setTitle(Value("周末读什么书"), Value("推荐几本适合初中生的书 http://example.org/books"), {});
    EXPECT_DOUBLE_EQ(middle->frame().y(), view->titleLabel()->frame().maxY() + 5);
    // The middle view came in 10 points wide and is stretched to the column, 290 - 2 * 10 = 270;
    // the gaps above and below it are 5 points each.
    EXPECT_DOUBLE_EQ(middle->frame().width(), 270);
    EXPECT_DOUBLE_EQ(view->contentLabel()->frame().y(), middle->frame().maxY() + 5);
    ASSERT_EQ(view->contentLabel()->links().size(), 1u);
    view->contentLabel()->tapLink(0);
    EXPECT_EQ(links, std::vector<std::string>{"http://example.org/books"});
}

TEST_F(GGDetailViewTest, PicturesFollowTheirAspectAndOnlyTheFirstSevenShow) {
    auto view = make();
    // Four items here and five more from the loop make nine, two beyond what the view shows. The
    // third has a width of 0, which must not be used as a divisor, and the last is made from a
    // JSON null.
    std::vector<std::shared_ptr<GGImageItem>> items{
        detailViewImage(R"({"url":"a.png","width":600,"height":300})"), detailViewImage(R"({"url":"b.png"})"),
        detailViewImage(R"({"url":"c.png","width":0,"height":100})"), detailViewImage("null")};
    for (int i = 0; i < 5; ++i) items.push_back(detailViewImage(R"({"url":"d.png","width":10,"height":10})"));
    view->setTitle(Value(), Value("图"), items);

    auto pictures = view->imageViews();
    ASSERT_EQ(pictures.size(), 7u);
    const double top = view->contentLabel()->frame().maxY() + 10;
    // The height keeps the picture's proportions at column width: 270 * 300 / 600 = 135.
    EXPECT_EQ(pictures[0]->frame(), (ui::Rect{10, top, 270, 135}));
    // No size, a zero size or no item at all: square.
    EXPECT_DOUBLE_EQ(pictures[1]->frame().height(), 270);
    EXPECT_DOUBLE_EQ(pictures[1]->frame().y(), top + 135 + 10);
    EXPECT_DOUBLE_EQ(pictures[2]->frame().height(), 270);
    EXPECT_DOUBLE_EQ(pictures[3]->frame().height(), 270);
    // The height ends at the seventh picture, so the two items that are not shown leave no empty
    // space below.
    EXPECT_DOUBLE_EQ(view->contentHeight(), pictures[6]->frame().maxY() + 10 + 10);

    // A tap opens a picture once; so does a long press, whose lifting finger is no tap.
    ui::test::tap(pictures[1]);
    ui::test::longPress(pictures[0]);
    // The order is that of the gestures, and exactly two entries mean that neither gesture was
    // reported twice.
    EXPECT_EQ(images, (std::vector<int>{1, 0}));
}

TEST_F(GGDetailViewTest, PicturesTakeNoTapsWhenTheCallbackCameAfterTheContent) {
    auto view = make(false);
    // The picture is laid out while no callback is set, which leaves its interaction off; the
    // setter on the next line does not go back over existing pictures.
    view->setTitle(Value(), Value("图"), {detailViewImage(R"({"url":"a.png"})")});
    view->setDidClickImageBlock(imageAction);
    ui::test::tap(view->imageViews()[0]);
    EXPECT_TRUE(images.empty());
    EXPECT_FALSE(view->imageViews()[0]->isUserInteractionEnabled());
}

TEST_F(GGDetailViewTest, TheCopyTapAnswersOnlyThePlainText) {
    auto view = make();
    view->setIsOpenCopy(true);
    view->prepared();
    view->setTitle(Value(), Value("复制这段 http://example.org"), {});
    // With copying on, the label carries a single recognizer, so index 0 is the one to ask about.
    ASSERT_EQ(view->contentLabel()->gestureRecognizers().size(), 1u);
    auto recognizer = view->contentLabel()->gestureRecognizers()[0];
    auto linkRects = view->contentLabel()->rectsForLink(0);
    // The first rectangle is used below, so an empty list has to stop the test here.
    ASSERT_FALSE(linkRects.empty());
    const auto& label = *view->contentLabel();
    ui::Touch onLink;
    onLink.moveTo(label.convertPointToView(linkRects[0].center(), nullptr), 0);
    ui::Touch onText;
    // The text opens with plain characters, so a point 2 points in from the label's corner lies
    // ahead of the link.
    onText.moveTo(label.convertPointToView({2, 2}, nullptr), 0);
    // Refusing touches on a link keeps a tap meant to open it from also counting as a tap to copy.
    EXPECT_EQ(view->gestureRecognizerShouldReceiveTouch(*recognizer, onLink), false);
    EXPECT_EQ(view->gestureRecognizerShouldReceiveTouch(*recognizer, onText), true);
}

}  // namespace
