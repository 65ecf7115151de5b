#include "services/AnalyticsReporter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <system_error>

#include "foundation/AppHome.h"
#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "foundation/Strings.h"
#include "foundation/Value.h"

namespace services {

namespace {

const char* kindName(AnalyticsReporter::Entry::Kind kind) {
    switch (kind) {
        case AnalyticsReporter::Entry::Kind::Event: return "event";
        case AnalyticsReporter::Entry::Kind::PageBegin: return "pageBegin";
        case AnalyticsReporter::Entry::Kind::PageEnd: return "pageEnd";
    }
    return "event";
}

std::filesystem::path logFileIn(const std::filesystem::path& home) {
    return home / "Library" / "Analytics" / "events.log";
}

}  // namespace

AnalyticsReporter::~AnalyticsReporter() { closeLog(); }

AnalyticsReporter& AnalyticsReporter::shared() {
    static AnalyticsReporter instance;
    static std::once_flag once;
    std::call_once(once, [] { foundation::registerTestReset([] { instance.reset(); }); });
    return instance;
}

std::filesystem::path AnalyticsReporter::logFile() { return logFileIn(foundation::AppHome::root()); }

void AnalyticsReporter::start(std::string_view appKey, int reportPolicy, std::string_view channel) {
    started_ = true;
    appKey_ = appKey;
    reportPolicy_ = reportPolicy;
    channel_ = channel;
}

void AnalyticsReporter::setAppVersion(std::string_view version) { appVersion_ = version; }

void AnalyticsReporter::event(std::string_view eventId) { record({Entry::Kind::Event, std::string(eventId), {}}); }

void AnalyticsReporter::event(std::string_view eventId, std::string_view label) {
    record({Entry::Kind::Event, std::string(eventId), std::string(label)});
}

void AnalyticsReporter::beginLogPageView(std::string_view pageName) {
    record({Entry::Kind::PageBegin, std::string(pageName), {}});
}

void AnalyticsReporter::endLogPageView(std::string_view pageName) {
    record({Entry::Kind::PageEnd, std::string(pageName), {}});
}

std::vector<std::string> AnalyticsReporter::eventIds() const {
    std::vector<std::string> ids;
    for (const auto& e : entries_)
        if (e.kind == Entry::Kind::Event) ids.push_back(e.id);
    return ids;
}

void AnalyticsReporter::record(Entry entry) {
    foundation::Dictionary line{
        {"kind", kindName(entry.kind)},
        {"id", foundation::sanitizeUtf8(entry.id)},
        {"time", foundation::RunLoop::main().wallTime()},
    };
    if (!entry.label.empty()) line.emplace("label", foundation::sanitizeUtf8(entry.label));
    if (!channel_.empty()) line.emplace("channel", channel_);
    if (!appVersion_.empty()) line.emplace("version", appVersion_);
    // The oldest half goes at once, so that keeping the log bounded costs one move of it
    // per kKeptEntries entries, not one per entry.
    if (entries_.size() >= 2 * kKeptEntries)
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(kKeptEntries));
    entries_.push_back(std::move(entry));

    // The file is a convenience for a person looking at what the app reported; a home
    // that cannot be written only loses the file, never the in-memory log.
    auto json = foundation::toJson(foundation::Value(std::move(line)));
    if (!json) return;
    json->push_back('\n');
    append(*json);
}

void AnalyticsReporter::append(std::string_view line) {
    // The open file is written while the log's name still leads to it; a home that went
    // away or moved, or a log someone replaced, gets the file the name leads to now. That
    // look at the name also finds a home that is gone, so the home itself is made and
    // checked only as the log opens, not on every entry.
    if (logFd_ >= 0) {
        struct stat st {};
        if (foundation::AppHome::rootLocation().native() != logHome_.native() || ::stat(logPath_.c_str(), &st) != 0 ||
            static_cast<std::uint64_t>(st.st_dev) != logDevice_ || static_cast<std::uint64_t>(st.st_ino) != logInode_)
            closeLog();
    }
    if (logFd_ < 0 && !openLog()) return;
    if (!foundation::writeAll(logFd_, line)) closeLog();
}

bool AnalyticsReporter::openLog() {
    std::filesystem::path home = foundation::AppHome::root();
    std::filesystem::path path = logFileIn(home);
    foundation::createPrivateDirectories(path.parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    struct stat st {};
    // Owner only, also when an older file was open to others.
    if (::fchmod(fd, 0600) != 0 || ::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    logFd_ = fd;
    logHome_ = std::move(home);
    logPath_ = std::move(path);
    logDevice_ = static_cast<std::uint64_t>(st.st_dev);
    logInode_ = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

void AnalyticsReporter::closeLog() {
    if (logFd_ >= 0) ::close(logFd_);
    logFd_ = -1;
    logHome_.clear();
    logPath_.clear();
}

void AnalyticsReporter::reset() {
    started_ = false;
    appKey_.clear();
    reportPolicy_ = 0;
    channel_.clear();
    appVersion_.clear();
    entries_.clear();
    closeLog();
}

}  // namespace services
