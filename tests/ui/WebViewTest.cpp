// The web view as a person meets it: pages fetched from a server, drawn, scrolled, links
// that ask first and are followed, back and forward, failures; and hostile pages read
// within bounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/test/RunLoopAccess.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/StubServer.h"
#include "tests/support/TestFixture.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/ScrollView.h"
#include "ui/WebView.h"
#include "ui/internal/HtmlReader.h"
#include "ui/internal/PageDocument.h"
#include "ui/internal/TextEngine.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

using tolvane::test::StubReply;
using WebViewCalls = std::vector<std::string>;

class PageRecorder : public ui::WebViewDelegate {
  public:
    std::optional<bool> shouldStartLoadWithRequest(ui::WebView&, const net::HttpRequest& r,
                                                   ui::WebViewNavigationType type) override {
        calls.push_back("should " + r.url + " " + std::to_string(int(type)));
        return allow;
    }
    void webViewDidStartLoad(ui::WebView&) override { calls.push_back("start"); }
    void webViewDidFinishLoad(ui::WebView&) override { calls.push_back("finish"); }
    void didFailLoadWithError(ui::WebView&, const foundation::Error& e) override {
        calls.push_back("fail " + e.domain);
    }
    bool allow = true;
    WebViewCalls calls;
};

// A small page with what pages are made of.
constexpr const char* kSmallPage =
    "<!DOCTYPE html><html><head><title>小页面</title>"
    "<style>.note { color: #888888; }</style></head><body>"
    "<h1>欢迎来到翎川</h1>"
    "<p>这是第一段文字，说明这个页面的用途。</p>"
    "<p class=\"note\">第二段是一段灰色的说明。</p>"
    "<ul><li>第一项</li><li>第二项</li><li>第三项</li></ul>"
    "<p><img src=\"/logo.png\" width=\"60\" height=\"40\"></p>"
    "<p><a href=\"/next.html\">下一页</a></p>"
    "<script>document.body.innerHTML = 'scripted';</script>"
    "</body></html>";

class WebViewTest : public tolvane::test::ScreenTest {
  protected:
    WebViewTest() {
        const auto logo = ui::Image::filled({60, 40}, ui::Color::rgb255(230, 126, 34)).pngData();
        server.on("GET", "/page.html", StubReply::text(kSmallPage, 200, "text/html; charset=utf-8"));
        server.on("GET", "/logo.png", StubReply::text(std::string(logo.begin(), logo.end()), 200, "image/png"));
        server.on("GET", "/next.html",
                  StubReply::text("<html><body><h2>第二页</h2><p>到了。</p></body></html>", 200, "text/html"));
        std::string tall = "<html><body>";
        for (int i = 0; i < 80; ++i) tall += "<p>第 " + std::to_string(i) + " 段</p>";
        server.on("GET", "/tall.html", StubReply::text(tall + "</body></html>", 200, "text/html"));
        web = ui::make<ui::WebView>(ui::Rect{0, 0, 320, 480});
        web->setDelegate(recorder);
        addHostView()->addSubview(web);
    }

    void open(const std::string& path) {
        net::HttpRequest request;
        request.url = server.url(path);
        web->loadRequest(request);
        ASSERT_TRUE(pumpWithBackground([&] { return !web->isLoading(); }));
    }

    // The link of the small page, in page coordinates: found by trying the left column.
    ui::Point linkPoint() {
        for (double y = 0; y < web->pageSize().height; y += 4) {
            if (linkAt(ui::Point{20, y})) return ui::Point{20, y};
        }
        ADD_FAILURE() << "no link on the page";
        return {};
    }
    bool linkAt(ui::Point p) {
        // Asked of a refusing delegate, so nothing moves.
        const bool allow = std::exchange(recorder->allow, false);
        const std::size_t calls = recorder->calls.size();
        const bool found = !web->tapPageAt(p).empty();
        recorder->calls.resize(calls);
        recorder->allow = allow;
        return found;
    }

    tolvane::test::StubServer server;
    std::shared_ptr<PageRecorder> recorder = std::make_shared<PageRecorder>();
    std::shared_ptr<ui::WebView> web;
};

TEST_F(WebViewTest, APageFromTheServerIsDrawnWithItsPictureAndNoScriptRuns) {
    open("page.html");
    // The picture arrives through the image cache and takes its place.
    ASSERT_TRUE(pumpWithBackground([&] { return web->picturesShown() == 1; }));
    EXPECT_EQ(server.requestsTo("/logo.png").size(), 1u);
    settle();
    EXPECT_EQ(recorder->calls, (WebViewCalls{"should " + server.url("page.html") + " 5", "start", "finish"}));
    EXPECT_EQ(web->pageTitle(), "小页面");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "");
    snapshot("web_view_small_page");
}

TEST_F(WebViewTest, ATappedLinkAsksTheDelegateAndIsFollowedOnlyWhenAllowed) {
    open("page.html");
    const ui::Point link = linkPoint();
    recorder->calls.clear();

    recorder->allow = false;
    EXPECT_EQ(web->tapPageAt(link), server.url("next.html"));
    EXPECT_EQ(recorder->calls, (WebViewCalls{"should " + server.url("next.html") + " 0"}));
    EXPECT_EQ(web->currentURL(), server.url("page.html"));

    // As a finger does: through the window's hit testing onto the page.
    recorder->allow = true;
    recorder->calls.clear();
    ui::test::tapAt(ui::Point{link.x, link.y + 2});
    EXPECT_EQ(recorder->calls, (WebViewCalls{"should " + server.url("next.html") + " 0", "start"}));
    ASSERT_TRUE(pumpWithBackground([&] { return !web->isLoading(); }));
    EXPECT_EQ(web->currentURL(), server.url("next.html"));
    EXPECT_FALSE(linkAt(link));

    // Back shows the first page again, forward the second.
    ASSERT_TRUE(web->canGoBack());
    web->goBack();
    ASSERT_TRUE(pumpWithBackground([&] { return !web->isLoading(); }));
    EXPECT_EQ(web->pageTitle(), "小页面");
    EXPECT_TRUE(linkAt(link));
    web->goForward();
    ASSERT_TRUE(pumpWithBackground([&] { return !web->isLoading(); }));
    EXPECT_EQ(web->currentURL(), server.url("next.html"));
    EXPECT_EQ(server.requestsTo("/page.html").size(), 2u);
}

TEST_F(WebViewTest, ALongPageScrollsAndAFailedOneReachesTheDelegate) {
    open("tall.html");
    auto scroll = web->scrollView();
    ASSERT_TRUE(scroll);
    EXPECT_GT(web->pageSize().height, 1000);
    EXPECT_EQ(scroll->contentSize(), web->pageSize());
    EXPECT_TRUE(ui::test::scrollTo(*scroll, ui::Point{0, 400}));
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 400}));

    recorder->calls.clear();
    open("missing.html");
    EXPECT_EQ(recorder->calls, (WebViewCalls{"should " + server.url("missing.html") + " 5", "start", "fail http"}));

    // Addresses no page lives at fail as on the phone; HTML given as text shows as given.
    recorder->calls.clear();
    web->loadRequest(net::HttpRequest{"GET", "tel:10086"});
    ASSERT_TRUE(pump([&] { return !web->isLoading(); }));
    web->loadHTMLString("<p>给定的文字</p>", "");
    EXPECT_TRUE(web->isLoading());
    ASSERT_TRUE(pump([&] { return !web->isLoading(); }));
    EXPECT_EQ(recorder->calls,
              (WebViewCalls{"should tel:10086 5", "start", "fail web", "should about:blank 5", "start", "finish"}));
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 0})) << "a new page starts at its top";
}

// Pictures that arrive one by one share a layout of the page: the first lays it out at once,
// those within a frame of it the next one, not each its own.
TEST_F(WebViewTest, PicturesArrivingTogetherShareOneLayoutOfThePage) {
    constexpr int kPictures = 40;
    const auto png = ui::Image::filled({20, 30}, ui::Color::rgb255(52, 152, 219)).pngData();
    std::string page = "<html><body>";
    for (int i = 0; i < kPictures; ++i) {
        const std::string path = "/p" + std::to_string(i) + ".png";
        server.on("GET", path, StubReply::text(std::string(png.begin(), png.end()), 200, "image/png"));
        page += "<div><img src=\"" + path + "\"></div>";
    }
    server.on("GET", "/pictures.html", StubReply::text(page + "</body></html>", 200, "text/html"));
    open("pictures.html");
    const int shown = web->pageLayouts();
    ASSERT_TRUE(pumpWithBackground([&] { return web->picturesShown() == kPictures; }));
    settle();
    EXPECT_LE(web->pageLayouts(), shown + 1);

    advance(0.1);
    settle();
    EXPECT_LE(web->pageLayouts(), shown + 2);
    // Every picture took its place.
    ui::internal::PageDocument whole(page, server.url("pictures.html"), nullptr);
    for (int i = 0; i < kPictures; ++i)
        whole.setImage(server.url("p" + std::to_string(i) + ".png"), ui::Image::fromData(png));
    EXPECT_EQ(web->pageSize(), whole.layout(web->bounds().size));
}

// A page asks for its pictures once it is built: one the image cache holds is read from its
// disk then, on the main loop, and a page of many large photos opened again ran past its
// budget reading them and was refused.
TEST_F(WebViewTest, APageAsksForItsPicturesOnceItIsBuilt) {
    std::vector<int> layoutsWhenAsked;
    ui::WebView::setFetchPolicy([&](const std::string& url) {
        if (url.find(".png") != std::string::npos) layoutsWhenAsked.push_back(web->pageLayouts());
        return true;
    });
    const int before = web->pageLayouts();
    open("page.html");
    ASSERT_TRUE(pumpWithBackground([&] { return web->picturesShown() == 1; }));
    ASSERT_EQ(layoutsWhenAsked.size(), 1u);
    EXPECT_GT(layoutsWhenAsked[0], before) << "asked after the page's first layout";
}

