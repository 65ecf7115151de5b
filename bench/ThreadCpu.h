#pragma once
// The CPU time of the app's own threads, each to the nanosecond the scheduler counts: the
// calling (main) thread and every thread the platform names "tolvane-..." (the HTTP clients'
// transfer threads, the background queue's workers). A stub server's threads in the same
// process are left out: they stand for the other end of the network.

#include <dirent.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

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

    // The seconds all of them have run so far (a thread that has ended counts 0).
    double seconds() const {
        double total = 0;
        for (pid_t tid : tids_) {
            // The kernel's clock of one thread by its id: CPUCLOCK_PERTHREAD | CPUCLOCK_SCHED.
            const clockid_t clock = static_cast<clockid_t>((~static_cast<unsigned>(tid) << 3) | 6);
            timespec t{};
            if (::clock_gettime(clock, &t) == 0) total += static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
        }
        return total;
    }

    std::size_t count() const { return tids_.size(); }

  private:
    std::vector<pid_t> tids_;
};

}  // namespace bench
