// A long group chat scrolled back, on the real chat screen (`GGGroupChatViewController` in
// the app's navigation, in a window, its history from a stub server on 127.0.0.1): with 100,
// 1,000 and 10,000 messages held, what one more older page costs and what each message held
// costs in memory. Each size runs in a fresh process (a child of this one) with its own app
// home:
//
// - The messages are held as a person gets them: the newest page, then older pages reached
//   by the top of the list (pages of up to 200, so no single reply stands out in the peak).
//   Texts run from a few words to a few lines, from six senders and the signed-in user.
// - Memory: the process's resident high-water mark once they are held. Per message: the
//   growth of that mark from 100 messages held, over the messages added (the texts' own
//   bytes printed beside it).
// - An older page: the list's top reached (the scroll to 0 the person makes), the request,
//   ten messages in, the list laid out again: the main thread's CPU for all of it, the median
//   of five pages in a row (the holding grows by ten a page).
//
// Target: a page's cost independent of what is held (10,000 / 100 <= 1.5, the median of the
// rounds' ratios; each round runs every size once in turn), a message held a few hundred bytes
// beside its text. Usage: bench_chat_history [--runs N]
//
// Figures (3 runs, medians, a shared machine): an older page at 100 / 1,000 / 10,000 held took
// 10.3 / 65.0 / 648 ms when each page reloaded and measured every message (ratio 62.7), and
// takes 3.5 / 2.4 / 2.6 ms (ratio 0.74); a message held costs 850 bytes of resident peak (100 ->
// 10,000), its text 131 of them, where it cost 2,591.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/AppHome.h"
#include "bench/AppWindow.h"
#include "bench/BenchSupport.h"
#include "bench/ThreadCpu.h"
#include "common/GGGroupChatItem.h"
#include "contacts/GGGroupChatViewController.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "tests/support/StubServer.h"
#include "tests/support/TestFixture.h"
#include "ui/Window.h"

