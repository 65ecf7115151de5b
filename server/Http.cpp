#include "Http.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/tcp.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace tolvane_server {

namespace {

using Clock = std::chrono::steady_clock;

// "chunked" alone, in any case: the one coding the transfer layer unwraps, judged as it judges.
bool onlyChunked(const char* coding) { return strcasecmp(coding, "chunked") == 0; }

// One request between its headers and its answer.
struct Exchange {
    HttpRequest request;
    HttpResponse response;
    bool tooLarge = false;
    bool overBudget = false;  // its body found no room on disk: dropped, answered 503
    bool dispatched = false;
    bool ready = false;     // its answer was made: it waits for the event thread to send it
    bool answered = false;  // refused before its body; what still comes of it is dropped
    std::string share;      // whose part of the disk it spends: its client's network
    std::string sender;     // and of its network's, its sender's (see knowSender); empty until asked
    MHD_Connection* connection = nullptr;
    size_t size = 0;    // bytes of its body so far
    size_t cap = 0;     // the most its body may bring: the server's cap, or its path's smaller one
    OpenFile spill;     // where its body goes once it outgrows memory
    size_t onDisk = 0;  // bytes of its network's part of the disk it holds
};

// Where a connection is, for the header, body and answer deadlines.
enum class Phase { awaitingHeaders, readingBody, working, answering };
struct Tracked {
    int fd = -1;
    Phase phase = Phase::awaitingHeaders;
    Clock::time_point since;
    bool spoke = false;     // its request line has come
    bool overflow = false;  // beyond its address's share or the total: answered 503
    std::string address;
    size_t arrived = 0;        // bytes of the body being read
    uint64_t ackedBefore = 0;  // bytes its client had acknowledged when the answer began
};

// Bytes of what was sent on the socket that its peer has acknowledged; 0 when it cannot be told.
uint64_t bytesAcked(int fd) {
    tcp_info info{};
    socklen_t size = sizeof info;
    if (fd < 0 || getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return 0;
    return size >= offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked ? info.tcpi_bytes_acked : 0;
}

// A file no one else can open, gone when it is closed: in `folder`, or the system's temporary
// folder. -1 when none can be made.
int anonymousFile(const std::string& folder) {
    std::error_code error;
    std::string dir = folder.empty() ? std::filesystem::temp_directory_path(error).string() : folder;
    int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = dir + "/.incoming-XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) unlink(name.c_str());
    return fd;
}

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t wrote = write(fd, data, size);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        data += wrote;
        size -= static_cast<size_t>(wrote);
    }
    return true;
}

bool readAll(int fd, std::string& into, size_t size) {
    into.resize(size);
    size_t at = 0;
    while (at < size) {
        ssize_t got = pread(fd, into.data() + at, size - at, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += static_cast<size_t>(got);
    }
    return true;
}

// An answer of a status alone.
HttpResponse plainStatus(int status) {
    HttpResponse response;
    response.status = status;
    response.contentType = "text/plain";
    return response;
}

// Seconds a client is asked to wait before it tries again after a 503.
constexpr const char* kRetryAfter = "2";

std::string addressText(const sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {};
    if (!address) return "";
    if (address->sa_family == AF_INET) {
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
    }
    return text;
}

// How many connections the server answers at once: what was asked (0: 1000), within what the
// process may open. The open-file limit is raised toward its ceiling when that is short; what
// is left after the workers' database files and a margin holds the connections, each with
// the one file it may hold beside its socket (a body waiting, a file being answered), and the
// eighth more that are let in only to be answered 503.
int connectionsWithin(int asked, int workers) {
    const int wanted = asked > 0 ? asked : 1000;
    const rlim_t reserve = 64 + 4 * static_cast<rlim_t>(workers);
    const rlim_t needed = 2 * static_cast<rlim_t>(wanted) + static_cast<rlim_t>(wanted) / 8 + 1 + reserve;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return wanted;
    if (files.rlim_cur != RLIM_INFINITY && files.rlim_cur < needed) {
        rlimit raised = files;
        raised.rlim_cur = files.rlim_max == RLIM_INFINITY ? needed : std::min(needed, files.rlim_max);
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
    }
    if (files.rlim_cur == RLIM_INFINITY || files.rlim_cur >= needed) return wanted;
    rlim_t room = files.rlim_cur > reserve ? files.rlim_cur - reserve : 0;
    return static_cast<int>(std::max<rlim_t>(1, (room - std::min<rlim_t>(room, 1)) * 8 / 17));
}

}  // namespace

struct HttpServer::Impl {
    HttpOptions options;
    Handler handler;
    LaneChooser slow;
    MHD_Daemon* daemon = nullptr;
    Lanes lanes;
    // Answers made that the event thread has not taken up yet.
    std::atomic<int> unsent{0};
    std::atomic<bool> stopping{false};
    sockaddr_storage bindAddress{};
    socklen_t bindSize = 0;
    int listenFd = -1;

