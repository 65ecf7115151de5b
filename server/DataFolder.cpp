/*
 * Takes and gives back an exclusive lock on a file inside the data folder, so two processes that
 * go through this code cannot hold one folder together, and tells full-disk failures from others.
 * The open descriptor is the lock: the caller keeps what lockDataFolder answers and hands it to
 * unlockDataFolder at the end. outOfSpace shares no state with the two.
 */
#include "DataFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

namespace tolvane_server {

int lockDataFolder(const std::filesystem::path& dir) {
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        throw std::runtime_error("cannot create the data folder " + dir.string() + ": " + error.message());
    }
    // create_directories is content with a folder that already exists, so its writability is asked
    // separately.
    if (access(dir.c_str(), W_OK) != 0) {
        throw std::runtime_error("the data folder " + dir.string() + " cannot be written: " + std::strerror(errno));
    }
    auto file = dir / "tolvane.lock";
    // O_CLOEXEC keeps a program started from this process from inheriting the descriptor and, with
    // it, the lock.
    int lock = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) {
        throw std::runtime_error("the data folder " + dir.string() + " cannot be written: " + std::strerror(errno));
    }
    // A server killed a moment ago holds the lock until the kernel has torn it down: a restart
    // right after it waits for that, not for a server that goes on running.
    auto giveUp = std::chrono::steady_clock::now() + kLockPatience;
    while (flock(lock, LOCK_EX | LOCK_NB) != 0) {
        // Kept aside because the close further down may overwrite errno before the message is
        // built.
        int cause = errno;
        if (cause == EWOULDBLOCK && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        close(lock);
        if (cause == EWOULDBLOCK) {
            throw std::runtime_error("another tolvane-server uses the data folder " + dir.string() +
                                     "; stop it first or give this one another --data folder");
        }
        throw std::runtime_error("cannot lock the data folder " + dir.string() + ": " + std::strerror(cause));
    }
    return lock;
}

void unlockDataFolder(int lock) {
    // Closing the descriptor releases the flock; a negative one means nothing was locked.
    if (lock >= 0) close(lock);
}

bool outOfSpace(const std::exception& error) {
    if (auto system = dynamic_cast<const std::system_error*>(&error)) {
        int code = system->code().value();
        if (system->code().category() == std::generic_category() ||
            system->code().category() == std::system_category()) {
            if (code == ENOSPC || code == EDQUOT || code == EFBIG) return true;
        }
    }
    // SQLite's words for SQLITE_FULL.
    return std::string(error.what()).find("database or disk is full") != std::string::npos;
}

}  // namespace tolvane_server
