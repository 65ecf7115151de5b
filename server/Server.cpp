#include "Server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "Api.h"
#include "DataFolder.h"
#include "Input.h"
#include "Limits.h"
#include "Model.h"
#include "Sessions.h"

namespace tolvane_server {

std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "tolvane-server";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local/share/tolvane-server";
}

namespace {

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

json envelope(const std::string& code, const std::string& desc) { return {{"code", code}, {"desc", desc}}; }

void answer(httplib::Response& res, const json& body, int status = 200) {
    res.status = status;
    res.set_content(dump(body), "application/json; charset=utf-8");
}

// Nesting deeper than any request of the app is refused before it is parsed.
bool shallow(const std::string& body, int cap) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < body.size(); ++i) {
        char ch = body[i];
        if (inString) {
            if (ch == '\\') ++i;
            else if (ch == '"') inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '{' || ch == '[') {
            if (++depth > cap) return false;
        } else if (ch == '}' || ch == ']') {
            --depth;
        }
    }
    return true;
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

}  // namespace

bool Ctx::has(const std::string& key) const { return params.contains(key) && !params[key].is_null(); }

std::string Ctx::text(const std::string& key) const {
    if (!has(key)) refuse(codes::badParams, "缺少参数" + key);
    const json& value = params[key];
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<int64_t>());
    if (value.is_number()) return dump(value);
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
    const json& value = params[key];
    if (value.is_array()) {
        for (auto& item : value) {
            if (item.is_string()) out.push_back(item.get<std::string>());
            else if (item.is_number_integer()) out.push_back(std::to_string(item.get<int64_t>()));
            else refuse(codes::badParams, "参数" + key + "格式不正确");
        }
        return out;
    }
    std::stringstream joined(text(key));
    std::string part;
    while (std::getline(joined, part, ',')) {
        if (!part.empty()) out.push_back(part);
    }
    return out;
}

struct Server::Impl {
    // Held while the server lives (released after the store closes): one server per data folder.
    struct FolderLock {
        int fd = -1;
        ~FolderLock() { unlockDataFolder(fd); }
    } folderLock;
    Settings settings;
    std::unique_ptr<Store> store;
    std::unique_ptr<httplib::Server> http;
    Routes routes;
    Limits limits;
    std::mutex writer;  // one request at a time against the database: no write is lost
    std::thread thread;
    std::atomic<bool> listening{false};
    int port = 0;

    void serveApi(const httplib::Request& req, httplib::Response& res, const std::string& path);
    void serveFile(const httplib::Request& req, httplib::Response& res, const std::string& path);
    void serveMeetingPage(const httplib::Request& req, httplib::Response& res);
    json readParams(const httplib::Request& req, std::vector<Upload>& files);
};

json Server::Impl::readParams(const httplib::Request& req, std::vector<Upload>& files) {
    json params = json::object();
    for (auto& [key, value] : req.params) {
        if (!params.contains(key)) params[key] = value;
    }
    if (req.method != "POST") return params;
    if (req.is_multipart_form_data()) {
        for (auto& [key, part] : req.files) {
            if (part.name.empty() || key.empty()) refuse(codes::badParams, "表单字段缺少名称");
            if (part.filename.empty()) {
                if (!params.contains(part.name)) params[part.name] = part.content;
            } else {
                files.push_back({part.name, part.filename, part.content_type, part.content});
            }
        }
        return params;
    }
    if (req.body.empty()) return params;
    if (!shallow(req.body, 32)) refuse(codes::badParams, "请求数据嵌套过深");
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) refuse(codes::badParams, "请求数据不是有效的JSON对象");
    for (auto& [key, value] : body.items()) params[key] = value;
    return params;
}

void Server::Impl::serveApi(const httplib::Request& req, httplib::Response& res, const std::string& path) {
    auto route = routes.find(path);
    if (route == routes.end()) {
        answer(res, envelope(codes::notFound, "没有这个地址"), 404);
        return;
    }
    std::lock_guard lock(writer);
    Ctx c(*store, settings);
    c.now = settings.clock ? settings.clock() : nowMs();
    c.address = req.remote_addr;
    c.limits = &limits;
    std::string host = req.get_header_value("Host");
    c.baseUrl = std::string(http->is_valid() && !settings.certFile.empty() ? "https://" : "http://") +
                (host.empty() ? settings.host + ":" + std::to_string(port) : host) + "/";
    try {
        c.params = readParams(req, c.files);
        checkInput(path, c.params);
        json reply = transaction(*store, [&] {
            c.token = req.get_header_value("accessToken");
            c.me = sessionUser(c);
            if (c.me.is_null() && !route->second.open) refuse(codes::notSignedIn, "请重新登录");
            return route->second.handler(c);
        });
        // A handler may answer a refusal code whose effect is kept (a dissolved group).
        json body = envelope(reply.value("__code", std::string(codes::ok)), reply.value("__desc", std::string()));
        for (auto& [key, value] : reply.items()) {
            if (key != "__code" && key != "__desc") body[key] = value;
        }
        answer(res, body);
    } catch (const Refusal& refusal) {
        answer(res, envelope(refusal.code, refusal.what()));
    } catch (const std::exception& error) {
        if (!settings.quiet) std::cerr << "tolvane-server: " << path << ": " << error.what() << "\n";
        if (outOfSpace(error)) {
            answer(res, envelope(codes::noSpace, "服务器存储空间已满，暂时无法保存，请稍后再试"));
        } else {
            answer(res, envelope(codes::badParams, "请求无法处理"));
        }
    }
}

