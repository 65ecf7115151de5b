#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Lanes.h"

namespace tolvane_server {

struct HttpRequest {
    std::string method, path, body;
    std::string clientAddress;  // the peer's address, as text
    std::vector<std::pair<std::string, std::string>> query;
    std::vector<std::pair<std::string, std::string>> headers;
    // The first header of that name (any case); empty when absent.
    std::string header(const std::string& name) const;
    // The first query parameter of that name; empty when absent.
    std::string param(const std::string& name) const;
};

// The network an address stands for: an IPv6 address counts with the whole /64 it lies in (one
// subscriber holds a /64 and may speak from any address of it), an IPv4 address alone (also
// when written as an IPv4-mapped IPv6 address). Text that is no address stands for itself.
std::string networkOf(const std::string& address);

// What a Range header asks of a file of `size` bytes. One range of bytes ("bytes=a-b",
// "bytes=a-", "bytes=-n") is a part, or unsatisfiable when it starts past the end (or asks for
// the last 0 bytes; digits past 64 bits stand for the largest number); anything else (several
// ranges, a malformed header, none) is the whole file, as if it had not been asked.
struct ByteRange {
    enum Kind { whole, part, unsatisfiable } kind = whole;
    uint64_t offset = 0, length = 0;
};
ByteRange byteRange(const std::string& header, uint64_t size);

// A file an answer is sent from: read as the client takes it, never held whole in memory.
// Closed with the answer.
class OpenFile {
  public:
    OpenFile() = default;
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile();
    OpenFile(OpenFile&& other) noexcept : fd_(other.release()) {}
    OpenFile& operator=(OpenFile&& other) noexcept;
    int fd() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_ = -1;
};

struct HttpResponse {
    // 413: a body beyond the cap; 503: no room for the connection or its body (the reply asks
    // the client to come back later); 501: a body in a transfer coding other than chunks; 400: a
    // body framed both by chunks and otherwise. The handler is called with these set, to word
    // them.
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
    // When open, the answer's body is fileSize bytes of this file from fileOffset on, instead
    // of `body`.
    OpenFile file;
    uint64_t fileSize = 0;
    uint64_t fileOffset = 0;
    // Headers beside Content-Type and Content-Length.
    std::vector<std::pair<std::string, std::string>> headers;
};

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 0;                 // 0: any free port
    std::string certPem, keyPem;  // both set: HTTPS
    size_t bodyCap = 8 * 1024 * 1024;
    // Threads that answer requests, the lane for requests that hash a password, and the lane
    // for requests that bring pictures to decode.
    int workers = 8;
    int slowWorkers = 2;
    int pictureWorkers = 2;
    // A request's line and headers must arrive within headerTimeoutMs of its request line, its
    // body within bodyTimeoutMs of its headers. While the server is over half full, headers get
    // a fifth of their time.
    int headerTimeoutMs = 5000;
    int bodyTimeoutMs = 120000;
    // After its first bodyGraceMs, a body that has arrived at less than minBodyBytesPerSecond on
    // average since its headers is cut (0: no floor).
    int bodyGraceMs = 10000;
    size_t minBodyBytesPerSecond = 8192;
    // A connection that moves no byte for this long is closed.
    int idleTimeoutSeconds = 30;
    // A connection that has not started a request line within this is closed (a fresh one, or
    // one kept open after its last reply); once half of maxConnections are in use, within a
    // fifth of it.
    int silentTimeoutMs = 5000;
    // Connections beyond these are answered 503 with Retry-After and closed; the hard limits
    // (twice per address, an eighth more in all) are cut at once. Only the connections served
    // count toward these, not the ones let in to be refused. 0 connections: as many as the
    // process's open-file limit leaves room for, at most 1000.
    int connectionsPerAddress = 32;
    int maxConnections = 0;
    // A body up to bodyInMemory bytes is held in memory; a larger one goes to a file in
    // spillFolder (empty: the system's temporary folder) as it arrives. Such files hold at
    // most bodyDiskTotal bytes at once (and no more than half of what the disk had free above
    // diskReserve at start), of which one network (an IPv6 /64) may hold bodyDiskPerAddress,
    // and one sender there (the account its token names; without one, the network's requests
    // that name none, together) bodyDiskPerSender, counted as the bytes come. The last room of
    // the pool, and of a network's part, goes to those who hold none of it: a network or sender
    // that holds other bodies takes bytes only while as much room as it holds stays free; and
    // when the pool is full, a body takes room back from the network holding the most while
    // that one holds more than the body's own network would (that network's largest body,
    // still arriving or waiting whole for its turn, is dropped and answered 503). A body
    // announced larger than its room is answered 503 with Retry-After on its headers; one that
    // outgrows it is read, dropped and answered 503; so is one that would leave the folder's
    // disk with less than diskReserve bytes free. A body's bytes are given back as soon as its
    // request ends or its connection closes.
    size_t bodyInMemory = 64 * 1024;
    size_t bodyDiskTotal = 256 * 1024 * 1024;
    size_t bodyDiskPerAddress = 32 * 1024 * 1024;
    size_t bodyDiskPerSender = 16 * 1024 * 1024;
    std::string spillFolder;
    uint64_t diskReserve = 256 * 1024 * 1024;
    // Answers waiting for their client in memory, by address: past this, the address's next
    // answers are written to a file and sent from it. An answer (from memory or a file) must
    // be taken at minBodyBytesPerSecond after bodyGraceMs, as a body must come, or its
    // connection is cut.
    size_t answerMemoryPerAddress = 4 * 1024 * 1024;
    // Paths (as requested: "/user/login.do") whose requests never bring more than smallBodyCap
    // bytes: what sets a password. A larger body there is answered 413 on its headers, or, sent
    // in chunks, as soon as it passes the bound; it is never kept, put in a file, parsed or
    // queued for a lane, so padding a request that hashes costs the server nothing.
    std::set<std::string> smallBodyPaths;
    size_t smallBodyCap = 64 * 1024;
};

