#include <curl/curl.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/Json.h"
#include "foundation/Value.h"
#include "tests/net/NetTestSupport.h"

namespace tolvane::test {
namespace {

using foundation::Value;
using net::HttpRequest;

class HttpClientTest : public NetTest {};

TEST_F(HttpClientTest, QueryCarriesEncodedParametersForGetAndDelete) {
    server.on("GET", "/q.do", StubReply::json(Value{{"code", "00000"}}));
    server.on("DELETE", "/q.do", StubReply::json(Value{{"code", "00000"}}));
    struct Case {
        const char* method;
        const char* url;
        Value parameters;
        bool hasQuery;
        std::string rawQuery;
    };
    const std::vector<Case> cases = {
        {"GET", "q.do", Value(), false, ""},
        {"GET", "q.do", Value(foundation::Dictionary{}), false, ""},
        {"GET", "q.do", Value{{"q", "中文"}}, true, "q=%E4%B8%AD%E6%96%87"},
        {"GET", "q.do", Value{{"q", "a b&c=d+e/f"}}, true, "q=a%20b%26c%3Dd%2Be%2Ff"},
        {"GET", "q.do", Value{{"n", 42}, {"x", 0.5}, {"t", true}, {"neg", -7}}, true, "n=42&neg=-7&t=1&x=0.5"},
        {"GET", "q.do", Value{{"a", Value{{"b", 1}, {"c", "x"}}}, {"l", foundation::Array{1, "y"}}}, true,
         "a%5Bb%5D=1&a%5Bc%5D=x&l%5B%5D=1&l%5B%5D=y"},
        {"GET", "q.do", Value{{"k", Value::null()}, {"e", ""}}, true, "e=&k"},
        {"GET", "q.do", Value{{"名 字", "v"}}, true, "%E5%90%8D%20%E5%AD%97=v"},
        {"GET", "q.do?v=1", Value{{"a", 2}}, true, "v=1&a=2"},
        {"DELETE", "q.do", Value{{"id", 9}}, true, "id=9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.url + " " + c.parameters.description());
        auto outcome = send({.method = c.method, .url = c.url, .parameters = c.parameters});
        ASSERT_TRUE(outcome->response);
        auto r = server.lastRequest();
        EXPECT_EQ(r.method, c.method);
        EXPECT_EQ(r.path, "/q.do");
        EXPECT_EQ(r.hasQuery, c.hasQuery);
        EXPECT_EQ(r.rawQuery, c.rawQuery);
        EXPECT_TRUE(r.body.empty());
    }
    // The server reads back exactly what was meant.
    send({.url = "q.do", .parameters = Value{{"q", "张 三+&="}}});
    EXPECT_EQ(server.lastRequest().queryValue("q"), "张 三+&=");
}

TEST_F(HttpClientTest, PostAndPutCarryUtf8JsonBodyAndNilParametersAnEmptyBody) {
    server.on("POST", "/p.do", StubReply::json(Value{{"code", "00000"}}));
    server.on("PUT", "/p.do", StubReply::json(Value{{"code", "00000"}}));
    const Value parameters{{"name", "张三"},
                           {"n", 1},
                           {"big", 9007199254740993LL},
                           {"list", foundation::Array{1, 2.5, true}},
                           {"nested", Value{{"k", Value::null()}}}};
    for (const char* method : {"POST", "PUT"}) {
        SCOPED_TRACE(method);
        send({.method = method, .url = "p.do", .parameters = parameters});
        auto r = server.lastRequest();
        EXPECT_EQ(r.method, method);
        EXPECT_FALSE(r.hasQuery);
        EXPECT_EQ(r.header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(r.body, foundation::toJson(parameters).value());
        EXPECT_EQ(r.json, parameters);
        EXPECT_EQ(r.json["big"].integerValue(), 9007199254740993LL);
    }
    // A body past libcurl's threshold goes at once, without a wait for "100 Continue".
    const Value large{{"text", std::string(2u << 20, 'x')}};
    send({.method = "POST", .url = "p.do", .parameters = large});
    EXPECT_EQ(server.lastRequest().json, large);
    EXPECT_EQ(server.lastRequest().header("Expect"), std::nullopt);
    send({.method = "POST", .url = "p.do"});
    auto r = server.lastRequest();
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(r.header("Content-Length"), "0");
    // libcurl's own form type must not slip in for an empty body.
    EXPECT_EQ(r.header("Content-Type"), std::nullopt);
}

TEST_F(HttpClientTest, MultipartSendsFieldsFirstThenPartsInOrder) {
    server.on("POST", "/upload.do", StubReply::json(Value{{"code", "00000"}}));
    std::string jpeg("\xff\xd8\x00\r\n--x\r\nbinary\xff\xd9", 18);
    net::MultipartForm form;
    form.appendFile("images", "0cc175b9c0f1b6a831c399e269772661.jpg", "image/jpeg", jpeg);
    form.appendFile("images", "second.jpg", "image/jpeg", std::string("\x01\x02", 2));
    form.appendText("topic", R"({"title":"","content":"你好"})");
    send({.method = "POST",
          .url = "upload.do",
          .parameters = Value{{"zezId", 12}, {"fromZez", "false"}, {"meta", Value{{"a", "b"}}}},
          .multipart = form});
    auto r = server.lastRequest();
    EXPECT_TRUE(r.header("Content-Type").value_or("").starts_with("multipart/form-data; boundary="));
    ASSERT_EQ(r.parts.size(), 6u) << r.body;
    struct Expected {
        std::string name;
        std::optional<std::string> fileName;
        std::optional<std::string> type;
        std::string bytes;
    };
    const std::vector<Expected> expected = {
        {"fromZez", std::nullopt, std::nullopt, "false"},
        {"meta[a]", std::nullopt, std::nullopt, "b"},
        {"zezId", std::nullopt, std::nullopt, "12"},
        {"images", "0cc175b9c0f1b6a831c399e269772661.jpg", "image/jpeg", jpeg},
        {"images", "second.jpg", "image/jpeg", std::string("\x01\x02", 2)},
        {"topic", std::nullopt, std::nullopt, R"({"title":"","content":"你好"})"},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.parts[i].name, expected[i].name);
        EXPECT_EQ(r.parts[i].fileName, expected[i].fileName);
        EXPECT_EQ(r.parts[i].contentType, expected[i].type);
        EXPECT_EQ(r.parts[i].bytes, expected[i].bytes);
    }
}

TEST_F(HttpClientTest, HeadersCanBeAbsentEmptyOrSetAndPersistOnTheClient) {
    server.on("GET", "/h.do", StubReply::json(Value{{"code", "00000"}}));
    client->setHeader("channel", "elseiOS");
    send({.url = "h.do"});
    EXPECT_EQ(server.lastRequest().header("accessToken"), std::nullopt);
    EXPECT_EQ(server.lastRequest().header("channel"), "elseiOS");

    client->setHeader("accessToken", "tok-1");
    send({.url = "h.do"});
    EXPECT_EQ(server.lastRequest().header("accessToken"), "tok-1");
    send({.url = "h.do"});  // still there on the next request
    EXPECT_EQ(server.lastRequest().header("accessToken"), "tok-1");

    client->setHeader("accessToken", "");
    send({.url = "h.do"});
    EXPECT_EQ(server.lastRequest().header("accessToken"), "");  // present, empty

    // Per request: override, send empty, suppress one the client or libcurl adds.
    send({.url = "h.do",
          .headers = {{"channel", "other"}, {"X-Empty", ""}, {"Accept", std::nullopt}, {"accessToken", std::nullopt}}});
    auto r = server.lastRequest();
    EXPECT_EQ(r.header("channel"), "other");
    EXPECT_EQ(r.header("X-Empty"), "");
    EXPECT_EQ(r.header("Accept"), std::nullopt);
    EXPECT_EQ(r.header("accessToken"), std::nullopt);

    client->setHeader("accessToken", std::nullopt);
    send({.url = "h.do"});
    EXPECT_EQ(server.lastRequest().header("accessToken"), std::nullopt);
    EXPECT_EQ(server.lastRequest().header("channel"), "elseiOS");
    EXPECT_EQ(client->header("CHANNEL"), "elseiOS");
}

TEST_F(HttpClientTest, StatusDecidesSuccessAndBodiesParseToAnyValueOrNil) {
    struct Case {
        std::string path;
        StubReply reply;
        bool success;
        Value json;
    };
    std::string junk("\xff\xfe{[\"\x00\x01", 7);
    const std::vector<Case> cases = {
        {"/dict", StubReply::json(Value{{"code", "00000"}, {"desc", ""}}), true,
         Value{{"code", "00000"}, {"desc", ""}}},
        {"/null", StubReply::text("null"), true, Value::null()},
        {"/number", StubReply::text("3"), true, Value(3)},
        {"/string", StubReply::text("\"x\""), true, Value("x")},
        {"/html", StubReply::text("<html>oops</html>", 200, "text/html"), true, Value()},
        {"/empty", StubReply::text(""), true, Value()},
        {"/junk", StubReply::text(junk, 200, "application/octet-stream"), true, Value()},
        {"/created", StubReply::json(Value{{"id", 1}}, 201), true, Value{{"id", 1}}},
        {"/error", StubReply::json(Value{{"code", "00000"}, {"desc", "ok"}}, 500), false, Value()},
        {"/missing-route", StubReply{}, false, Value()},
        // Not followed, so session headers never travel to a host the reply names.
        {"/moved", StubReply{.status = 302, .body = "", .headers = {{"Location", "/dict"}}}, false, Value()},
    };
    for (const auto& c : cases) {
        if (c.path != "/missing-route") server.on("GET", c.path, c.reply);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto outcome = send({.url = c.path.substr(1)});
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_EQ(outcome->thread, std::this_thread::get_id());
        ASSERT_EQ(outcome->response.has_value(), c.success);
        if (c.success) {
            EXPECT_EQ(outcome->response->json.kind(), c.json.kind());
            EXPECT_EQ(outcome->response->json, c.json);
            // Parsed text is let go; what did not parse stays for whoever wants it.
            EXPECT_EQ(text(outcome->response->body), c.json.isNil() ? c.reply.body : "");
        } else {
            EXPECT_EQ(outcome->error->domain, net::kDomainHttp);
            const int expected = c.path == "/error" ? 500 : c.path == "/moved" ? 302 : 404;
            EXPECT_EQ(net::httpStatus(*outcome->error), expected);
            EXPECT_EQ(outcome->error->code, expected);
        }
    }
    // A text read before the parse is read as it came, at any size and whatever pieces it
    // arrived in, once, off the main loop; a text that is no JSON is kept all the same.
    foundation::Array rows;
    for (int i = 0; i < 4000; ++i)
        rows.push_back(Value{{"id", i}, {"title", "第" + std::to_string(i) + "条 \"通知\""}});
    const Value longReply{{"code", "00000"}, {"list", Value(std::move(rows))}};
    const StubReply longStub = StubReply::json(longReply);
    ASSERT_GT(longStub.body.size(), 100'000u);
    server.on("GET", "/long", longStub);
    std::vector<Case> kept(cases.begin(), cases.end());
    kept.push_back({"/long", longStub, true, longReply});
    for (const auto& c : kept) {
        if (!c.success) continue;
        SCOPED_TRACE(c.path + " read");
        std::vector<std::string> read;
        std::thread::id reader;
        auto outcome = send({.url = c.path.substr(1), .readBodyText = [&](std::string_view t) {
                                 read.emplace_back(t);
                                 reader = std::this_thread::get_id();
                             }});
        ASSERT_TRUE(outcome->response);
        EXPECT_EQ(outcome->response->json, c.json);
        EXPECT_EQ(read, std::vector<std::string>{c.reply.body});
        EXPECT_NE(reader, std::this_thread::get_id());
        EXPECT_EQ(text(outcome->response->body), c.json.isNil() ? c.reply.body : "");
    }
    // Work on the parsed reply runs off the main loop, once, after the text was read, for a
    // body that parsed only; what it leaves of the tree is what the success block gets.
    for (const auto& c : kept) {
        if (!c.success) continue;
        SCOPED_TRACE(c.path + " worked");
        std::vector<std::string> steps;
        std::thread::id worker;
        auto outcome = send({.url = c.path.substr(1),
                             .readBodyText = [&](std::string_view) { steps.emplace_back("read"); },
                             .workOnParsedJson =
                                 [&](Value& json) {
                                     steps.emplace_back(json == c.json ? "work" : "work on another tree");
                                     worker = std::this_thread::get_id();
                                     json = Value{{"worked", c.path}};
                                 }});
        ASSERT_TRUE(outcome->response);
        const bool parsed = !c.json.isNil();
        const std::vector<std::string> expected =
            parsed ? std::vector<std::string>{"read", "work"} : std::vector<std::string>{"read"};
        EXPECT_EQ(steps, expected);
        const Value left = parsed ? Value{{"worked", c.path}} : Value();
        EXPECT_EQ(outcome->response->json, left);
        if (parsed) {
            EXPECT_NE(worker, std::this_thread::get_id());
        }
        EXPECT_EQ(text(outcome->response->body), parsed ? "" : c.reply.body);
    }
    // A failed reply keeps its body for whoever wants to read it, and nothing works on it.
    int worked = 0;
    auto failed = send({.url = "error", .workOnParsedJson = [&](Value&) { ++worked; }});
    EXPECT_EQ(foundation::parseJson(text(net::replyBody(*failed->error)))["desc"].str(), "ok");
    EXPECT_EQ(worked, 0);
}

// The text read before the parse waits in an unnamed file of the spill folder, not in memory:
// the reader is lent a view into a mapping of that file. A text short enough to be gathered
// whole on its way there is lent from memory instead, and nothing is written. The client keeps
// one such file for the next reply, written over each time; no road leaves another behind (a
// success, a failure, a cancel, two at once, a reply too long to keep), and the client's end
// leaves none. Where no file can be written the text waits in memory and the reply is read all the
// same, also when the disk fills up half way.
TEST_F(HttpClientTest, ATextReadBeforeTheParseWaitsInAFileThatNoRoadLeavesBehind) {
    const auto spill = tempDir() / "spill";
    client =
        std::make_unique<net::HttpClient>(net::HttpClient::Settings{.baseUrl = server.baseUrl(), .spillFolder = spill});
    auto listOf = [](int n) {
        std::string body = R"({"code":"00000","list":[)";
        for (int i = 0; i < n; ++i) body += (i ? "," : "") + std::to_string(i);
        return body + "]}";
    };
    // Past what is gathered in memory before the file: ~169 and ~133 KB.
    const std::string body = listOf(30000), shorter = listOf(24000);
    ASSERT_GT(shorter.size(), 120u << 10);
    server.on("GET", "/long", StubReply::text(body, 200, "application/json"));
    server.on("GET", "/shorter", StubReply::text(shorter, 200, "application/json"));
    // Where the lent text lies: the file /proc/self/maps names for its first byte.
    auto mappedFrom = [](std::string_view t) {
        const auto at = reinterpret_cast<std::uintptr_t>(t.data());
        std::ifstream maps("/proc/self/maps");
        for (std::string line; std::getline(maps, line);) {
            std::uintptr_t from = 0, to = 0;
            if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) != 2 || at < from || at >= to) continue;
            const auto slash = line.find('/');
            return slash == std::string::npos ? std::string() : line.substr(slash);
        }
        return std::string();
    };
    // A file made without a name never shows in the folder: what is left of it is a descriptor
    // still open on it, which /proc names by the folder.
    auto openInSpill = [&] {
        std::size_t n = 0;
        std::error_code ec;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            const auto target = std::filesystem::read_symlink(fd.path(), ec);
            if (!ec && target.native().starts_with(spill.native() + "/")) ++n;
        }
        return n;
    };
    auto filesIn = [](const std::filesystem::path& dir) {
        std::size_t n = 0;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec))
            ++n;
        return n;
    };

    std::string read, lentFrom;
    auto outcome = send({.url = "long", .readBodyText = [&](std::string_view t) {
                             read = t;
                             lentFrom = mappedFrom(t);
                         }});
    ASSERT_TRUE(outcome->response);
    EXPECT_EQ(read, body);
    EXPECT_EQ(outcome->response->json["list"].count(), 30000u);
    EXPECT_TRUE(lentFrom.starts_with(spill.native() + "/")) << lentFrom;
    EXPECT_EQ(std::filesystem::status(spill).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(filesIn(spill), 0u);
    EXPECT_TRUE(pump([&] { return openInSpill() == 1; }));
    // The kept file is written over: a shorter reply is read to its own end, not the last one's.
    std::string shortFrom;
    outcome = send({.url = "shorter", .readBodyText = [&](std::string_view t) {
                        read = t;
                        shortFrom = mappedFrom(t);
                    }});
    ASSERT_TRUE(outcome->response);
    EXPECT_EQ(read, shorter);
    EXPECT_EQ(outcome->response->json["list"].count(), 24000u);
    EXPECT_EQ(shortFrom, lentFrom);
    // A short one is lent from memory, where it was gathered: nothing of it goes to the file.
    const std::string shortBody = R"({"code":"00000","list":[7,8]})";
    server.on("GET", "/short", StubReply::text(shortBody, 200, "application/json"));
    outcome = send({.url = "short", .readBodyText = [&](std::string_view t) {
                        read = t;
                        shortFrom = mappedFrom(t);
                    }});
    ASSERT_TRUE(outcome->response);
    EXPECT_EQ(read, shortBody);
    EXPECT_EQ(outcome->response->json["list"].count(), 2u);
    EXPECT_FALSE(shortFrom.starts_with(spill.native())) << shortFrom;
    outcome = send({.url = "long", .readBodyText = [&](std::string_view t) { read = t; }});
    ASSERT_TRUE(outcome->response);
    EXPECT_EQ(read, body);
    EXPECT_EQ(openInSpill(), 1u);

    // A failed reply (its body still handed over), a transfer cut short, a cancel.
    server.on("GET", "/refused", StubReply::json(Value{{"desc", "no"}}, 500));
    StubReply cut = StubReply::text(body, 200, "application/json");
    cut.truncateAfter = body.size() / 2;
    server.on("GET", "/cut", cut);
    StubReply slow = StubReply::text(body, 200, "application/json");
    slow.tricklePauseSeconds = 0.02;
    server.on("GET", "/slow", slow);
    int reads = 0;
    auto count = [&](std::string_view) { ++reads; };
    auto refused = send({.url = "refused", .readBodyText = count});
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(foundation::parseJson(text(net::replyBody(*refused->error)))["desc"].str(), "no");
    EXPECT_TRUE(send({.url = "cut", .readBodyText = count})->error);
    auto cancelled = std::make_shared<Outcome>();
    auto callbacks = record(cancelled);
    std::int64_t arrived = 0;
    callbacks.downloadProgress = [&](std::int64_t, std::int64_t total, std::int64_t) { arrived = total; };
    auto task = client->send({.url = "slow", .readBodyText = count}, std::move(callbacks));
    ASSERT_TRUE(pump([&] { return arrived > 2; }));  // part of the body is in the file
    // While that transfer has the kept file, another reply is written to a file of its own.
    outcome = send({.url = "long", .readBodyText = [&](std::string_view t) {
                        read = t;
                        lentFrom = mappedFrom(t);
                    }});
    ASSERT_TRUE(outcome->response);
    EXPECT_EQ(read, body);
    EXPECT_TRUE(lentFrom.starts_with(spill.native() + "/")) << lentFrom;
    EXPECT_TRUE(pump([&] { return openInSpill() == 1; }));
    task->cancel();
    ASSERT_TRUE(pump([&] { return cancelled->done(); }));
    EXPECT_TRUE(cancelled->error && net::isCancelled(*cancelled->error));
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(filesIn(spill), 0u);
    EXPECT_TRUE(pump([&] { return openInSpill() == 1; }));
    // A reply too long to keep lying on disk lets its file go with it.
    std::string longer = R"({"code":"00000","list":[)";
    for (int i = 0; i < 200000; ++i) longer += (i ? "," : "") + std::to_string(i);
    longer += "]}";
    server.on("GET", "/longer", StubReply::text(longer, 200, "application/json"));
    std::size_t readBytes = 0;
    outcome =
        send({.url = "longer", .readBodyText = [&](std::string_view t) { readBytes = t == longer ? t.size() : 0; }});
    ASSERT_TRUE(outcome->response);
    EXPECT_EQ(readBytes, longer.size());
    EXPECT_EQ(outcome->response->json["list"].count(), 200000u);
    EXPECT_TRUE(pump([&] { return openInSpill() == 0; }));
    outcome = send({.url = "long", .readBodyText = [&](std::string_view t) { read = t; }});
    ASSERT_TRUE(outcome->response);
    EXPECT_EQ(read, body);
    EXPECT_EQ(openInSpill(), 1u);
    client.reset();
    EXPECT_EQ(openInSpill(), 0u);

    // No folder can be made there: the text waits in memory.
    std::ofstream(tempDir() / "plain") << "x";
    client = std::make_unique<net::HttpClient>(
        net::HttpClient::Settings{.baseUrl = server.baseUrl(), .spillFolder = tempDir() / "plain" / "spill"});
    read.clear();
    outcome = send({.url = "long", .readBodyText = [&](std::string_view t) { read = t; }});
    ASSERT_TRUE(outcome->response);
    EXPECT_EQ(read, body);

    // The disk fills up half way (a file size limit stands for it), before anything reached
    // the file or after some did: what the file holds comes back into memory and the rest of
    // the text follows there.
    for (const std::size_t room : {body.size() / 3, body.size() * 3 / 4}) {
        SCOPED_TRACE(room);
        client = std::make_unique<net::HttpClient>(
            net::HttpClient::Settings{.baseUrl = server.baseUrl(), .spillFolder = spill});
        rlimit before{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
        auto* previous = ::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = room;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        read.clear();
        outcome = send({.url = "long", .readBodyText = [&](std::string_view t) {
                            read = t;
                            lentFrom = mappedFrom(t);
                        }});
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, previous);
        ASSERT_TRUE(outcome->response);
        EXPECT_EQ(read, body);
        EXPECT_FALSE(lentFrom.starts_with(spill.native())) << lentFrom;
        EXPECT_EQ(outcome->response->json["list"].count(), 30000u);
        EXPECT_EQ(filesIn(spill), 0u);
        EXPECT_TRUE(pump([&] { return openInSpill() == 0; }));
    }
}

