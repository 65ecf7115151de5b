// The class address book's cache as the app keeps it: the reply's `group` list (classes with
// their teachers and pupils) written back out as one JSON text into the user's one TbContact
// row, through the screen's own save (`saveContactToDBWithContactArray`: JSON text, look the
// row up, update it), and read back as the screen reads it (the row, then its text parsed).
// Anchor: the same work done bare, nlohmann writing and reading the same list and sqlite3
// selecting and updating the same row with prepared statements, on the same kind of file.
// The commit waits for the shared disk, which makes wall time noisy: the CPU time of the
// calling thread is compared too, and it is the figure that holds the cache to its target.
// The machine may be shared, so the two sides run interleaved, round after round, and each
// figure is the median of the rounds' own ratios (each round's two sides ran side by side),
// with the least and the greatest beside it. Target: app / bare <= 1.2.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/RatioReporter.h"
#include "contacts/GGContactViewController.h"
#include "core/AppDatabase.h"
#include "core/TbContact.h"
#include "foundation/AppHome.h"
#include "foundation/Json.h"
#include "foundation/test/AppHomeAccess.h"
#include "ui/View.h"

namespace {

using bench::benchDir;

namespace fs = std::filesystem;
using foundation::Value;

// A large school's address book: 30 classes of 6 teachers and 45 pupils (1,530 members).
constexpr int kClasses = 30;
constexpr int kTeachers = 6;
constexpr int kPupils = 45;
const Value kUserId("900001");

// The reply's `group` list, as the list request hands it to the screen.
const Value& contactGroups() {
    static const Value groups = [] {
        foundation::Array out;
        for (int c = 0; c < kClasses; ++c) {
            foundation::Array teachers, pupils;
            for (int t = 0; t < kTeachers; ++t) {
                const int id = 100000 + c * 100 + t;
                teachers.push_back(
                    Value{{"uId", Value(std::to_string(id))},
                          {"name", Value("老师" + std::to_string(t))},
                          {"phone", Value("138" + std::to_string(10000000 + id))},
                          {"sex", Value(t % 2)},
                          {"role", Value(2)},
                          {"isActive", Value(1)},
                          {"subjectName", Value("语文")},
                          {"imageUrl", Value("http://img.example.com/u/" + std::to_string(id) + ".jpg")}});
            }
            for (int p = 0; p < kPupils; ++p) {
                const int id = 500000 + c * 100 + p;
                pupils.push_back(Value{{"sId", Value(std::to_string(id))},
                                       {"name", Value("学生" + std::to_string(p))},
                                       {"sex", Value(p % 2)},
                                       {"imageUrl", Value("http://img.example.com/s/" + std::to_string(id) + ".jpg")},
                                       {"teacherName", Value("王老师")},
                                       {"canCalled", Value(p % 3 != 0)}});
            }
            out.push_back(Value{{"id", Value(std::to_string(7000 + c))},
                                {"name", Value("三年级" + std::to_string(c + 1) + "班")},
                                {"teacher", Value(std::move(teachers))},
                                {"student", Value(std::move(pupils))}});
        }
        return Value(std::move(out));
    }();
    return groups;
}

void BM_AppContactCache(benchmark::State& state) {
    foundation::test::AppHomeAccess::setRoot(benchDir() / "home");
    fs::create_directories(foundation::AppHome::documents());
    auto db = AppDatabase::initWithMigrations();
    if (!db) {
        state.SkipWithError("database did not open");
        return;
    }
    auto screen = ui::make<GGContactViewController>();
    const Value& groups = contactGroups();
    // The row exists once the list was fetched before: every later fetch updates it.
    screen->saveContactToDBWithContactArray(groups, kUserId);
    std::size_t members = 0;
    for (auto _ : state) {
        screen->saveContactToDBWithContactArray(groups, kUserId);
        auto row = TbContact::getLatestContactWithUserId(kUserId);
        Value cached = row ? foundation::parseJson(row->latestContact().description()) : Value();
        members = cached.isArray() ? cached.count() : 0;
        benchmark::DoNotOptimize(cached);
    }
    if (members != kClasses) state.SkipWithError("the cached list did not read back");
    store::SQLiteDatabase::setDefaultDatabase(nullptr);
}

void BM_BareContactCache(benchmark::State& state) {
    sqlite3* db = nullptr;
    const auto path = benchDir() / "bare.sqlite";
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "create table if not exists TbContact (primaryKey integer primary key autoincrement, "
                 "userId text, latestContact text)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* find = nullptr;
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "SELECT primaryKey, latestContact FROM TbContact WHERE userId = ? ORDER BY primaryKey", -1,
                       &find, nullptr);
    sqlite3_prepare_v2(db, "UPDATE TbContact SET latestContact = ? WHERE primaryKey = ?", -1, &update, nullptr);
    const std::string user = kUserId.str();
    // The list as nlohmann holds it, made before the clock runs as the app's side is.
    const nlohmann::json groups = nlohmann::json::parse(*foundation::toJson(contactGroups()));
    const std::string first = groups.dump();
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO TbContact (userId, latestContact) VALUES (?, ?)", -1, &insert, nullptr);
    sqlite3_bind_text(insert, 1, user.data(), static_cast<int>(user.size()), SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, first.data(), static_cast<int>(first.size()), SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_finalize(insert);
    std::size_t members = 0;
    for (auto _ : state) {
        const std::string text = groups.dump();
        sqlite3_bind_text(find, 1, user.data(), static_cast<int>(user.size()), SQLITE_STATIC);
        sqlite3_int64 key = 0;
        if (sqlite3_step(find) == SQLITE_ROW) key = sqlite3_column_int64(find, 0);
        sqlite3_reset(find);
        sqlite3_bind_text(update, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        sqlite3_bind_int64(update, 2, key);
        sqlite3_step(update);
        sqlite3_reset(update);

        sqlite3_bind_text(find, 1, user.data(), static_cast<int>(user.size()), SQLITE_STATIC);
        nlohmann::json cached;
        if (sqlite3_step(find) == SQLITE_ROW) {
            const auto* stored = reinterpret_cast<const char*>(sqlite3_column_text(find, 1));
            cached = nlohmann::json::parse(stored, stored + sqlite3_column_bytes(find, 1), nullptr, false);
        }
        sqlite3_reset(find);
        members = cached.is_array() ? cached.size() : 0;
        benchmark::DoNotOptimize(cached);
    }
    if (members != kClasses) state.SkipWithError("the cached list did not read back");
    sqlite3_finalize(find);
    sqlite3_finalize(update);
    sqlite3_close(db);
}

constexpr int kRounds = 9;

std::string roundName(const char* side, int round) { return std::string(side) + "/round:" + std::to_string(round); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const std::size_t textBytes = foundation::toJson(contactGroups())->size();
    // Odd rounds start with the app's side, even ones with the bare side, so neither always
    // finds the disk's cache warm.
    for (int round = 1; round <= kRounds; ++round) {
        std::pair<const char*, void (*)(benchmark::State&)> sides[] = {{"BM_AppContactCache", &BM_AppContactCache},
                                                                       {"BM_BareContactCache", &BM_BareContactCache}};
        if (round % 2 == 0) std::swap(sides[0], sides[1]);
        for (auto [side, fn] : sides)
            benchmark::RegisterBenchmark(roundName(side, round).c_str(), fn)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.3);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<double> cpu, wall;
    for (int round = 1; round <= kRounds; ++round) {
        const auto ours = roundName("BM_AppContactCache", round), base = roundName("BM_BareContactCache", round);
        if (reporter.cpuTime(ours) > 0 && reporter.cpuTime(base) > 0)
            cpu.push_back(reporter.cpuTime(ours) / reporter.cpuTime(base));
        if (reporter.time(ours) > 0 && reporter.time(base) > 0)
            wall.push_back(reporter.time(ours) / reporter.time(base));
    }
    std::printf("contact list: %d classes, %d members, %.0f KB of JSON in one row\n", kClasses,
                kClasses * (kTeachers + kPupils), static_cast<double>(textBytes) / 1e3);
    if (!cpu.empty())
        std::printf(
            "ratio address book cache (save + read back) / bare nlohmann + sqlite3, CPU time (min/median/max of %zu "
            "rounds): %.2f/%.2f/%.2f (target <= 1.20)\n",
            cpu.size(), bench::minOf(cpu), bench::median(cpu), bench::maxOf(cpu));
    if (!wall.empty())
        std::printf("ratio address book cache / bare, wall time (min/median/max of %zu rounds): %.2f/%.2f/%.2f\n",
                    wall.size(), bench::minOf(wall), bench::median(wall), bench::maxOf(wall));
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(benchDir(), ec);
    return 0;
}
