#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tolvane_server {

struct Settings {
    std::filesystem::path dataDir;
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    // "demo" seeds the demo school; empty seeds it only when the data folder is new; "none" never.
    std::string seed;
    // The verification code the app sends with every registration (agreed with the app).
    std::string registrationCode = "1234";
    // A fixed SMS code for password reset and invitations; empty: a random one, written to the log.
    std::string smsCode;
    // Seconds before the same phone may ask for another SMS code.
    int smsInterval = 60;
    size_t bodyCap = 8 * 1024 * 1024;
    int hashIterations = 100000;
    std::filesystem::path certFile, keyFile;
    // Threads answering requests (each with its own database connection), and the separate
    // few that answer requests which hash a password, so a burst of logins does not hold up
    // everyone else.
    int workers = 8;
    int slowWorkers = 2;
    // Threads that answer the requests bringing pictures: decoding one takes a second or more,
    // and however many come at once they hold only these.
    int pictureWorkers = 2;
    // A request's headers must arrive within headerTimeoutMs of its request line (a fifth of it
    // while the server is over half full), its body within bodyTimeoutMs after, and after
    // bodyGraceMs at minBodyBytesPerSecond on average at least (0: no floor); a connection that
    // moves nothing for idleTimeoutSeconds is closed.
    int headerTimeoutMs = 5000;
    int bodyTimeoutMs = 120000;
    int bodyGraceMs = 10000;
    size_t minBodyBytesPerSecond = 8192;
    int idleTimeoutSeconds = 30;
    int connectionsPerAddress = 32;
    // A connection is closed when it starts no request within silentTimeoutMs. Beyond
    // connectionsPerAddress from one address or maxConnections in all (0: as many as the
    // open-file limit allows, at most 1000) a request is answered 503 with Retry-After.
    int silentTimeoutMs = 5000;
    int maxConnections = 0;
    // Bytes of unfinished and waiting request bodies held at once, counted as they arrive: in
    // all (at most half of what the disk has free above 256 MiB at start), by one address, and
    // by one sender (an account, or an address's requests without one). A body past 64 KiB
    // waits in a file of the data folder, not in memory.
    size_t bodyDiskTotal = 256 * 1024 * 1024;
    size_t bodyDiskPerAddress = 32 * 1024 * 1024;
    size_t bodyDiskPerSender = 16 * 1024 * 1024;
    bool quiet = false;
    // The most counters of attempts held in memory (codes asked for, wrong passwords, ...).
    size_t counterCeiling = 200000;
    // Bytes of pictures one account may upload in all, and bytes of one picture (the default
    // request's whole size, kept when an operator lets requests carry more).
    int64_t uploadQuota = int64_t{200} * 1024 * 1024;
    int64_t pictureCap = int64_t{8} * 1024 * 1024;
    // Milliseconds since 1970 for the requests; empty: the system clock (tests move time with it).
    std::function<int64_t()> clock;
};

// The data home's folder for the server: $XDG_DATA_HOME/tolvane-server or
// ~/.local/share/tolvane-server.
std::filesystem::path defaultDataDir();

}  // namespace tolvane_server