TEST_F(HttpClientTest, TransportFailuresReachTheFailureBlock) {
    StubReply truncated = StubReply::text(std::string(5000, 'a'));
    truncated.truncateAfter = 100;
    server.on("GET", "/truncated", truncated);

    auto cut = send({.url = "truncated"});
    ASSERT_TRUE(cut->error);
    EXPECT_EQ(cut->error->domain, net::kDomainTransport);
    EXPECT_EQ(cut->error->code, CURLE_PARTIAL_FILE);
    EXPECT_FALSE(cut->error->message.empty());
    EXPECT_EQ(net::httpStatus(*cut->error), 200) << "the reply head had arrived";

    auto refused = send({.url = "http://127.0.0.1:" + std::to_string(closedPort()) + "/x.do"});
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->domain, net::kDomainTransport);
    EXPECT_EQ(refused->error->code, CURLE_COULDNT_CONNECT);
    EXPECT_EQ(net::httpStatus(*refused->error), 0);
    EXPECT_EQ(refused->thread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, TooLargeReplyFails) {
    client =
        std::make_unique<net::HttpClient>(net::HttpClient::Settings{.baseUrl = server.baseUrl(), .maxBodyBytes = 1000});
    server.on("GET", "/big", StubReply::text(std::string(5000, 'b')));
    auto outcome = send({.url = "big"});
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(outcome->error->domain, net::kDomainTransport);
}

