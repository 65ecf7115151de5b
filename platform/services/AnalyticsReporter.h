#pragma once
// The usage-analytics reporter: started once with the app key, a report policy and the
// channel; then named events and page views. Nothing leaves the machine: every entry is
// kept in an ordered in-memory log and appended, one JSON object a line, to
// Library/Analytics/events.log in the app home. The app key is a secret: it is kept
// only to answer whether the reporter was started and never reaches the log or the file.
// The in-memory log keeps the latest entries of a session (kKeptEntries at least), not all:
// a long session reports on every pull and tap.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace services {

class AnalyticsReporter {
  public:
    struct Entry {
        enum class Kind { Event, PageBegin, PageEnd };
        Kind kind;
        std::string id;     // event id or page name
        std::string label;  // event label ("" when none)
        bool operator==(const Entry&) const = default;
    };

    // Entries the in-memory log keeps at least; it never holds more than twice as many.
    static constexpr std::size_t kKeptEntries = 512;

    static AnalyticsReporter& shared();
    ~AnalyticsReporter();
    AnalyticsReporter(const AnalyticsReporter&) = delete;
    AnalyticsReporter& operator=(const AnalyticsReporter&) = delete;

    void start(std::string_view appKey, int reportPolicy, std::string_view channel);
    void setAppVersion(std::string_view version);
    void event(std::string_view eventId);
    void event(std::string_view eventId, std::string_view label);
    void beginLogPageView(std::string_view pageName);
    void endLogPageView(std::string_view pageName);

    // --- Test side ---
    bool isStarted() const { return started_; }
    // True when the key given to start() equals `appKey` (the key itself is not exposed).
    bool startedWithKey(std::string_view appKey) const { return started_ && appKey == appKey_; }
    int reportPolicy() const { return reportPolicy_; }
    const std::string& channel() const { return channel_; }
    const std::string& appVersion() const { return appVersion_; }
    const std::vector<Entry>& entries() const { return entries_; }
    // The ids of the Event entries, in order.
    std::vector<std::string> eventIds() const;
    static std::filesystem::path logFile();
    void reset();

  private:
    AnalyticsReporter() = default;
    void record(Entry entry);
    void append(std::string_view line);
    bool openLog();
    void closeLog();
    bool started_ = false;
    std::string appKey_;
    int reportPolicy_ = 0;
    std::string channel_;
    std::string appVersion_;
    std::vector<Entry> entries_;
    // The log file, kept open for appending while its name still leads to it.
    int logFd_ = -1;
    std::filesystem::path logHome_;  // the app home it was opened in
    std::filesystem::path logPath_;
    std::uint64_t logDevice_ = 0;
    std::uint64_t logInode_ = 0;
};

}  // namespace services
