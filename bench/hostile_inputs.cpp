// Hostile pages and texts on the app's own roads: the main loop's longest turn while each opens.
//
// Each case opens as a person meets it, in the app's window put on the screen
// (bench/ShownFrames.h: an X display, its own Xvfb when $DISPLAY is unset), its data from a
// stub server on 127.0.0.1 and the signed-in user a parent:
// - web pages in the kit's web screen, pushed the way the terms, a circle's links and the
//   banners push it: a table of 1,000 x 1,000 cells (10 MB, past what the app reads of a page),
//   a table of one row of 100,000 cells (1 MB), 20,000 nested lists, 384 KB of short words (the
//   most text the page reader keeps), and beside them an ordinary article of 150 KB (headings,
//   paragraphs, links, lists); and pages whose text Pango breaks or shapes otherwise than its
//   spaces tell: letters under 300 stacked marks each, one word of 380 KB, "&amp;" 100,000
//   times, 380 KB of hyphens, letters between hyphens and between soft hyphens, and 380 KB of
//   ideographs of four bytes (from U+20000, which no font here holds); tables each in a cell
//   of the one around it (two columns to a table, 5, 8 and 10 deep; rows of three cells, 40
//   deep), tables 3 deep of 3 x 3 cells and 5 deep of 2 x 2 cells with a table in every cell,
//   10,000 line breaks in a row, a link of 5,000 characters without a place to break, 120 KB
//   and 402 KB of paragraphs mixing scripts, among them characters no font here holds, and 30
//   pages of tables 40 deep one after another;
// - the group chat screen opening on its newest page of ten messages: each of 2,000 families
//   (a man, a woman, a girl and a boy joined), each of 10,000 emoji, and ten from a sender whose
//   name is 100 KB, in the group's chat and in a chat with that user, titled with the name;
//   beside them ten ordinary messages;
// - labels that show 100 KB of Chinese from a reply, on the screens that hold them: a topic's
//   replies (GGDetailCommentTableViewCell), a circle's post (GGDetailView), its owners' notes in
//   the circle's intro (ZJCircleDescCell), the newest reply of each of more circles
//   (GGMoreCircleInformationCell, cut in its middle) and a quote card (GGR2ResponseView, cut in
//   its middle, on a screen of its own: no screen of the app holds one yet).
//
// The main loop runs as the app's does: a turn is one pump of what is due (posted work, the
// replies handed over, the timers) and then the frame the window draws if anything changed.
// From the push until the screen holds its page or its messages and the loop has had nothing
// to do for half a second, each turn's main-thread CPU is taken (and its wall time, printed
// beside it: on a shared machine a turn also waits for the processor). Each case runs once in
// every round, after a warm-up of the ordinary ones.
//
// Target: no turn over 100 ms of the main loop, in every case (the longest turn of each case,
// its median over the rounds). Usage: bench_hostile_inputs [--rounds N] [--case WORDS] (the cases
// whose name holds WORDS) [--pictures DIR] (each case's screen once shown, in the first round)
//
// Figures (before: a sanitised build, wall time): the 1,000 x 1,000 table held the loop 15.4 s
// in one turn, the row of 100,000 cells 5.6 s, the nested lists 4.4 s; the chat of families
// 11.3 s when it opened, of 10,000 emoji 2.3 s; the 100 KB name 1.3 s. This benchmark on the
// build before (1 round, main-thread CPU, a machine at load 18 on 8 cores): the article 104 ms,
// the 1,000 x 1,000 table 777 ms, the row 461 ms, the nested lists 3,042 ms, the words 119 ms;
// the families 631 ms, the emoji 361 ms, the sender's name 150 ms, the title 82 ms. After (pages
// cut at 2,000 elements, 12,000 words and spaces and their tags counted before parsing, items
// nested in lists counted as nested; bubbles cut at 1,000 characters; labels laying out what
// they show), medians of 3 rounds, 3 runs, the same machine: the article 30-43 ms, the tables
// 40-68 ms, the nested lists 3 ms, the words 36-58 ms, the families 58-60 ms, the emoji 20 ms,
// the names 8-14 ms.
// The pages of text Pango breaks otherwise, on that build (1 round, load 5-7 on 8 cores): the
// marks 160 ms, the word 357 ms, "&amp;" 61 ms, the hyphens 239 ms, letters between hyphens
// 112 ms and soft hyphens 81 ms, the ideographs 335 ms. After (pieces counted where Pango may
// break, words cut past 2 KB, letters under more than 16 marks, characters of four bytes
// counted by their bytes; words shaped once for the frames after), medians of 3 rounds, 3 runs,
// load 5-8 on 8 cores: the marks 13-18 ms, the word 20-28 ms, "&amp;" 12-20 ms, the hyphens
// 19-30 ms, letters between hyphens 21-33 ms and soft hyphens 21-33 ms, the ideographs
// 26-42 ms. The labels (before, as measured from outside: 63-150 ms for 100 KB without a line
// limit; after, at most 5,000 units each, the ends of the middle-cut ones): the replies 55-78 ms
// (ten rows of 5,000 units), the post 10-16 ms, the owners' notes 2-4 ms, the more circles
// 5-6 ms, the quote 1 ms.
// Tables within tables, a link without breaks and mixed scripts (release build, main-thread CPU,
// medians of 3 rounds, load 16-18 on 8 cores). Before (every table laying its cells out three
// times, half a second for a reading): tables 5 deep 9 ms, 8 deep 284 ms and 10 deep 272 ms (the
// 10 deep cut to its heading), the link 4 ms (cut at 2 KB), the mixed scripts 30 ms. After
// (tables within the cells of tables two deep laid out as blocks, words counted in layout steps,
// 70 ms for a reading): 6, 6 and 7 ms, all shown whole; 40 deep 42 ms, 3 deep of 3 x 3 cells
// 79 ms and 5 deep of 2 x 2 cells 94 ms (both cut to what fits); the link 7 ms, whole; the mixed
// scripts 21 ms.
// A budget of work counted instead of a deadline on the clock (release build, main-thread CPU,
// medians of 3 rounds). Before (70 ms a first reading, an eighth of it each reading again; load
// 27 on 8 cores): the article 36 ms, the 1,000 x 1,000 table 72 ms, the row 86 ms, the words
// 55 ms, tables 40 deep 44 ms, 3 deep of 3 x 3 cells 85 ms, 5 deep of 2 x 2 cells 89 ms, the
// mixed scripts 23 ms; under load a deadline cut 402 KB of mixed scripts to its first
// paragraph. After (60 ms of work counted, half of it a first reading; load 18-36): 38, 74,
// 110, 52, 43, 95 and 96 ms, the mixed scripts 32 ms; 402 KB of mixed scripts 40 ms, shown as
// far as the reader's 12,000 words and spaces on any machine; 30 tables 40 deep 77 ms.
// A reading that cannot fit given up before it styles its elements, told by its tags (release
// build, main-thread CPU). Before (each such reading made, styled and thrown away, up to four of
// them; 1 round, load 4): the 1,000 x 1,000 table 97 ms, the row 105 ms, tables 40 deep 38 ms,
// 3 deep of 3 x 3 cells 87 ms, 5 deep of 2 x 2 cells 93 ms (over 8 rounds at load 1-3: 60-79 ms
// in one run, 62-91 ms in another), 30 tables 40 deep 71 ms. After, min/median/max of 3 rounds
// in 3 runs, load 3-9, each page showing what it showed before: 25-44, 23-39, 10-17, 24-50,
// 25-27 and 25-39 ms; the 5 deep of 2 x 2 cells 26-40 ms over 5 more runs at load 9-12; 10,000
// line breaks in a row 23-36 ms.

