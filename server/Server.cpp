#include "Server.h"

#include <fcntl.h>
#include <malloc.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <set>
#include <sstream>

#include "Api.h"
#include "Crypto.h"
#include "DataFolder.h"
#include "Decode.h"
#include "Guards.h"
#include "Http.h"
#include "Input.h"
#include "Limits.h"
#include "Model.h"
#include "Rights.h"
#include "Sessions.h"

namespace tolvane_server {

std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tolvane-server";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local/share/tolvane-server";
}

namespace {

std::string dataFolderFailure(const std::filesystem::path& dir, const std::exception& error) {
    return "the data folder " + dir.string() + " cannot be used: " + error.what();
}

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

json envelope(const std::string& code, const std::string& desc) { return {{"code", code}, {"desc", desc}}; }

void serverAnswer(HttpResponse& res, const json& body, int status = 200) {
    res.status = status;
    res.body = dump(body);
    res.contentType = "application/json; charset=utf-8";
}

const char* mimeType(const std::filesystem::path& path) {
    auto ext = path.extension().string();
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".pdf") return "application/pdf";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

std::string htmlEscape(const std::string& text) {
    std::string out;
    for (char ch : text) {
        switch (ch) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out.push_back(ch);
        }
    }
    return out;
}

// A parameter as a text, as the handlers read it: a number stands for its digits.
std::optional<std::string> textOf(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    if (value.is_number()) return dump(value);
    return std::nullopt;
}

}  // namespace

bool Ctx::has(const std::string& key) const { return params.contains(key) && !params[key].is_null(); }

std::string Ctx::text(const std::string& key) const {
    if (!has(key)) refuse(codes::badParams, "缺少参数" + key);
    if (auto value = textOf(params[key])) return *value;
    refuse(codes::badParams, "参数" + key + "格式不正确");
}

std::string Ctx::opt(const std::string& key, const std::string& fallback) const {
    return has(key) ? text(key) : fallback;
}

int64_t Ctx::num(const std::string& key) const {
    if (!has(key)) refuse(codes::badParams, "缺少参数" + key);
    const json& value = params[key];
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_float()) {
        if (auto whole = wholeNumber(value.get<double>())) return *whole;
    }
    if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        try {
            size_t used = 0;
            double parsed = std::stod(s, &used);
            auto whole = wholeNumber(parsed);
            if (used == s.size() && whole) return *whole;
        } catch (...) {
        }
    }
    refuse(codes::badParams, "参数" + key + "应为数字");
}

int64_t Ctx::optNum(const std::string& key, int64_t fallback) const {
    if (!has(key) || (params[key].is_string() && params[key].get_ref<const std::string&>().empty())) return fallback;
    return num(key);
}

int64_t Ctx::pageNumber(const std::string& key) const {
    int64_t number = optNum(key, 1);
    if (number > 1'000'000) refuse(codes::badParams, "参数" + key + "超出范围");
    return std::max<int64_t>(1, number);
}

std::vector<std::string> Ctx::list(const std::string& key) const {
    if (!has(key)) refuse(codes::badParams, "缺少参数" + key);
    return optList(key);
}

std::vector<std::string> Ctx::optList(const std::string& key) const {
    std::vector<std::string> out;
    if (!has(key)) return out;
    // Each id once, in the order given: a repeated id costs nothing more, and no list is longer
    // than kMaxElements (checkInput holds that too, before any lock is taken).
    std::set<std::string> seen;
    auto add = [&](std::string id) {
        if (id.empty() || seen.contains(id)) return;
        if (out.size() == kMaxElements) refuse(codes::badParams, "参数" + key + "的项目过多");
        seen.insert(id);
        out.push_back(std::move(id));
    };
    const json& value = params[key];
    if (value.is_array()) {
        if (value.size() > kMaxElements) refuse(codes::badParams, "参数" + key + "的项目过多");
        for (auto& item : value) {
            if (item.is_string()) add(item.get<std::string>());
            else if (item.is_number_integer()) add(std::to_string(item.get<int64_t>()));
            else refuse(codes::badParams, "参数" + key + "格式不正确");
        }
        return out;
    }
    std::stringstream joined(text(key));
    std::string part;
    while (std::getline(joined, part, ',')) add(part);
    return out;
}