TEST_F(WebViewTest, PagesElsewhereStayInTheProcessUnderTest) {
    web->loadRequest(net::HttpRequest{"GET", "http://open.example.org/login"});
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(web->isLoading()) << "recorded; the test ends it";
    web->finishLoad();
    EXPECT_EQ(recorder->calls, (WebViewCalls{"should http://open.example.org/login 5", "start", "finish"}));
}

// The page's words are what never splits across a line: Chinese punctuation stays with the
// character before it, an opening bracket with the one after, spaces stand alone.
TEST(PageTextTest, WordsKeepChinesePunctuationWithItsNeighbours) {
    std::vector<std::string> words, spaces;
    ui::internal::splitPageText(
        "家长您好，本周五召开家长会。【通知】请 准时参加 ok?", [&](const std::string& w) { words.push_back(w); },
        [&](const std::string& s) { spaces.push_back(s); });
    EXPECT_EQ(words, (std::vector<std::string>{"家", "长",   "您",   "好，", "本", "周", "五", "召", "开", "家",
                                               "长", "会。", "【通", "知】", "请", "准", "时", "参", "加", "ok?"}));
    EXPECT_EQ(spaces, (std::vector<std::string>{" ", " "}));
}

// A notice in Chinese: no line of it starts with "，" or "。".
TEST_F(WebViewTest, AChinesePageBreaksItsLinesByChineseRules) {
    std::string notice = "<html><body>";
    for (const char* p : {"家长您好，本周五下午三点召开家长会，请各位家长准时参加。谢谢合作，祝您生活愉快，工作顺利。",
                          "期中考试安排：语文、数学、英语三科，各一百二十分钟，请提醒孩子带好文具，按时到校。",
                          "春游活动圆满结束，孩子们认识了二十多种植物，感谢各位家长的支持，下次活动再见。"})
        notice += std::string("<p>") + p + "</p>";
    server.on("GET", "/notice.html", StubReply::text(notice + "</body></html>", 200, "text/html; charset=utf-8"));
    open("notice.html");
    settle();
    snapshot("web_view_chinese_lines");
}

TEST(HtmlReaderTest, HostilePagesAreReadWithinBounds) {
    using ui::internal::HtmlBounds;
    struct Case {
        const char* name;
        std::string page;
    };
    std::string nested, reopened, longText, manyElements;
    for (int i = 0; i < 200000; ++i) nested += "<div>";
    for (int i = 0; i < 20000; ++i) reopened += "<div><b id=\"" + std::to_string(i) + "\"></div>";
    reopened += "text";
    longText.assign(10u << 20, 'a');
    for (int i = 0; i < 100000; ++i) manyElements += "<span>x</span>";
    const Case cases[] = {
        {"nested a million deep", nested},
        {"formatting elements reopened", reopened},
        {"10 MB of text", "<p>" + longText},
        {"a hundred thousand elements", manyElements},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string html = ui::internal::boundedHtml(c.page);
        EXPECT_LE(ui::internal::htmlDepth(html), HtmlBounds::kMaxDepth + 8);
        EXPECT_LE(html.size(), HtmlBounds::kMaxTextBytes + 64 * HtmlBounds::kMaxElements);
    }
    // What never shows is left out; text and attributes stay text.
    const std::string html =
        ui::internal::boundedHtml("<p title='a\"b'>1 &lt; 2<script>alert(1)</script><svg><text>s</text></svg></p>");
    EXPECT_EQ(html, "<html><head></head><body><p title=\"a&quot;b\">1 &lt; 2</p></body></html>");
}

// Formatting elements that a new paragraph or block closes are opened again before the next
// text, so these pages make the parser build far more elements than they write: however many,
// the page shows what the element bound allows, no less, and reading it stays cheap (the
// corpus of the html fuzz target holds such a page of 65 KB).
TEST(HtmlReaderTest, PagesThatReopenFormattingShowAsMuchAsTheElementBoundAllows) {
    using ui::internal::HtmlBounds;
    struct Case {
        const char* name;
        std::function<std::string(int)> unit;
    };
    const Case cases[] = {
        {"paragraphs, each a new b", [](int i) { return "<p><b id=" + std::to_string(i) + "><i><font>x"; }},
        {"blocks of the same b, i and font", [](int) { return std::string("<div><b><i><font>x</div>"); }},
        {"blocks, each a new b", [](int i) { return "<div><b id=" + std::to_string(i) + "></div>"; }},
        {"list items, each a new font",
         [](int i) { return "<li><font color=#" + std::to_string(100000 + i) + "><u>x"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string page;
        for (int i = 0; page.size() < 65u << 10; ++i) page += c.unit(i);
        const std::string html = ui::internal::boundedHtml(page + "end");
        std::size_t elements = 0;
        for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1))
            if (at + 1 < html.size() && html[at + 1] != '/') ++elements;
        // And the paragraph that says the page was cut.
        EXPECT_EQ(elements, HtmlBounds::kMaxElements + 1);
        EXPECT_NE(html.find(ui::internal::kPageCutNote), std::string::npos);
        EXPECT_LE(ui::internal::htmlDepth(html), HtmlBounds::kMaxDepth + 8);
    }
}

// Pages that held the main loop for seconds: the reader cuts them before the parser builds
// them whole, and what shows ends with the words that say the page was cut. A page within the
// bounds shows whole, without them.
TEST(HtmlReaderTest, APageCutShortEndsWithWordsThatSaySoAndOneWithinTheBoundsShowsWhole) {
    using ui::internal::HtmlBounds;
    using ui::internal::kPageCutNote;
    const auto table = [](int rows, int columns) {
        std::string page = "<table border=1>";
        for (int r = 0; r < rows; ++r) {
            page += "<tr>";
            for (int c = 0; c < columns; ++c) page += "<td>" + std::to_string(r * columns + c) + "</td>";
            page += "</tr>";
        }
        return page + "</table>";
    };
    const auto repeated = [](const std::string& unit, std::size_t bytes) {
        std::string out;
        while (out.size() < bytes) out += unit;
        return out;
    };
    const auto utf8 = [](unsigned c) {
        std::string out;
        if (c < 0x800) return out + char(0xC0 | (c >> 6)) + char(0x80 | (c & 0x3F));
        return out + char(0xF0 | (c >> 18)) + char(0x80 | ((c >> 12) & 0x3F)) + char(0x80 | ((c >> 6) & 0x3F)) +
               char(0x80 | (c & 0x3F));
    };
    // A letter under `marks` combining marks.
    const auto stacked = [&](std::size_t marks) {
        std::string letter = "a";
        for (std::size_t k = 0; k < marks; ++k) letter += utf8(0x300 + unsigned(k % 0x70));
        return letter;
    };
    std::string farIdeographs;
    for (unsigned c = 0x20000; farIdeographs.size() < 380u << 10; ++c) farIdeographs += utf8(c);
    std::string lists, paragraphs, words;
    for (int i = 0; i < 20000; ++i) lists += "<ul><li>";
    // As many paragraphs as leave room for the document's own elements.
    for (int i = 0; i < int(HtmlBounds::kMaxElements) - 3; ++i) paragraphs += "<p>第 " + std::to_string(i) + " 段</p>";
    for (int i = 0; words.size() <= HtmlBounds::kMaxTextBytes; ++i) words += "word" + std::to_string(i) + " ";
    struct Case {
        const char* name;
        std::string page;
        bool cut;
        std::string lastShown;
        std::string neverShown = {};
    };
    // A long word goes in pieces of a few characters, each a piece of the text.
    const std::size_t longestWord = HtmlBounds::kMaxTextPieces * HtmlBounds::kWordPieceCharacters;
    const Case cases[] = {
        // Pages that Pango breaks into far more pieces than their spaces tell.
        {"letters under 300 marks each", "<p>" + repeated(stacked(300) + " ", 380u << 10), true,
         stacked(HtmlBounds::kMaxMarks), stacked(HtmlBounds::kMaxMarks + 1)},
        {"one word of 380 KB", "<p>" + repeated("a", 380u << 10), true, std::string(longestWord * 9 / 10, 'a'),
         std::string(longestWord + 1, 'a')},
        {"&amp; 100,000 times", "<p>" + repeated("&amp;", 500000), true, "&amp;&amp;",
         repeated("&amp;", 5 * (HtmlBounds::kMaxTextPieces + 1))},
        {"a run of hyphens", "<p>" + repeated("-", 380u << 10), true, "---",
         std::string(HtmlBounds::kMaxTextPieces + 1, '-')},
        {"letters between hyphens", "<p>" + repeated("a-", 380u << 10), true, "a-a-"},
        {"letters between soft hyphens", "<p>" + repeated("ab&shy;", 600u << 10), true, "ab\u00adab"},
        {"ideographs of four bytes", "<p>" + farIdeographs, true, utf8(0x20000) + utf8(0x20001)},
        // What people write stays whole: a long link, letters under the marks of their language.
        {"a link of 16,000 characters", "<p>" + repeated("abcdefgh", 16000) + " 后面的话", false, "后面的话"},
        {"Vietnamese written with marks apart", "<p>" + repeated("Tie\u0302\u0301ng Vie\u0323\u0302t ", 20000), false,
         "Vie\u0323\u0302t"},
        {"a table of 1,000 x 1,000 cells", table(1000, 1000), true, "<td>0</td>"},
        {"a table of one row of 100,000 cells", table(1, 100000), true, "<td>1990</td>"},
        {"20,000 nested lists", lists + "x", true, "<ul><li>"},
        {"text past the bound", "<p>" + words + "</p>", true, "word1 "},
        {"a page longer than the reader takes", "<p>" + std::string(HtmlBounds::kMaxInputBytes + 10, 'a'), true, "aaa"},
        {"paragraphs up to the element bound", paragraphs, false, "第 1996 段"},
        // html, head, body, table, tbody, tr and the cells.
        {"a row of as many cells as the bound allows", table(1, int(HtmlBounds::kMaxElements) - 6), false,
         "<td>1993</td>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string html = ui::internal::boundedHtml("<html><body>" + c.page + "</body></html>");
        EXPECT_EQ(html.find(kPageCutNote) != std::string::npos, c.cut);
        EXPECT_NE(html.find(c.lastShown), std::string::npos);
        if (!c.neverShown.empty()) {
            EXPECT_EQ(html.find(c.neverShown), std::string::npos);
        }
        std::size_t elements = 0;
        for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1))
            if (at + 1 < html.size() && html[at + 1] != '/') ++elements;
        EXPECT_LE(elements, HtmlBounds::kMaxElements + 1);
        // The note ends the body, after everything that shows.
        if (c.cut) {
            EXPECT_EQ(html.rfind("</p></body></html>"), html.size() - 18);
        }
        ui::internal::PageDocument document(c.page, "http://127.0.0.1/", nullptr);
        const ui::Size size = document.layout({320, 480});
        EXPECT_FALSE(document.refused());
        EXPECT_GT(size.height, 0);
    }
}

