#pragma once
// A seedable random generator. The process-wide instance (shared()) is seeded from the
// system at first use; tests seed it to make random colours and the like repeatable.
// The sequence for a seed is fixed by this code alone (no library distributions), so a
// seeded test gives the same numbers on every machine.

#include <cstdint>
#include <mutex>
#include <random>

namespace foundation {

class Random {
  public:
    static Random& shared();

    Random();  // seeded from the system
    explicit Random(std::uint64_t seed);

    void seed(std::uint64_t seed);
    // 64 random bits.
    std::uint64_t next();
    // Uniform in [0, 1).
    double uniform();
    // Uniform integer in [low, high], both included; low when high < low.
    std::int64_t uniformInt(std::int64_t low, std::int64_t high);

  private:
    std::mutex mutex_;
    std::mt19937_64 engine_;
};

}  // namespace foundation