struct Server::Impl {
    // Held while the server lives (released after the store closes): one server per data folder.
    struct FolderLock {
        int fd = -1;
        ~FolderLock() { unlockDataFolder(fd); }
    } folderLock;
    Settings settings;
    std::unique_ptr<Store> store;                // the operator's and the tests' own connection
    std::vector<std::unique_ptr<Store>> stores;  // one per worker
    std::unique_ptr<Store> senders;              // the event thread's: who sends a picture
    std::unique_ptr<HttpServer> http;
    Routes routes;
    Limits limits;
    std::mutex writer;  // one writing request at a time: a writer never waits on the database's lock
    std::mutex hashingMutex;
    std::set<std::string> hashing;  // paths whose requests hashed a password: they go to the slow lane
    int port = 0;

    void handle(const HttpRequest& req, HttpResponse& res, int worker);
    void serveApi(const HttpRequest& req, HttpResponse& res, const std::string& path, Store& db);
    void serveFile(const HttpRequest& req, HttpResponse& res, const std::string& path);
    void serveMeetingPage(const HttpRequest& req, HttpResponse& res, Store& db);
    LaneChoice lane(const HttpRequest& req);
    LaneChoice passwordOwner(const HttpRequest& req, const Route& route, Store& db);
    std::string accountOf(const std::string& token, Store& db);
};

// Asked on the event thread, with its own connection to the database.
LaneChoice Server::Impl::lane(const HttpRequest& req) {
    if (!senders) return {};
    Store& db = *senders;
    std::string path = req.path.empty() ? "" : req.path.substr(1);
    bool hashes = false;
    {
        std::lock_guard lock(hashingMutex);
        hashes = hashing.contains(path);
    }
    auto route = routes.find(path);
    // A request that sets a password never brings a body large enough to wait in a file (it is
    // refused on its headers), so the phone it names is read here.
    if (hashes && route != routes.end()) return passwordOwner(req, route->second, db);
    bool takesPictures = route != routes.end() && route->second.filePart;
    if (!takesPictures || req.header("Content-Type").rfind("multipart/form-data", 0) != 0) return {};
    return {WorkLane::pictures, accountOf(req.header("accessToken"), db)};
}

// Whose account a request that hashes acts on, for the hashing lane's turns, read as its
// handler reads it: a signed-in request's is its token's (whatever phone it names besides:
// an invitation names another's), an open one's is the account with the phone it names (a
// sign-in, a sign-up, a reset). A request with neither is its network's alone. An open request
// from a place that never signed in to the account it names takes its turns with the others
// naming it from elsewhere: a stranger's guesses at her phone never queue in her own turn. Her
// place is a device of hers on a network it signed in from (see knownPlace); for a reset, which
// names no device and is taken only with the code sent to her phone, a network she signed in
// from.
LaneChoice Server::Impl::passwordOwner(const HttpRequest& req, const Route& route, Store& db) {
    LaneChoice choice{WorkLane::hashing, "", true};
    if (!route.open) {
        choice.account = accountOf(req.header("accessToken"), db);
        return choice;
    }
    std::string phone, device;
    std::optional<std::string> password;
    try {
        std::vector<Upload> files;
        json params = readParams(req, files);
        auto named = params.find("phone");
        if (named == params.end()) return choice;
        phone = textOf(*named).value_or("");
        if (auto imei = params.find("imei"); imei != params.end()) device = textOf(*imei).value_or("");
        if (auto sent = params.find("password"); sent != params.end()) password = textOf(*sent);
    } catch (const std::exception&) {
        return choice;
    }
    if (phone.empty()) return choice;
    try {
        auto user = transaction(
            db, [&] { return db.first("user", "phone", phone); }, true);
        // A phone with no account yet (a sign-up) is its own sender until it has one.
        if (!user) {
            choice.account = "phone " + phone;
            return choice;
        }
        // A sign-in whose password was checked right of late hashes nothing: it waits for no
        // hashing thread. A guess is never remembered, so each still takes its turn there.
        if (route.checksPassword && password && rememberedRight(*password, str(*user, "pw"))) return {};
        choice.account = str(*user, "id");
        int64_t now = settings.clock ? settings.clock() : nowMs();
        choice.ownPlace = knownPlace(*user, req.clientAddress, device, now) ||
                          (route.takesPhoneCode && knownNetwork(*user, req.clientAddress, now));
    } catch (const std::exception&) {
    }
    return choice;
}

