#pragma once
// The CPU time of the calling thread alone, and of the app's own threads, each to the
// nanosecond the scheduler counts: the calling (main) thread and every thread the platform
// names "tolvane-..." (the HTTP clients' transfer threads, the background queue's workers). A
// stub server's threads in the same process are left out: they stand for the other end of
// the network.

#include <dirent.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// The seconds the calling thread has run so far.
inline double callingThreadCpu() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

class AppThreadsCpu {
  public:
    // Lists the threads now: make it once the threads it should count have started.
    AppThreadsCpu() {
        tids_.push_back(static_cast<pid_t>(::gettid()));
        DIR* dir = ::opendir("/proc/self/task");
        if (dir == nullptr) return;
        while (dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (tid == tids_.front()) continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            if (name.rfind("tolvane-", 0) == 0) tids_.push_back(tid);
        }
        ::closedir(dir);
    }

    // The seconds all of them have run so far (a thread that has ended counts 0). Each
    // clock read is a system call the calling thread pays for: `atStart` reads the caller's
    // own clock last and `atEnd` first, so that reading the others falls outside the span
    // measured between them.
    double atStart() const { return sum(true); }
    double atEnd() const { return sum(false); }

    std::size_t count() const { return tids_.size(); }

  private:
    static double clockOf(pid_t tid) {
        // The kernel's clock of one thread by its id: CPUCLOCK_PERTHREAD | CPUCLOCK_SCHED.
        const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6);
        timespec t{};
        if (::clock_gettime(clock, &t) != 0) return 0;
        return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
    }
    double sum(bool callerLast) const {
        double total = callerLast ? 0 : clockOf(tids_.front());
        for (std::size_t i = 1; i < tids_.size(); ++i) total += clockOf(tids_[i]);
        return callerLast ? total + clockOf(tids_.front()) : total;
    }

    std::vector<pid_t> tids_;
};

}  // namespace bench