// A span is read as HTML reads it and held to what HTML allows: a page cannot make the renderer
// allocate a cell for each of a hundred million columns.
TEST(HtmlReaderTest, SpansAreHeldToWhatHtmlAllows) {
    struct Case {
        const char* attribute;
        const char* written;
        const char* read;
    };
    const Case cases[] = {
        {"colspan", "100000000", "1000"},
        {"colspan", "99999999999999999999", "1000"},
        {"colspan", "0", "1"},
        {"colspan", "-3", "1"},
        {"colspan", " +4x", "4"},
        {"colspan", "two", "1"},
        {"rowspan", "70000", "65534"},
        {"rowspan", "0", "0"},
        {"rowspan", "12", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + "=" + c.written);
        const std::string html = ui::internal::boundedHtml(std::string("<table><tr><td ") + c.attribute + "=\"" +
                                                           c.written + "\">x</td></tr></table>");
        EXPECT_NE(html.find(std::string(c.attribute) + "=\"" + c.read + "\""), std::string::npos) << html;
    }
}

// Matching a descendant selector looks through the ancestors for each of its parts, so a
// short selector over a deep page costs about C(depth, parts) tests: the reader leaves out the
// selectors past the page's budget and keeps the rest of the sheet.
TEST(HtmlReaderTest, StyleSheetsKeepOnlyTheSelectorsThePageCanAffordToMatch) {
    using ui::internal::HtmlBounds;
    std::string deep;
    for (int i = 0; i < 40; ++i) deep += "<div>";
    deep += "<span class=\"note\">x</span>";
    const std::string hostile = "p div div div div div div span";
    const std::string html = ui::internal::boundedHtml("<style>" + hostile + "{color:red} .note, " + hostile +
                                                       " {color:#888888} div span{margin:1px}</style>" + deep);
    EXPECT_GT(ui::internal::selectorCost(hostile, html), HtmlBounds::kMaxStyleCost);
    EXPECT_LT(ui::internal::selectorCost("div span", html), 1e4);
    EXPECT_NE(html.find("<style>.note{color:#888888}div span{margin:1px}</style>"), std::string::npos) << html;

    // However cheap each selector, together they stay within the budget: a long sheet keeps
    // its first rules.
    std::string sheet, page;
    for (int i = 0; i < 2000; ++i) sheet += ".c" + std::to_string(i) + " b{color:red}";
    for (int i = 0; i < 2000; ++i) page += "<p class=c1><b>x</b></p>";
    const std::string many = ui::internal::boundedHtml("<style>" + sheet + "</style>" + page);
    const std::size_t kept = std::size_t(std::count(many.begin(), many.end(), '{'));
    EXPECT_GT(kept, 100u);
    EXPECT_LT(kept, 2000u);
    EXPECT_NE(many.find(".c0 b{color:red}"), std::string::npos);

    // What the renderer would read otherwise than the reader does never reaches it.
    const std::string odd = ui::internal::boundedHtml(
        "<style>a[title=\"x,y\"] b{color:red} /* c */ i{color:blue} @import url(x.css); @font-face{font-family:f}"
        " @media screen{u{color:green}} s{content:\"}\"}</style>");
    EXPECT_NE(odd.find("<style>i{color:blue}@media screen{u{color:green}}</style>"), std::string::npos) << odd;
}

class PageDocumentTest : public tolvane::test::TolvaneTest {
  protected:
    static std::unique_ptr<ui::internal::PageDocument> laidOut(const std::string& page) {
        auto document = std::make_unique<ui::internal::PageDocument>(page, "http://127.0.0.1/", nullptr);
        document->layout({320, 480});
        return document;
    }
};

