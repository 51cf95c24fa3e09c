#include "platform/curl/curl_http.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/number_format.hpp"
#include "tests/support/loopback_server.hpp"

namespace cruscotto {
namespace {

using testing::LoopbackServer;
using Clock = std::chrono::steady_clock;
using Reply = LoopbackServer::Reply;

HttpConfig testLimits() {
    HttpConfig s;
    s.connectTimeoutSeconds = 1;
    s.totalTimeoutSeconds = 1;
    s.maxBodyBytes = 1000;
    s.maxRedirects = 2;
    return s;
}

struct Outcome {
    bool done = false;
    double longestPollSeconds = 0;
};

// Polls as the frame loop does, a frame every few milliseconds, for at most five seconds.
Outcome drive(CurlHttp& http, const HttpRequestRef& r) {
    Outcome o;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!r->done && Clock::now() < deadline) {
        auto t0 = Clock::now();
        http.poll();
        o.longestPollSeconds = std::max(o.longestPollSeconds,
                                        std::chrono::duration<double>(Clock::now() - t0).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    o.done = r->done;
    return o;
}

struct Case {
    const char* name;
    const char* path;
    long status;        // 0: no status expected to matter
    const char* body;   // expected body when the request succeeds
    const char* error;  // a text the error must contain; "" for success
};

class CurlHttpTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        server.serve("/ok", Reply::ok("fine"));
        server.serve("/missing", Reply::withStatus(404, "<h1>none</h1>", "text/html"));
        server.serve("/broken", Reply::withStatus(500, "oops"));
        server.serve("/hop", Reply::redirect("/ok"));
        server.serve("/loop", Reply::redirect("/loop"));
        server.serve("/big", Reply::ok(std::string(5000, 'x')));
        server.serve("/bigchunked", Reply::streamed(std::string(5000, 'x')));
        server.serve("/drip", Reply::streamed(std::string(100, 'x'), 0.05));
    }
    LoopbackServer server;
};

TEST_P(CurlHttpTest, EndsWithTheRightOutcomeWithoutBlockingAFrame) {
    const Case& c = GetParam();
    CurlHttp http(testLimits());
    auto r = http.get(server.url(c.path));
    Outcome o = drive(http, r);
    ASSERT_TRUE(o.done) << "request never ended";
    // A poll that waited for the network would take as long as the time-out.
    EXPECT_LT(o.longestPollSeconds, 0.25);
    if (c.status) {
        EXPECT_EQ(r->status, c.status);
    }
    if (*c.error) {
        EXPECT_NE(r->error.find(c.error), std::string::npos) << r->error;
    } else {
        EXPECT_EQ(r->error, "");
        EXPECT_EQ(r->body, c.body);
    }
    EXPECT_EQ(http.pending(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CurlHttpTest,
    ::testing::Values(Case{"ok", "/ok", 200, "fine", ""},
                      Case{"notFound", "/missing", 404, "", "HTTP/1.1 404"},
                      Case{"serverError", "/broken", 500, "", "HTTP/1.1 500"},
                      Case{"redirect", "/hop", 200, "fine", ""},
                      Case{"redirectLoop", "/loop", 0, "", "redirect"},
                      Case{"declaredTooLarge", "/big", 0, "", "larger than 1000 bytes"},
                      Case{"streamedTooLarge", "/bigchunked", 0, "", "larger than 1000 bytes"},
                      Case{"slowDrip", "/drip", 0, "", "imed out"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurlHttp, ErrorStatusKeepsTheBody) {
    LoopbackServer server;
    server.serve("/missing", Reply::withStatus(404, "<h1>none</h1>", "text/html"));
    CurlHttp http(testLimits());
    auto r = http.get(server.url("/missing"));
    ASSERT_TRUE(drive(http, r).done);
    EXPECT_EQ(r->body, "<h1>none</h1>");
}

TEST(CurlHttp, RefusesSchemesOtherThanHttp) {
    CurlHttp http(testLimits());
    for (const char* url : {"file:///etc/hostname", "gopher://127.0.0.1/", "dict://127.0.0.1/"}) {
        auto r = http.get(url);
        ASSERT_TRUE(drive(http, r).done) << url;
        EXPECT_NE(r->error, "") << url;
        EXPECT_EQ(r->body, "") << url;
    }
}

TEST(CurlHttp, RedirectToAnotherSchemeIsRefused) {
    LoopbackServer server;
    server.serve("/sneaky", Reply::redirect("file:///etc/hostname"));
    CurlHttp http(testLimits());
    auto r = http.get(server.url("/sneaky"));
    ASSERT_TRUE(drive(http, r).done);
    EXPECT_NE(r->error, "");
    EXPECT_EQ(r->body, "");
}

TEST(CurlHttp, ClosedPortIsAnError) {
    int port;
    {
        LoopbackServer gone;
        port = gone.port();
    }
    CurlHttp http(testLimits());
    auto r = http.get("http://127.0.0.1:" + numbers::integer(port) + "/");
    ASSERT_TRUE(drive(http, r).done);
    EXPECT_NE(r->error, "");
}

TEST(CurlHttp, SlowRequestDoesNotHoldBackAFastOne) {
    LoopbackServer server;
    server.serve("/drip", Reply::streamed(std::string(100, 'x'), 0.05));
    server.serve("/ok", Reply::ok("fine"));
    CurlHttp http(testLimits());
    auto slow = http.get(server.url("/drip"));
    auto fast = http.get(server.url("/ok"));
    ASSERT_TRUE(drive(http, fast).done);
    EXPECT_EQ(fast->body, "fine");
    EXPECT_FALSE(slow->done);
    ASSERT_TRUE(drive(http, slow).done);
    EXPECT_NE(slow->error, "");
}

TEST(CurlHttp, DroppingTheClientWithTransfersRunningIsClean) {
    LoopbackServer server;
    server.serve("/drip", Reply::streamed(std::string(100, 'x'), 0.05));
    HttpRequestRef r;
    {
        CurlHttp http(testLimits());
        r = http.get(server.url("/drip"));
        http.poll();
    }
    EXPECT_FALSE(r->done);
}

}  // namespace
}  // namespace cruscotto