// The account a token was given to, whether or not its session still holds: the pictures'
// lane takes turns by it, and a token that names nobody leaves the network alone to say who
// sent the picture.
std::string Server::Impl::accountOf(const std::string& token, Store& db) {
    if (token.empty()) return "";
    try {
        auto session = transaction(
            db, [&] { return db.get("token", sha256Hex(token)); }, true);
        return session ? str(*session, "uid") : "";
    } catch (const std::exception&) {
        return "";
    }
}

void Server::Impl::handle(const HttpRequest& req, HttpResponse& res, int worker) {
    if (res.status == 413) return serverAnswer(res, envelope(codes::badParams, "请求数据过大"), 413);
    if (res.status == 503) return serverAnswer(res, envelope(codes::tooSoon, "服务器繁忙，请稍后再试"), 503);
    if (res.status == 501) return serverAnswer(res, envelope(codes::badParams, "不支持的传输编码"), 501);
    if (res.status == 400) return serverAnswer(res, envelope(codes::badParams, "请求格式错误"), 400);
    std::string path = req.path.empty() ? "" : req.path.substr(1);
    if (req.method == "GET" && path == "mini/zez/getPM.do") return serveMeetingPage(req, res, *stores.at(worker));
    if ((req.method == "GET" || req.method == "POST") && path.size() > 3 &&
        path.compare(path.size() - 3, 3, ".do") == 0) {
        return serveApi(req, res, path, *stores.at(worker));
    }
    if (req.method == "GET") return serveFile(req, res, path);
    serverAnswer(res, envelope(codes::notFound, "没有这个地址"), 404);
}