TEST_F(HttpClientTest, RequestsThatCannotBeBuiltFailOnTheLoopAndSendNothing) {
    const std::vector<HttpRequest> bad = {
        {.method = "GE T", .url = "x.do"},
        {.url = "ftp://127.0.0.1/x"},
        {.url = "http://bad host/x"},
        {.url = "x.do", .headers = {{"X-Inject", "a\r\nX-Evil: 1"}}},
        {.url = "x.do", .headers = {{"Bad Name", "v"}}},
        {.url = "x.do", .parameters = Value{{"b", foundation::Bytes{1, 2}}}},
        {.url = "x.do", .parameters = Value(foundation::Array{1, 2})},
        {.method = "POST", .url = "x.do", .parameters = Value("just text")},
        {.url = "x.do", .multipart = net::MultipartForm{}},
    };
    for (const auto& request : bad) {
        SCOPED_TRACE(request.method + " " + request.url);
        auto outcome = std::make_shared<Outcome>();
        auto task = client->send(request, record(outcome));
        EXPECT_FALSE(outcome->done());  // never inside send()
        ASSERT_TRUE(pump([&] { return outcome->done(); }));
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->domain, net::kDomainRequest);

        auto prepared = client->prepare(request, {});
        ASSERT_FALSE(prepared.ok());
        EXPECT_EQ(prepared.error().domain, net::kDomainRequest);
    }
    net::HttpClient noBase;
    auto outcome = std::make_shared<Outcome>();
    noBase.send({.url = "relative.do"}, record(outcome));
    ASSERT_TRUE(pump([&] { return outcome->done(); }));
    EXPECT_EQ(outcome->error->domain, net::kDomainRequest);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpClientTest, ResolvesAgainstTheBaseUrl) {
    net::HttpClient api({.baseUrl = "http://example.com/api/v1/"});
    EXPECT_EQ(api.resolve("user/myInfo.do"), "http://example.com/api/v1/user/myInfo.do");
    EXPECT_EQ(api.resolve("/root.do"), "http://example.com/root.do");
    EXPECT_EQ(api.resolve("../up.do"), "http://example.com/api/up.do");
    EXPECT_EQ(api.resolve("https://other.org/x?y=1"), "https://other.org/x?y=1");
    EXPECT_EQ(api.resolve("file:///etc/passwd"), std::nullopt);
    EXPECT_EQ(net::HttpClient().resolve("user/myInfo.do"), std::nullopt);
}