// Where a request goes, and who sent it: the account it speaks for or names (empty: none), and
// whether it comes from a place that account signed in from (see Sender in Lanes.h). Every lane
// takes turns by sender: by that account and by the client's network.
struct LaneChoice {
    WorkLane lane = WorkLane::ordinary;
    std::string account;
    bool ownPlace = true;
};

// The transport: one event thread holds every connection (an idle or slow client costs a
// socket, not a thread) and hands each complete request to a worker of its lane. Handlers
// run on the workers; `worker` numbers them from 0 (the hashing lane's follow the others,
// then the pictures lane's).
class HttpServer {
  public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&, int worker)>;
    // Which lane a request goes to (empty: all ordinary); asked on the event thread once the
    // body has come, though a body that waits in a file is not in `request.body` yet.
    using LaneChooser = std::function<LaneChoice(const HttpRequest&)>;

    // The account a request's token names (empty: none), asked on the event thread on the
    // headers of a body that may go to disk.
    using AccountOf = std::function<std::string(const HttpRequest&)>;

    HttpServer(HttpOptions options, Handler handler, LaneChooser slow, AccountOf accountOf = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts; answers the bound port, 0 on failure.
    int start();
    void stop();
    // Blocks until stop().
    void wait();
    int workerCount() const;
    // A network that has just signed `account` up: on the hashing and pictures' lanes it and
    // the account each owe kNewcomerDebt, as though they had used them that long (fading as
    // use does), so that throwaway accounts go behind the people already using the lanes from
    // whichever network they post.
    static constexpr std::chrono::seconds kNewcomerDebt = Lanes::kNewcomerDebt;
    void newcomer(const std::string& network, const std::string& account);
    // The connections answered at once, as start() settled it within the open-file limit.
    int connectionLimit() const;
    // How often the thread that cuts overdue connections has woken: with nothing to cut, it
    // sleeps.
    int sweeperWakes() const;
    // Bytes of request bodies waiting in files now, of every connection.
    size_t bodyBytesOnDisk() const;
    // Requests queued for a lane and not yet taken by one of its threads.
    size_t waitingFor(WorkLane lane) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tolvane_server
