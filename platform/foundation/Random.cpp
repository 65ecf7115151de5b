/*
 * Draws every number from one mutex-guarded 64-bit Mersenne Twister; uniform() and uniformInt() go
 * through next(), which locks per draw, so threads sharing an instance split one sequence between
 * them.
 */
#include "foundation/Random.h"

#include <chrono>

namespace foundation {

namespace {

std::uint64_t systemSeed() {
    std::random_device device;
    const std::uint64_t hi = device();
    const std::uint64_t lo = device();
    const auto clock = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Two 32-bit draws fill the upper and lower halves of the seed.
    return (hi << 32 | lo) ^ clock;
}

}  // namespace

Random& Random::shared() {
    static Random instance;
    return instance;
}

Random::Random() : engine_(systemSeed()) {}

Random::Random(std::uint64_t seed) : engine_(seed) {}

void Random::seed(std::uint64_t seed) {
    std::lock_guard lock(mutex_);
    engine_.seed(seed);
}

std::uint64_t Random::next() {
    std::lock_guard lock(mutex_);
    return engine_();
}

double Random::uniform() {
    // The top 53 bits give every double in [0, 1) that is a multiple of 2^-53.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

std::int64_t Random::uniformInt(std::int64_t low, std::int64_t high) {
    if (high <= low) return low;
    // Unsigned subtraction, since high - low can overflow the signed type.
    const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    // Here span + 1 would wrap to 0 and the modulo would divide by zero.
    if (span == UINT64_MAX) return static_cast<std::int64_t>(next());
    const std::uint64_t range = span + 1;
    // Rejection keeps every value equally likely (no modulo bias).
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
    std::uint64_t v;
    do {
        v = next();
    } while (v >= limit);
    // For low -3 and high 2, range is 6; v = 10 leaves 4 and gives 1.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + v % range);
}

}  // namespace foundation