TEST_F(HttpClientTest, RequestUrlsResolveAsLibcurlResolvesThem) {
    // A request goes where libcurl's own resolution of its URL against the base points,
    // whatever the base looks like and whether the URL is a plain path or not.
    const std::vector<const char*> bases = {
        "http://example.com/api/v1/",  "http://Example.COM:80/api/v1/index.do?x=1#top",
        "https://example.com",         "http://user@example.com:8080/a/b",
        "http://127.0.0.1:9/deep/er/", "http://[::1]:8080/api/",
    };
    const std::vector<const char*> urls = {
        "user/myInfo.do", "a-b_c.~d/e.f", "x",   "a//b",  "./a", "a/./b", "a/../b", "..", "a/",
        "/root.do",       "a?x=1",        "a#f", "a%20b", "a b", "中文",  "a:b",    "?q", "HTTP://Other.org/z",
    };
    for (const char* base : bases) {
        net::HttpClient api({.baseUrl = base});
        for (const char* url : urls) {
            SCOPED_TRACE(std::string(base) + " + " + url);
            auto resolved = api.resolve(url);
            auto op = api.prepare({.url = url}, {});
            ASSERT_EQ(op.ok(), resolved.has_value());
            if (!resolved) continue;
            EXPECT_EQ(op.value()->url(), resolved->substr(0, resolved->find('#')));
            // The query goes after the resolved URL's own.
            auto withQuery = api.prepare({.url = url, .parameters = Value{{"k", "v w"}}}, {});
            ASSERT_TRUE(withQuery.ok());
            EXPECT_EQ(withQuery.value()->url(),
                      op.value()->url() + (op.value()->url().find('?') == std::string::npos ? "?" : "&") + "k=v%20w");
        }
    }
    net::HttpClient api({.baseUrl = "http://Example.COM:80/api/v1/index.do?x=1"});
    EXPECT_EQ(api.prepare({.url = "user/myInfo.do", .parameters = Value{{"id", 3}}}, {}).value()->url(),
              "http://Example.COM:80/api/v1/user/myInfo.do?id=3");
}

