#pragma once
// Holds a stub reply back until the test lets it go: the stub's handler calls wait() on the
// server's thread, the test calls release() once the screen is where it wants it. An Opener
// lets it go when the test's scope ends, so that a failing test never leaves the server's
// thread waiting.

#include <condition_variable>
#include <memory>
#include <mutex>

namespace tolvane::test {

class ReplyGate {
  public:
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    struct Opener {
        std::shared_ptr<ReplyGate> gate;
        ~Opener() { gate->release(); }
    };

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

}  // namespace tolvane::test
