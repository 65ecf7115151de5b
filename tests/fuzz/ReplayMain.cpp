// Runs a fuzz target once over each input it is given (files, or folders of files), without
// libFuzzer: the regression check of the test command, built into the sanitised test tree
// with the rest of the tests, so that checking the corpora needs no second build of the
// libraries with clang. What libFuzzer's own run would fail on fails here too: a sanitizer
// report or an abort (the target's own checks), an input that runs past its time, and a
// process that grows past its memory limit. Each failure names the input.
//
//   fuzz_<target> [-timeout=SECONDS] [-rss_limit_mb=MB] [-shard=K/N] FILE_OR_FOLDER...
//
// With -shard=K/N it runs the K-th of every N inputs (in name order, K from 1): a corpus of
// heavy inputs is split across tests that the test runner runs side by side and times apart.

#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// The input being run, for the time-out's message (a signal handler may only read it).
char current[4096] = "";

void onTimeOut(int) {
    const char prefix[] = "fuzz replay: time-out on ";
    (void)!::write(2, prefix, sizeof prefix - 1);
    (void)!::write(2, current, std::strlen(current));
    (void)!::write(2, "\n", 1);
    ::_exit(70);
}

// An input's time is the CPU the process spends on it, not the clock's: on a machine busy with
// other work a wall-clock limit failed inputs that took a quarter of it on a quiet core, while
// an input that really runs away burns CPU and is still stopped (one that blocks is left to
// the test runner's own limit).
void armTimeOut(long seconds) {
    itimerval limit{};
    limit.it_value.tv_sec = seconds;
    ::setitimer(ITIMER_PROF, &limit, nullptr);
}

bool startsWith(const char* arg, const char* flag, long& value) {
    const std::size_t n = std::strlen(flag);
    if (std::strncmp(arg, flag, n) != 0) return false;
    value = std::strtol(arg + n, nullptr, 10);
    return true;
}

long peakRssMb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

// Reads "K/N" with 1 <= K <= N; false for anything else.
bool readShard(const char* arg, long& shard, long& shards) {
    char* end = nullptr;
    shard = std::strtol(arg, &end, 10);
    if (end == arg || *end != '/') return false;
    const char* rest = end + 1;
    shards = std::strtol(rest, &end, 10);
    return end != rest && *end == '\0' && shards >= 1 && shard >= 1 && shard <= shards;
}

}  // namespace

int main(int argc, char** argv) {
    long timeout = 25, rssLimitMb = 2048, shard = 1, shards = 1;
    std::vector<std::filesystem::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (startsWith(argv[i], "-timeout=", timeout) || startsWith(argv[i], "-rss_limit_mb=", rssLimitMb)) continue;
        if (std::strncmp(argv[i], "-shard=", 7) == 0) {
            if (!readShard(argv[i] + 7, shard, shards)) {
                std::fprintf(stderr, "fuzz replay: -shard wants K/N with 1 <= K <= N, not %s\n", argv[i] + 7);
                return 2;
            }
            continue;
        }
        const std::filesystem::path path(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            for (const auto& entry : std::filesystem::directory_iterator(path, ec))
                if (entry.is_regular_file(ec)) inputs.push_back(entry.path());
        } else {
            inputs.push_back(path);
        }
    }
    if (inputs.empty()) {
        std::fprintf(
            stderr,
            "fuzz replay: no inputs (usage: %s [-timeout=S] [-rss_limit_mb=MB] [-shard=K/N] FILE_OR_FOLDER...)\n",
            argv[0]);
        return 2;
    }
    std::sort(inputs.begin(), inputs.end());
    if (shards > 1) {
        std::vector<std::filesystem::path> mine;
        for (size_t i = static_cast<size_t>(shard - 1); i < inputs.size(); i += static_cast<size_t>(shards))
            mine.push_back(inputs[i]);
        inputs = std::move(mine);
    }
    std::signal(SIGPROF, onTimeOut);

    for (const auto& input : inputs) {
        std::ifstream in(input, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "fuzz replay: cannot read %s\n", input.c_str());
            return 2;
        }
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::snprintf(current, sizeof current, "%s", input.c_str());
        std::fprintf(stderr, "fuzz replay: %s (%zu bytes)\n", current, bytes.size());
        armTimeOut(timeout);
        // A copy of just the input's size, so that the address sanitizer sees a read past its end.
        std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
        armTimeOut(0);
        if (peakRssMb() > rssLimitMb) {
            std::fprintf(stderr, "fuzz replay: %s took the process past %ld MB (%ld MB)\n", current, rssLimitMb,
                         peakRssMb());
            return 71;
        }
    }
    std::fprintf(stderr, "fuzz replay: %zu inputs ran\n", inputs.size());
    return 0;
}