void Server::Impl::serveApi(const HttpRequest& req, HttpResponse& res, const std::string& path, Store& db) {
    auto route = routes.find(path);
    if (route == routes.end()) {
        serverAnswer(res, envelope(codes::notFound, "没有这个地址"), 404);
        return;
    }
    int64_t now = settings.clock ? settings.clock() : nowMs();
    std::string host = req.header("Host");
    std::string baseUrl = std::string(settings.certFile.empty() ? "http://" : "https://") +
                          (host.empty() ? settings.host + ":" + std::to_string(port) : host) + "/";
    HashMemo memo;
    std::set<std::string> counted;
    HeldTries held(limits);
    try {
        json params;
        std::vector<Upload> files;
        params = readParams(req, files);
        checkInput(path, params);
        // Only the pictures the route takes are ever decoded: any other file, or one more than
        // it takes, is refused on the form alone.
        for (auto& file : files) {
            if (!route->second.filePart || file.name != route->second.filePart) {
                refuse(codes::badParams, "不能上传文件" + file.name);
            }
        }
        if (files.size() > route->second.maxFiles) refuse(codes::badParams, "图片数量超出限制");
        // Every request first runs as a reader beside the others; one that writes runs again
        // as the one writer, from a fresh start.
        auto run = [&](bool readOnly) {
            Ctx c(db, settings);
            c.now = now;
            c.baseUrl = baseUrl;
            c.clientAddress = req.clientAddress;
            c.limits = &limits;
            c.counted = &counted;
            c.held = &held;
            c.params = params;
            c.files = files;
            std::vector<std::filesystem::path> written;
            c.written = &written;
            try {
                return transaction(
                    db,
                    [&] {
                        c.token = req.header("accessToken");
                        c.me = sessionUser(c);
                        if (c.me.is_null() && !route->second.open) refuse(codes::notSignedIn, "请重新登录");
                        return route->second.handler(c);
                    },
                    readOnly);
            } catch (...) {
                // The records that would have named them were rolled back: the pictures go too.
                std::error_code ignored;
                for (auto& file : written) std::filesystem::remove(file, ignored);
                throw;
            }
        };
        json reply;
        try {
            reply = run(true);
        } catch (const Store::NeedsWrite&) {
            // The pictures are decoded here if the reading run did not reach them: the writer's
            // lock is for writing, not for the second it takes to decode a large photo.
            for (auto& file : files) decodeUpload(file);
            std::lock_guard lock(writer);
            reply = run(false);
        }
        // A handler may answer a refusal code whose effect is kept (a dissolved group).
        json body = envelope(reply.value("__code", std::string(codes::ok)), reply.value("__desc", std::string()));
        for (auto& [key, value] : reply.items()) {
            if (key != "__code" && key != "__desc") body[key] = value;
        }
        if (route->second.signsUp && body["code"] == codes::ok && http) {
            const json* user = body.contains("user") ? &body["user"] : nullptr;
            std::string account = user && user->is_object() ? user->value("uId", std::string()) : std::string();
            http->newcomer(networkOf(req.clientAddress), account);
        }
        serverAnswer(res, body);
    } catch (const Refusal& refusal) {
        serverAnswer(res, envelope(refusal.code, refusal.what()));
    } catch (const std::exception& error) {
        // The log names the folder: a damaged database is the operator's to find.
        if (!settings.quiet) {
            std::cerr << "tolvane-server: " << path << ": " << error.what() << " (data folder "
                      << settings.dataDir.string() << ")\n";
        }
        if (outOfSpace(error)) {
            serverAnswer(res, envelope(codes::noSpace, "服务器存储空间已满，暂时无法保存，请稍后再试"));
        } else {
            serverAnswer(res, envelope(codes::badParams, "请求无法处理"));
        }
    }
    if (memo.hashed()) {
        std::lock_guard lock(hashingMutex);
        hashing.insert(path);
    }
}