// A line break ends its line where it stands, within whatever holds it: the words after it
// start the next line, a second break in a row leaves an empty line, so does a break with
// nothing before it on its line (a block's start, or after a block), and a break that ends a
// block adds no line of its own.
TEST_F(PageDocumentTest, ALineBreakStartsANewLine) {
    const auto height = [](const std::string& body) {
        return laidOut("<html><body>" + body + "</body></html>")->size().height;
    };
    struct Case {
        const char* page;
        const char* lines;  // the same words, a line each
    };
    const Case cases[] = {
        {"<div>A<br>B</div>", "<div>A</div><div>B</div>"},
        {"<p>A<br>B</p>", "<p>A<span style=\"display:block\">B</span></p>"},
        {"<div><b>A<br>B</b></div>", "<div>A</div><div>B</div>"},
        {"<div>A<br>B<br>C</div>", "<div>A</div><div>B</div><div>C</div>"},
        {"A<br><br>B", "<div>A</div><div>B</div><div>C</div>"},
        {"<div>A<br><br><br>B</div>", "<div>A</div><div>B</div><div>C</div><div>D</div>"},
        {"<div>A<br></div>", "<div>A</div>"},
        {"<div><br></div>", "<div>A</div>"},
        {"<br><br>", "<div>A</div><div>B</div>"},
        {"<div>\n<br>A</div>", "<div>A</div><div>B</div>"},
        {"<div><b><br>A</b></div>", "<div>A</div><div>B</div>"},
        {"<p><span><br><br>A</span></p>", "<p>A<span style=\"display:block\">B</span>C</p>"},
        {"<ul><li><a href=\"#\"><br>x</a></li></ul>", "<ul><li><div>A</div><div>B</div></li></ul>"},
        {"<div><i> <!-- --><b><br></b></i>A</div>", "<div>A</div><div>B</div>"},
        {"<div><p>A</p><b><br>B</b></div>", "<div><p>A</p><div>B</div><div>C</div></div>"},
        {"<ul><li><br>x</li></ul>", "<ul><li><div>A</div><div>B</div></li></ul>"},
        {"<div>A<br><br></div>", "<div>A</div><div>B</div>"},
        {"<p>A</p><br><p>B</p>", "<p>A</p><div>B</div><p>C</p>"},
        {"<table><tr><td>A<br>B</td></tr></table>", "<table><tr><td><div>A</div><div>B</div></td></tr></table>"},
        {"<table><tr><td>A<br><br>B</td></tr></table>",
         "<table><tr><td><div>A</div><div>B</div><div>C</div></td></tr></table>"},
        {"<ul><li>A<br>B</li></ul>", "<ul><li><div>A</div><div>B</div></li></ul>"},
        {"<ol><li>A<br><br>B</li><li>C<br></li></ol>",
         "<ol><li><div>A</div><div>B</div><div>C</div></li><li>D</li></ol>"},
        {"<div>X</div><br>Y", "<div>X</div><div>B</div><div>Y</div>"},
        {"<div>X</div><br><br>Y", "<div>X</div><div>B</div><div>C</div><div>Y</div>"},
        {"<div>X</div><br><b>Y</b>", "<div>X</div><div>B</div><div>Y</div>"},
        {"<div>X</div><br>Y<div>Z</div>", "<div>X</div><div>B</div><div>Y</div><div>Z</div>"},
        {"<div>X</div><br>", "<div>X</div><div>B</div>"},
        {"<div>X</div><br><br>", "<div>X</div><div>B</div><div>C</div>"},
        {"<div>X</div><b><br></b><div>Y</div>", "<div>X</div><div>B</div><div>Y</div>"},
        {"<div>X</div><b><br><br></b><div>Y</div>", "<div>X</div><div>B</div><div>C</div><div>Y</div>"},
        {"<br><div>Y</div>", "<div>A</div><div>Y</div>"},
        {"<div>A<br><div>Y</div></div>", "<div><div>A</div><div>Y</div></div>"},
        {"<div>A<br><br><div>Y</div></div>", "<div><div>A</div><div>B</div><div>Y</div></div>"},
        {"<div>X</div><b>Y<br></b><div>Z</div>", "<div>X</div><div>Y</div><div>Z</div>"},
        {"<div>A<br><br style=\"display:none\"><div>Y</div></div>", "<div><div>A</div><div>Y</div></div>"},
        {"<div>A<br>B<br><div>Y</div></div>", "<div><div>A</div><div>B</div><div>Y</div></div>"},
        {"<div>A<br><img width=10 height=10><div>Y</div></div>",
         "<div><div>A</div><img width=10 height=10><div>Y</div></div>"},
        {"<div>X</div><br>A<br><div>Y</div>", "<div>X</div><div>B</div><div>A</div><div>Y</div>"},
        {"<ul><li>A<br><div>Y</div></li></ul>", "<ul><li><div>A</div><div>Y</div></li></ul>"},
        {"<div>X</div><br><img width=10 height=10><div>Y</div>",
         "<div>X</div><div>B</div><img width=10 height=10><div>Y</div>"},
        {"<ul><li><div>X</div><br>Y</li></ul>", "<ul><li><div>X</div><div>B</div><div>Y</div></li></ul>"},
        {"<table><tr><td><div>X</div><br></td></tr></table>",
         "<table><tr><td><div>X</div><div>B</div></td></tr></table>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(height(c.page), height(c.lines));
    }
    EXPECT_GT(height("<div>A<br>B</div>"), height("<div>A B</div>"));
}

// Whatever box a page's styles give a line break, it ends its line and takes no room: its lines
// stand where they would without the styles, of the same heights. Only display:none removes it
// (and display:contents, which a break takes as none).
TEST_F(PageDocumentTest, APagesStylesOnALineBreakLeaveItABreak) {
    const auto picture = [](const std::string& page) {
        auto document = laidOut("<html><body>" + page + "</body></html>");
        auto ctx = ui::GraphicsContext::bitmap({320, document->size().height}, 1);
        document->draw(*ctx, ui::Rect{{0, 0}, ctx->size()});
        return std::make_pair(document->size().height, ctx->image().pngData());
    };
    const auto expectSame = [](const auto& shown, const auto& expected) {
        EXPECT_EQ(shown.first, expected.first);
        EXPECT_TRUE(shown.second == expected.second) << "the lines stand elsewhere";
    };
    const std::string lines = "<div>A<br><br>B<br>C</div><p>D</p>";
    const auto plain = picture(lines);
    const char* const styles[] = {
        "br{display:inline}",
        "br{display:block}",
        "br{display:table}",
        "br{display:table-cell}",
        "br{display:list-item}",
        "br{display:flex}",
        "br{float:left}",
        "br{position:absolute}",
        "br{position:fixed;top:0}",
        "br{padding:20px}",
        "br{margin:20px 0}",
        "br{display:block;margin-top:-30px}",
        "br{border:10px solid #ff0000}",
        "br{height:50px}",
        "br{min-height:50px}",
        "br{display:inline!important} br{display:inline-block}",
        "br::after{content:'x';display:block;height:50px}",
    };
    for (const char* style : styles) {
        SCOPED_TRACE(style);
        expectSame(picture(std::string("<style>") + style + "</style>" + lines), plain);
    }
    expectSame(picture("<div>A<br style=\"display:inline;padding:9px\">B</div>"), picture("<div>A<br>B</div>"));

    const auto joined = picture("<div>ABC</div><p>D</p>");
    for (const char* style : {"br{display:none}", "br{display:contents}", "br{display:contents;height:50px}"}) {
        SCOPED_TRACE(style);
        expectSame(picture(std::string("<style>") + style + "</style>" + lines), joined);
    }
}

// A scroll draws the same words frame after frame: each is shaped when it first shows and kept,
// and drawn from what was kept the page looks the same.
TEST_F(PageDocumentTest, AWordIsShapedOnceForTheFramesThatDrawIt) {
    std::string page;
    for (int i = 0; i < 200; ++i)
        page += "<p>第 " + std::to_string(i) + " 段 <i>slanted</i> words and 中文的句子。</p>";
    auto document = laidOut(page);
    const auto frame = [&](double top) {
        auto ctx = ui::GraphicsContext::bitmap({320, 480}, 2);
        ctx->translate(0, -top);
        document->draw(*ctx, ui::Rect{0, top, 320, 480});
        return ctx->image().pngData();
    };
    const auto first = frame(0);
    frame(2000);
    const auto before = ui::internal::layoutTally();
    EXPECT_EQ(frame(0), first);
    frame(2000);
    EXPECT_EQ(ui::internal::layoutTally().layouts, before.layouts);
}

// Building a page holds the main loop: one that would lay out more than its budget, or build
// larger table grids, is read again with less of the reader's bounds and shows its start, cut
// with the reader's note; one that no such start fits (a few elements that lay out many times
// over) shows a notice that it could not be shown in its place (the budget is counted in work,
// the same on every machine).
TEST_F(PageDocumentTest, APageBeyondItsBudgetShowsItsStartOrSaysItCouldNotBeShown) {
    std::string paragraphs = "<title>长页</title>";
    for (int i = 0; i < 100; ++i) paragraphs += "<p>第 " + std::to_string(i) + " 段</p>";
    std::string grid = "<table><tr>", rows = "<style>p{display:table-row} b{display:table-cell}</style><p>";
    for (int i = 0; i < 400; ++i) grid += "<td>x</td>", rows += "<b>x</b>";
    for (int i = 0; i < 400; ++i) grid += "<tr><td>y</td></tr>", rows += "<p><b>y</b>";

    auto shown = laidOut(paragraphs);
    EXPECT_FALSE(shown->refused());
    EXPECT_GT(shown->size().height, 1000);
    // 400 columns by 401 rows, in a table or in the table the renderer puts around rows: the
    // first rows show.
    for (const std::string& page : {grid, rows}) {
        auto start = laidOut(page);
        EXPECT_FALSE(start->refused());
        EXPECT_GT(start->size().height, 200) << "rows, not the notice";
        EXPECT_LT(start->size().height, 4000) << "not all 401 rows";
    }
    // The 56-byte page of a hundred million columns: one row of a thousand.
    EXPECT_FALSE(laidOut("<table><tr><td colspan=\"100000000\">x</td></tr></table>")->refused());

    ui::internal::PageDocument::setBudget({.layoutSteps = 4});
    auto refused = laidOut(paragraphs);
    EXPECT_TRUE(refused->refused());
    EXPECT_EQ(refused->title(), "长页");
    EXPECT_LT(refused->size().height, 200) << "the notice, not the page";
    auto ctx = ui::GraphicsContext::bitmap({320, 480}, 1);
    refused->draw(*ctx, ui::Rect{0, 0, 320, 480});
    ui::internal::PageDocument::setBudget({.layoutSteps = 50, .tableCells = 8});
    EXPECT_TRUE(laidOut("<table><tr><td>1<td>2<td>3</tr><tr><td>4<td>5<td>6</tr><tr><td>7</tr></table>")->refused());
    EXPECT_FALSE(laidOut("<table><tr><td>1<td>2</tr><tr><td>3<td>4</tr></table>")->refused());
}

// A repeated background is one pattern over its box, from its position in every direction it
// repeats, and costs one drawing operation however many tiles it holds.
TEST_F(PageDocumentTest, ARepeatedBackgroundCoversItsBoxWhereItRepeats) {
    struct Case {
        const char* repeat;
        bool alongX, alongY, both, before;  // tiles beside the first, below, both, before it
    };
    const Case cases[] = {
        {"repeat", true, true, true, true},
        {"repeat-x", true, false, false, false},
        {"repeat-y", false, true, false, false},
        {"no-repeat", false, false, false, false},
    };
    const ui::Color red = ui::Color::rgb255(220, 20, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repeat);
        ui::internal::PageDocument document(std::string("<body style=\"margin:0\"><div style=\"width:100px;height:40px;"
                                                        "background:url(a.png) ") +
                                                c.repeat + " 10px 8px\"></div></body>",
                                            "http://127.0.0.1/", nullptr);
        document.setImage("http://127.0.0.1/a.png", ui::Image::filled({4, 4}, red, 1));
        document.layout({120, 60});
        auto ctx = ui::GraphicsContext::bitmap({120, 60}, 1);
        document.draw(*ctx, ui::Rect{0, 0, 120, 60});
        EXPECT_LE(document.lastFrameOperations(), 2u) << "the body's fill and the pattern";
        const ui::Image drawn = ctx->image();
        auto isRed = [&](int x, int y) { return drawn.pixelAt(x, y).nearlyEquals(red, 0.02); };
        EXPECT_TRUE(isRed(11, 9));
        EXPECT_EQ(isRed(61, 9), c.alongX);
        EXPECT_EQ(isRed(11, 33), c.alongY);
        EXPECT_EQ(isRed(61, 33), c.both);
        EXPECT_EQ(isRed(2, 2), c.before);
        EXPECT_FALSE(isRed(105, 9)) << "outside the box";
    }
}

// What a frame of a page draws is bounded: 44 KB of empty blocks, each repeating a picture of
// one pixel as its background, drew thousands of tiles a block on every frame; a page of more
// than a frame may draw shows what fits.
TEST_F(PageDocumentTest, AFrameOfAPageDrawsWithinItsShare) {
    const ui::Color gold = ui::Color::rgb255(240, 200, 80);
    std::string blocks = "<html><body>";
    while (blocks.size() < (44u << 10)) blocks += "<div style=\"background:url(a.png);height:24px\"></div>";
    auto backgrounds = laidOut(blocks + "</body></html>");
    backgrounds->setImage("http://127.0.0.1/a.png", ui::Image::filled({1, 1}, gold, 1));
    backgrounds->layout({320, 480});
    auto ctx = ui::GraphicsContext::bitmap({320, 480}, 2);
    backgrounds->draw(*ctx, ui::Rect{0, 0, 320, 480});
    // Twenty blocks show, each one pattern; and the body's fill.
    EXPECT_LE(backgrounds->lastFrameOperations(), 24u);
    EXPECT_TRUE(ctx->image().pixelAt(300, 700).nearlyEquals(gold, 0.02));

    std::string paragraphs;
    for (int i = 0; i < 200; ++i)
        paragraphs += "<p style=\"margin:0;font-size:4px\">第 " + std::to_string(i) + " 段</p>";
    auto page = laidOut(paragraphs);
    page->draw(*ctx, ui::Rect{0, 0, 320, 480});
    EXPECT_GT(page->lastFrameOperations(), 200u);
    ui::internal::PageDocument::setBudget({.frameOperations = 50});
    page = laidOut(paragraphs);
    page->draw(*ctx, ui::Rect{0, 0, 320, 480});
    EXPECT_EQ(page->lastFrameOperations(), 50u);
}