    // The connections, their deadlines and the body budget, shared by the event thread and the
    // sweeper.
    std::mutex trackMutex;
    std::unordered_map<MHD_Connection*, Tracked> tracked;
    std::unordered_map<std::string, int> perAddress;  // connections served, by address
    int served = 0;                                   // connections served in all
    int connectionLimit = 0;
    // Bytes of bodies on disk, by network and by sender (their keys never meet), and of
    // answers waiting in memory, by network; an entry only while it holds bytes.
    std::unordered_map<std::string, size_t> diskBytesOf, answerBytesOf;
    size_t diskUsed = 0;  // bytes of bodies on disk in all
    // The bodies holding bytes on disk that no worker has taken up yet, still arriving or
    // waiting whole for their turn, by network (see takeBackFor).
    std::unordered_map<std::string, std::vector<Exchange*>> takeable;
    size_t poolBytes = 0;  // what they may hold in all, settled at start
    AccountOf accountOf;
    std::condition_variable sweepWake;
    std::thread sweeper;
    bool sweeperStop = false;
    std::atomic<int> sweeps{0};
    // When the sweeper next looks over the connections (max: not until one is due); guarded
    // by trackMutex.
    Clock::time_point sweepAt = Clock::time_point::max();

    std::mutex runMutex;
    std::condition_variable stopped;
    bool running = false;

    void setPhase(MHD_Connection* connection, Phase phase) {
        std::lock_guard lock(trackMutex);
        auto it = tracked.find(connection);
        if (it == tracked.end()) return;
        it->second.phase = phase;
        it->second.since = Clock::now();
        it->second.arrived = 0;
        if (phase == Phase::answering) it->second.ackedBefore = bytesAcked(it->second.fd);
        watch(it->second);
    }

    // The sweeper looks over every connection at most this often: a cut comes at most this
    // late, and a look asks the kernel about each answer's queue, under the lock the event
    // thread takes for every piece of an answer.
    static constexpr std::chrono::milliseconds kSweepEvery{20};

    // Wakes the sweeper only when the connection falls due before the sweeper's next look.
    // A connection that comes or moves on wakes it no more than that: when each one made it
    // look over all the others, hundreds of readers arriving at once cost as many looks over
    // hundreds, and the event thread waited for them while the next clients waited to be
    // accepted. Caller holds trackMutex.
    void watch(const Tracked& t) {
        auto due = deadline(t);
        if (!due || *due >= sweepAt) return;
        sweepAt = *due;
        sweepWake.notify_one();
    }

    bool crowded() const { return served * 2 > connectionLimit; }

    // The moment the average rate of `bytes` since `t.since` falls below the floor.
    Clock::time_point floorDeadline(const Tracked& t, size_t bytes) const {
        using std::chrono::milliseconds;
        auto earned = milliseconds(static_cast<int64_t>(bytes * 1000 / options.minBodyBytesPerSecond));
        return t.since + std::max(milliseconds(options.bodyGraceMs), earned);
    }

    // When a connection is overdue; nothing when none of its deadlines runs. An answer's is
    // reckoned from the bytes its client has acknowledged since it began, not from those
    // handed to its socket.
    std::optional<Clock::time_point> deadline(const Tracked& t) const {
        using std::chrono::milliseconds;
        if (t.fd < 0 || t.phase == Phase::working) return std::nullopt;
        if (t.phase == Phase::answering) {
            if (options.minBodyBytesPerSecond == 0) return std::nullopt;
            uint64_t acked = bytesAcked(t.fd);
            return floorDeadline(t, static_cast<size_t>(acked - std::min(acked, t.ackedBefore)));
        }
        if (t.phase == Phase::readingBody) {
            auto end = t.since + milliseconds(options.bodyTimeoutMs);
            if (options.minBodyBytesPerSecond == 0) return end;
            return std::min(end, floorDeadline(t, t.arrived));
        }
        // Under pressure, and always for a connection let in only to be refused, silence and a
        // slow header go sooner, so that neither can fill the server while everyone else waits.
        bool hurry = t.overflow || crowded();
        int header = hurry ? options.headerTimeoutMs / 5 : options.headerTimeoutMs;
        int silent = hurry ? options.silentTimeoutMs / 5 : options.silentTimeoutMs;
        return t.since + milliseconds(t.spoke ? header : std::min(silent, header));
    }

