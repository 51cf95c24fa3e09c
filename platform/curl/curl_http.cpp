/*
 * Runs HTTP requests side by side on one curl multi handle without blocking the caller. get()
 * makes a Transfer, which waits in waiting_ until open() has loaded curl and then moves through
 * start() into transfers_. Each poll() drives the transfers, during which curl calls header() and
 * collect() to fill the request, and finish() settles those that ended. A request that asked for a
 * picture goes on to the picture worker before it counts as done, so pending() adds up all three
 * stages.
 */
#include "platform/curl/curl_http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/curl/curl_library.hpp"
#include "platform/curl/picture_worker.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

// What one request needs until it is finished. curl is given the address of this object and of
// errorText, so it must stay where it is on the heap while the easy handle lives. It shares the
// request with the caller, so a caller that drops its reference does not stop the transfer.
struct CurlHttp::Transfer {
    HttpRequestRef request;
    const CurlLibrary* curl = nullptr;
    CURL* easy = nullptr;
    long maxBody = 0;
    std::optional<PictureLimits> picture;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

size_t CurlHttp::collect(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlHttp::Transfer*>(user);
    const size_t n = size * count;
    std::string& body = t->request->body;
    // A body of exactly maxBody bytes still passes. With a cap of 100 and 90 bytes held, a piece
    // of 10 is taken and one of 11 refused.
    if (body.size() + n > size_t(t->maxBody)) {
        t->tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    if (body.empty()) {
        // Room for the declared length at once, so the body is not copied as it grows.
        curl_off_t declared = -1;
        // Stays -1 when the server declares no length, and then nothing is reserved. For a
        // compressed reply the declared length is the compressed one, so the string may still
        // grow.
        t->curl->easyGetinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
        if (declared > 0) body.reserve(size_t(std::min<curl_off_t>(declared, t->maxBody)));
    }
    body.append(data, n);
    return n;
}

size_t CurlHttp::header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlHttp::Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    // Only the line's letters are lowered, so name must be given in lower case. "Retry-After:
    // 120\r\n" stores "120"; a line with another name leaves the field as it was.
    auto take = [&](std::string_view name, std::string& into) {
        if (line.size() <= name.size() || line[name.size()] != ':') return;
        for (size_t i = 0; i < name.size(); ++i)
            if (std::tolower((unsigned char)line[i]) != name[i]) return;
        std::string_view value = line.substr(name.size() + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() &&
               (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
            value.remove_suffix(1);
        // Nobody needs a long one.
        into = std::string(value.substr(0, 256));
    };
    // Each reply of a redirect chain starts anew: only the last one's headers count.
    if (line.starts_with("HTTP/")) {
        t->request->cacheControl.clear();
        t->request->expires.clear();
        t->request->retryAfter.clear();
    }
    take("cache-control", t->request->cacheControl);
    take("expires", t->request->expires);
    take("retry-after", t->request->retryAfter);
    return n;
}

namespace {

std::string versionText(long v) {
    switch (v) {
        case CURL_HTTP_VERSION_1_0:
            return "HTTP/1.0";
        case CURL_HTTP_VERSION_2_0:
            return "HTTP/2";
        case CURL_HTTP_VERSION_3:
            return "HTTP/3";
        default:
            return "HTTP/1.1";
    }
}

// 2.5 gives 2500. Zero or less gives 0, which curl reads as no limit for the whole transfer and as
// its own default for connecting.
long millis(double seconds) { return seconds > 0 ? long(seconds * 1000) : 0; }

}  // namespace

CurlHttp::CurlHttp(HttpConfig limits, ImageDecoder& pictures, Open when)
    : limits_(limits), when_(when), pictures_(std::make_unique<PictureWorker>(pictures)) {}

// Each easy handle leaves the multi handle before it is freed, and its Transfer goes last because
// curl holds pointers into it. Requests cut off here are not marked done.
CurlHttp::~CurlHttp() {
    for (auto& [easy, t] : transfers_) {
        curl_->multiRemoveHandle(multi_, easy);
        curl_->easyCleanup(easy);
        delete t;
    }
    if (multi_) curl_->multiCleanup(multi_);
}

HttpRequestRef CurlHttp::get(const std::string& url, const ReplyLimits& reply) {
    auto request = std::make_shared<HttpRequest>();
    request->url = url;
    auto t = std::make_unique<Transfer>();
    t->request = request;
    // The request's own cap, under the overall one.
    t->maxBody =
        reply.maxBytes > 0 ? std::min(reply.maxBytes, limits_.maxBodyBytes) : limits_.maxBodyBytes;
    t->picture = reply.picture;
    if (opened_) {
        start(std::move(t));
    } else {
        // Queued before open() is called, so that open() starts this request along with any others
        // waiting. It may therefore come back already done, with an error.
        waiting_.push_back(std::move(t));
        if (when_ == Open::atFirstRequest) open();
    }
    return request;
}

void CurlHttp::open() {
    // Set even if loading fails: the library is not tried again, and every later request fails in
    // start() with the reason kept in unavailable_.
    if (std::exchange(opened_, true)) return;
    curl_ = CurlLibrary::get(unavailable_);
    if (curl_) multi_ = curl_->multiInit();
    for (auto& t : std::exchange(waiting_, {})) start(std::move(t));
}

void CurlHttp::start(std::unique_ptr<Transfer> t) {
    HttpRequest& request = *t->request;
    CURL* easy = curl_ ? curl_->easyInit() : nullptr;
    if (!easy || !multi_) {
        if (easy) curl_->easyCleanup(easy);
        request.error = "HTTP client unavailable";
        if (!unavailable_.empty()) request.error += ": " + unavailable_;
        request.done = true;
        return;
    }
    const CurlLibrary& curl = *curl_;
    t->curl = curl_;
    t->easy = easy;
    // curl copies the string options, so the URL and user agent need not outlive these calls; the
    // Transfer pointers are kept as they are.
    auto set = curl.easySetopt;
    set(easy, CURLOPT_URL, request.url.c_str());
    set(easy, CURLOPT_HTTPGET, 1L);
    set(easy, CURLOPT_NOSIGNAL, 1L);
    // Outside input may build the URL: never let it reach file:// or other protocols.
    set(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    set(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(easy, CURLOPT_FOLLOWLOCATION, limits_.maxRedirects > 0 ? 1L : 0L);
    set(easy, CURLOPT_MAXREDIRS, long(limits_.maxRedirects));
    set(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    set(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    set(easy, CURLOPT_CONNECTTIMEOUT_MS, millis(limits_.connectTimeoutSeconds));
    set(easy, CURLOPT_TIMEOUT_MS, millis(limits_.totalTimeoutSeconds));
    // A declared length over the cap fails before the body comes; collect() caps the rest,
    // after decompression, so a small compressed bomb is refused too.
    set(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t->maxBody));
    set(easy, CURLOPT_ACCEPT_ENCODING, "");
    set(easy, CURLOPT_USERAGENT, limits_.userAgent.c_str());
    set(easy, CURLOPT_HEADERFUNCTION, header);
    set(easy, CURLOPT_HEADERDATA, t.get());
    set(easy, CURLOPT_WRITEFUNCTION, collect);
    set(easy, CURLOPT_WRITEDATA, t.get());
    set(easy, CURLOPT_ERRORBUFFER, t->errorText);
    // On failure the easy handle is freed first, then the Transfer as t goes out of scope.
    if (CURLMcode rc = curl.multiAddHandle(multi_, easy); rc != CURLM_OK) {
        curl.easyCleanup(easy);
        request.error = curl.multiStrerror(rc);
        request.done = true;
        return;
    }
    // From here the map owns the Transfer, until finish() or the destructor deletes it.
    transfers_[easy] = t.release();
}

size_t CurlHttp::pending() const {
    return waiting_.size() + transfers_.size() + pictures_->pending();
}

void CurlHttp::poll() {
    pictures_->collect();
    // Also guards the calls below: before open(), or when curl could not be loaded, curl_ and
    // multi_ are null, but then there are no transfers either.
    if (transfers_.empty()) return;
    int running = 0;
    curl_->multiPerform(multi_, &running);
    int left = 0;
    // The message is no longer valid once its handle is removed, so finish() gets the handle and
    // result by value.
    while (CURLMsg* m = curl_->multiInfoRead(multi_, &left))
        if (m->msg == CURLMSG_DONE) finish(m->easy_handle, m->data.result);
}

void CurlHttp::finish(void* handle, int result) {
    auto it = transfers_.find(handle);
    if (it == transfers_.end()) return;
    // Takes ownership back from the map, so the Transfer is freed on return, after its easy
    // handle.
    std::unique_ptr<Transfer> t(it->second);
    transfers_.erase(it);
    CURL* easy = static_cast<CURL*>(handle);
    HttpRequest& r = *t->request;
    curl_->easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
    const auto code = CURLcode(result);
    // Tested before the general failure, since a stop by collect() would otherwise be reported as
    // a mere write error.
    if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "reply body larger than " + numbers::integer(t->maxBody) + " bytes";
        r.body.clear();
    } else if (code != CURLE_OK) {
        r.error = t->errorText[0] ? t->errorText : curl_->easyStrerror(code);
        r.body.clear();
    } else if (r.status >= 400) {
        // The body is kept here, unlike in the failures above, so the caller can read the server's
        // error reply. A 404 over HTTP/2 gives "HTTP/2 404".
        long version = 0;
        curl_->easyGetinfo(easy, CURLINFO_HTTP_VERSION, &version);
        r.error = versionText(version) + " " + numbers::integer(r.status);
    }
    curl_->multiRemoveHandle(multi_, easy);
    curl_->easyCleanup(easy);
    // done is set after status, error and body have their final values, since a waiting caller
    // reads them once it sees it.
    if (t->picture && r.error.empty())
        pictures_->decode(t->request, *t->picture);  // done once decoded
    else
        r.done = true;
}

}  // namespace cruscotto