TEST_F(HttpClientTest, AbsoluteUrlsGoWhereLibcurlResolvesThem) {
    // Absolute URLs, those taken as written among them, go where libcurl's own resolution
    // points: hosts it rewrites (case, numbers of other forms), ports, paths it tidies.
    std::vector<std::string> urls = {
        "http://127.0.0.1:8080/ping.do",
        "https://example.com/a/b-c_d.~e",
        "http://example.com/upload/avatar/3.jpg",
        "http://example.com:80/a",
        "https://example.com:443/a",
        "http://example.com:0080/a",
        "http://example.com:65536/a",
        "http://example.com:/a",
        "http://Example.com/a",
        "HTTP://example.com/a",
        "http://127.1/a",
        "http://0x7f.0.0.1/a",
        "http://127.000.0.1/a",
        "http://256.0.0.1/a",
        "http://1.2.3.4.5/a",
        "http://abc.def/a",
        "http://a-b.c0/a",
        "http://example.com./a",
        "http://.example.com/a",
        "http://exa..mple.com/a",
        "http://example.com",
        "http://example.com/",
        "http://example.com/a/",
        "http://example.com//a",
        "http://example.com/a/../b",
        "http://example.com/./a",
        "http://example.com/a%20b",
        "http://example.com/a?x=1",
        "http://example.com/a#f",
        "http://user@example.com/a",
        "http://[::1]:8080/a",
        "http://例子.com/a",
    };
    // Longer than libcurl takes anywhere: a plain path of letters (an image's address in a
    // hostile reply) must be refused here as libcurl refuses it, not fail later on the wire.
    urls.push_back("http://example.com/" + std::string(8'000'000, 'a'));
    urls.push_back(std::string(8'000'001, 'a'));
    for (const char* base : {"", "http://example.org/api/"}) {
        net::HttpClient api({.baseUrl = base});
        for (const std::string& url : urls) {
            SCOPED_TRACE(std::string(base) + " + " + url.substr(0, 80));
            auto resolved = api.resolve(url);
            auto op = api.prepare({.url = url}, {});
            ASSERT_EQ(op.ok(), resolved.has_value());
            if (!resolved) continue;
            EXPECT_EQ(op.value()->url(), resolved->substr(0, resolved->find('#')));
            auto withQuery = api.prepare({.url = url, .parameters = Value{{"k", "v"}}}, {});
            ASSERT_TRUE(withQuery.ok());
            EXPECT_EQ(withQuery.value()->url(),
                      op.value()->url() + (op.value()->url().find('?') == std::string::npos ? "?" : "&") + "k=v");
        }
    }
    // A short address whose query takes it past that length is refused as well, on each road.
    net::HttpClient api({.baseUrl = "http://example.org/api/"});
    for (const char* url : {"list.do", "http://example.com/list.do", "http://EXAMPLE.com/list.do?a=1"}) {
        SCOPED_TRACE(url);
        EXPECT_TRUE(api.prepare({.url = url, .parameters = Value{{"k", "v"}}}, {}).ok());
        EXPECT_FALSE(
            api.prepare({.url = url, .parameters = Value{{"k", Value(std::string(8'000'000, 'a'))}}}, {}).ok());
    }
}