    // Shuts the socket of a connection past its deadline; the event thread then sees it
    // closed and lets it go like any other. Sleeps until the next deadline (kSweepEvery after
    // the last look at the soonest), or until a connection falls due sooner (see watch).
    void sweep() {
        std::unique_lock lock(trackMutex);
        Clock::time_point looked = Clock::now() - kSweepEvery;
        while (!sweeperStop) {
            auto now = Clock::now();
            auto wake = std::max(sweepAt, looked + kSweepEvery);
            if (now < wake) {
                if (sweepAt == Clock::time_point::max()) sweepWake.wait(lock);
                else sweepWake.wait_until(lock, wake);
                continue;
            }
            ++sweeps;
            looked = now;
            std::optional<Clock::time_point> next;
            for (auto& [connection, t] : tracked) {
                auto due = deadline(t);
                if (!due) continue;
                if (*due <= now) {
                    // A reader below the floor is reset when its connection closes: what its
                    // socket still queues for it is freed at once, not kept and sent again for
                    // minutes to a client that takes nothing. Any other cut is a plain close, so
                    // that the tail of an answer already handed to the socket still arrives.
                    if (t.phase == Phase::answering) {
                        linger reset{1, 0};
                        setsockopt(t.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                    }
                    shutdown(t.fd, SHUT_RDWR);
                    t.fd = -1;
                } else if (!next || *due < *next) {
                    next = due;
                }
            }
            sweepAt = next.value_or(Clock::time_point::max());
        }
    }

    static void onConnection(void* cls, MHD_Connection* connection, void**, MHD_ConnectionNotificationCode code) {
        auto* self = static_cast<Impl*>(cls);
        if (code == MHD_CONNECTION_NOTIFY_STARTED) {
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
            int fd = info ? info->connect_fd : -1;
            if (fd >= 0) {
                // Small replies go out at once, not after the peer's delayed acknowledgement.
                int on = 1;
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            }
            const MHD_ConnectionInfo* peer = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            std::string address = addressText(peer ? peer->client_addr : nullptr);
            {
                std::lock_guard lock(self->trackMutex);
                bool wasCrowded = self->crowded();
                // Only the connections served count toward the limits: the ones let in to be
                // refused would otherwise keep the server "full" after the served ones went.
                int& fromThere = self->perAddress[address];
                bool overflow =
                    fromThere >= self->options.connectionsPerAddress || self->served >= self->connectionLimit;
                if (overflow) {
                    if (fromThere == 0) self->perAddress.erase(address);
                } else {
                    ++fromThere;
                    ++self->served;
                }
                Tracked& t = self->tracked[connection];
                t = {fd, Phase::awaitingHeaders, Clock::now(), false, overflow, address, 0, 0};
                // Filling past half shortens every silent connection's time: look at them now.
                if (self->crowded() && !wasCrowded) {
                    self->sweepAt = Clock::now();
                    self->sweepWake.notify_one();
                } else {
                    self->watch(t);
                }
            }
        } else {
            std::lock_guard lock(self->trackMutex);
            auto it = self->tracked.find(connection);
            if (it == self->tracked.end()) return;
            if (!it->second.overflow) {
                --self->served;
                auto count = self->perAddress.find(it->second.address);
                if (count != self->perAddress.end() && --count->second <= 0) self->perAddress.erase(count);
            }
            self->tracked.erase(it);
        }
    }

    // The whole header is timed from its request line: a connection that sat silent for a
    // while after its last reply still gets the full time for its next request's header.
    static void* onRequestLine(void* cls, const char*, MHD_Connection* connection) {
        auto* self = static_cast<Impl*>(cls);
        std::lock_guard lock(self->trackMutex);
        if (auto it = self->tracked.find(connection); it != self->tracked.end()) {
            it->second.spoke = true;
            it->second.since = Clock::now();
            self->watch(it->second);
        }
        return nullptr;
    }

    bool overflowing(MHD_Connection* connection) {
        std::lock_guard lock(trackMutex);
        auto it = tracked.find(connection);
        return it != tracked.end() && it->second.overflow;
    }

    // Bytes `holders` holds under `key`; 0 for none.
    static size_t heldBy(const std::unordered_map<std::string, size_t>& holders, const std::string& key) {
        auto held = holders.find(key);
        return held == holders.end() ? 0 : held->second;
    }

    // Whether `bytes` more of the exchange's body may go to disk. Each holder stays within its
    // part: the sender within bodyDiskPerSender, its network within bodyDiskPerAddress, all
    // networks within the pool; and the last room of a part goes to those holding none of it:
    // a network that holds other bodies may take bytes only while the pool keeps as much room
    // as it holds, and so may a sender within its network's part. A first body finds the room
    // that every holder of more has to leave. The disk keeps its reserve besides. Caller holds
    // trackMutex.
    bool fitsOnDisk(const Exchange& exchange, size_t bytes) const {
        size_t network = heldBy(diskBytesOf, exchange.share);
        return fitsOwnParts(exchange, bytes) && fitsPool(network - std::min(network, exchange.onDisk), bytes);
    }

    // Whether `bytes` more fit the sender's part and its network's. Caller holds trackMutex.
    bool fitsOwnParts(const Exchange& exchange, size_t bytes) const {
        size_t network = heldBy(diskBytesOf, exchange.share), sender = heldBy(diskBytesOf, exchange.sender);
        size_t senderElse = sender - std::min(sender, exchange.onDisk);
        auto leaves = [bytes](size_t part, size_t used, size_t keep) {
            return used <= part && bytes <= part - used && part - used - bytes >= keep;
        };
        return leaves(options.bodyDiskPerSender, sender, 0) && leaves(options.bodyDiskPerAddress, network, senderElse);
    }

    // Whether `bytes` more fit the pool and the disk, for a network holding `networkElse` in
    // other bodies. Caller holds trackMutex.
    bool fitsPool(size_t networkElse, size_t bytes) const {
        if (diskUsed > poolBytes || bytes > poolBytes - diskUsed || poolBytes - diskUsed - bytes < networkElse) {
            return false;
        }
        uint64_t free = 0;
        if (!freeOnDisk(free)) return true;  // the write itself will tell
        return free >= options.diskReserve && free - options.diskReserve >= bytes;
    }

    // The bytes free on the spill folder's disk; false when it cannot be told.
    bool freeOnDisk(uint64_t& free) const {
        struct statvfs disk {};
        std::error_code error;
        std::string folder =
            options.spillFolder.empty() ? std::filesystem::temp_directory_path(error).string() : options.spillFolder;
        if (statvfs(folder.c_str(), &disk) != 0) return false;
        free = static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize;
        return true;
    }

    // Who sends a body that may go to disk, within its network: the account its token names,
    // or without one the network's requests that name none, together. Asked once, outside
    // trackMutex (it may read the database).
    void knowSender(Exchange& exchange) {
        if (!exchange.sender.empty()) return;
        std::string account = accountOf ? accountOf(exchange.request) : "";
        exchange.sender = (account.empty() ? "anonymous" : "account " + account) + " on " + exchange.share;
    }

    bool roomOnDiskFor(Exchange& exchange, size_t bytes) {
        knowSender(exchange);
        std::lock_guard lock(trackMutex);
        return fitsOnDisk(exchange, bytes) || takeBackFor(exchange, bytes);
    }

    // When the pool is what refuses a body, its room is taken back from the network holding
    // the most, one body of it at a time (its largest, whether still arriving or waiting whole
    // for a worker), while that network holds more than the body's network would after taking
    // its bytes: a network holding none can always come in past networks that hold a body's
    // worth or more, and holders in number are brought down toward equal parts, never below
    // the one that takes. A body taken back has its file let go; one arriving is dropped as it
    // comes, one waiting is answered 503 when its turn comes, and both are answered 503.
    // Answers whether the body fits now. Caller holds trackMutex; only the event thread calls
    // it, the one thread that touches bodies still arriving, and a worker takes a waiting body
    // up only under trackMutex (see claim).
    bool takeBackFor(Exchange& exchange, size_t bytes) {
        if (!fitsOwnParts(exchange, bytes)) return false;
        const size_t after = heldBy(diskBytesOf, exchange.share) + bytes;
        while (!fitsOnDisk(exchange, bytes)) {
            auto largest = takeable.end();
            size_t most = after;
            for (auto it = takeable.begin(); it != takeable.end(); ++it) {
                size_t held = heldBy(diskBytesOf, it->first);
                if (it->first != exchange.share && held > most) {
                    largest = it;
                    most = held;
                }
            }
            if (largest == takeable.end()) return false;
            auto& bodies = largest->second;
            Exchange* taken = *std::max_element(bodies.begin(), bodies.end(), [](const Exchange* a, const Exchange* b) {
                return a->onDisk < b->onDisk;
            });
            taken->overBudget = true;
            taken->request.body.clear();
            taken->request.body.shrink_to_fit();
            taken->spill = OpenFile();
            giveBack(*taken);
        }
        return true;
    }

    // Counts bytes that arrived toward the connection's rate. Caller holds trackMutex.
    void countArrived(MHD_Connection* connection, size_t bytes) {
        if (auto it = tracked.find(connection); it != tracked.end()) it->second.arrived += bytes;
    }

    void arrived(MHD_Connection* connection, size_t bytes) {
        std::lock_guard lock(trackMutex);
        countArrived(connection, bytes);
    }

    // Takes `bytes` of the disk for a body, as they arrive; false when they do not fit.
    bool takeDisk(Exchange& exchange, size_t bytes) {
        knowSender(exchange);
        std::lock_guard lock(trackMutex);
        if (!fitsOnDisk(exchange, bytes) && !takeBackFor(exchange, bytes)) return false;
        if (exchange.onDisk == 0 && bytes > 0 && !exchange.dispatched) takeable[exchange.share].push_back(&exchange);
        diskBytesOf[exchange.share] += bytes;
        diskBytesOf[exchange.sender] += bytes;
        diskUsed += bytes;
        exchange.onDisk += bytes;
        return true;
    }

    // A worker takes up a request: from here its body is no longer one the pool may take
    // back. False when the pool took it back while it waited (its file is gone: it is answered
    // 503).
    bool claim(Exchange& exchange) {
        std::lock_guard lock(trackMutex);
        if (exchange.overBudget) return false;
        forgetTakeable(exchange);
        return true;
    }

    // Caller holds trackMutex.
    void forgetTakeable(Exchange& exchange) {
        auto listed = takeable.find(exchange.share);
        if (listed == takeable.end()) return;
        auto& bodies = listed->second;
        bodies.erase(std::remove(bodies.begin(), bodies.end(), &exchange), bodies.end());
        if (bodies.empty()) takeable.erase(listed);
    }

    // Lets go of an exchange's body file and gives back its part of the disk.
    void release(Exchange& exchange) {
        exchange.spill = OpenFile();
        if (exchange.onDisk == 0) return;  // nor is it listed as takeable
        std::lock_guard lock(trackMutex);
        giveBack(exchange);
    }

    // Gives back the exchange's part of the disk. Caller holds trackMutex.
    void giveBack(Exchange& exchange) {
        forgetTakeable(exchange);
        for (auto* key : {&exchange.share, &exchange.sender}) {
            auto held = diskBytesOf.find(*key);
            if (held != diskBytesOf.end() && (held->second -= std::min(held->second, exchange.onDisk)) == 0) {
                diskBytesOf.erase(held);
            }
        }
        diskUsed -= std::min(diskUsed, exchange.onDisk);
        exchange.onDisk = 0;
    }

    // Adds a piece of a body: in memory while it is small, then in its file.
    bool keep(MHD_Connection* connection, Exchange& exchange, const char* data, size_t size) {
        arrived(connection, size);
        auto& body = exchange.request.body;
        if (exchange.spill.fd() < 0 && body.size() + size <= options.bodyInMemory) {
            body.append(data, size);
            return true;
        }
        if (exchange.spill.fd() < 0) {
            if (!takeDisk(exchange, body.size())) return false;
            exchange.spill = OpenFile(anonymousFile(options.spillFolder));
            if (exchange.spill.fd() < 0 || !writeAll(exchange.spill.fd(), body.data(), body.size())) return false;
            body.clear();
            body.shrink_to_fit();
        }
        return takeDisk(exchange, size) && writeAll(exchange.spill.fd(), data, size);
    }

    // Brings a body kept in a file back into memory, on the worker that answers it: what waits
    // for a worker holds a file, and only the requests being answered hold their bodies.
    void recall(Exchange& exchange) {
        if (exchange.spill.fd() < 0) return;
        bool read = readAll(exchange.spill.fd(), exchange.request.body, exchange.size);
        release(exchange);
        if (!read) throw std::runtime_error("a request body could not be read back");
    }

    // Answers before the body is read (a refusal by its headers alone) and closes the
    // connection after, so the body that may follow is never read.
    MHD_Result answerNow(MHD_Connection* connection, Exchange& exchange, int status) {
        exchange.answered = exchange.dispatched = true;
        exchange.response = {};
        exchange.response.status = status;
        handler(exchange.request, exchange.response, -1);
        return reply(connection, exchange, true);
    }

    static void onCompleted(void* cls, MHD_Connection* connection, void** context, MHD_RequestTerminationCode code) {
        auto* self = static_cast<Impl*>(cls);
        // Called as soon as the request ends, answered or cut or its client gone.
        if (auto* exchange = static_cast<Exchange*>(*context)) {
            if (exchange->ready) --self->unsent;
            self->release(*exchange);
        }
        delete static_cast<Exchange*>(*context);
        *context = nullptr;
        std::lock_guard lock(self->trackMutex);
        if (auto it = self->tracked.find(connection); it != self->tracked.end()) {
            // A request cut for moving no byte in the idle time is closed with a reset, as a
            // reader below the floor is: what its socket still queues (an answer its client
            // stopped taking) is freed at once, not kept and sent again for minutes.
            if (code == MHD_REQUEST_TERMINATED_TIMEOUT_REACHED && it->second.fd >= 0) {
                linger reset{1, 0};
                setsockopt(it->second.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            }
            it->second.phase = Phase::awaitingHeaders;
            it->second.since = Clock::now();
            it->second.spoke = false;
            it->second.arrived = 0;
            self->watch(it->second);
        }
    }

    static MHD_Result collect(void* cls, MHD_ValueKind, const char* key, const char* value) {
        static_cast<std::vector<std::pair<std::string, std::string>>*>(cls)->emplace_back(key ? key : "",
                                                                                          value ? value : "");
        return MHD_YES;
    }

    // An answer on its way from memory: its bytes, moved here, not copied.
    struct Outgoing {
        Impl* self = nullptr;
        std::string share;
        std::string bytes;
        size_t counted = 0;  // bytes of its network's answer memory it holds
    };

    // What the kernel may hold of a large answer for its client (it doubles this for its own
    // keeping). Left to itself it grows a socket's queue to megabytes for a reader that takes
    // nothing, out of memory the whole machine shares, and the one event thread spends its time
    // filling such queues; bounded, what is not sent waits in its file (or in the address's own
    // answer memory), and the thread goes on to the next connection.
    static constexpr int kAnswerSendBuffer = 64 * 1024;
    // Of that, what may wait unsent: a client that reads keeps the rest in flight, while for
    // one that reads nothing the server's end holds no more than this, so the event thread
    // hands its socket little and the machine's TCP memory holds little for it.
    static constexpr int kAnswerUnsent = 16 * 1024;

    // An answer this small is copied into the transfer layer at once, like a header.
    static constexpr size_t kSmallAnswer = 16 * 1024;

    static ssize_t readOutgoing(void* cls, uint64_t pos, char* buffer, size_t max) {
        auto* out = static_cast<Outgoing*>(cls);
        if (pos >= out->bytes.size()) return MHD_CONTENT_READER_END_OF_STREAM;
        size_t got = std::min<uint64_t>(max, out->bytes.size() - pos);
        std::memcpy(buffer, out->bytes.data() + pos, got);
        return static_cast<ssize_t>(got);
    }

    static void freeOutgoing(void* cls) {
        auto* out = static_cast<Outgoing*>(cls);
        if (out->counted > 0) {
            std::lock_guard lock(out->self->trackMutex);
            auto held = out->self->answerBytesOf.find(out->share);
            if (held != out->self->answerBytesOf.end() && (held->second -= std::min(held->second, out->counted)) == 0) {
                out->self->answerBytesOf.erase(held);
            }
        }
        delete out;
    }

    // The answer's body as the transfer layer will read it. A large answer stays in memory
    // while its network's waiting answers are within their part; past it, it waits in a file.
    // A file goes from the page cache to the socket as the socket has room, never through a
    // buffer of ours: copying pictures into the sockets of hundreds of readers was most of
    // what the one event thread did while everyone else's requests waited for it.
    MHD_Response* responseFor(Exchange& exchange) {
        HttpResponse& response = exchange.response;
        if (response.file.fd() < 0 && response.body.size() <= kSmallAnswer) {
            return MHD_create_response_from_buffer(response.body.size(), const_cast<char*>(response.body.data()),
                                                   MHD_RESPMEM_MUST_COPY);
        }
        if (const MHD_ConnectionInfo* info =
                MHD_get_connection_info(exchange.connection, MHD_CONNECTION_INFO_CONNECTION_FD)) {
            setsockopt(info->connect_fd, SOL_SOCKET, SO_SNDBUF, &kAnswerSendBuffer, sizeof kAnswerSendBuffer);
            setsockopt(info->connect_fd, IPPROTO_TCP, TCP_NOTSENT_LOWAT, &kAnswerUnsent, sizeof kAnswerUnsent);
        }
        OpenFile file = std::move(response.file);
        uint64_t offset = response.fileOffset, size = response.fileSize;
        if (file.fd() < 0) {
            size = response.body.size();
            auto out = std::make_unique<Outgoing>();
            {
                std::lock_guard lock(trackMutex);
                size_t& held = answerBytesOf[exchange.share];
                if (size <= options.answerMemoryPerAddress - std::min(options.answerMemoryPerAddress, held)) {
                    held += size;
                    out->counted = size;
                } else if (held == 0) {
                    answerBytesOf.erase(exchange.share);
                }
            }
            if (out->counted > 0) {
                out->self = this;
                out->share = exchange.share;
                out->bytes = std::move(response.body);
                MHD_Response* made =
                    MHD_create_response_from_callback(size, 32 * 1024, readOutgoing, out.get(), freeOutgoing);
                if (made) out.release();
                else freeOutgoing(out.release());
                return made;
            }
            file = OpenFile(anonymousFile(options.spillFolder));
            if (file.fd() < 0 || !writeAll(file.fd(), response.body.data(), response.body.size())) return nullptr;
            response.body.clear();
            response.body.shrink_to_fit();
            offset = 0;
        }
        MHD_Response* made = MHD_create_response_from_fd_at_offset64(size, file.fd(), offset);
        if (made) file.release();  // closed with the answer
        return made;
    }

    MHD_Result reply(MHD_Connection* connection, Exchange& exchange, bool close = false) {
        exchange.connection = connection;
        MHD_Response* out = responseFor(exchange);
        if (!out) return MHD_NO;
        const HttpResponse& response = exchange.response;
        MHD_add_response_header(out, "Content-Type", response.contentType.c_str());
        for (auto& [name, value] : response.headers) MHD_add_response_header(out, name.c_str(), value.c_str());
        if (response.status == 503) MHD_add_response_header(out, "Retry-After", kRetryAfter);
        if (close) MHD_add_response_header(out, "Connection", "close");
        setPhase(connection, Phase::answering);
        MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(response.status), out);
        MHD_destroy_response(out);
        return queued;
    }

    static MHD_Result onRequest(void* cls, MHD_Connection* connection, const char* url, const char* method,
                                const char* version, const char* upload, size_t* uploadSize, void** context) {
        auto* self = static_cast<Impl*>(cls);
        auto* exchange = static_cast<Exchange*>(*context);
        if (!exchange) {
            exchange = new Exchange;
            *context = exchange;
            auto& request = exchange->request;
            request.method = method ? method : "";
            if (request.method == "HEAD") request.method = "GET";
            request.path = url ? url : "";
            MHD_get_connection_values(connection, MHD_HEADER_KIND, collect, &request.headers);
            MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, collect, &request.query);
            const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
            request.clientAddress = addressText(info ? info->client_addr : nullptr);
            exchange->share = networkOf(request.clientAddress);
            if (self->overflowing(connection)) return self->answerNow(connection, *exchange, 503);
            // Only chunks are unwrapped here, named once: a body in any other coding ("gzip,
            // chunked") has no end this server can find, and left to wait it held the connection
            // unanswered until its deadline. A body framed both by chunks and by a length, or by
            // chunks in HTTP/1.0, may end elsewhere for whatever stands in front of the server
            // (the rest then read as a request of its own). Each is refused on its headers and its
            // connection closed.
            int codings = 0;
            bool chunks = true, lengthToo = false;
            for (const auto& [key, value] : request.headers) {
                if (strcasecmp(key.c_str(), "Transfer-Encoding") == 0) {
                    ++codings;
                    chunks = chunks && onlyChunked(value.c_str());
                } else if (strcasecmp(key.c_str(), "Content-Length") == 0) {
                    lengthToo = true;
                }
            }
            if (codings > 1 || (codings == 1 && !chunks)) return self->answerNow(connection, *exchange, 501);
            if (codings == 1 && (lengthToo || (version && strcmp(version, "HTTP/1.0") == 0)))
                return self->answerNow(connection, *exchange, 400);
            // A body announced too large is refused on its headers, and one that would not fit
            // in its network's part of the disk is asked to come back; neither is read. What
            // is announced holds nothing: only the bytes that come are counted.
            // A path that never takes a large body (one that sets a password) refuses one the
            // same way, with a bound of its own.
            exchange->cap = self->options.smallBodyPaths.contains(request.path)
                                ? std::min(self->options.smallBodyCap, self->options.bodyCap)
                                : self->options.bodyCap;
            const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Length");
            if (length) {
                errno = 0;
                unsigned long long declared = std::strtoull(length, nullptr, 10);
                if (errno == ERANGE || declared > exchange->cap) {
                    return self->answerNow(connection, *exchange, 413);
                }
                if (declared > self->options.bodyInMemory && !self->roomOnDiskFor(*exchange, declared)) {
                    return self->answerNow(connection, *exchange, 503);
                }
            }
            self->setPhase(connection, Phase::readingBody);
            return MHD_YES;
        }
        if (exchange->answered) {
            *uploadSize = 0;
            return MHD_YES;
        }
        if (*uploadSize > 0) {
            // A body beyond its cap (sent in chunks, with no length announced) or beyond the
            // room left is read and dropped, so that the client reads the refusal.
            if (exchange->tooLarge || exchange->overBudget) {
                self->arrived(connection, *uploadSize);
            } else {
                if (exchange->size + *uploadSize > exchange->cap) {
                    exchange->tooLarge = true;
                    self->arrived(connection, *uploadSize);
                } else if (!self->keep(connection, *exchange, upload, *uploadSize)) {
                    exchange->overBudget = true;
                }
                exchange->size += *uploadSize;
                if (exchange->tooLarge || exchange->overBudget) {
                    exchange->request.body.clear();
                    exchange->request.body.shrink_to_fit();
                    self->release(*exchange);
                }
            }
            *uploadSize = 0;
            return MHD_YES;
        }
        if (exchange->dispatched) {
            if (exchange->ready) {
                exchange->ready = false;
                --self->unsent;
            }
            return self->reply(connection, *exchange);
        }
        exchange->dispatched = true;
        self->setPhase(connection, Phase::working);
        if (exchange->tooLarge || exchange->overBudget) {
            exchange->response.status = exchange->tooLarge ? 413 : 503;
            exchange->response.body.clear();
            self->handler(exchange->request, exchange->response, -1);
            return self->reply(connection, *exchange);
        }
        if (self->stopping) {
            exchange->response = plainStatus(503);
            return self->reply(connection, *exchange);
        }
        MHD_suspend_connection(connection);
        auto job = [self, connection, exchange](int worker) {
            try {
                if (self->claim(*exchange)) {
                    self->recall(*exchange);
                } else {
                    exchange->response = {};
                    exchange->response.status = 503;
                }
                self->handler(exchange->request, exchange->response, worker);
            } catch (...) {
                exchange->response = plainStatus(500);
            }
            exchange->ready = true;
            ++self->unsent;
            MHD_resume_connection(connection);
        };
        LaneChoice chosen = self->slow ? self->slow(exchange->request) : LaneChoice{};
        if (!self->lanes.submit(chosen.lane, {exchange->share, chosen.account, chosen.ownPlace}, std::move(job))) {
            exchange->response = plainStatus(503);
            MHD_resume_connection(connection);
        }
        return MHD_YES;
    }

