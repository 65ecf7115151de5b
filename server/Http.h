#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
};

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 0;                 // 0: any free port
    std::string certPem, keyPem;  // both set: HTTPS
    size_t bodyCap = 8 * 1024 * 1024;
    // Threads that answer requests, and the lane for requests that hash a password.
    int workers = 8;
    int slowWorkers = 2;
    // A request's line and headers must arrive within this (counted from the connection's
    // start or the end of its previous request), its body within the next.
    int headerTimeoutMs = 15000;
    int bodyTimeoutMs = 120000;
    // A connection that moves no byte for this long is closed.
    int idleTimeoutSeconds = 30;
    int connectionsPerAddress = 32;
};

// The transport: one event thread holds every connection (an idle or slow client costs a
// socket, not a thread) and hands each complete request to a worker of its lane. Handlers
// run on the workers; `worker` numbers them from 0 (the slow lane's follow the others).
class HttpServer {
  public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&, int worker)>;
    // Whether a request goes to the slow lane; asked on the event thread.
    using LaneChooser = std::function<bool(const HttpRequest&)>;

    HttpServer(HttpOptions options, Handler handler, LaneChooser slow);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts; answers the bound port, 0 on failure.
    int start();
    void stop();
    // Blocks until stop().
    void wait();
    int workerCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tolvane_server