// A text read where it lies in the spill file's mapping leaves the process as the reader
// passes it: once the reply is parsed, the mapping holds at most the text's last page and what
// the system maps in around a read, not the text beside its tree. The next reply written
// over the same file reads back whole.
TEST_F(HttpClientTest, ATextReadWhereItLiesLeavesTheProcessAsItIsParsed) {
    client = std::make_unique<net::HttpClient>(
        net::HttpClient::Settings{.baseUrl = server.baseUrl(), .spillFolder = tempDir() / "spill"});
    auto bodyOf = [](int n, int from) {
        std::string body = R"({"code":"00000","list":[)";
        for (int i = 0; i < n; ++i) body += (i ? "," : "") + std::to_string(from + i);
        return body + "]}";
    };
    const std::string first = bodyOf(60000, 1000000), second = bodyOf(40000, 5000000);  // ~480 and ~320 KB
    server.on("GET", "/first", StubReply::text(first, 200, "application/json"));
    server.on("GET", "/second", StubReply::text(second, 200, "application/json"));
    // The resident bytes of the mapping that holds `at`.
    auto residentAround = [](std::uintptr_t at) -> std::size_t {
        std::ifstream smaps("/proc/self/smaps");
        bool inside = false;
        for (std::string line; std::getline(smaps, line);) {
            std::uintptr_t from = 0, to = 0;
            if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2) {
                inside = at >= from && at < to;
                continue;
            }
            std::size_t kb = 0;
            if (inside && std::sscanf(line.c_str(), "Rss: %zu kB", &kb) == 1) return kb * 1024;
        }
        return std::numeric_limits<std::size_t>::max();
    };
    for (const auto& [path, body] : {std::pair{"first", &first}, {"second", &second}}) {
        SCOPED_TRACE(path);
        std::uintptr_t lent = 0;
        std::string read;
        auto outcome = send({.url = path, .readBodyText = [&](std::string_view t) {
                                 read = t;
                                 lent = reinterpret_cast<std::uintptr_t>(t.data());
                             }});
        ASSERT_TRUE(outcome->response);
        EXPECT_EQ(read, *body);
        EXPECT_TRUE(outcome->response->json == foundation::parseJson(*body));
        ASSERT_NE(lent, 0u);
        EXPECT_LT(residentAround(lent), body->size() / 4);
    }
}