    bool resolve() {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
        addrinfo* found = nullptr;
        std::string port = std::to_string(options.port);
        if (getaddrinfo(options.host.empty() ? nullptr : options.host.c_str(), port.c_str(), &hints, &found) != 0 ||
            !found) {
            return false;
        }
        std::memcpy(&bindAddress, found->ai_addr, found->ai_addrlen);
        bindSize = found->ai_addrlen;
        freeaddrinfo(found);
        return true;
    }

    // The listening socket, bound to bindAddress; -1 when it cannot be had.
    int listen() const {
        int fd = socket(bindAddress.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bindAddress.ss_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&bindAddress), bindSize) != 0 || ::listen(fd, SOMAXCONN) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
};

HttpServer::HttpServer(HttpOptions options, Handler handler, LaneChooser slow, AccountOf accountOf)
    : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->handler = std::move(handler);
    impl_->slow = std::move(slow);
    impl_->accountOf = std::move(accountOf);
}

HttpServer::~HttpServer() { stop(); }

int HttpServer::workerCount() const {
    return Lanes::threads(impl_->options.workers, impl_->options.slowWorkers, impl_->options.pictureWorkers);
}

void HttpServer::newcomer(const std::string& network, const std::string& account) {
    impl_->lanes.newcomer(network, account);
}

