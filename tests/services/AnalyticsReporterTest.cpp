/*
 * Checks that analytics events and page marks land both in the reporter's memory and, as one JSON
 * object per line, in a log file under the app home. The reporter is one shared object, so exact
 * lists hold only if it is empty when a test begins. Entries go in through event and the page
 * calls, and come back through entries or eventIds for memory and through fileLines for the file.
 * The two can differ: memory is trimmed in a long run, while the file follows the home and may be
 * moved or removed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/AppHome.h"
#include "foundation/Json.h"
#include "foundation/Strings.h"
#include "foundation/test/AppHomeAccess.h"
#include "services/AnalyticsReporter.h"
#include "tests/support/TestFixture.h"

namespace {

using services::AnalyticsReporter;
using Kind = AnalyticsReporter::Entry::Kind;

class AnalyticsReporterTest : public tolvane::test::TolvaneTest {
  protected:
    AnalyticsReporter& reporter = AnalyticsReporter::shared();

    // Reads the file afresh on each call, so the result shows what has reached it by then. A
    // missing file gives an empty list, and empty pieces are skipped so that a closing newline
    // adds no entry.
    std::vector<foundation::Value> fileLines() const {
        std::vector<foundation::Value> lines;
        const auto text = foundation::readFile(AnalyticsReporter::logFile());
        if (!text) return lines;
        for (const auto& line : foundation::split(*text, "\n"))
            if (!line.empty()) lines.push_back(foundation::parseJson(line));
        return lines;
    }
};

TEST_F(AnalyticsReporterTest, KeepsEventsAndPagesInOrderWithIdsVerbatim) {
    reporter.start("0a1b2c3d4e5f60718293a4b5", 1, "elseiOS");
    reporter.setAppVersion("1.0");
    reporter.beginLogPageView("GGSetupViewController");
    reporter.event("teacher_followerlist");
    reporter.event("me_fans");
    reporter.event("addressbook_invite_", "sms");
    reporter.endLogPageView("GGSetupViewController");

    // Page marks and events share one list in call order; eventIds leaves the page marks out. The
    // label stays apart from the id, so addressbook_invite_ keeps its trailing underscore.
    const std::vector<AnalyticsReporter::Entry> expected{
        {Kind::PageBegin, "GGSetupViewController", ""},
        {Kind::Event, "teacher_followerlist", ""},
        {Kind::Event, "me_fans", ""},
        {Kind::Event, "addressbook_invite_", "sms"},
        {Kind::PageEnd, "GGSetupViewController", ""},
    };
    EXPECT_EQ(reporter.entries(), expected);
    EXPECT_EQ(reporter.eventIds(),
              (std::vector<std::string>{"teacher_followerlist", "me_fans", "addressbook_invite_"}));
    EXPECT_TRUE(reporter.startedWithKey("0a1b2c3d4e5f60718293a4b5"));
    EXPECT_EQ(reporter.reportPolicy(), 1);
    EXPECT_EQ(reporter.channel(), "elseiOS");
    EXPECT_EQ(reporter.appVersion(), "1.0");
}

TEST_F(AnalyticsReporterTest, AppendsEachEntryToTheFileInTheHomeWithoutTheKey) {
    const std::string key = "ffffffffffffffffffffffff";
    reporter.start(key, 1, "elseiOS");
    reporter.event("theme_droplist");
    // The newline inside the id has to be escaped in the file, or fileLines would cut this entry
    // in two.
    reporter.event("quote\"and\nnewline", "标签");

    EXPECT_TRUE(foundation::startsWith(AnalyticsReporter::logFile().string(), home().string()));
    const auto lines = fileLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["kind"].str(), "event");
    EXPECT_EQ(lines[0]["id"].str(), "theme_droplist");
    EXPECT_EQ(lines[0]["channel"].str(), "elseiOS");
    EXPECT_EQ(lines[1]["id"].str(), "quote\"and\nnewline");
    EXPECT_EQ(lines[1]["label"].str(), "标签");
    const auto text = foundation::readFile(AnalyticsReporter::logFile());
    ASSERT_TRUE(text);
    EXPECT_FALSE(foundation::contains(*text, key));

    // A second reporter run appends rather than replaces.
    reporter.reset();
    // The two lines already in the file plus this one make three.
    reporter.event("again");
    EXPECT_EQ(fileLines().size(), 3u);
}

TEST_F(AnalyticsReporterTest, ALongSessionKeepsItsLatestEntriesInOrder) {
    const std::size_t total = 5 * AnalyticsReporter::kKeptEntries + 3;
    for (std::size_t i = 0; i < total; ++i) reporter.event("e" + std::to_string(i));

    const auto ids = reporter.eventIds();
    ASSERT_GE(ids.size(), AnalyticsReporter::kKeptEntries);
    EXPECT_LE(ids.size(), 2 * AnalyticsReporter::kKeptEntries);
    // The kept ids must be the tail of the run with no gaps: with 53 events and 13 kept, the first
    // would be e40, from 53 - 13 + 0.
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], "e" + std::to_string(total - ids.size() + i));
    // The file keeps them all.
    EXPECT_EQ(fileLines().size(), total);
}

TEST_F(AnalyticsReporterTest, EntriesReachTheFileAfterItOrTheHomeWentAway) {
    reporter.event("first");
    const auto file = AnalyticsReporter::logFile();

    // The log moved aside by a person: the next entry starts a new file under the name.
    std::filesystem::rename(file, file.string() + ".old");
    reporter.event("after move");
    // One line, not two: the earlier entry went away with the renamed file. A writer still holding
    // that file open would have added this entry to it instead.
    ASSERT_EQ(fileLines().size(), 1u);
    EXPECT_EQ(fileLines()[0]["id"].str(), "after move");

    // The whole home removed: it is made again, with the entry in it.
    std::filesystem::remove_all(home());
    reporter.event("after removal");
    ASSERT_EQ(fileLines().size(), 1u);
    EXPECT_EQ(fileLines()[0]["id"].str(), "after removal");
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(reporter.eventIds(), (std::vector<std::string>{"first", "after move", "after removal"}));
}

TEST_F(AnalyticsReporterTest, EntriesFollowTheHomeToWhereItIsNowAndTheHomeIsClosedToOthers) {
    reporter.event("first");
    const auto firstLog = AnalyticsReporter::logFile();

    // Another home, made by an older build open to anyone: the next entry goes to its log,
    // the old log keeps what it had, and the new home is closed as the log opens in it.
    const auto other = tempDir() / "other-home";
    foundation::test::AppHomeAccess::setRoot(other);
    // The extra read bits make the owner-only check below fail unless opening the log takes them
    // away.
    std::filesystem::permissions(other, std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    reporter.event("second");
    EXPECT_EQ(std::filesystem::status(other).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_NE(AnalyticsReporter::logFile(), firstLog);
    ASSERT_EQ(fileLines().size(), 1u);
    EXPECT_EQ(fileLines()[0]["id"].str(), "second");

    foundation::test::AppHomeAccess::setRoot(home());
    reporter.event("third");
    // The first home's log still had its own entry, so back there the count is two, and "second"
    // is not among them.
    ASSERT_EQ(fileLines().size(), 2u);
    EXPECT_EQ(fileLines()[1]["id"].str(), "third");
}

}  // namespace