TEST_F(HttpClientTest, RequestsOneAfterAnotherCarryOnlyTheirOwnMethodQueryAndBody) {
    for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
        server.on(method, "/m.do", StubReply::json(Value{{"code", "00000"}}));
    }
    server.on("GET", "/missing.do", StubReply::text("gone", 404));
    struct Step {
        const char* method;
        const char* url;
        Value parameters;
        const char* rawQuery;  // nullptr: none
        const char* body;
        bool succeeds = true;
    };
    // Each method after each other one, a failed GET among them.
    const std::vector<Step> steps = {
        {"GET", "m.do", Value(), nullptr, ""},
        {"GET", "m.do", Value{{"a", 1}}, "a=1", ""},
        {"POST", "m.do", Value{{"b", 2}}, nullptr, R"({"b":2})"},
        {"GET", "m.do", Value(), nullptr, ""},
        {"HEAD", "m.do", Value(), nullptr, ""},
        {"GET", "m.do", Value{{"c", 3}}, "c=3", ""},
        {"PUT", "m.do", Value{{"d", 4}}, nullptr, R"({"d":4})"},
        {"DELETE", "m.do", Value(), nullptr, ""},
        {"GET", "missing.do", Value(), nullptr, "", false},
        {"GET", "m.do", Value(), nullptr, ""},
        {"POST", "m.do", Value(), nullptr, ""},
        {"GET", "m.do", Value{{"e", 5}}, "e=5", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.method) + " " + step.url + " " + step.parameters.description());
        auto outcome = send({.method = step.method, .url = step.url, .parameters = step.parameters});
        EXPECT_EQ(static_cast<bool>(outcome->response), step.succeeds);
        auto r = server.lastRequest();
        EXPECT_EQ(r.method, step.method);
        EXPECT_EQ(r.path, std::string("/") + step.url);
        EXPECT_EQ(r.hasQuery, step.rawQuery != nullptr);
        if (step.rawQuery) {
            EXPECT_EQ(r.rawQuery, step.rawQuery);
        }
        EXPECT_EQ(r.body, step.body);
    }
}