namespace {

using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

constexpr long long kNewestId = 5'000'000;
constexpr int kLoadPage = 200;
constexpr int kMeasuredPages = 5;
constexpr const char* kUserId = "345";

// The size of the next page the stub sends (the screen asks for ten; the server decides).
std::atomic<int> nextPageSize{kLoadPage};

// The text of message `id`: 4 to 80 characters, mostly Chinese, some Latin.
std::string messageText(long long id) {
    static const char* const kWords[] = {"明天", "上午", "请家长", "带好", "作业本", "记得", "签字", "谢谢",
                                         "老师", "好的", "收到",   "OK",   "孩子",   "今天", "表现", "不错"};
    std::string text;
    const int words = 2 + static_cast<int>((id * 7919) % 40);
    for (int w = 0; w < words; ++w) text += kWords[(id + w * 3) % 16];
    return text;
}

// Messages newest first, counting down from `newest`.
std::string historyPage(long long newest, int count) {
    static const char* const kNames[] = {"王老师", "李明妈妈", "张校长", "Chen Wei", "刘晓红", "赵爸爸"};
    std::string rows;
    for (int i = 0; i < count; ++i) {
        const long long id = newest - i;
        if (i) rows += ",";
        const int sender = static_cast<int>(id % 7);
        const std::string uid = sender == 6 ? kUserId : fmt::format("u{}", sender);
        rows += fmt::format(R"({{"id":"{}","gId":"g1","content":"{}","time":{},"type":0,)"
                            R"("user":{{"uId":"{}","name":"{}","role":{},"imageUrl":"upload/avatar/{}.jpg"}}}})",
                            id, messageText(id), 1426643400000LL + id * 1000, uid, sender == 6 ? "我" : kNames[sender],
                            sender % 4, sender);
    }
    return R"({"code":"00000","desc":"","message":[)" + rows + "]}";
}

void settle() {
    foundation::BackgroundQueue::waitIdle();
    foundation::RunLoop::main().runUntilIdle();
}

// One size in this process: prints "peak <bytes> text <bytes> page <seconds>".
int runHeld(int held) {
    bench::useAppHome(bench::benchDir() / "chat");
    tolvane::test::StubServer server;
    tolvane::test::useServerBase(server.baseUrl());
    SessionStore::setStoredUser(foundation::parseJson(R"({"uId":"345","userName":"我","role":1})"));
    server.on("GET", "/message/groupChat/list.do", [](const RecordedRequest& r) {
        const auto lastId = r.queryValue("lastId");
        const long long newest = lastId ? std::atoll(lastId->c_str()) - 1 : kNewestId;
        return StubReply::text(historyPage(newest, nextPageSize.load()), 200, "application/json; charset=utf-8");
    });

    const bench::AppWindow opened = bench::openAppWindow();
    const auto& window = opened.window;
    const auto& nav = opened.navigation;

    auto screen = ui::make<GGGroupChatViewController>();
    screen->setGroup(GGGroupChatItem::createByParamters(foundation::parseJson(R"({"id":"g1","name":"三班家委"})")));
    auto holding = [&] { return screen->messages() ? static_cast<int>(screen->messages()->size()) : 0; };
    auto& loop = foundation::RunLoop::main();
    // The top of the list reached, as the person's scroll makes it; true once `count` more
    // messages are in and the list is laid out.
    auto olderPage = [&](int count) {
        const int before = holding();
        nextPageSize = count;
        auto table = screen->tableView();
        table->setContentOffset({0, 0});
        if (!screen->isLoadingHistory()) screen->scrollViewDidScroll(*table);
        const bool in = loop.runUntil([&] { return holding() >= before + count && !screen->isLoadingHistory(); }, 60);
        window->layoutIfNeeded();
        return in;
    };

    nextPageSize = std::min(kLoadPage, held);
    nav->pushViewController(screen, false);
    if (!loop.runUntil([&] { return holding() > 0 && !screen->isLoadingHistory(); }, 60)) return 1;
    settle();
    while (holding() < held)
        if (!olderPage(std::min(kLoadPage, held - holding()))) return 1;
    settle();
    window->layoutIfNeeded();
    const double peak = bench::statusBytes("VmHWM");
    double text = 0;
    for (const auto& m : *screen->messages()) text += static_cast<double>(m->content.description().size());

    std::vector<double> pages;
    for (int i = 0; i < kMeasuredPages; ++i) {
        const double start = bench::callingThreadCpu();
        if (!olderPage(10)) return 1;
        pages.push_back(bench::callingThreadCpu() - start);
        settle();
    }
    std::printf("peak %.0f text %.0f page %.9f\n", peak, text / held, bench::median(pages));
    window->setRootViewController(nullptr);
    settle();
    return 0;
}

struct HeldFigures {
    std::vector<double> peak, text, page;
};
HeldFigures figures[3];
constexpr int kHeld[3] = {100, 1000, 10000};
int runs = 5;

// One fresh process holding `kHeld[which]` messages; false when it failed.
bool runOnce(int which) {
    const bench::ChildRun run = bench::runSelf({"--held", std::to_string(kHeld[which])});
    double peak = 0, text = 0, page = 0;
    if (!run.ok || std::sscanf(run.out.c_str(), "peak %lf text %lf page %lf", &peak, &text, &page) != 3) return false;
    figures[which].peak.push_back(peak);
    figures[which].text.push_back(text);
    figures[which].page.push_back(page);
    return true;
}

// Round after round, each size once in turn, so that a busy moment of a shared machine falls on
// the sizes alike and each round's ratio compares figures taken side by side.
void ChatRounds(benchmark::State& state) {
    for (auto _ : state) {
        for (int r = 0; r < runs; ++r)
            for (int which = 0; which < 3; ++which)
                if (!runOnce(which)) {
                    state.SkipWithError("the chat did not hold its messages");
                    return;
                }
    }
    for (int which = 0; which < 3; ++which) {
        state.counters[fmt::format("page_ms_{}", kHeld[which])] = bench::median(figures[which].page) * 1e3;
        state.counters[fmt::format("peak_MB_{}", kHeld[which])] =
            bench::median(figures[which].peak) / (1024.0 * 1024.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--held") == 0) return runHeld(std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("ChatRounds", &ChatRounds)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    for (int i = 0; i < 3; ++i) {
        if (figures[i].page.empty()) continue;
        std::vector<double> ms;
        for (double p : figures[i].page) ms.push_back(p * 1e3);
        std::printf("Chat with %5d messages held: an older page %s ms of main-thread CPU (min/median/max)\n", kHeld[i],
                    bench::spread(ms).c_str());
    }
    bool met = false;
    if (figures[0].page.size() == figures[2].page.size() && !figures[0].page.empty()) {
        std::vector<double> ratios;
        for (std::size_t r = 0; r < figures[0].page.size(); ++r)
            ratios.push_back(figures[2].page[r] / figures[0].page[r]);
        met = bench::median(ratios) <= 1.5;
        std::printf(
            "An older page at 10,000 held / at 100 held, within each of %zu rounds: %s (target: the median <= "
            "1.5)\n",
            ratios.size(), bench::spread(ratios).c_str());
    }
    for (int i = 1; i < 3; ++i) {
        if (figures[0].peak.empty() || figures[i].peak.empty()) continue;
        const double perMessage =
            (bench::median(figures[i].peak) - bench::median(figures[0].peak)) / (kHeld[i] - kHeld[0]);
        std::printf(
            "Memory per message held, 100 -> %d: %.0f bytes of resident peak (its text %.0f bytes; peak %.1f MB)\n",
            kHeld[i], perMessage, bench::median(figures[i].text), bench::median(figures[i].peak) / (1024.0 * 1024.0));
    }
    std::printf("target met: %s\n", met ? "yes" : "no");
    benchmark::Shutdown();
    return 0;
}