void Server::Impl::serveFile(const httplib::Request&, httplib::Response& res, const std::string& path) {
    auto refuseFile = [&] { answer(res, envelope(codes::notFound, "没有这个文件"), 404); };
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
    std::error_code error;
    if (rootEnd != root.end() || !std::filesystem::is_regular_file(file, error)) return refuseFile();
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    res.status = 200;
    res.set_content(bytes, mimeType(file));
}

void Server::Impl::serveMeetingPage(const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(writer);
    auto meeting = store->get("meeting", req.get_param_value("PM_ID"));
    std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>家长会</title></head><body>";
    if (!meeting) {
        page += "<p>该家长会主题已被删除</p>";
    } else {
        page +=
            "<h1>" + htmlEscape(str(*meeting, "title")) + "</h1><p>" + htmlEscape(str(*meeting, "content")) + "</p>";
        for (auto& themeId : strings(meeting->value("themeIds", json::array()))) {
            if (auto theme = store->get("theme", themeId)) {
                page += "<h2>" + htmlEscape(str(*theme, "title")) + "</h2><p>" + htmlEscape(str(*theme, "content")) +
                        "</p>";
            }
        }
    }
    page += "</body></html>";
    res.status = 200;
    res.set_content(page, "text/html; charset=utf-8");
}

Server::Server(Settings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
    auto& s = impl_->settings;
    if (s.dataDir.empty()) s.dataDir = defaultDataDir();
    impl_->folderLock.fd = lockDataFolder(s.dataDir);
    bool fresh = !std::filesystem::exists(s.dataDir / "tolvane.sqlite");
    try {
        impl_->store = std::make_unique<Store>(s.dataDir / "tolvane.sqlite");
        writeStaticFiles(s);
    } catch (const std::exception& error) {
        // Say which folder: a read-only or damaged one is what the operator has to fix.
        throw std::runtime_error("the data folder " + s.dataDir.string() + " cannot be used: " + error.what());
    }
    bool seed = s.seed == "demo" || (s.seed.empty() && (fresh || impl_->store->empty()));
    if (seed && impl_->store->empty()) {
        transaction(*impl_->store, [&] { seedDemo(*impl_->store, s, nowMs()); });
    }
    addAccountRoutes(impl_->routes);
    addBadgeRoutes(impl_->routes);
    addFeedRoutes(impl_->routes);
    addCircleRoutes(impl_->routes);
    addMeetingRoutes(impl_->routes);
    addContactRoutes(impl_->routes);
    addMeRoutes(impl_->routes);
}

Server::~Server() { stop(); }

int Server::start() {
    auto& s = impl_->settings;
    if (!s.certFile.empty() || !s.keyFile.empty()) {
        impl_->http = std::make_unique<httplib::SSLServer>(s.certFile.c_str(), s.keyFile.c_str());
    } else {
        impl_->http = std::make_unique<httplib::Server>();
    }
    auto& http = *impl_->http;
    if (!http.is_valid()) return 0;
    http.set_payload_max_length(s.bodyCap);
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        std::string path = req.path.empty() ? "" : req.path.substr(1);
        if (path == "mini/zez/getPM.do" && req.method == "GET") return impl_->serveMeetingPage(req, res);
        if (path.size() > 3 && path.compare(path.size() - 3, 3, ".do") == 0) return impl_->serveApi(req, res, path);
        if (req.method == "GET") return impl_->serveFile(req, res, path);
        answer(res, envelope(codes::notFound, "没有这个地址"), 404);
    };
    http.Get(".*", handle);
    http.Post(".*", handle);
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (res.status == 413) {
            answer(res, envelope(codes::badParams, "请求数据过大"), 413);
        } else if (res.status == 404) {
            answer(res, envelope(codes::notFound, "没有这个地址"), 404);
        } else {
            // A body the transport could not read (a broken multipart form): the app reads
            // only 200 envelopes, so it gets one with the refusal.
            answer(res, envelope(codes::badParams, "请求格式不正确"), 200);
        }
        return httplib::Server::HandlerResponse::Handled;
    }));
    impl_->port = s.port == 0 ? http.bind_to_any_port(s.host) : (http.bind_to_port(s.host, s.port) ? s.port : 0);
    if (impl_->port <= 0) return 0;
    impl_->listening = true;
    impl_->thread = std::thread([this] {
        impl_->http->listen_after_bind();
        impl_->listening = false;
    });
    // stop() only reaches a listener that runs: wait for it, so an early stop is not lost.
    while (impl_->listening && !impl_->http->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return impl_->port;
}

void Server::wait() {
    if (impl_->thread.joinable()) impl_->thread.join();
}

void Server::stop() {
    if (impl_->http) impl_->http->stop();
    if (impl_->thread.joinable()) impl_->thread.join();
}

int Server::port() const { return impl_->port; }

std::string Server::baseUrl() const {
    return std::string(impl_->settings.certFile.empty() ? "http://" : "https://") + impl_->settings.host + ":" +
           std::to_string(impl_->port) + "/";
}

Store& Server::store() { return *impl_->store; }
const Settings& Server::settings() const { return impl_->settings; }

}  // namespace tolvane_server