TEST_F(HttpClientTest, ProgressArrivesOnTheMainLoopWithConsistentTotals) {
    const std::size_t size = 3u << 20;
    server.on("POST", "/up", StubReply::json(Value{{"code", "00000"}}));
    server.on("GET", "/down", StubReply::text(std::string(size, 'd'), 200, "application/octet-stream"));
    struct Report {
        std::int64_t bytes, total, expected;
        std::thread::id thread;
    };
    auto collect = [](std::vector<Report>& into) {
        return [&into](std::int64_t b, std::int64_t t, std::int64_t e) {
            into.push_back({b, t, e, std::this_thread::get_id()});
        };
    };
    auto check = [](const std::vector<Report>& reports, std::int64_t expectedTotal) {
        ASSERT_FALSE(reports.empty());
        std::int64_t sum = 0, previous = 0;
        for (const auto& r : reports) {
            EXPECT_EQ(r.thread, std::this_thread::get_id());
            EXPECT_GT(r.bytes, 0);
            EXPECT_EQ(r.total, previous + r.bytes);
            EXPECT_EQ(r.expected, expectedTotal);
            previous = r.total;
            sum += r.bytes;
        }
        EXPECT_EQ(sum, expectedTotal);
    };

    std::vector<Report> up;
    net::MultipartForm form;
    form.appendFile("image", "picture.jpg", "image/jpeg", std::string(size, 'u'));
    net::HttpCallbacks progress;
    progress.uploadProgress = collect(up);
    auto outcome =
        send({.method = "POST", .url = "up", .parameters = Value{{"k", "v"}}, .multipart = form}, std::move(progress));
    ASSERT_TRUE(outcome->response);
    check(up, static_cast<std::int64_t>(server.lastRequest().body.size()));

    std::vector<Report> down;
    net::HttpCallbacks downProgress;
    downProgress.downloadProgress = collect(down);
    outcome = send({.url = "down"}, std::move(downProgress));
    ASSERT_TRUE(outcome->response);
    check(down, static_cast<std::int64_t>(size));
}

TEST_F(HttpClientTest, CancelEndsARequestInFlightWithACancelledFailure) {
    StubReply slow = StubReply::json(Value{{"code", "00000"}});
    slow.delaySeconds = 30;
    server.on("GET", "/slow", slow);
    auto outcome = std::make_shared<Outcome>();
    auto task = client->send({.url = "slow"}, record(outcome));
    ASSERT_TRUE(server.waitForRequests(1));
    task->cancel();
    EXPECT_TRUE(task->isCancelled());
    ASSERT_TRUE(pump([&] { return outcome->done(); }));
    ASSERT_TRUE(outcome->error);
    EXPECT_TRUE(net::isCancelled(*outcome->error));
    EXPECT_TRUE(task->isFinished());

    // Cancelling after the end changes nothing.
    server.on("GET", "/fast", StubReply::json(Value{{"code", "00000"}}));
    auto done = std::make_shared<Outcome>();
    auto finished = client->send({.url = "fast"}, record(done));
    ASSERT_TRUE(pump([&] { return done->done(); }));
    finished->cancel();
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(done->calls, 1);
    EXPECT_TRUE(done->response);
}

TEST_F(HttpClientTest, SequentialRequestsReuseOneConnection) {
    server.on("GET", "/r", StubReply::json(Value{{"code", "00000"}}));
    for (int i = 0; i < 3; ++i) send({.url = "r"});
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].remotePort, requests[0].remotePort);
    EXPECT_EQ(requests[2].remotePort, requests[0].remotePort);
}

TEST_F(HttpClientTest, DestroyingTheClientDropsRequestsInFlightWithoutCallingThem) {
    StubReply slow = StubReply::json(Value{{"code", "00000"}});
    slow.delaySeconds = 30;
    server.on("GET", "/slow", slow);
    auto outcome = std::make_shared<Outcome>();
    client->send({.url = "slow"}, record(outcome));
    ASSERT_TRUE(server.waitForRequests(1));
    // A block that holds its own request, as a batch of requests does, is let go as well,
    // whether its request was under way or still in line.
    struct Holder {
        std::shared_ptr<net::HttpTask> task;
    };
    std::vector<std::weak_ptr<Holder>> holders;
    for (int i = 0; i < 2; ++i) {
        auto holder = std::make_shared<Holder>();
        net::HttpCallbacks callbacks;
        callbacks.success = [holder](const net::HttpResponse&) {};
        holder->task = client->send({.url = "slow"}, std::move(callbacks));
        holders.push_back(holder);
    }
    ASSERT_TRUE(server.waitForRequests(2));
    client.reset();
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(outcome->done());
    EXPECT_EQ(outcome.use_count(), 1);  // the blocks are gone too
    for (const auto& holder : holders) EXPECT_TRUE(holder.expired());
}

}  // namespace
}  // namespace tolvane::test
