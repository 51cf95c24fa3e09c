/*
 * Runs the curl client against a small server on the loopback interface. A request is returned at
 * once as a shared object, and repeated calls to poll(), made as a frame loop would make them,
 * carry it on until it is marked done with a body, a picture or an error. The tests check the
 * outcomes, the size and time limits, the moment libcurl is loaded, and that no poll waits for the
 * network or for a picture to decode. Others drop the client while work is still under way. The
 * decoder is declared before the client in each test, so that it outlives it.
 */
#include "platform/curl/curl_http.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/png/spng_decoder.hpp"
#include "tests/platform/curl/held_decoder.hpp"
#include "tests/support/library_loaded.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/png_writer.hpp"
#include "text/number_format.hpp"

namespace cruscotto {
namespace {

using testing::LoopbackServer;
using Clock = std::chrono::steady_clock;
using Reply = LoopbackServer::Reply;

// Any body the client's own cap lets through.
const ReplyLimits anyText = ReplyLimits::text(0);

// Small limits keep the tests quick. The one-second time-out is well below the five seconds
// drive() allows, so a request that times out still ends while it is being polled.
HttpConfig testLimits() {
    HttpConfig s;
    s.connectTimeoutSeconds = 1;
    s.totalTimeoutSeconds = 1;
    s.maxBodyBytes = 1000;
    s.maxRedirects = 2;
    return s;
}

// What drive() saw: whether the request ended in time, and the slowest single poll, which would
// show up as a stutter in a real frame loop.
struct Outcome {
    bool done = false;
    double longestPollSeconds = 0;
};

// Polls as the frame loop does, a frame every few milliseconds, for at most five seconds.
Outcome drive(CurlHttp& http, const HttpRequestRef& r) {
    Outcome o;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!r->done && Clock::now() < deadline) {
        // Only the poll is timed; the sleep below is not part of it.
        auto t0 = Clock::now();
        http.poll();
        o.longestPollSeconds = std::max(o.longestPollSeconds,
                                        std::chrono::duration<double>(Clock::now() - t0).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // False means the five seconds ran out first, so callers assert it before reading the reply.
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
    // "/loop" redirects to itself and so runs past the two redirects allowed. "/big" declares its
    // 5000 bytes, while "/bigchunked" has no declared length, so its size shows only as it
    // arrives; both pass the cap of 1000.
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

// Each case is one request on a client of its own, so the pending count at the end speaks for that
// request alone: a failed one must be let go just like a successful one.
TEST_P(CurlHttpTest, EndsWithTheRightOutcomeWithoutBlockingAFrame) {
    const Case& c = GetParam();
    SpngDecoder png;
    CurlHttp http(testLimits(), png);
    auto r = http.get(server.url(c.path), anyText);
    Outcome o = drive(http, r);
    ASSERT_TRUE(o.done) << "request never ended";
    // A poll that waited for the network would take as long as the time-out.
    EXPECT_LT(o.longestPollSeconds, 0.25);
    if (c.status) {
        EXPECT_EQ(r->status, c.status);
    }
    // An empty error text in the case means success. Otherwise only a part of the message is
    // looked for, since some of the wording is libcurl's own; "imed out" leaves off the first
    // letter so that either capitalisation matches.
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

// A 404 sets the error, but the page the server sent stays readable beside it.
TEST(CurlHttp, ErrorStatusKeepsTheBody) {
    LoopbackServer server;
    server.serve("/missing", Reply::withStatus(404, "<h1>none</h1>", "text/html"));
    SpngDecoder png;
    CurlHttp http(testLimits(), png);
    auto r = http.get(server.url("/missing"), anyText);
    ASSERT_TRUE(drive(http, r).done);
    EXPECT_EQ(r->body, "<h1>none</h1>");
}

// What a busy tile server says of when to come back, from the last reply of a redirect chain.
TEST(CurlHttp, ABusyServersRetryAfterIsCarried) {
    LoopbackServer server;
    Reply busy = Reply::withStatus(503, "busy");
    busy.retryAfter = "120";
    server.serve("/busy", busy);
    Reply moved = Reply::redirect("/busy");
    // The redirect carries a value of its own, 5, which must give way to the 120 of the final
    // reply.
    moved.retryAfter = "5";
    server.serve("/moved", moved);
    server.serve("/ok", Reply::ok("fine"));
    SpngDecoder png;
    CurlHttp http(testLimits(), png);
    for (const char* path : {"/busy", "/moved"}) {
        auto r = http.get(server.url(path), anyText);
        ASSERT_TRUE(drive(http, r).done);
        EXPECT_EQ(r->status, 503) << path;
        EXPECT_EQ(r->retryAfter, "120") << path;
    }
    // The same client again: a reply without the header must come back empty and not with the
    // value of an earlier request.
    auto r = http.get(server.url("/ok"), anyText);
    ASSERT_TRUE(drive(http, r).done);
    EXPECT_EQ(r->retryAfter, "");
}

// libcurl, with the thirty libraries it needs, comes into the process with the first request;
// the requests made before it is in wait for it and are sent.
TEST(CurlHttp, LibcurlIsOpenedAtTheFirstRequestNotBefore) {
    auto loaded = [] { return testing::libraryLoaded("libcurl.so.4"); };
    // A library already in the process would make the check before the first request meaningless.
    // That depends on which tests ran earlier in the same process.
    if (loaded()) GTEST_SKIP() << "a request was made in this process before";
    LoopbackServer server;
    server.serve("/a", Reply::ok("first"));
    server.serve("/b", Reply::ok("second"));
    SpngDecoder png;
    CurlHttp http(testLimits(), png);
    // A poll with nothing to do must not load the library either.
    http.poll();
    EXPECT_FALSE(loaded()) << "no request yet";
    auto a = http.get(server.url("/a"), anyText);
    auto b = http.get(server.url("/b"), anyText);
    // Requests count as pending from the moment they are made, before they can be sent.
    EXPECT_EQ(http.pending(), 2u);
    ASSERT_TRUE(drive(http, a).done);
    ASSERT_TRUE(drive(http, b).done);
    EXPECT_EQ(a->body, "first");
    EXPECT_EQ(b->body, "second");
    EXPECT_TRUE(loaded());
    EXPECT_EQ(http.pending(), 0u);
}

// Told to wait, the client holds its requests until it is asked to open libcurl.
TEST(CurlHttp, RequestsWaitUntilTheClientIsOpened) {
    LoopbackServer server;
    server.serve("/a", Reply::ok("held"));
    SpngDecoder png;
    CurlHttp http(testLimits(), png, CurlHttp::Open::whenAsked);
    auto r = http.get(server.url("/a"), anyText);
    // About 40 ms of polling, during which a client that opened libcurl by itself would have had
    // the chance to send the request.
    for (int i = 0; i < 20; ++i) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(r->done);
    EXPECT_EQ(http.pending(), 1u);
    // The request made earlier is sent after this; it need not be made again.
    http.open();
    ASSERT_TRUE(drive(http, r).done);
    EXPECT_EQ(r->body, "held");
}

// The refusal arrives like other failures, as a finished request with an error, so callers need no
// separate path for it. The empty body shows that nothing was read from the other scheme.
TEST(CurlHttp, RefusesSchemesOtherThanHttp) {
    SpngDecoder png;
    CurlHttp http(testLimits(), png);
    for (const char* url : {"file:///etc/hostname", "gopher://127.0.0.1/", "dict://127.0.0.1/"}) {
        auto r = http.get(url, anyText);
        ASSERT_TRUE(drive(http, r).done) << url;
        EXPECT_NE(r->error, "") << url;
        EXPECT_EQ(r->body, "") << url;
    }
}

// The first address is plain HTTP and passes, so the scheme rule has to be applied again to the
// target of a redirect.
TEST(CurlHttp, RedirectToAnotherSchemeIsRefused) {
    LoopbackServer server;
    server.serve("/sneaky", Reply::redirect("file:///etc/hostname"));
    SpngDecoder png;
    CurlHttp http(testLimits(), png);
    auto r = http.get(server.url("/sneaky"), anyText);
    ASSERT_TRUE(drive(http, r).done);
    EXPECT_NE(r->error, "");
    EXPECT_EQ(r->body, "");
}

TEST(CurlHttp, ClosedPortIsAnError) {
    int port;
    {
        // Lives just long enough to be given a port; once the block ends nothing listens there,
        // which makes it a port that refuses connections.
        LoopbackServer gone;
        port = gone.port();
    }
    SpngDecoder png;
    CurlHttp http(testLimits(), png);
    auto r = http.get("http://127.0.0.1:" + numbers::integer(port) + "/", anyText);
    ASSERT_TRUE(drive(http, r).done);
    EXPECT_NE(r->error, "");
}

// Both transfers share one client. The slow one is asked for first, so a client that took requests
// one after another would leave the fast one waiting until the time-out. The slow one then ends
// with its own error.
TEST(CurlHttp, SlowRequestDoesNotHoldBackAFastOne) {
    LoopbackServer server;
    server.serve("/drip", Reply::streamed(std::string(100, 'x'), 0.05));
    server.serve("/ok", Reply::ok("fine"));
    SpngDecoder png;
    CurlHttp http(testLimits(), png);
    auto slow = http.get(server.url("/drip"), anyText);
    auto fast = http.get(server.url("/ok"), anyText);
    ASSERT_TRUE(drive(http, fast).done);
    EXPECT_EQ(fast->body, "fine");
    EXPECT_FALSE(slow->done);
    ASSERT_TRUE(drive(http, slow).done);
    EXPECT_NE(slow->error, "");
}

TEST(CurlHttp, DroppingTheClientWithTransfersRunningIsClean) {
    LoopbackServer server;
    server.serve("/drip", Reply::streamed(std::string(100, 'x'), 0.05));
    // Declared outside the block so that it can be looked at after the client is gone; the shared
    // reference keeps it alive.
    HttpRequestRef r;
    {
        SpngDecoder png;
        CurlHttp http(testLimits(), png);
        r = http.get(server.url("/drip"), anyText);
        // One poll sets the work going, so the client is destroyed with the request unfinished.
        http.poll();
    }
    // Dropping the client does not finish its requests: whoever still holds one sees it stay
    // undone and gets no error.
    EXPECT_FALSE(r->done);
}

// Each request has a cap of its own, which the client's overall cap still bounds.
struct CapCase {
    const char* name;
    // In bytes; the smaller of this and the client's own 1000 applies.
    long requestCap;
    size_t bodyBytes;
    bool streamed;      // no declared length: refused while it arrives
    const char* error;  // "" when the body is taken
};

class CurlHttpCaps : public ::testing::TestWithParam<CapCase> {};

// A declared length can be refused before the body comes, a streamed one only while it arrives.
// Both must end with the same message and an empty body, so no cut-off text is left for a caller
// to take as complete.
TEST_P(CurlHttpCaps, ABodyPastTheRequestCapIsRefused) {
    const CapCase& c = GetParam();
    LoopbackServer server;
    const std::string body(c.bodyBytes, 'x');
    server.serve("/reply", c.streamed ? Reply::streamed(body) : Reply::ok(body));
    SpngDecoder png;
    CurlHttp http(testLimits(), png);  // 1000 bytes at most overall
    auto r = http.get(server.url("/reply"), ReplyLimits::text(c.requestCap));
    ASSERT_TRUE(drive(http, r).done);
    if (*c.error) {
        // Compared in full, because the number shows which cap applied.
        EXPECT_EQ(r->error, c.error);
        EXPECT_EQ(r->body, "");
    } else {
        EXPECT_EQ(r->error, "");
        EXPECT_EQ(r->body, body);
    }
}

// 100 bytes pass a cap of 100 and 101 do not, declared or streamed. In the last case 1001 bytes
// would fit the request's 5000 but are one too many for the client's 1000, and the message names
// 1000.
INSTANTIATE_TEST_SUITE_P(Sizes, CurlHttpCaps,
                         ::testing::Values(CapCase{"atTheCap", 100, 100, false, ""},
                                           CapCase{"pastTheCap", 100, 101, false,
                                                   "reply body larger than 100 bytes"},
                                           CapCase{"streamedAtTheCap", 100, 100, true, ""},
                                           CapCase{"streamedPastTheCap", 100, 101, true,
                                                   "reply body larger than 100 bytes"},
                                           CapCase{"overallCapBoundsALargerOne", 5000, 1001, false,
                                                   "reply body larger than 1000 bytes"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The encoded picture as a string, the form in which the server takes a body.
std::string pngText(int width, int height, std::uint32_t rgba) {
    auto bytes = testing::solidPng(width, height, rgba);
    return std::string(bytes.begin(), bytes.end());
}

TEST(CurlHttp, APictureDecodesOffThePollAndIsDoneOnlyOnceDecoded) {
    LoopbackServer server;
    server.serve("/map", Reply::ok(pngText(16, 8, 0xff0000ff), "image/png"));
    // Keeps a decode waiting until release() and counts those begun, so the test can look at the
    // request while its picture is half way.
    testing::HeldDecoder decoder;
    CurlHttp http(testLimits(), decoder);
    auto r = http.get(server.url("/map"), ReplyLimits::image(1000, {32, 32}));
    // Polls go on while the decode is held: none of them waits for it.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (decoder.started() == 0 && Clock::now() < deadline) {
        http.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(decoder.started(), 1) << "the reply never reached the decoder";
    // The decoder is still held, so a poll that waited for it would never return.
    for (int i = 0; i < 5; ++i) http.poll();
    // All the bytes have arrived by now, but the request stays pending: done promises that the
    // picture can be read.
    EXPECT_FALSE(r->done) << "done before its picture was decoded";
    EXPECT_EQ(http.pending(), 1u);

    decoder.release();
    ASSERT_TRUE(drive(http, r).done);
    EXPECT_EQ(r->error, "");
    ASSERT_TRUE(r->picture) << r->pictureError;
    EXPECT_EQ(r->picture->width, 16);
    EXPECT_EQ(r->picture->height, 8);
    EXPECT_EQ(r->picture->rgba[0], 0xff);
    EXPECT_EQ(r->body, "") << "the bytes are not kept beside the picture";
    EXPECT_EQ(http.pending(), 0u);
}

// A picture that cannot be used is not a failed request: error stays empty and the reason goes to
// pictureError. Callers have to look at both, or at the picture itself.
TEST(CurlHttp, APictureOutsideItsLimitsOrAnErrorReplyGivesNoPicture) {
    LoopbackServer server;
    // One pixel wider than the 32 allowed, and well within the height.
    server.serve("/wide", Reply::ok(pngText(33, 4, 0xff0000ff), "image/png"));
    server.serve("/text", Reply::ok("<html>busy</html>", "text/html"));
    server.serve("/missing", Reply::withStatus(404, "<h1>none</h1>", "text/html"));
    SpngDecoder png;
    CurlHttp http(testLimits(), png);
    const ReplyLimits limits = ReplyLimits::image(1000, {32, 32});

    auto wide = http.get(server.url("/wide"), limits);
    ASSERT_TRUE(drive(http, wide).done);
    EXPECT_EQ(wide->error, "");
    EXPECT_FALSE(wide->picture);
    EXPECT_EQ(wide->pictureError, "a picture of 33x4 pixels is larger than 32x32");

    auto text = http.get(server.url("/text"), limits);
    ASSERT_TRUE(drive(http, text).done);
    EXPECT_FALSE(text->picture);
    EXPECT_NE(text->pictureError.find("not a PNG image"), std::string::npos) << text->pictureError;
    EXPECT_EQ(text->body, "<html>busy</html>") << "bytes that are no picture are kept";

    // The 404 goes to error, and pictureError stays empty because no decode was tried.
    auto missing = http.get(server.url("/missing"), limits);
    ASSERT_TRUE(drive(http, missing).done);
    EXPECT_EQ(missing->error, "HTTP/1.1 404");
    EXPECT_FALSE(missing->picture);
    EXPECT_EQ(missing->pictureError, "") << "an error reply is not decoded";
}

// The decoder stands outside the block because the decode under way still uses it while the client
// is being destroyed.
TEST(CurlHttp, DroppingTheClientWhileAPictureDecodesIsClean) {
    LoopbackServer server;
    server.serve("/map", Reply::ok(pngText(4, 4, 0xff0000ff), "image/png"));
    testing::HeldDecoder decoder;
    HttpRequestRef r;
    {
        CurlHttp http(testLimits(), decoder);
        r = http.get(server.url("/map"), ReplyLimits::image(1000, {32, 32}));
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (decoder.started() == 0 && Clock::now() < deadline) {
            http.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(decoder.started(), 1);
        // Must come before the block ends: the client's destructor waits for the decode, which
        // would otherwise never finish.
        decoder.release();  // the client waits for the decode under way, then stops
    }
    // The decode was let go, but no poll ran after it, so the request was never marked done.
    EXPECT_FALSE(r->done);
}

}  // namespace
}  // namespace cruscotto