// The largest difference of a colour channel between two pictures of the same size, in 255ths.
int largestDifference(const ui::Image& a, const ui::Image& b) {
    EXPECT_EQ(a.pixelWidth(), b.pixelWidth());
    EXPECT_EQ(a.pixelHeight(), b.pixelHeight());
    double most = 0;
    for (int y = 0; y < std::min(a.pixelHeight(), b.pixelHeight()); ++y)
        for (int x = 0; x < std::min(a.pixelWidth(), b.pixelWidth()); ++x) {
            const ui::Color p = a.pixelAt(x, y), q = b.pixelAt(x, y);
            most = std::max({most, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
        }
    return int(std::lround(most * 255));
}

// A picture of `pixels` square, its left half red and its right half blue.
ui::Image halvesPicture(int pixels) {
    ui::ImageContext picture({double(pixels), double(pixels)}, true, 1);
    picture.context().setFillColor(ui::Color::rgb255(220, 20, 20));
    picture.context().fillRect(ui::Rect{0, 0, pixels / 2.0, double(pixels)});
    picture.context().setFillColor(ui::Color::rgb255(20, 20, 220));
    picture.context().fillRect(ui::Rect{pixels / 2.0, 0, pixels / 2.0, double(pixels)});
    return picture.image();
}

// A picture repeated as tiles far smaller than it is (a frame of the small page took seconds,
// the filter reading a hundred of the picture's pixels for every one) looks as the same
// picture made at the tiles' size and repeated.
TEST_F(PageDocumentTest, APictureRepeatedFarSmallerThanItIsLooksAsItsTiles) {
    const std::string page =
        "<body style=\"margin:0;background:#fff\"><div style=\"width:96px;height:24px;background:url(a.png) "
        "repeat;background-size:8px 8px\"></div></body>";
    auto drawWith = [&](const ui::Image& picture) {
        ui::internal::PageDocument document(page, "http://127.0.0.1/", nullptr);
        document.setImage("http://127.0.0.1/a.png", picture);
        document.layout({120, 40});
        auto ctx = ui::GraphicsContext::bitmap({120, 40}, 2);
        document.draw(*ctx, ui::Rect{0, 0, 120, 40});
        return ctx->image();
    };
    const ui::Image drawn = drawWith(halvesPicture(256));
    // The same tiles from a picture of their own size (16 pixels at scale 2).
    EXPECT_LE(largestDifference(drawn, drawWith(halvesPicture(16))), 2);
    for (int tile = 0; tile < 12; ++tile) {
        SCOPED_TRACE(tile);
        EXPECT_TRUE(drawn.pixelAt(tile * 16 + 3, 20).nearlyEquals(ui::Color::rgb255(220, 20, 20), 0.02));
        EXPECT_TRUE(drawn.pixelAt(tile * 16 + 12, 20).nearlyEquals(ui::Color::rgb255(20, 20, 220), 0.02));
    }
    EXPECT_TRUE(drawn.pixelAt(200, 20).nearlyEquals(ui::Color::white(), 0.02)) << "beside the block";
    EXPECT_TRUE(drawn.pixelAt(20, 60).nearlyEquals(ui::Color::white(), 0.02)) << "below the block";
}

// A photo's worth of pixels none like its neighbours, from `seed`.
ui::Image speckledPhoto(int width, int height, std::uint32_t seed) {
    ui::ImageContext photo({double(width), double(height)}, true, 1);
    ui::GraphicsContext& ctx = photo.context();
    for (int y = 0; y < height; y += 3)
        for (int x = 0; x < width; x += 3) {
            seed = seed * 1664525u + 1013904223u;
            ctx.setFillColor(ui::Color::rgb255(int(seed >> 24), int((seed >> 16) & 0xff), int((seed >> 8) & 0xff)));
            ctx.fillRect(ui::Rect{double(x), double(y), 3, 3});
        }
    return photo.image();
}

// `area` of the page as a frame at `scale` draws it.
ui::Image framed(ui::internal::PageDocument& document, const ui::Rect& area, double scale = 2) {
    auto ctx = ui::GraphicsContext::bitmap(area.size, scale);
    ctx->translate(-area.x(), -area.y());
    document.draw(*ctx, area);
    return ctx->image();
}

// Runs what was queued in the background and what it handed back, until nothing is left.
void settleBackground() {
    do foundation::RunLoop::main().runUntilIdle();
    while (foundation::BackgroundQueue::runPending() > 0);
}

// A photo far larger than it shows, below the screen: the copies it is drawn from are made on
// the background queue after the frame above, and the frame that scrolls onto it draws what a
// frame making them itself draws. What was made of a picture since replaced, or for a page
// since gone, is never used.
TEST_F(PageDocumentTest, APhotoBelowTheScreenIsShrunkAheadAsItsFrameWouldShrinkIt) {
    const std::string page =
        "<body style=\"margin:0;background:#fff\"><div style=\"height:600px\"></div><img src=\"p.png\" "
        "width=\"100\"></body>";
    const std::string url = "http://127.0.0.1/p.png";
    const ui::Rect top{0, 0, 320, 480}, below{0, 500, 320, 480};
    auto opened = [&](const ui::Image& photo) {
        auto document = std::make_unique<ui::internal::PageDocument>(page, "http://127.0.0.1/", nullptr);
        document->setImage(url, photo);
        document->layout({320, 480});
        return document;
    };
    auto frame = [](ui::internal::PageDocument& document, const ui::Rect& area) { return framed(document, area); };
    auto runBackground = settleBackground;
    // 1,000 x 750 pixels shown 200 x 150 at scale 2: halved twice, then filtered to size.
    const ui::Image first = speckledPhoto(1000, 750, 1), second = speckledPhoto(1000, 750, 2);
    const ui::Image firstAtOnce = frame(*opened(first), below), secondAtOnce = frame(*opened(second), below);
    ASSERT_GT(largestDifference(firstAtOnce, secondAtOnce), 40);
    runBackground();

    auto document = opened(first);
    frame(*document, top);
    EXPECT_EQ(foundation::BackgroundQueue::pendingCount(), 1u) << "the photo below is being made ready";
    runBackground();
    EXPECT_EQ(largestDifference(frame(*document, below), firstAtOnce), 0);

    document = opened(first);
    frame(*document, top);
    document->setImage(url, second);
    runBackground();
    EXPECT_EQ(largestDifference(frame(*document, below), secondAtOnce), 0) << "made ahead of the picture replaced";
    document->setImage(url, first);
    EXPECT_EQ(largestDifference(frame(*document, below), firstAtOnce), 0) << "made by a frame of the picture replaced";

    document = opened(first);
    frame(*document, top);
    document.reset();
    ASSERT_EQ(foundation::BackgroundQueue::runPending(), 1u);
    EXPECT_EQ(foundation::RunLoop::main().runUntilIdle(), 0u) << "nothing made for a page gone";
}

// A tap on a page whose text has a pressed look records the page again on its next frame: the
// photos below go on being made ready meanwhile, one after another.
TEST_F(PageDocumentTest, ATapOnThePageKeepsItsPhotosBeingMadeReady) {
    auto document = std::make_unique<ui::internal::PageDocument>(
        "<style>p:active{color:red}</style><body style=\"margin:0;background:#fff\"><p style=\"height:40px\">words <a "
        "href=\"x.html\">"
        "more</a></p><div style=\"height:600px\"></div><img src=\"a.png\" width=\"120\"><div "
        "style=\"height:600px\"></div><img src=\"b.png\" width=\"110\"></body>",
        "http://127.0.0.1/", nullptr);
    document->setImage("http://127.0.0.1/a.png", speckledPhoto(1200, 900, 5));
    document->setImage("http://127.0.0.1/b.png", speckledPhoto(1200, 900, 6));
    document->layout({320, 480});
    framed(*document, {0, 0, 320, 480});
    ASSERT_EQ(foundation::BackgroundQueue::pendingCount(), 1u) << "the first photo below is being made ready";
    for (double y : {5.0, 15.0, 25.0, 35.0}) EXPECT_FALSE(document->linkAt({8, y}).has_value());
    ASSERT_EQ(foundation::BackgroundQueue::runPending(), 1u);
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(foundation::BackgroundQueue::pendingCount(), 1u) << "the second photo is made ready after the tap";
    settleBackground();
}

// A layout or a scale that draws a photo at another size, while its copy is made ahead or
// after copies of the old size were made: what was made for the old size takes no room from
// the sizes now drawn, and the photo shows as on a page opened at the new size.
TEST_F(PageDocumentTest, ACopyOfASizeNoLongerDrawnTakesNoRoom) {
    const std::string plain =
        "<body style=\"margin:0;background:#fff\"><div style=\"height:1200px\"></div><img src=\"p.png\" "
        "style=\"width:100%\"></body>";
    // A picture that arrives in the next column narrows the photo's.
    const std::string table =
        "<body style=\"margin:0;background:#fff\"><table cellspacing=\"0\" cellpadding=\"0\" "
        "style=\"width:100%\"><tr><td><img src=\"late.png\"></td><td style=\"width:100%\">"
        "<div style=\"height:1200px\"></div><img src=\"p.png\" style=\"width:100%\"></td></tr></table></body>";
    enum Road {
        MadeAhead,            // the job planned before the change answers after the next frame
        AnsweredBeforeFrame,  // ... and before it
        DrawnBefore,          // the old size's copies were made by a frame of the photo
    };
    struct Case {
        const char* name;
        const std::string& page;
        double widthBefore, widthAfter, scaleBefore, scaleAfter;
        bool lateArrives;
        Road road;
    } const cases[] = {
        {"a narrower window", plain, 700, 460, 2, 2, false, MadeAhead},
        {"a narrower window, the copy answering before its frame", plain, 700, 460, 2, 2, false, AnsweredBeforeFrame},
        {"a picture that arrives beside it", table, 720, 720, 2, 2, true, MadeAhead},
        {"another scale", plain, 700, 700, 2, 1.5, false, MadeAhead},
        {"another scale, the old size drawn first", plain, 700, 700, 2, 1.5, false, DrawnBefore},
    };
    const std::string url = "http://127.0.0.1/p.png", lateUrl = "http://127.0.0.1/late.png";
    const ui::Image photo = speckledPhoto(3000, 2250, 3), late = speckledPhoto(240, 100, 4);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto opened = [&](double width, bool withLate) {
            auto document = std::make_unique<ui::internal::PageDocument>(k.page, "http://127.0.0.1/", nullptr);
            document->setImage(url, photo);
            if (withLate) document->setImage(lateUrl, late);
            document->layout({width, 480});
            return document;
        };
        const ui::Rect top{0, 0, k.widthAfter, 480}, below{0, 1200, k.widthAfter, 480};
        const ui::Image reference = framed(*opened(k.widthAfter, k.lateArrives), below, k.scaleAfter);
        settleBackground();

        auto document = opened(k.widthBefore, false);
        if (k.road == DrawnBefore) {
            framed(*document, {0, 1200, k.widthBefore, 480}, k.scaleBefore);
            settleBackground();
        } else {
            framed(*document, {0, 0, k.widthBefore, 480}, k.scaleBefore);
            ASSERT_EQ(foundation::BackgroundQueue::pendingCount(), 1u) << "the photo below is being made ready";
        }
        if (k.lateArrives) document->setImage(lateUrl, late);
        if (k.widthAfter != k.widthBefore || k.lateArrives) document->layout({k.widthAfter, 480});
        if (k.road == AnsweredBeforeFrame) {
            foundation::BackgroundQueue::runPending();
            foundation::RunLoop::main().runUntilIdle();
        }
        framed(*document, top, k.scaleAfter);
        settleBackground();
        EXPECT_EQ(largestDifference(framed(*document, below, k.scaleAfter), reference), 0);
        settleBackground();
    }
}

// Blocks laid one over another over the whole screen: what the last opaque one covers is
// not painted, so thousands of them cost the frame what the top one does; see-through ones
// show what is under them, within the area a frame may paint.
TEST_F(PageDocumentTest, BlocksOverOneAnotherPaintOnlyWhatShows) {
    auto stacked = [](const std::vector<std::string>& backgrounds) {
        std::string page = "<style>div{position:absolute;left:0;top:0;width:100%;height:2400px}</style><body>";
        for (const std::string& background : backgrounds) page += "<div style=\"background:" + background + "\"></div>";
        return page;
    };
    std::vector<std::string> layers;
    for (int i = 0; i < 1000; ++i) layers.push_back(i % 2 ? "#e03030" : "url(a.png)");
    layers.push_back("#20a040");
    auto opaque = laidOut(stacked(layers));
    opaque->setImage("http://127.0.0.1/a.png", ui::Image::filled({2, 2}, ui::Color::rgb255(40, 40, 200), 1));
    auto ctx = ui::GraphicsContext::bitmap({320, 480}, 2);
    opaque->draw(*ctx, ui::Rect{0, 0, 320, 480});
    EXPECT_EQ(opaque->lastFrameOperations(), 1u) << "the top block alone";
    EXPECT_TRUE(ctx->image().pixelAt(300, 700).nearlyEquals(ui::Color::rgb255(32, 160, 64), 0.01));

    // A see-through block over the one under it: both show, blended as painting each does.
    layers.back() = "rgba(32,160,64,0.4)";
    auto seeThrough = laidOut(stacked(layers));
    seeThrough->setImage("http://127.0.0.1/a.png", ui::Image::filled({2, 2}, ui::Color::rgb255(40, 40, 200), 1));
    seeThrough->draw(*ctx, ui::Rect{0, 0, 320, 480});
    EXPECT_EQ(seeThrough->lastFrameOperations(), 2u);
    auto reference = ui::GraphicsContext::bitmap({4, 4}, 1);
    reference->fillRect(ui::Rect{0, 0, 4, 4}, ui::Color::rgb255(224, 48, 48));
    reference->fillRect(ui::Rect{0, 0, 4, 4}, ui::Color::rgb255(32, 160, 64, 0.4));
    EXPECT_TRUE(ctx->image().pixelAt(300, 700).nearlyEquals(reference->image().pixelAt(1, 1)));

    // Nearly two thousand see-through blocks (as many as a page holds): the frame paints the
    // area it may, and stops.
    auto veils = laidOut(stacked(std::vector<std::string>(1990, "rgba(40,120,200,0.02)")));
    veils->draw(*ctx, ui::Rect{0, 0, 320, 480});
    EXPECT_LE(veils->lastFrameOperations(), 18u);
    EXPECT_GE(veils->lastFrameOperations(), 15u);
}

// Pieces left out under others and pieces clipped to the rectangle redrawn leave the very
// pixels that painting every piece of the whole page gives: blocks on edges that fall
// between pixels (scale 1.5, moved a quarter point), one over another, see-through and
// opaque, inside a clip; and a page of text, borders, markers, pictures and a tall block
// drawn whole or in strips, as scrolling redraws it.
TEST_F(PageDocumentTest, WhatAFrameLeavesOutOrClipsChangesNoPixel) {
    struct Block {
        ui::Rect rect;
        ui::Color color;
        std::string css;
    };
    const std::vector<Block> blocks = {
        {{5, 5, 40, 41}, ui::Color::rgb255(220, 30, 30), "#dc1e1e"},
        {{5, 5, 40, 41}, ui::Color::rgb255(30, 30, 220), "#1e1edc"},  // over the one before, edge on edge
        {{61, 5, 39, 40}, ui::Color::rgb255(30, 200, 30), "#1ec81e"},
        {{59, 3, 44, 45}, ui::Color::rgb255(230, 200, 20), "#e6c814"},  // hides the one before
        {{5, 61, 41, 40}, ui::Color::rgb255(220, 30, 30), "#dc1e1e"},
        {{5, 61, 41, 40}, ui::Color::rgb255(30, 30, 220, 0.4), "rgba(30,30,220,0.4)"},
        {{61, 61, 40, 40}, ui::Color::rgb255(90, 90, 90), "#5a5a5a"},
        {{62, 62, 37, 37}, ui::Color::rgb255(250, 250, 250), "#fafafa"},
    };
    std::string page = "<body style=\"margin:0\">";
    for (const Block& b : blocks)
        page += "<div style=\"position:absolute;left:" + std::to_string(int(b.rect.x())) +
                "px;top:" + std::to_string(int(b.rect.y())) + "px;width:" + std::to_string(int(b.rect.width())) +
                "px;height:" + std::to_string(int(b.rect.height())) + "px;background:" + b.css + "\"></div>";
    auto document = laidOut(page);
    auto framed = [](double scale) {
        auto ctx = ui::GraphicsContext::bitmap({110, 110}, scale);
        ctx->fillRect(ui::Rect{0, 0, 110, 110}, ui::Color::white());
        ctx->translate(0.25, 0.25);
        return ctx;
    };
    for (double scale : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(scale);
        auto drawn = framed(scale), reference = framed(scale);
        document->draw(*drawn, ui::Rect{0, 0, 110, 110});
        for (const Block& b : blocks) reference->fillRect(b.rect, b.color);
        EXPECT_EQ(largestDifference(drawn->image(), reference->image()), 0);
        EXPECT_EQ(document->lastFrameOperations(), blocks.size())
            << "the page's white and the blocks but the green one";
    }

    std::string article = "<body style=\"background:#fdfdf5\"><h1>通知</h1>";
    for (int i = 0; i < 40; ++i) {
        article += "<p style=\"border-bottom:1px solid #ccc\">第 " + std::to_string(i) +
                   " 段：<b>孩子们</b>需要带好<a href=\"/x\">水杯</a>和雨具，<i>准时</i>到校。</p>";
        if (i % 10 == 3)
            article +=
                "<ul><li>学生证</li><li>运动鞋</li></ul><div style=\"width:60px;height:30px;"
                "background:url(a.png) repeat-x;border-radius:6px\"></div><img src=\"a.png\" width=40 height=20>";
        if (i == 20)
            article +=
                "<div style=\"height:700px;background:rgba(0,0,200,0.1);overflow:hidden\"><p "
                "style=\"margin-top:650px\">被裁掉的一段文字，被裁掉的一段文字，被裁掉的一段文字。</p></div>";
    }
    auto long_ = laidOut(article);
    long_->setImage("http://127.0.0.1/a.png", halvesPicture(24));
    const ui::Size size = long_->layout({320, 480});
    ASSERT_GT(size.height, 2000);
    const ui::Rect all{0, 0, 320, size.height};
    auto whole = ui::GraphicsContext::bitmap(all.size, 2);
    long_->draw(*whole, all);
    const ui::Image expected = whole->image();
    for (double strip : {7.5, 64.0, 300.0}) {
        SCOPED_TRACE(strip);
        auto pieces = ui::GraphicsContext::bitmap(all.size, 2);
        for (double y = 0; y < all.height(); y += strip) {
            const ui::Rect rect{0, y, 320, std::min(strip, all.height() - y)};
            pieces->saveGState();
            pieces->clipToRect(rect);
            long_->draw(*pieces, rect);
            pieces->restoreGState();
        }
        EXPECT_EQ(largestDifference(pieces->image(), expected), 0);
    }
}

// An opaque picture of `width` x `height` pixels, every pixel its own colour.
ui::Image pixelPicture(int width, int height) {
    ui::ImageContext picture({double(width), double(height)}, true, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            picture.context().setFillColor(ui::Color::rgb255((x * 40) % 256, (y * 70) % 256, ((x + y) * 30) % 256));
            picture.context().fillRect(ui::Rect{double(x), double(y), 1, 1});
        }
    return picture.image();
}

// Pages of pieces over one another, each drawn as a frame draws it (leaving out what a later
// opaque piece hides, clipping to the rectangle) and as painting every piece draws it: a
// context a hair short of full alpha hides nothing, and its fills, words and repeated tiles
// come out the same (a picture drawn once is blended through a group there). The same pixels at every scale, with edges
// between pixels, after a layout at another width, and drawn in strips as scrolling redraws it. Among them a word whose
// stacked marks reach far above and below its line, under a box over the line alone: a frame met by the marks alone
// drew nothing of them, and the box hid the whole word.
TEST_F(PageDocumentTest, WhatAFrameLeavesOutChangesNoPixelOfWhatEveryPiecePaints) {
    const std::string marks =
        "Z\u0351\u0357\u036b\u0344\u0312\u0303\u033e\u0346\u0351\u0310\u0346\u0352\u0308\u0301\u0357\u0311"
        "\u036a\u0313\u0351\u0302\u034a\u0313\u0357\u0350\u0315\u0361\u0358\u0322\u0327\u0321\u0328\u0329\u0316"
        "\u0326\u0331\u0332\u0320\u031e\u032a\u0355\u0333\u0324\u031e\u0319\u0329\u0325\u0323\u0330\u0355";
    const std::string at = "position:absolute;";
    struct Case {
        const char* name;
        std::string page;
    };
    const std::vector<Case> cases = {
        {"round corners over a box",
         "<div style=\"background:#3050c0;height:100px;padding:5px\"><div style=\"background:#e03030;"
         "border-radius:20px;height:40px\"></div><div style=\"background:url(o.png);border-radius:20px;height:40px\">"
         "</div></div>"},
        {"borders",
         "<div style=\"background:#3050c0;border:7px dashed rgba(200,0,0,0.5);height:60px\"><div "
         "style=\"border:3px solid #0a0;height:20px\"></div></div>"},
        {"tiles at half their picture and just under",
         "<div style=\"background:#e03030;height:110px\"><div style=\"height:50px;background:url(p32.png);"
         "background-size:8px 8px\"></div><div style=\"height:50px;background:url(p33.png);background-size:8px 8px\">"
         "</div></div>"},
        {"a band of tiles off the pixels",
         "<div style=\"background:#e03030;height:60px\"><div style=\"height:50px;background:url(p33.png) repeat-x 0 "
         "9px;background-size:10px 11px\"></div></div>"},
        {"above and left of the page",
         "<div style=\"" + at +
             "left:-30px;top:-50px;width:200px;height:120px;background:#208020\"></div><div style=\"" + at +
             "left:-10px;top:-20px;width:100px;height:70px;background:url(o.png)\"></div><p>字</p>"},
        {"words under a box", "<p style=\"font-size:20px\">孩子们需要带好水杯和雨具</p><div style=\"" + at +
                                  "left:30px;top:10px;width:100px;height:25px;background:#fafafa\"></div>"},
        {"marks stacked past the line, under a box over the line",
         "<p style=\"margin:0;padding-top:70px;font-size:16px;line-height:20px\">" + marks + " " + marks +
             "</p><div style=\"" + at + "left:0;top:54px;width:100%;height:52px;background:#fafafa\"></div>"},
        {"a clipped block",
         "<div style=\"height:40px;overflow:hidden;background:#3050c0\"><div style=\"height:200px;"
         "background:#e03030;margin-top:10px\"></div></div><div style=\"background:url(o.png);"
         "height:30px\"></div>"},
        {"lists",
         "<ul style=\"background:#eee\"><li>一</li><li style=\"list-style-image:url(o.png)\">二</li></ul>"
         "<ol><li>三</li></ol>"},
    };
    const std::vector<std::pair<std::string, ui::Image>> pictures = {
        {"o.png", pixelPicture(4, 4)}, {"p32.png", pixelPicture(32, 32)}, {"p33.png", pixelPicture(33, 33)}};
    const ui::Rect frame{0, 0, 320, 200};
    for (const Case& c : cases) {
        ui::internal::PageDocument document("<body style=\"margin:3px;background:#fff\">" + c.page, "http://127.0.0.1/",
                                            nullptr);
        document.layout({320, 480});
        for (const auto& [name, picture] : pictures) document.setImage("http://127.0.0.1/" + name, picture);
        for (double width : {320.0, 211.0}) {
            document.layout({width, 480});
            for (double scale : {1.0, 1.5, 2.0}) {
                SCOPED_TRACE(std::string(c.name) + ", width " + std::to_string(width) + ", scale " +
                             std::to_string(scale));
                // Moved a quarter point: edges between pixels. In strips on whole pixels, as a
                // scroll redraws them.
                auto draw = [&](bool everyPiece, double strip, double shift) {
                    auto ctx = ui::GraphicsContext::bitmap(frame.size, scale);
                    ctx->translate(shift, shift);
                    if (everyPiece) ctx->setAlpha(0.9999999);
                    for (double y = 0; y < frame.height(); y += strip) {
                        const ui::Rect rect{0, y, frame.width(), std::min(strip, frame.height() - y)};
                        ctx->saveGState();
                        ctx->clipToRect(rect);
                        document.draw(*ctx, rect);
                        ctx->restoreGState();
                    }
                    return ctx->image();
                };
                EXPECT_EQ(largestDifference(draw(false, frame.height(), 0.25), draw(true, frame.height(), 0.25)), 0);
                if (scale == 2.0) {
                    EXPECT_EQ(largestDifference(draw(false, 7.5, 0), draw(true, frame.height(), 0)), 0);
                }
            }
        }
    }
}

// Reading makes an element of each word and space of a page's text, which cost more than
// laying them out: a page of more words than its budget shows as many as fit.
TEST_F(PageDocumentTest, APageOfMoreWordsThanItsBudgetShowsItsStart) {
    ui::internal::PageDocument::setBudget({.textPieces = 1000});
    auto words = [](int count) {
        std::string page = "<p>";
        for (int i = 0; i < count; ++i) page += "w" + std::to_string(i % 97) + " ";
        return page;
    };
    EXPECT_FALSE(laidOut(words(450))->refused());
    // A long word counts by the pieces it is laid out in.
    for (const std::string& page : {words(600), std::string(1200, 'x') + words(400) + "<p>" + words(200)}) {
        auto start = laidOut(page);
        EXPECT_FALSE(start->refused());
        EXPECT_GT(start->size().height, 200) << "words, not the notice";
        ui::internal::PageDocument::setBudget({});
        EXPECT_LT(start->size().height, laidOut(page)->size().height);
        ui::internal::PageDocument::setBudget({.textPieces = 1000});
    }
}

// Tables each in a cell of the one around it, two columns to a table, `depth` deep, the words
// of the innermost cell in red.
std::string nestedTables(int depth) {
    std::string page = "<html><head><title>课程表</title></head><body><h1>本学期课程安排</h1>";
    for (int level = 1; level <= depth; ++level)
        page += "<table border=\"1\" cellpadding=\"3\" width=\"100%\"><tr><th>第 " + std::to_string(level) +
                " 层</th><th>说明</th></tr><tr><td>周一到周五的课程，请家长留意孩子的作息。</td><td>";
    page += "<span style=\"color:#ff0000\">最里面的一格：放学时间下午四点半。</span>";
    for (int level = 1; level <= depth; ++level) page += "</td></tr></table>";
    return page + "</body></html>";
}

// Where the page, drawn whole at one pixel a point, has pixels of `color`.
ui::Rect inkOf(ui::internal::PageDocument& document, const ui::Color& color) {
    const ui::Size size = document.size();
    auto ctx = ui::GraphicsContext::bitmap(size, 1);
    document.draw(*ctx, ui::Rect{{0, 0}, size});
    const ui::Image picture = ctx->image();
    int left = picture.pixelWidth(), top = picture.pixelHeight(), right = -1, bottom = -1;
    for (int y = 0; y < picture.pixelHeight(); ++y)
        for (int x = 0; x < picture.pixelWidth(); ++x)
            if (picture.pixelAt(x, y).nearlyEquals(color, 0.02)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    if (right < 0) return ui::Rect{};
    return ui::Rect{double(left), double(top), double(right - left + 1), double(bottom - top + 1)};
}

// A table lays each cell out three times (twice to measure it): tables within tables cost
// three times as much a level, and a page of 3 KB ten tables deep held the main loop for a
// second, then showed only its heading, cut; its innermost cells, each half of the one around
// it, laid their words out one a line. Tables within the cells of tables two deep are laid out
// as blocks: such pages show whole, within the page's width, the innermost words a few to a
// line, at a cost that no longer grows with the depth (the budget counts the work, the same on
// every machine).
TEST_F(PageDocumentTest, TablesWithinTablesShowWholeWithRoomForTheirWords) {
    const ui::Color red = ui::Color::rgb255(255, 0, 0);
    std::string cells = "<style>div{display:table-cell}</style>";
    for (int i = 0; i < 40; ++i) cells += "<div>";
    cells += "<span style=\"color:#ff0000\">最里面的一格：放学时间下午四点半。</span>";
    struct Case {
        const char* name;
        std::string page;
    };
    const Case cases[] = {
        {"tables 5 deep", nestedTables(5)},
        {"tables 8 deep", nestedTables(8)},
        {"tables 10 deep", nestedTables(10)},
        {"cells 40 deep that a style sheet makes", cells},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Laid out three times a level, ten levels took 3^10 times the innermost cell's work.
        ui::internal::PageDocument::setBudget({.layoutSteps = 6000});
        auto document = laidOut(c.page);
        EXPECT_FALSE(document->refused());
        EXPECT_EQ(document->size().width, 320);
        const ui::Rect innermost = inkOf(*document, red);
        ASSERT_FALSE(innermost.isEmpty()) << "the innermost cell shows";
        EXPECT_LE(innermost.maxX(), 320);
        // 17 characters, a few to a line, not one.
        EXPECT_GE(innermost.width(), 56);
        EXPECT_LE(innermost.height(), 150);
    }
}

// Tables each of two cells and a third holding the next, `depth` deep, the cells' words
// "A<level>" and "B<level>".
std::string tablesOfTwoWords(int depth) {
    std::string page;
    for (int level = 1; level <= depth; ++level)
        page += "<table border=\"1\"><tr><td>A" + std::to_string(level) + "</td><td>B" + std::to_string(level) +
                "</td><td>";
    page += "end";
    for (int level = 1; level <= depth; ++level) page += "</td></tr></table>";
    return page;
}

// Past the reader's depth the tags go and the text stays: the words of neighbouring cells ran
// together ("A12B12A13B13end"), twelve tables deep and more. What blocks held stays apart, the
// renderer given each cell's words as words of their own.
TEST_F(PageDocumentTest, CellsTooDeepForTheirTagsKeepTheirWordsApart) {
    for (int depth : {12, 20, 40}) {
        SCOPED_TRACE(depth);
        const std::string html = ui::internal::boundedHtml(tablesOfTwoWords(depth));
        std::string text;
        bool inTag = false;
        for (char c : html) {
            if (c == '<') inTag = true;
            text += inTag ? ' ' : c;
            if (c == '>') inTag = false;
        }
        std::vector<std::string> words;
        ui::internal::splitPageText(
            text, [&](const std::string& word) { words.push_back(word); }, [](const std::string&) {});
        std::vector<std::string> expected;
        for (int level = 1; level <= depth; ++level)
            expected.insert(expected.end(), {"A" + std::to_string(level), "B" + std::to_string(level)});
        expected.push_back("end");
        EXPECT_EQ(words, expected);
        auto document = laidOut(tablesOfTwoWords(depth));
        EXPECT_FALSE(document->refused());
        EXPECT_EQ(document->size().width, 320);
    }
}

// Pictures of the page as it shows, a screen at a time from the top: what it shows, and
// where.
std::vector<ui::Image::Bytes> screensOf(ui::internal::PageDocument& document) {
    std::vector<ui::Image::Bytes> screens;
    for (double top = 0; top < document.size().height; top += 480) {
        auto ctx = ui::GraphicsContext::bitmap({320, 480}, 1);
        ctx->translate(0, -top);
        document.draw(*ctx, ui::Rect{0, top, 320, 480});
        screens.push_back(ctx->image().pngData());
    }
    return screens;
}

// What a page shows is counted in work, never timed: under load a deadline on the clock cut a
// page of 402 KB of mixed scripts to its first paragraph and 30 tables 40 deep side by side to
// the first. Each is read while the loop's clock stands still
// (as fast as can be) and again on the real clock with every processor kept busy: the same
// shows, screen for screen.
TEST_F(PageDocumentTest, APageShowsTheSameOnABusyMachineAsOnAQuietOne) {
    const auto mixedScripts = [](std::size_t bytes) {
        static const char* const kParts[] = {"家长您好，本周五下午三点召开家长会。",
                                             "The library opens on Saturday. ",
                                             "مرحبا بكم في المدرسة ",
                                             "สวัสดีครับ ผู้ปกครอง ",
                                             "नमस्ते अभिभावक ",
                                             "안녕하세요 학부모님 ",
                                             "😀🎉👍🏽 ",
                                             "\U00012000\U00012001 "};
        std::string page = "<html><body>";
        for (int i = 0; page.size() < bytes; ++i) {
            page += "<p>" + std::to_string(i) + " ";
            for (int k = 0; k < 8; ++k) page += kParts[(i + k * 3) % 8];
            page += "</p>";
        }
        return page + "</body></html>";
    };
    std::string siblings;
    for (int i = 0; i < 30; ++i) siblings += tablesOfTwoWords(40);
    // Tables 5 deep of 2 x 2 cells, a table in every cell: read again and again, each reading
    // given up before it styles its elements once its tables tell it cannot fit.
    const std::function<std::string(int)> tableInEveryCell = [&](int level) -> std::string {
        if (level == 0) return "<p>家长您好，本周五下午三点召开家长会。</p>";
        const std::string row =
            "<tr><td>" + tableInEveryCell(level - 1) + "</td><td>" + tableInEveryCell(level - 1) + "</td></tr>";
        return "<table border=\"1\">" + row + row + "</table>";
    };
    struct Case {
        const char* name;
        std::string page;
    };
    const Case cases[] = {
        {"402 KB of mixed scripts", mixedScripts(402u << 10)},
        {"30 tables 40 deep side by side", siblings},
        {"tables 5 deep, a table in every cell", tableInEveryCell(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto quiet = laidOut(c.page);
        EXPECT_FALSE(quiet->refused());

        foundation::test::RunLoopAccess::reset();  // the real clock
        std::atomic<bool> done{false};
        std::vector<std::thread> busy;
        for (unsigned k = 0; k < std::max(2u, std::thread::hardware_concurrency()); ++k)
            busy.emplace_back([&done] {
                while (!done.load(std::memory_order_relaxed)) {
                }
            });
        auto loaded = laidOut(c.page);
        done = true;
        for (std::thread& t : busy) t.join();
        foundation::RunLoop::main().useManualClock();

        EXPECT_EQ(loaded->refused(), quiet->refused());
        ASSERT_EQ(loaded->size().height, quiet->size().height);
        EXPECT_TRUE(screensOf(*loaded) == screensOf(*quiet));
    }
}

// Tables draw the borders their page asks for: the border attribute draws the table's and its
// cells' in grey (none where it is 0), a style sheet's in its colour, in either border model.
TEST_F(PageDocumentTest, TablesDrawTheBordersThePageAsksFor) {
    const ui::Color grey = ui::Color::rgb255(128, 128, 128), blue = ui::Color::rgb255(0, 0, 255);
    // The grey pixels of the table's left edge (the body's margin is 8 points) and its first
    // cell's (past the table's border and the 2 points between cells): words never reach them.
    const auto greyEdges = [&](ui::internal::PageDocument& document) {
        auto ctx = ui::GraphicsContext::bitmap({320, 200}, 1);
        document.draw(*ctx, ui::Rect{0, 0, 320, 200});
        const ui::Image picture = ctx->image();
        int count = 0;
        for (int y = 0; y < 200; ++y)
            for (int x : {8, 11}) count += picture.pixelAt(x, y).nearlyEquals(grey, 0.02) ? 1 : 0;
        return count;
    };
    struct Case {
        const char* page;
        bool grey, blue;
    };
    const Case cases[] = {
        {"<table border=\"1\"><tr><td>一</td><td>二</td></tr><tr><td>三</td><td>四</td></tr></table>", true, false},
        {"<table border><tr><td>一</td></tr></table>", true, false},
        {"<table border=\"0\"><tr><td>一</td><td>二</td></tr></table>", false, false},
        {"<table><tr><td>一</td><td>二</td></tr></table>", false, false},
        {"<style>td{border:1px solid #0000ff}</style><table><tr><td>一</td><td>二</td></tr></table>", false, true},
        {"<table style=\"border:2px solid #0000ff\"><tr><td>一</td></tr></table>", false, true},
        {"<style>table{border-collapse:collapse} td{border:1px solid #0000ff}</style>"
         "<table><tr><td>一</td><td>二</td></tr></table>",
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        auto document = laidOut(c.page);
        // Both edges, each as tall as a line of words at least.
        if (c.grey) EXPECT_GE(greyEdges(*document), 2 * 16);
        else EXPECT_EQ(greyEdges(*document), 0);
        const ui::Rect lines = inkOf(*document, blue);
        EXPECT_EQ(!lines.isEmpty(), c.blue);
        if (c.blue) {
            EXPECT_GE(lines.height(), 16);
            EXPECT_GE(lines.width(), 16);
        }
    }
    // A heading cell's words stand in its middle, with or without borders.
    for (const char* border : {"", " border=\"1\""}) {
        auto headed = laidOut(std::string("<table width=\"100%\"") + border +
                              "><tr><th style=\"color:#0000ff\">说明</th></tr><tr><td>一</td></tr></table>");
        EXPECT_NEAR(inkOf(*headed, blue).midX(), 160, 8) << border;
    }
}

// A word longer than a line holds (a link of 5,000 characters) breaks where it reaches the
// page's edge, in a paragraph or a cell, and what follows it shows: whole, it ran off the
// page's right edge, and a word past 2 KB cut the page there.
TEST_F(PageDocumentTest, AWordLongerThanTheLineBreaksAtThePagesEdge) {
    const ui::Color red = ui::Color::rgb255(255, 0, 0);
    const std::string link = "http://example.com/" + std::string(5000, 'a');
    const std::string after = "<p style=\"color:#ff0000\">报名截止到本周五。</p>";
    for (const std::string& page : {"<p>报名表：" + link + "</p>" + after,
                                    "<table border=\"1\"><tr><td>" + link + "</td><td>右边</td></tr></table>" + after,
                                    "<h1>" + link + "</h1>" + after}) {
        SCOPED_TRACE(page.substr(0, 40));
        EXPECT_EQ(ui::internal::boundedHtml(page).find(ui::internal::kPageCutNote), std::string::npos);
        auto document = laidOut(page);
        EXPECT_FALSE(document->refused());
        EXPECT_EQ(document->size().width, 320);
        EXPECT_GT(document->size().height, 1000) << "the link's lines";
        EXPECT_FALSE(inkOf(*document, red).isEmpty()) << "what follows the link";
    }
}

// A word of more characters than a line can hold goes in pieces of a few characters, a
// character and its marks never apart; shorter words stay whole.
TEST(PageTextTest, ALongWordGoesInPiecesOfWholeCharacters) {
    const auto wordsOf = [](const std::string& text) {
        std::vector<std::string> words;
        ui::internal::splitPageText(
            text, [&](const std::string& w) { words.push_back(w); }, [](const std::string&) {});
        return words;
    };
    const std::string longest(ui::internal::HtmlBounds::kLongWordCharacters, 'a');
    EXPECT_EQ(wordsOf(longest + " ok"), (std::vector<std::string>{longest, "ok"}));
    EXPECT_EQ(wordsOf(std::string(30, 'b')),
              (std::vector<std::string>{"bbbb", "bbbb", "bbbb", "bbbb", "bbbb", "bbbb", "bbbb", "bb"}));
    std::string marked;
    for (int i = 0; i < 26; ++i) marked += "e\u0301\u0323";
    const std::vector<std::string> pieces = wordsOf(marked);
    ASSERT_EQ(pieces.size(), 7u);
    EXPECT_EQ(pieces.front(), "e\u0301\u0323e\u0301\u0323e\u0301\u0323e\u0301\u0323");
    EXPECT_EQ(pieces.back(), "e\u0301\u0323e\u0301\u0323");
}

}  // namespace
