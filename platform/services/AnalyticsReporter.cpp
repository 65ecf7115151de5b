#include "services/AnalyticsReporter.h"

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

}  // namespace

AnalyticsReporter& AnalyticsReporter::shared() {
    static AnalyticsReporter instance;
    static std::once_flag once;
    std::call_once(once, [] { foundation::registerTestReset([] { instance.reset(); }); });
    return instance;
}

std::filesystem::path AnalyticsReporter::logFile() {
    return foundation::AppHome::root() / "Library" / "Analytics" / "events.log";
}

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
    entries_.push_back(std::move(entry));

    // The file is a convenience for a person looking at what the app reported; a home
    // that cannot be written only loses the file, never the in-memory log.
    const auto json = foundation::toJson(foundation::Value(std::move(line)));
    if (!json) return;
    const auto path = logFile();
    foundation::createPrivateDirectories(path.parent_path());
    foundation::writeFile(path, *json + '\n', true);
}

void AnalyticsReporter::reset() {
    started_ = false;
    appKey_.clear();
    reportPolicy_ = 0;
    channel_.clear();
    appVersion_.clear();
    entries_.clear();
}

}  // namespace services
