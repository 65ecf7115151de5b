#pragma once
// Sleeping on a word of one's own, for the loops that wait for work (the main loop, the
// background queue's workers). A sleeper woken from a condition variable takes its mutex
// back as if contended, which makes its next unlock a futex call with nobody to wake; one
// woken from its word takes the mutex as anyone does. Linux's futex, as the project runs on.

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <ctime>

namespace foundation::futex {

// Sleeps while `word` still holds `seen`, for at most `timeout` when one is given; returns
// at once when it no longer does. May return early: callers look again.
inline void wait(std::atomic<std::uint32_t>& word, std::uint32_t seen, const timespec* timeout = nullptr) {
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, timeout, nullptr, 0);
}

// Wakes up to `count` sleepers on `word`.
inline void wake(std::atomic<std::uint32_t>& word, int count) {
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

}  // namespace foundation::futex
