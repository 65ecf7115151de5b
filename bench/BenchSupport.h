#pragma once
// Small pieces several benchmarks share: a scratch folder of their own, and the resident
// memory of the process with a high-water mark that can start again, the summaries of a
// benchmark's rounds.

#include <fcntl.h>
#include <fmt/format.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// A fresh folder under the temporary directory, made once per process.
inline std::filesystem::path benchDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolvane-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return dir;
}

// "VmHWM" or "VmRSS" of this process, in bytes; 0 when unreadable.
inline double statusBytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) * 1024;
    }
    return 0;
}

// Makes the high-water mark start again from the present resident size.
inline bool resetPeak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

// Median, least and greatest of a benchmark's rounds; 0 for none.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
inline double minOf(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
inline double maxOf(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
// "min/median/max", each in `format`.
inline std::string spread(const std::vector<double>& v, const char* format = "{:.2f}") {
    return fmt::format(fmt::runtime(fmt::format("{0}/{0}/{0}", format)), minOf(v), median(v), maxOf(v));
}

// "first quartile/median/third quartile": the spread of many samples, where their extremes are
// one preempted frame.
inline std::string quartiles(std::vector<double> v) {
    if (v.empty()) return "-";
    std::sort(v.begin(), v.end());
    return fmt::format("{:.2f}/{:.2f}/{:.2f}", v[v.size() / 4], median(v), v[v.size() * 3 / 4]);
}

// What a fresh run of this program with `args` printed on its standard output, and whether it
// ended well (exit status 0). Its standard error goes to /dev/null unless
// TOLVANE_BENCH_VERBOSE is set: the sample server's notes and the client's log would only bury
// the figures. It runs by its own path, so its threads carry the program's name, not "exe".
struct ChildRun {
    std::string out;
    bool ok = false;
};
inline ChildRun runSelf(const std::vector<std::string>& args) {
    ChildRun run;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) return run;
    const pid_t child = ::fork();
    if (child < 0) return run;
    if (child == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0 && std::getenv("TOLVANE_BENCH_VERBOSE") == nullptr) ::dup2(quiet, STDERR_FILENO);
        ::execv(self.c_str(), argv.data());
        std::_Exit(127);
    }
    ::close(fds[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) run.out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

}  // namespace bench
