// 5,000 contact rows cached through TbContact (the record layer: bound statements, rows as
// objects) against a bare sqlite3 batch insert of the same rows. Both sides write in one
// transaction on the same kind of file, so the ratio is the record layer's own cost.
// The commit waits for the shared disk, which makes wall time noisy: the CPU time of the
// writing thread is compared too, and it is the figure that holds the layer to its target.
// The machine may be shared, so the two sides run interleaved, round after round, and the
// figure is the median of the rounds' own ratios (each round's two sides ran side by side).
// Target: TbContact / bare <= 1.2.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/RatioReporter.h"
#include "core/AppDatabase.h"
#include "core/TbContact.h"
#include "foundation/AppHome.h"
#include "foundation/Json.h"
#include "foundation/test/AppHomeAccess.h"

namespace {

using bench::benchDir;

namespace fs = std::filesystem;
using foundation::Value;

constexpr int kRows = 5000;

const std::vector<std::pair<std::string, std::string>>& rows() {
    static const auto data = [] {
        std::vector<std::pair<std::string, std::string>> out;
        out.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            foundation::Array group;
            for (int m = 0; m < 3; ++m)
                group.push_back(Value{{"uId", Value(100000 + i * 3 + m)},
                                      {"name", Value("家长" + std::to_string(m))},
                                      {"phone", Value("13800" + std::to_string(100000 + i))}});
            out.emplace_back(std::to_string(200000 + i), *foundation::toJson(Value(group)));
        }
        return out;
    }();
    return data;
}

void BM_TbContactCache(benchmark::State& state) {
    foundation::test::AppHomeAccess::setRoot(benchDir() / "home");
    fs::create_directories(foundation::AppHome::documents());
    auto db = AppDatabase::initWithMigrations();
    if (!db) {
        state.SkipWithError("database did not open");
        return;
    }
    // The values as a caller holds them (a reply's fields), made before the clock runs: the
    // bare side binds strings it already has, too.
    std::vector<std::pair<Value, Value>> data;
    for (const auto& [user, json] : rows()) data.emplace_back(Value(user), Value(json));
    for (auto _ : state) {
        state.PauseTiming();
        (void)db->executeSql("DELETE FROM TbContact");
        state.ResumeTiming();
        (void)db->beginImmediateTransaction();
        for (const auto& [user, json] : data) TbContact::saveLatestContactWithUserId(user, json);
        (void)db->commitTransaction();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    store::SQLiteDatabase::setDefaultDatabase(nullptr);
}

void BM_BareSqliteBatch(benchmark::State& state) {
    sqlite3* db = nullptr;
    const auto path = benchDir() / "bare.sqlite";
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "create table if not exists TbContact (primaryKey integer primary key autoincrement, "
                 "userId text, latestContact text)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO TbContact (userId, latestContact) VALUES (?, ?)", -1, &insert, nullptr);
    const auto& data = rows();
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM TbContact", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE TRANSACTION", nullptr, nullptr, nullptr);
        for (const auto& [user, json] : data) {
            sqlite3_bind_text(insert, 1, user.data(), static_cast<int>(user.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, json.data(), static_cast<int>(json.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT TRANSACTION", nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

constexpr int kRounds = 9;

std::string roundName(const char* side, int round) { return std::string(side) + "/round:" + std::to_string(round); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Odd rounds start with the record layer, even ones with the bare side, so neither
    // always finds the disk's cache warm.
    for (int round = 1; round <= kRounds; ++round) {
        std::pair<const char*, void (*)(benchmark::State&)> sides[] = {{"BM_TbContactCache", &BM_TbContactCache},
                                                                       {"BM_BareSqliteBatch", &BM_BareSqliteBatch}};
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
        const auto ours = roundName("BM_TbContactCache", round), base = roundName("BM_BareSqliteBatch", round);
        if (reporter.cpuTime(ours) > 0 && reporter.cpuTime(base) > 0)
            cpu.push_back(reporter.cpuTime(ours) / reporter.cpuTime(base));
        if (reporter.time(ours) > 0 && reporter.time(base) > 0)
            wall.push_back(reporter.time(ours) / reporter.time(base));
    }
    if (!cpu.empty())
        std::printf(
            "ratio TbContact / bare sqlite3, CPU time (5,000 rows in one transaction; median of %zu rounds, "
            "min %.2f, max %.2f): %.2f (target <= 1.20)\n",
            cpu.size(), bench::minOf(cpu), bench::maxOf(cpu), bench::median(cpu));
    if (!wall.empty())
        std::printf("ratio TbContact / bare sqlite3, wall time (median of %zu rounds, min %.2f, max %.2f): %.2f\n",
                    wall.size(), bench::minOf(wall), bench::maxOf(wall), bench::median(wall));
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(benchDir(), ec);
    return 0;
}
