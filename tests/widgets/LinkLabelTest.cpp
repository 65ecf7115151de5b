// The attributed label with links and the mark-up label.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/ReferencePicture.h"
#include "tests/widgets/WidgetsFixture.h"
#include "ui/GestureRecognizerDelegate.h"
#include "ui/MenuController.h"
#include "ui/Pasteboard.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TouchDelivery.h"
#include "widgets/LinkLabel.h"
#include "widgets/MarkupLabel.h"

namespace widgetstest {
namespace {

using widgets::LinkLabel;
using widgets::MarkupLabel;
using widgets::TextLink;

// Keeps the reported URLs in order, so a test can see both which link was chosen and that nothing
// was reported twice.
class Selected : public widgets::LinkLabelDelegate {
  public:
    void didSelectLinkWithURL(LinkLabel&, const std::string& url) override { urls.push_back(url); }
    std::vector<std::string> urls;
};

// Lets a recogniser take only touches that start off the label's links, as the screens do.
class OffLinks : public ui::GestureRecognizerDelegate {
  public:
    explicit OffLinks(std::shared_ptr<LinkLabel> l) : label(std::move(l)) {}
    // linkAtPoint takes a point in the label's own coordinates, hence the conversion. No link
    // there gives true, and the recogniser gets the touch; a link gives false.
    std::optional<bool> gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& t) override {
        return !label->linkAtPoint(t.locationInView(label.get()));
    }
    std::shared_ptr<LinkLabel> label;
};

// Puts labels on a white view that stands behind them: it is what gets rendered for the picture
// checks, and what receives taps a label lets through.
class LinkLabelTest : public WidgetsTest {
  protected:
    LinkLabelTest() {
        holder = ui::make<ui::View>(ui::Rect(0, 0, 320, 400));
        holder->setBackgroundColor(ui::Color::white());
        window->addSubview(holder);
    }
    // Works for both label classes. It allows any number of lines and breaks between characters,
    // so a test that needs one line or truncation has to set that afterwards.
    template <class L>
    std::shared_ptr<L> label(const ui::Rect& frame) {
        auto l = ui::make<L>(frame);
        l->setFont(ui::Font::withName("MicrosoftYaHei", 15));
        l->setNumberOfLines(0);
        l->setLineBreakMode(ui::LineBreakMode::CharWrap);
        l->setDelegate(selected);
        holder->addSubview(l);
        return l;
    }
    // Taps are sent to the window, so points measured in a label are converted first; nullptr
    // stands for the window.
    ui::Point inWindow(const ui::View& v, ui::Point p) { return v.convertPointToView(p, nullptr); }
    std::shared_ptr<Selected> selected = std::make_shared<Selected>();
    std::shared_ptr<ui::View> holder;
};

TEST_F(LinkLabelTest, FindsWebLinksInText) {
    const struct {
        std::string text;
        std::vector<TextLink> links;
    } cases[] = {
        {"see http://a.com/x, ok", {{ui::Range(4, 14), "http://a.com/x"}}},
        {"访问www.example.com。", {{ui::Range(2, 15), "http://www.example.com"}}},
        {"(https://x.y/?a=1&b=2)", {{ui::Range(1, 20), "https://x.y/?a=1&b=2"}}},
        {"两个 HTTP://A.B 和 https://c.d/e", {{ui::Range(3, 10), "HTTP://A.B"}, {ui::Range(16, 13), "https://c.d/e"}}},
        {"http:// only", {}},
        {"awww.x.com", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(LinkLabel::detectWebLinks(c.text), c.links) << c.text;
}

TEST_F(LinkLabelTest, TapOnALinkReportsItsUrlAndOtherTapsGoOn) {
    auto l = label<LinkLabel>(ui::Rect(10, 10, 300, 60));
    l->setDetectsLinks(true);
    l->setText("打开 http://example.com/page 看看，这里不是链接");
    ASSERT_EQ(l->links().size(), 1u);
    int holderTaps = 0;
    auto holderTap = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer& g) {
        // Counts finished taps only, so another state of the same gesture can't raise the number.
        if (g.state() == ui::GestureState::Ended) ++holderTaps;
    });
    auto filter = std::make_shared<OffLinks>(l);
    holderTap->setDelegate(filter);
    holder->addGestureRecognizer(holderTap);

    // Asking the label where it drew the link keeps the tap right whatever the font's metrics are.
    const auto rects = l->rectsForLink(0);
    ASSERT_FALSE(rects.empty());
    ui::tapAt(*window, inWindow(*l, rects[0].center()));
    EXPECT_EQ(selected->urls, std::vector<std::string>{"http://example.com/page"});

    // The start of the text is no link: the touch goes on to the view behind.
    const auto plain = l->rectsForRange(ui::Range(0, 2));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_FALSE(l->linkAtPoint(plain[0].center()));
    ui::tapAt(*window, inWindow(*l, plain[0].center()));
    EXPECT_EQ(selected->urls.size(), 1u);
    // One in total also proves that the earlier tap on the link did not reach the holder, because
    // the filter refused it.
    EXPECT_EQ(holderTaps, 1);

    l->setText("新的文字");
    EXPECT_TRUE(l->links().empty()) << "a new text drops the old links";
}

TEST_F(LinkLabelTest, LinkRectanglesFollowTheWrappedLines) {
    auto l = label<LinkLabel>(ui::Rect(0, 0, 120, 200));
    l->setVerticalAlignment(LinkLabel::VerticalAlignment::Top);
    l->setText("第一行的文字很长很长然后链接");
    const std::size_t n = 14;
    l->addLinkToURL("a", ui::Range(4, n - 4));  // runs over the line end
    // Starts far past the 14 characters, so the link is dropped and the count stays at one.
    l->addLinkToURL("out of range", ui::Range(40, 2));
    ASSERT_EQ(l->links().size(), 1u);

    const auto rects = l->rectsForLink(0);
    ASSERT_GE(rects.size(), 2u);
    EXPECT_LT(rects[0].y(), rects[1].y());
    EXPECT_NEAR(l->textBlockRect().y(), 0, 1e-9) << "aligned to the top";
    for (const auto& r : rects) EXPECT_TRUE(l->bounds().contains(r)) << r.description();
    // A wrapped link is one link with several rectangles: a point in its second line finds the
    // same URL.
    EXPECT_EQ(l->linkAtPoint(rects[1].center())->url, "a");
}

TEST_F(LinkLabelTest, BadgeFillSitsBehindItsRange) {
    auto l = label<LinkLabel>(ui::Rect(10, 10, 300, 40));
    l->setNumberOfLines(2);
    l->setVerticalAlignment(LinkLabel::VerticalAlignment::Top);
    const ui::Color badge = ui::Color::rgb255(74, 218, 164);
    // The callback styles the string by character ranges. The text has eight characters: the first
    // three, with the leading blank, form the badge, and the other five the title.
    l->setText(" 求助 这是标题", [](ui::AttributedString& s) {
        s.addFont(ui::Font::withName("MicrosoftYaHei", 12), ui::Range(0, 3));
        s.addForegroundColor(ui::Color::white(), ui::Range(0, 3));
        s.addFont(ui::Font::withName("MicrosoftYaHei", 17), ui::Range(3, 5));
        s.addForegroundColor(ui::Color::rgb255(77, 77, 77), ui::Range(3, 5));
    });
    // These insets work outwards: a positive number widens the fill past the run and a negative
    // one shrinks it. So -1 moves the left edge in by 1 point and 2 moves the right edge out by 2.
    l->addBackgroundFill({ui::Range(0, 3), badge, 3, ui::EdgeInsets(2, -1, -0.7, 2)});
    ui::Image img = render(*holder, "link-label-badge");

    const auto area = l->rectsForRange(ui::Range(0, 3));
    ASSERT_EQ(area.size(), 1u);
    // Near the run's left edge, mid-height: no glyph there (the leading blank), only fill;
    // the fill reaches 2 points past the run on the right.
    auto pixel = [&](double x, double y) {
        // The picture is of the holder, so label points are converted to it and then used directly
        // as pixel positions.
        const ui::Point p = l->convertPointToView({x, y}, holder.get());
        return img.pixelAt(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // Four samples close in on the fill's edges: 1.5 points in from the left and 1.2 past the
    // right are inside it, 3 past the right and 0.5 before the left are outside.
    EXPECT_TRUE(near(pixel(area[0].x() + 1.5, area[0].midY()), badge));
    EXPECT_TRUE(near(pixel(area[0].maxX() + 1.2, area[0].midY()), badge));
    EXPECT_TRUE(near(pixel(area[0].maxX() + 3, area[0].midY()), ui::Color::white()));
    EXPECT_TRUE(near(pixel(area[0].x() - 0.5, area[0].midY()), ui::Color::white())) << "shrunk by 1 on the left";
}

TEST_F(LinkLabelTest, LineSpacingMinimumLineHeightAndTruncation) {
    auto l = label<LinkLabel>(ui::Rect(0, 0, 200, 300));
    l->setText("一\n二");
    const double plain = l->sizeThatFits({200, 0}).height;
    l->setLineSpacing(5);
    // Two lines have one gap between them, so the spacing counts once. The tolerance of about a
    // point leaves room for rounded sizes.
    EXPECT_NEAR(l->sizeThatFits({200, 0}).height, plain + 5, 1.01);
    // Back to 0, or the gap would be added to the 2 * 30 = 60 expected from the minimum line
    // height.
    l->setLineSpacing(0);
    l->setMinimumLineHeight(30);
    EXPECT_NEAR(l->sizeThatFits({200, 0}).height, 60, 1.01);

    auto one = label<LinkLabel>(ui::Rect(0, 0, 120, 30));
    // Overrides the unlimited lines and character wrapping from the helper; with those the text
    // would wrap and not be cut.
    one->setNumberOfLines(1);
    one->setLineBreakMode(ui::LineBreakMode::TruncateMiddle);
    one->setText("最近的一条消息内容非常非常长  10分钟前");
    EXPECT_TRUE(one->isTruncated());
    EXPECT_EQ(one->lineCount(), 1);
    // The same label gets the short text, so the truncation result must be worked out again and
    // not kept from the long one.
    one->setText("短");
    EXPECT_FALSE(one->isTruncated());
}

TEST_F(LinkLabelTest, CopyMenuCopiesThePlainText) {
    auto l = label<LinkLabel>(ui::Rect(10, 10, 300, 40));
    l->setText("可以复制的文字");
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // The recogniser only watches: touches still go to the label.
    tap->setCancelsTouchesInView(false);
    // The label holds the recogniser and the recogniser holds this callback, so a strong pointer
    // here could keep the label alive through a cycle.
    std::weak_ptr<LinkLabel> weak = l;
    tap->addTarget([weak](ui::GestureRecognizer& g) {
        if (auto label = weak.lock(); label && g.state() == ui::GestureState::Ended) {
            label->nonLinkedPartOfLabelWasTapped(g);
        }
    });
    l->addGestureRecognizer(tap);

    ui::tapAt(*window, inWindow(*l, l->bounds().center()));
    auto& menu = ui::MenuController::shared();
    // The label has to be first responder for the menu's copy action to find it.
    EXPECT_TRUE(l->isFirstResponder());
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_EQ(menu.visibleItems(), (std::vector<ui::MenuItem>{{LinkLabel::kCopyMenuTitle, LinkLabel::kCopyAction}}));
    // The rectangle is the label's frame in the holder's coordinates, which match the window's
    // because the holder sits at the origin.
    EXPECT_EQ(menu.targetRect(), l->frame());
    EXPECT_TRUE(menu.chooseItem(LinkLabel::kCopyMenuTitle));
    EXPECT_EQ(ui::Pasteboard::general().string(), "可以复制的文字");
}

// The layout is kept between frames: each change made after a frame shows in the next one
// as it would in a label given that look from the start.
TEST_F(LinkLabelTest, AChangeAfterAFrameShowsInTheNext) {
    // Each case makes one change, and its name is printed on failure. The width case keeps the
    // origin and height of the first frame, so just the wrapping width differs.
    const struct {
        const char* name;
        std::function<void(LinkLabel&)> change;
    } cases[] = {
        {"text", [](LinkLabel& l) { l.setText("换了文字 http://a.b"); }},
        {"font", [](LinkLabel& l) { l.setFont(ui::Font::withName("MicrosoftYaHei", 19)); }},
        {"alignment", [](LinkLabel& l) { l.setTextAlignment(ui::TextAlignment::Right); }},
        {"lines", [](LinkLabel& l) { l.setNumberOfLines(1); }},
        {"spacing", [](LinkLabel& l) { l.setLineSpacing(8); }},
        {"vertical", [](LinkLabel& l) { l.setVerticalAlignment(LinkLabel::VerticalAlignment::Bottom); }},
        {"link", [](LinkLabel& l) { l.addLinkToURL("x", ui::Range(0, 4)); }},
        {"fill",
         [](LinkLabel& l) {
             l.addBackgroundFill({ui::Range(0, 2), ui::Color::rgb255(74, 218, 164), 3, {}});
         }},
        {"width", [](LinkLabel& l) { l.setFrame(ui::Rect(10, 10, 90, 120)); }},
    };
    // Link attributes are set to blue so that the case that adds a link changes the picture; both
    // labels go through the same steps.
    const auto look = [](LinkLabel& l) {
        ui::TextAttributes blue;
        blue.foregroundColor = ui::Color::rgb255(0, 0, 255);
        l.setLinkAttributes(blue);
        l.setText("第一行的文字很长很长 http://example.com 然后还有");
    };
    for (const auto& c : cases) {
        auto shown = label<LinkLabel>(ui::Rect(10, 10, 200, 120));
        look(*shown);
        // This frame makes the label build and keep its layout. Without it the change would come
        // before any layout, and nothing stale could show.
        ui::renderView(*holder, 2);
        c.change(*shown);
        const ui::Image after = ui::renderView(*holder, 2);
        // Taken out before the second label goes in at the same place, so that each picture holds
        // one label.
        shown->removeFromSuperview();

        auto fresh = label<LinkLabel>(ui::Rect(10, 10, 200, 120));
        look(*fresh);
        // Here the change comes before any frame is drawn, so this label can have no older layout
        // to show.
        c.change(*fresh);
        EXPECT_TRUE(tolvane::test::samePixels(after, ui::renderView(*holder, 2))) << c.name;
        fresh->removeFromSuperview();
    }
}

// What a label drew for its old text (a fill, a pressed link) goes when it is given a text,
// the same one included, and the frames after show it gone, the kept picture of a still
// screen among them.
TEST_F(LinkLabelTest, TheSameTextGivenAgainClearsWhatWasAddedToTheOldOne) {
    const std::string text = "第一行的文字 http://example.com";
    auto shown = label<LinkLabel>(ui::Rect(10, 10, 200, 120));
    shown->setText(text);
    shown->addBackgroundFill({ui::Range(0, 2), ui::Color::rgb255(74, 218, 164), 3, {}});
    // Several frames with nothing changed between them, so that a picture kept for a still screen
    // is in use when the text is set again.
    for (int frame = 0; frame < 3; ++frame) (void)ui::renderView(*holder, 2);
    shown->setText(text);
    const ui::Image after = ui::renderView(*holder, 2);
    shown->removeFromSuperview();

    auto fresh = label<LinkLabel>(ui::Rect(10, 10, 200, 120));
    fresh->setText(text);
    // The second label never had a fill, so any trace of the old one makes the pictures differ.
    EXPECT_TRUE(tolvane::test::samePixels(after, ui::renderView(*holder, 2)));
}

// --- The mark-up label ---

TEST_F(LinkLabelTest, MarkupRunsBecomeLinksAndTheRestStaysLiteral) {
    // Ranges count characters of the text left after the tags are taken out, so the second name
    // starts at 3. Either quote, upper-case tags and blanks around the equals sign are accepted.
    // An anchor with no end tag stays in the text as written, as do other tags, and an anchor
    // around nothing vanishes without leaving a link.
    const struct {
        std::string markup;
        std::string text;
        std::vector<TextLink> links;
    } cases[] = {
        {"<a href='12'>张三</a> <a href='34?Parent'>李四</a>",
         "张三 李四",
         {{ui::Range(0, 2), "12"}, {ui::Range(3, 2), "34?Parent"}}},
        {"<a href=\"u\">x</a> 等3人已签到", "x 等3人已签到", {{ui::Range(0, 1), "u"}}},
        {"<A HREF = 'k' >K</A>", "K", {{ui::Range(0, 1), "k"}}},
        {"<a href='x'>没有结尾", "<a href='x'>没有结尾", {}},
        {"1 < 2 <b>粗</b>", "1 < 2 <b>粗</b>", {}},
        {"<a href='e'></a>空", "空", {}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        const auto parsed = MarkupLabel::parse(c.markup);
        EXPECT_EQ(parsed.text, c.text) << c.markup;
        EXPECT_EQ(parsed.links, c.links) << c.markup;
    }
}

TEST_F(LinkLabelTest, MarkupLinkTapsGiveTheHref) {
    auto l = label<MarkupLabel>(ui::Rect(10, 10, 300, 40));
    l->setLineSpacing(5);
    l->setText("<a href='12'>张三</a> <a href='34?Parent'>李四</a>");
    EXPECT_EQ(l->text(), "张三 李四");
    EXPECT_EQ(l->markup(), "<a href='12'>张三</a> <a href='34?Parent'>李四</a>");
    // Chooses a link by its index, counted from 0, without a touch; the delegate hears of it just
    // as it does for the real tap below.
    l->tapLink(1);
    EXPECT_EQ(selected->urls, std::vector<std::string>{"34?Parent"});
    ui::tapAt(*window, inWindow(*l, l->rectsForLink(0)[0].center()));
    EXPECT_EQ(selected->urls, (std::vector<std::string>{"34?Parent", "12"}));
    // With two links the valid indices are 0 and 1; another index is ignored and not reported.
    l->tapLink(5);  // no such link
    EXPECT_EQ(selected->urls.size(), 2u);
}

TEST_F(LinkLabelTest, MarkupOptimumSizeGrowsWithTheNames) {
    auto l = label<MarkupLabel>(ui::Rect(0, 0, 150, 20));
    l->setText("<a href='1'>张三</a>");
    const double one = l->optimumSize().height;
    std::string many;
    // Two glyphs of about 15 points in each of twelve names make some 360 points before digits and
    // blanks, which is more than two lines at a width of 150.
    for (int i = 0; i < 12; ++i) many += "<a href='" + std::to_string(i) + "'>名字" + std::to_string(i) + "</a> ";
    l->setText(many);
    EXPECT_GT(l->optimumSize().height, 2 * one);
    // The width is the label's own; only the height follows the text.
    EXPECT_EQ(l->optimumSize().width, 150);
}

}  // namespace
}  // namespace widgetstest