#include <fmt/format.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/AppHome.h"
#include "bench/BenchSupport.h"
#include "bench/HostilePages.h"
#include "bench/ShownFrames.h"
#include "bench/ThreadCpu.h"
#include "campus/GGCircleDetailViewController.h"
#include "circles/GGGetMoreCircleViewController.h"
#include "circles/GGGroup2ListViewController.h"
#include "circles/GGGroupDetailViewController.h"
#include "circles/GGR2ResponseView.h"
#include "common/GGGroupChatItem.h"
#include "contacts/GGGroupChatViewController.h"
#include "core/GGTopicItem.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "kit/QVNavigationController.h"
#include "kit/QVScreenViewController.h"
#include "shell/GGAppDelegate.h"
#include "shell/ZJIntroViewController.h"
#include "tests/support/StubServer.h"
#include "tests/support/TestFixture.h"
#include "ui/Rendering.h"
#include "ui/WebView.h"
#include "ui/Window.h"
#include "widgets/WebViewScreen.h"

namespace {

using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

constexpr double kTurnTargetMs = 100;
constexpr double kQuietSeconds = 0.5;
constexpr double kCapSeconds = 120;

double wallNow() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// --- The pages ---

std::string repeated(const std::string& unit, int times);

std::string tablePage(int rows, int columns) {
    std::string page = "<html><body><table border=1>";
    for (int r = 0; r < rows; ++r) {
        page += "<tr>";
        for (int c = 0; c < columns; ++c) page += "<td>x</td>";
        page += "</tr>";
    }
    return page + "</table></body></html>";
}

std::string nestedLists(int depth) {
    std::string page = "<html><body>";
    for (int i = 0; i < depth; ++i) page += "<ul><li>";
    page += "最深的一项";
    for (int i = 0; i < depth; ++i) page += "</li></ul>";
    return page + "</body></html>";
}

// Short words up to `bytes`, in paragraphs: the most text the page reader keeps is 384 KB.
std::string words(std::size_t bytes) {
    std::string page = "<html><body><p>";
    for (int i = 0; page.size() < bytes; ++i) page += (i % 200 == 199) ? "ab</p><p>" : "ab cd ";
    return page + "</p></body></html>";
}

// One paragraph of `unit` repeated up to `bytes` of the page.
std::string paragraphOf(const std::string& unit, std::size_t bytes) {
    std::string page = "<html><body><p>";
    while (page.size() < bytes) page += unit;
    return page + "</p></body></html>";
}

// Letters each under `marks` combining marks (accents stacked far above and below the line).
std::string stackedMarks(int marks, std::size_t bytes) {
    std::string letter = "a";
    for (int k = 0; k < marks; ++k) {
        const unsigned mark = 0x300 + unsigned(k % 0x70);
        letter += char(0xC0 | (mark >> 6));
        letter += char(0x80 | (mark & 0x3F));
    }
    return paragraphOf(letter + " ", bytes);
}

// Ideographs outside the first plane (four bytes each), from U+20000 on, in one run.
std::string farIdeographs(std::size_t bytes) {
    std::string page = "<html><body><p>";
    for (unsigned c = 0x20000; page.size() < bytes; c = c == 0x2A6DF ? 0x20000 : c + 1) {
        page += char(0xF0 | (c >> 18));
        page += char(0x80 | ((c >> 12) & 0x3F));
        page += char(0x80 | ((c >> 6) & 0x3F));
        page += char(0x80 | (c & 0x3F));
    }
    return page + "</p></body></html>";
}

// Tables `depth` deep, each of two rows of three cells and a third whose last cell holds the next.
std::string nestedRows(int depth) {
    std::string page = "<html><body>";
    for (int level = 1; level <= depth; ++level) {
        page += "<table border=\"1\" width=\"100%\">";
        for (int r = 0; r < 2; ++r)
            page += "<tr>" + repeated(fmt::format("<td>第 {} 层的说明</td>", level), 3) + "</tr>";
        page += "<tr><td>甲</td><td>乙</td><td>";
    }
    page += "最里面";
    for (int level = 1; level <= depth; ++level) page += "</td></tr></table>";
    return page + "</body></html>";
}

// Tables `depth` deep, each of `side` x `side` cells with a table in every cell, a paragraph
// in the innermost ones.
std::string tablesInEveryCell(int depth, int side) {
    const std::function<std::string(int)> table = [&](int level) -> std::string {
        if (level == 0) return "<p>家长您好，本周五下午三点召开家长会。</p>";
        std::string row = "<tr>";
        for (int c = 0; c < side; ++c) row += "<td>" + table(level - 1) + "</td>";
        row += "</tr>";
        return "<table border=\"1\">" + repeated(row, side) + "</table>";
    };
    return "<html><body>" + table(depth) + "</body></html>";
}

std::string article(std::size_t bytes) {
    static const char* const kSentences[] = {
        "家长您好，本周五下午三点召开家长会，请各位家长准时参加。",
        "期中考试安排：语文、数学、英语三科，各一百二十分钟，请提醒孩子带好文具。",
        "The school library opens on Saturday mornings for families who want to read together. ",
        "春游活动圆满结束，孩子们认识了二十多种植物，感谢各位家长的支持。"};
    std::string page = "<html><head><title>通知</title></head><body>";
    for (int i = 0; page.size() < bytes; ++i) {
        if (i % 12 == 0) page += fmt::format("<h2>第 {} 部分</h2>", i / 12 + 1);
        if (i % 7 == 3) {
            page += "<ul>";
            for (int k = 0; k < 4; ++k) page += fmt::format("<li>{}</li>", kSentences[(i + k) % 4]);
            page += "</ul>";
            continue;
        }
        page += "<p>";
        for (int k = 0; k < 5; ++k) page += kSentences[(i + k) % 4];
        page += fmt::format("<a href=\"/more{}.html\">阅读更多</a></p>", i);
    }
    return page + "</body></html>";
}

// --- The chat ---

std::string repeated(const std::string& unit, int times) {
    std::string out;
    out.reserve(unit.size() * static_cast<std::size_t>(times));
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

std::string mixedEmoji(int count) {
    static const char* const kEmoji[] = {"😀", "🎉", "👍🏽", "❤️", "🐼", "🍎", "⚽", "🌈", "😂", "🙏🏻"};
    std::string out;
    for (int i = 0; i < count; ++i) out += kEmoji[i % 10];
    return out;
}

// A newest page of ten messages, newest first, from senders other than the signed-in user.
std::string historyPage(const std::string& content, const std::string& name) {
    std::string rows;
    for (int i = 0; i < 10; ++i) {
        if (i) rows += ",";
        foundation::Value user{{"uId", fmt::format("u{}", i % 3)}, {"name", name}, {"role", 1}};
        foundation::Value message{{"id", fmt::format("m{}", 100 - i)},
                                  {"gId", "g1"},
                                  {"content", content},
                                  {"time", 1426643400000LL + (100 - i) * 60000LL},
                                  {"type", 0},
                                  {"user", user}};
        rows += foundation::toJson(message).value_or("{}");
    }
    return R"({"code":"00000","desc":"","message":[)" + rows + "]}";
}

// --- The labels ---

// Chinese without a line break, as a reply pasted whole.
std::string chinese(std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += "家长您好，本周五下午三点召开家长会，请各位家长准时参加。";
    return out;
}

// --- One case ---

class Scene;

struct Case {
    std::string name;
    bool page = false;
    std::string body;  // the page, or the chat's reply
    // A chat with one user of this name (its title), rather than the group's.
    std::string userName = {};
    // Else a screen of the app: answers its stub replies, pushes it and tells when it shows.
    std::function<std::function<bool()>(Scene&)> screen = {};
};

struct Turns {
    double longestCpu = 0, longestWall = 0;
    double totalCpu = 0;
    int count = 0;
    bool shown = false;
};

class Scene {
  public:
    Scene() {
        bench::useAppHome(bench::benchDir() / "hostile");
        tolvane::test::useServerBase(server.baseUrl());
        SessionStore::setStoredUser(foundation::parseJson(R"({"uId":"345","userName":"刘妈妈","role":0})"));
        server.on("GET", "/message/groupChat/list.do", [this](const RecordedRequest& r) {
            // The newest page only: the screen asks for no older one while it opens.
            if (r.queryValue("lastId")) return StubReply::text(R"({"code":"00000","desc":"","message":[]})");
            return StubReply::text(chatReply, 200, "application/json; charset=utf-8");
        });
        server.on("GET", "/message/private/list.do", [this](const RecordedRequest& r) {
            if (r.queryValue("lastId")) return StubReply::text(R"({"code":"00000","desc":"","message":[]})");
            return StubReply::text(chatReply, 200, "application/json; charset=utf-8");
        });
        server.on("GET", "/page.html", [this](const RecordedRequest&) {
            return StubReply::text(pageBody, 200, "text/html; charset=utf-8");
        });
        window = ui::make<ui::Window>();
        GGAppDelegate::sharedDelegate()->setWindow(window);
        ZJIntroViewController::applyAppearance();
        root = QVViewController::controller<QVScreenViewController>();
        nav = ui::make<QVNavigationController>(root);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    ~Scene() {
        window->setRootViewController(nullptr);
        window->setHidden(true);
    }

    // Opens the case and runs the main loop until it shows and has been quiet; with `picture`,
    // writes the screen then as a PNG there.
    Turns open(bench::ShownFrames& shown, const Case& c, const std::string& picture = {}) {
        auto& loop = foundation::RunLoop::main();
        nav->popToRootViewController(false);
        turn(shown, loop);
        std::function<bool()> ready;
        if (c.screen) {
            ready = c.screen(*this);
        } else if (c.page) {
            pageBody = c.body;
            if (!root->pushWebViewWithUrl(server.baseUrl() + "page.html", true)) std::abort();
            auto web = std::dynamic_pointer_cast<widgets::WebViewScreen>(nav->topViewController());
            if (!web) std::abort();
            ready = [web] {
                auto view = web->webView();
                return view && !view->isLoading() && view->pageLayouts() > 0;
            };
        } else {
            chatReply = c.body;
            auto chat = ui::make<GGGroupChatViewController>();
            if (c.userName.empty()) {
                chat->setGroup(
                    GGGroupChatItem::createByParamters(foundation::parseJson(R"({"id":"g1","name":"三班家委"})")));
            } else {
                chat->setUserId(foundation::Value("u1"));
                chat->setUserName(foundation::Value(c.userName));
            }
            nav->pushViewController(chat, true);
            ready = [chat] { return chat->messages() && !chat->messages()->empty() && !chat->isLoadingHistory(); };
        }
        Turns turns;
        const double start = wallNow();
        double lastWork = start;
        while (wallNow() - start < kCapSeconds) {
            const double cpu0 = bench::callingThreadCpu(), wall0 = wallNow();
            const bool worked = turn(shown, loop);
            const double cpu = bench::callingThreadCpu() - cpu0, wall = wallNow() - wall0;
            if (worked) {
                if (std::getenv("TOLVANE_BENCH_VERBOSE") && cpu > 0.01)
                    std::fprintf(stderr, "  %s: a turn of %.1f ms, %.1f ms of it what was due\n", c.name.c_str(),
                                 cpu * 1e3, pumpCpu * 1e3);
                ++turns.count;
                turns.totalCpu += cpu;
                turns.longestCpu = std::max(turns.longestCpu, cpu);
                turns.longestWall = std::max(turns.longestWall, wall);
                lastWork = wallNow();
            } else {
                ::usleep(1000);
            }
            if (!turns.shown && ready()) turns.shown = true;
            if (turns.shown && wallNow() - lastWork > kQuietSeconds) break;
        }
        if (!picture.empty()) {
            window->layoutIfNeeded();
            const ui::Image::Bytes png = ui::renderView(*window, 2).pngData();
            std::ofstream(picture, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
        return turns;
    }

    tolvane::test::StubServer server;
    QVNavigationController& navigation() { return *nav; }

  private:
    // One turn of the app's loop: what is due, then the window's frame. False when neither
    // had anything to do.
    static bool turn(bench::ShownFrames& shown, foundation::RunLoop& loop) {
        const double start = bench::callingThreadCpu();
        const std::size_t ran = loop.runUntilIdle();
        pumpCpu = bench::callingThreadCpu() - start;
        const auto frames = shown.screen().framesDrawn();
        shown.screen().processEvents();
        return ran > 0 || shown.screen().framesDrawn() != frames;
    }

    // The part of the last turn that ran what was due (the rest drew the frame).
    static inline double pumpCpu = 0;
    std::string chatReply, pageBody;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVScreenViewController> root;
    std::shared_ptr<QVNavigationController> nav;
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    std::string only, pictures;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--case") == 0) only = argv[i + 1];
        if (std::strcmp(argv[i], "--pictures") == 0) pictures = argv[i + 1];
    }
    bench::ShownFrames* shown = bench::ShownFrames::shared();
    if (shown == nullptr) return 1;

    const std::string family = "👨‍👩‍👧‍👦";
    const std::vector<Case> warmUp = {
        {"an ordinary article of 150 KB", true, article(150u << 10)},
        {"ten ordinary messages", false, historyPage("明天上午请家长带好作业本，记得签字，谢谢！", "王老师")},
    };
    std::vector<Case> cases = {
        warmUp[0],
        {"a table of 1,000 x 1,000 cells (10 MB)", true, tablePage(1000, 1000)},
        {"a table of one row of 100,000 cells", true, tablePage(1, 100000)},
        {"20,000 nested lists", true, nestedLists(20000)},
        {"384 KB of short words", true, words(384u << 10)},
        {"letters under 300 stacked marks each", true, stackedMarks(300, 380u << 10)},
        {"one word of 380 KB", true, paragraphOf("abcdefghij", 380u << 10)},
        {"&amp; 100,000 times", true, paragraphOf("&amp;", 500000)},
        {"a run of 380 KB of hyphens", true, paragraphOf("----------", 380u << 10)},
        {"letters between hyphens", true, paragraphOf("a-", 380u << 10)},
        {"letters between soft hyphens", true, paragraphOf("ab&shy;", 600u << 10)},
        {"380 KB of ideographs of four bytes", true, farIdeographs(380u << 10)},
        {"tables nested 5 deep", true, bench::nestedTablesPage(5)},
        {"tables nested 8 deep", true, bench::nestedTablesPage(8)},
        {"tables nested 10 deep (3 KB)", true, bench::nestedTablesPage(10)},
        {"tables 40 deep, rows of three cells", true, nestedRows(40)},
        {"tables 3 deep, 3 x 3 cells each with a table", true, tablesInEveryCell(3, 3)},
        {"tables 5 deep, 2 x 2 cells each with a table", true, tablesInEveryCell(5, 2)},
        {"10,000 line breaks in a row", true,
         "<html><body><p>家长您好" + repeated("<br>", 10000) + "本周五下午三点召开家长会。</p></body></html>"},
        {"a link of 5,000 characters without a break", true,
         "<html><body><p>报名表：http://example.com/" + std::string(5000, 'a') + "</p></body></html>"},
        {"120 KB of mixed scripts and characters no font holds", true, bench::mixedScriptsPage(120u << 10)},
        {"402 KB of mixed scripts", true, bench::mixedScriptsPage(402u << 10)},
        {"30 tables 40 deep side by side", true, repeated(bench::nestedTablesPage(40), 30)},
        warmUp[1],
        {"ten messages of 2,000 families", false, historyPage(repeated(family, 2000), "王老师")},
        {"ten messages of 10,000 emoji", false, historyPage(mixedEmoji(10000), "王老师")},
        {"ten messages from a sender of a 100 KB name", false, historyPage("收到，谢谢老师", repeated("王", 34134))},
        {"a chat with a user of a 100 KB name (its title)", false, historyPage("收到，谢谢老师", repeated("王", 34134)),
         repeated("王", 34134)},
    };

    // Labels that show a text from outside without a line limit, or cut in its middle, on the
    // screens that hold them: each text 100 KB of Chinese.
    const std::string text = chinese(100u << 10);
    const auto served = [](Scene& scene, const char* path) {
        return [&scene, path] { return scene.server.requestCount(path) > 0; };
    };
    cases.push_back(
        {"a topic's ten replies of 100 KB (GGDetailCommentTableViewCell)", false, {}, {}, [&](Scene& scene) {
             foundation::Value replies = foundation::Value(foundation::Array{});
             for (int i = 0; i < 10; ++i)
                 replies.append(
                     foundation::Value{{"id", fmt::format("r{}", i)},
                                       {"content", text},
                                       {"topicId", "t1"},
                                       {"index", i + 1},
                                       {"uId", "a1"},
                                       {"time", 1400000000000LL},
                                       {"user", foundation::Value{{"uId", "a1"}, {"name", "家长"}, {"role", 0}}}});
             const foundation::Value topic{
                 {"code", "00000"},
                 {"desc", ""},
                 {"status", foundation::Value{{"id", "t1"},
                                              {"content", "今天的春游活动圆满结束"},
                                              {"type", 0},
                                              {"canInteracts", "1"},
                                              {"isPraise", 0},
                                              {"time", 1400000000000LL},
                                              {"user", foundation::Value{{"uId", "a9"}, {"name", "王"}, {"role", 5}}},
                                              {"replyMsg", replies}}}};
             scene.server.on("GET", "/topic/get.do", StubReply::json(topic));
             scene.server.on("GET", "/topic/replyMsg/list.do",
                             StubReply::text(R"({"code":"00000","replyMsg":[]})", 200, "application/json"));
             auto detail = ui::make<GGCircleDetailViewController>();
             detail->setTopicId(foundation::Value("t1"));
             detail->setTopicItem(GGTopicItem::createByParameter(foundation::parseJson(R"({"id":"t1"})")));
             scene.navigation().pushViewController(detail, true);
             return served(scene, "/topic/get.do");
         }});
    cases.push_back({"a circle's post of 100 KB (GGDetailView)", false, {}, {}, [&](Scene& scene) {
                         const foundation::Value post{{"code", "00000"},
                                                      {"desc", ""},
                                                      {"circlePost", foundation::Value{{"circlePostId", "p1"},
                                                                                       {"authorId", "a1"},
                                                                                       {"inCircle", 1},
                                                                                       {"title", "周末读什么书"},
                                                                                       {"content", text},
                                                                                       {"authorName", "王老师"},
                                                                                       {"time", 1426643400000LL},
                                                                                       {"type", 8},
                                                                                       {"circleId", "c1"},
                                                                                       {"authorRole", 1}}},
                                                      {"experts", foundation::Value(foundation::Array{})}};
                         scene.server.on("GET", "/circle/postDetail.do", StubReply::json(post));
                         scene.server.on("GET", "/circle/replyList.do",
                                         StubReply::text(R"({"code":"00000","desc":"","replayCount":0,"replyList":[]})",
                                                         200, "application/json"));
                         auto screen = QVViewController::controller<GGGroupDetailViewController>();
                         screen->setArticleId("p1");
                         scene.navigation().pushViewController(screen, true);
                         return served(scene, "/circle/postDetail.do");
                     }});
    cases.push_back(
        {"a circle's owners' notes of 100 KB (ZJCircleDescCell)", false, {}, {}, [&](Scene& scene) {
             foundation::Value owners = foundation::Value(foundation::Array{});
             for (int i = 0; i < 3; ++i)
                 owners.append(foundation::Value{{"uId", fmt::format("o{}", i)}, {"name", "王老师"}, {"remark", text}});
             const foundation::Value circle{{"code", "00000"},
                                            {"desc", ""},
                                            {"circle", foundation::Value{{"circleId", "c1"},
                                                                         {"circleName", "家庭教育"},
                                                                         {"hasEnter", 0},
                                                                         {"desc", "聊聊孩子的成长"},
                                                                         {"owners", owners}}}};
             scene.server.on("GET", "/circle/circleDetail.do", StubReply::json(circle));
             scene.server.on(
                 "GET", "/circle/postList.do",
                 StubReply::text(R"({"code":"00000","desc":"","circlePostList":[]})", 200, "application/json"));
             auto screen = QVViewController::controller<GGGroup2ListViewController>();
             screen->setCircleId("c1");
             scene.navigation().pushViewController(screen, true);
             return served(scene, "/circle/circleDetail.do");
         }});
    cases.push_back(
        {"more circles with newest replies of 100 KB (GGMoreCircleInformationCell)", false, {}, {}, [&](Scene& scene) {
             foundation::Value circles = foundation::Value(foundation::Array{});
             for (int i = 0; i < 6; ++i)
                 circles.append(foundation::Value{{"circleId", fmt::format("m{}", i)},
                                                  {"circleName", "家庭教育"},
                                                  {"replayCount", 1},
                                                  {"newReplayTitle", text},
                                                  {"updateTime", 1426643400000LL}});
             const foundation::Value more{{"code", "00000"},
                                          {"desc", ""},
                                          {"desc", ""},
                                          {"moreCircleList", circles},
                                          {"hotTeacherCircleList", foundation::Value(foundation::Array{})}};
             scene.server.on("GET", "/circle/moreCircleList.do", StubReply::json(more));
             scene.navigation().pushViewController(ui::make<GGGetMoreCircleViewController>(), true);
             return served(scene, "/circle/moreCircleList.do");
         }});
    cases.push_back({"a quote of 100 KB (GGR2ResponseView)", false, {}, {}, [&](Scene& scene) {
                         auto screen = QVViewController::controller<QVViewController>();
                         scene.navigation().pushViewController(screen, true);
                         auto card = GGR2ResponseView::r2ResponseViewWithIndex(std::string("3"), text);
                         card->setFrame(ui::Rect{20, 100, 280, 50});
                         screen->view()->addSubview(card);
                         return [] { return true; };
                     }});

    if (!only.empty())
        cases.erase(std::remove_if(cases.begin(), cases.end(),
                                   [&](const Case& c) { return c.name.find(only) == std::string::npos; }),
                    cases.end());
    std::vector<std::vector<double>> cpu(cases.size()), wall(cases.size());
    std::vector<int> turnCounts(cases.size());
    bool allShown = true;
    {
        Scene scene;
        for (const Case& c : warmUp) scene.open(*shown, c);
        for (int r = 0; r < rounds; ++r) {
            for (std::size_t k = 0; k < cases.size(); ++k) {
                const std::string picture =
                    pictures.empty() || r > 0 ? std::string() : fmt::format("{}/case{}.png", pictures, k + 1);
                const Turns t = scene.open(*shown, cases[k], picture);
                if (!t.shown) {
                    std::fprintf(stderr, "%s: did not show within %.0f s\n", cases[k].name.c_str(), kCapSeconds);
                    allShown = false;
                }
                cpu[k].push_back(t.longestCpu * 1e3);
                wall[k].push_back(t.longestWall * 1e3);
                turnCounts[k] = t.count;
            }
        }
    }
    foundation::BackgroundQueue::waitIdle();

    bool met = allShown;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const bool caseMet = bench::median(cpu[k]) <= kTurnTargetMs;
        met = met && caseMet;
        std::printf("%s: the longest turn %s ms of main-thread CPU (wall %s ms; %d turns) (target <= %.0f): %s\n",
                    cases[k].name.c_str(), bench::spread(cpu[k], "{:.1f}").c_str(),
                    bench::spread(wall[k], "{:.1f}").c_str(), turnCounts[k], kTurnTargetMs, caseMet ? "met" : "missed");
    }
    std::printf("no main-loop turn over %.0f ms for any hostile page or text (%d rounds): target met: %s\n",
                kTurnTargetMs, rounds, met ? "yes" : "no");
    bench::ShownFrames::close();
    return 0;
}