void Server::Impl::serveFile(const HttpRequest& req, HttpResponse& res, const std::string& path) {
    auto refuseFile = [&] { serverAnswer(res, envelope(codes::notFound, "没有这个文件"), 404); };
    // Only plain relative names: no parent steps, no absolute paths, no hidden files.
    if (path.empty() || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) {
        return refuseFile();
    }
    std::filesystem::path relative(path);
    for (auto& part : relative) {
        auto name = part.string();
        if (name.empty() || name == "." || name == ".." || name.front() == '.') return refuseFile();
    }
    auto root = std::filesystem::weakly_canonical(filesDir(settings));
    auto file = std::filesystem::weakly_canonical(root / relative);
    auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd != root.end()) return refuseFile();
    // Sent from the file as the client takes it: a picture is never held whole in memory.
    OpenFile opened(open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat about {};
    if (opened.fd() < 0 || fstat(opened.fd(), &about) != 0 || !S_ISREG(about.st_mode)) return refuseFile();
    res.body.clear();
    res.contentType = mimeType(file);
    const auto size = static_cast<uint64_t>(about.st_size);
    res.headers.emplace_back("Accept-Ranges", "bytes");
    // A client resuming a picture asks for its rest. The server gives no validator, so a
    // request that asks for a part only if the file is unchanged (If-Range) gets all of it.
    ByteRange range = req.header("If-Range").empty() ? byteRange(req.header("Range"), size) : ByteRange{};
    if (range.kind == ByteRange::unsatisfiable) {
        res.status = 416;
        res.contentType = "text/plain";
        res.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    res.status = range.kind == ByteRange::part ? 206 : 200;
    res.file = std::move(opened);
    res.fileOffset = range.kind == ByteRange::part ? range.offset : 0;
    res.fileSize = range.kind == ByteRange::part ? range.length : size;
    if (range.kind == ByteRange::part) {
        res.headers.emplace_back("Content-Range", "bytes " + std::to_string(range.offset) + "-" +
                                                      std::to_string(range.offset + range.length - 1) + "/" +
                                                      std::to_string(size));
    }
}

void Server::Impl::serveMeetingPage(const HttpRequest& req, HttpResponse& res, Store& db) {
    auto meeting = transaction(
        db, [&] { return db.get("meeting", req.param("PM_ID")); }, true);
    std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>家长会</title></head><body>";
    if (!meeting) {
        page += "<p>该家长会主题已被删除</p>";
    } else {
        page +=
            "<h1>" + htmlEscape(str(*meeting, "title")) + "</h1><p>" + htmlEscape(str(*meeting, "content")) + "</p>";
        for (auto& themeId : strings(meeting->value("themeIds", json::array()))) {
            if (auto theme = transaction(
                    db, [&] { return db.get("theme", themeId); }, true)) {
                page += "<h2>" + htmlEscape(str(*theme, "title")) + "</h2><p>" + htmlEscape(str(*theme, "content")) +
                        "</p>";
            }
        }
    }
    page += "</body></html>";
    res.status = 200;
    res.body = std::move(page);
    res.contentType = "text/html; charset=utf-8";
}

Server::Server(Settings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
    auto& s = impl_->settings;
    if (s.dataDir.empty()) s.dataDir = defaultDataDir();
    impl_->folderLock.fd = lockDataFolder(s.dataDir);
    // Only a folder that never held a database gets the demo school and its known passwords:
    // an empty or damaged database file is the operator's to look at, not to fill.
    std::error_code ignored;
    bool fresh = !std::filesystem::exists(s.dataDir / "tolvane.sqlite", ignored) &&
                 !std::filesystem::exists(s.dataDir / "tolvane.sqlite-wal", ignored);
    try {
        impl_->store = std::make_unique<Store>(s.dataDir / "tolvane.sqlite");
        writeStaticFiles(s);
        bool seed = s.seed == "demo" || (s.seed.empty() && fresh);
        if (seed && impl_->store->empty()) {
            transaction(*impl_->store, [&] { seedDemo(*impl_->store, s, nowMs()); });
        } else if (!fresh && s.seed.empty() && impl_->store->empty() && !s.quiet) {
            std::cerr << "tolvane-server: the database in " << s.dataDir.string()
                      << " holds no data; it is not seeded (--seed demo seeds it)\n";
        }
        settleClasses(*impl_->store, s.clock ? s.clock() : nowMs());
        forgetStoredDevices(*impl_->store);
    } catch (const std::exception& error) {
        // Say which folder: a read-only or damaged one is what the operator has to fix.
        throw std::runtime_error(dataFolderFailure(s.dataDir, error));
    }
    impl_->limits.setCeiling(s.counterCeiling);
    addAccountRoutes(impl_->routes);
    addBadgeRoutes(impl_->routes);
    addFeedRoutes(impl_->routes);
    addCircleRoutes(impl_->routes);
    addMeetingRoutes(impl_->routes);
    addContactRoutes(impl_->routes);
    addMeRoutes(impl_->routes);
}

Server::~Server() { stop(); }

namespace {

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int Server::start() {
    auto& s = impl_->settings;
    // A large body (up to the cap) is read back and parsed on whichever worker answers it. The
    // allocator's own rule would move its threshold up after the first such block is freed and
    // then keep each worker's heap grown to twice that: eight workers held some 150 MiB after
    // strangers' 8 MiB bodies had all been answered. A fixed threshold gives each large block
    // its own mapping, returned to the system when it is freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    HttpOptions options;
    options.host = s.host;
    options.port = s.port;
    options.bodyCap = s.bodyCap;
    options.workers = s.workers;
    options.slowWorkers = s.slowWorkers;
    options.pictureWorkers = s.pictureWorkers;
    options.headerTimeoutMs = s.headerTimeoutMs;
    options.bodyTimeoutMs = s.bodyTimeoutMs;
    options.idleTimeoutSeconds = s.idleTimeoutSeconds;
    options.connectionsPerAddress = s.connectionsPerAddress;
    options.maxConnections = s.maxConnections;
    options.silentTimeoutMs = s.silentTimeoutMs;
    // Every part holds at least one whole body.
    options.bodyDiskPerAddress = std::max(s.bodyDiskPerAddress, s.bodyCap);
    options.bodyDiskPerSender = std::min(std::max(s.bodyDiskPerSender, s.bodyCap), options.bodyDiskPerAddress);
    options.bodyDiskTotal = std::max(s.bodyDiskTotal, options.bodyDiskPerAddress);
    options.spillFolder = s.dataDir.string();
    options.bodyGraceMs = s.bodyGraceMs;
    options.minBodyBytesPerSecond = s.minBodyBytesPerSecond;
    // The app sends a few hundred bytes where it sets a password; padding there only buys a
    // stranger reading and parsing on the account the request names.
    for (auto& [path, route] : impl_->routes) {
        if (route.setsPassword) options.smallBodyPaths.insert("/" + path);
    }
    if (!s.certFile.empty() || !s.keyFile.empty()) {
        options.certPem = readAll(s.certFile);
        options.keyPem = readAll(s.keyFile);
        if (options.certPem.empty() || options.keyPem.empty()) return 0;
    }
    impl_->stores.clear();
    try {
        for (int i = 0; i < Lanes::threads(options.workers, options.slowWorkers, options.pictureWorkers); ++i) {
            impl_->stores.push_back(std::make_unique<Store>(s.dataDir / "tolvane.sqlite"));
        }
        impl_->senders = std::make_unique<Store>(s.dataDir / "tolvane.sqlite");
    } catch (const std::exception& error) {
        throw std::runtime_error(dataFolderFailure(s.dataDir, error));
    }
    Impl* impl = impl_.get();
    impl_->http = std::make_unique<HttpServer>(
        options, [impl](const HttpRequest& req, HttpResponse& res, int worker) { impl->handle(req, res, worker); },
        [impl](const HttpRequest& req) { return impl->lane(req); },
        [impl](const HttpRequest& req) { return impl->accountOf(req.header("accessToken"), *impl->senders); });
    impl_->port = impl_->http->start();
    if (impl_->port <= 0) impl_->http.reset();
    return impl_->port;
}

void Server::wait() {
    if (impl_->http) impl_->http->wait();
}

void Server::stop() {
    if (impl_->http) impl_->http->stop();
}

int Server::port() const { return impl_->port; }

std::string Server::baseUrl() const {
    return std::string(impl_->settings.certFile.empty() ? "http://" : "https://") + impl_->settings.host + ":" +
           std::to_string(impl_->port) + "/";
}

Limits& Server::limits() { return impl_->limits; }

Store& Server::store() { return *impl_->store; }
const Settings& Server::settings() const { return impl_->settings; }

size_t Server::bodyBytesOnDisk() const { return impl_->http ? impl_->http->bodyBytesOnDisk() : 0; }

size_t Server::waitingToHash() const { return impl_->http ? impl_->http->waitingFor(WorkLane::hashing) : 0; }

size_t Server::waitingToDecode() const { return impl_->http ? impl_->http->waitingFor(WorkLane::pictures) : 0; }

}  // namespace tolvane_server