int HttpServer::connectionLimit() const { return impl_->connectionLimit; }

int HttpServer::sweeperWakes() const { return impl_->sweeps.load(); }

size_t HttpServer::bodyBytesOnDisk() const {
    std::lock_guard lock(impl_->trackMutex);
    return impl_->diskUsed;
}

size_t HttpServer::waitingFor(WorkLane lane) const { return impl_->lanes.waiting(lane); }

int HttpServer::start() {
    auto& s = *impl_;
    if (!s.resolve()) return 0;
    s.listenFd = s.listen();
    if (s.listenFd < 0) return 0;
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME;
    if (s.bindAddress.ss_family == AF_INET6) flags |= MHD_USE_IPv6;
    bool tls = !s.options.certPem.empty() && !s.options.keyPem.empty();
    if (tls) flags |= MHD_USE_TLS;
    s.lanes.start(s.options.workers, s.options.slowWorkers, s.options.pictureWorkers,
                  [&s] { return s.unsent.load(std::memory_order_relaxed) > 0; });
    s.connectionLimit = connectionsWithin(s.options.maxConnections, workerCount());
    // Spilled bodies may take at most half of what the disk has free above its reserve at
    // start, whatever the pool asked for: what is left stays for the pictures they bring.
    s.poolBytes = s.options.bodyDiskTotal;
    if (uint64_t free = 0; s.freeOnDisk(free)) {
        uint64_t half = (free - std::min<uint64_t>(free, s.options.diskReserve)) / 2;
        s.poolBytes = static_cast<size_t>(std::min<uint64_t>(s.poolBytes, half));
    }
    // Past the soft limits a connection is still let in, to be answered 503; past these it is
    // cut at once.
    auto hardTotal = static_cast<unsigned>(s.connectionLimit + s.connectionLimit / 8 + 1);
    auto hardPerAddress = static_cast<unsigned>(2 * std::max(1, s.options.connectionsPerAddress));
    std::vector<MHD_OptionItem> items = {
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Impl::onConnection), &s},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Impl::onCompleted), &s},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&Impl::onRequestLine), &s},
        {MHD_OPTION_CONNECTION_TIMEOUT, s.options.idleTimeoutSeconds, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, hardTotal, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, hardPerAddress, nullptr},
        // The event thread accepts on the socket made here. A thread of our own that accepted
        // and handed each connection over (MHD_add_connection) wedged the event thread for good
        // on a lock it held itself once a flood passed the hard total.
        {MHD_OPTION_LISTEN_SOCKET, s.listenFd, nullptr},
    };
    if (tls) {
        items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(s.options.keyPem.c_str())});
        items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(s.options.certPem.c_str())});
    }
    items.push_back({MHD_OPTION_END, 0, nullptr});
    s.daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &Impl::onRequest, &s, MHD_OPTION_ARRAY, items.data(),
                                MHD_OPTION_END);
    sockaddr_storage bound{};
    socklen_t boundSize = sizeof bound;
    if (!s.daemon || getsockname(s.listenFd, reinterpret_cast<sockaddr*>(&bound), &boundSize) != 0) {
        // A daemon that started closes the socket it was given as it stops.
        if (s.daemon) MHD_stop_daemon(s.daemon);
        else close(s.listenFd);
        s.daemon = nullptr;
        s.listenFd = -1;
        s.lanes.stop();
        return 0;
    }
    int port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                 : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    s.sweeper = std::thread([&s] { s.sweep(); });
    {
        std::lock_guard lock(s.runMutex);
        s.running = true;
    }
    return port;
}

void HttpServer::stop() {
    auto& s = *impl_;
    if (!s.daemon) return;
    s.stopping = true;
    {
        std::lock_guard lock(s.trackMutex);
        s.sweeperStop = true;
    }
    s.sweepWake.notify_all();
    if (s.sweeper.joinable()) s.sweeper.join();
    // The workers finish what they hold and resume those connections before the daemon,
    // which refuses to stop with a connection suspended, is stopped.
    s.lanes.stop();
    MHD_stop_daemon(s.daemon);  // closes the listening socket too
    s.daemon = nullptr;
    s.listenFd = -1;
    {
        std::lock_guard lock(s.runMutex);
        s.running = false;
    }
    s.stopped.notify_all();
}

void HttpServer::wait() {
    std::unique_lock lock(impl_->runMutex);
    impl_->stopped.wait(lock, [&] { return !impl_->running; });
}

}  // namespace tolvane_server
