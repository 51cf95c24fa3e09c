#include "platform/curl/curl_http.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string_view>

#include "platform/curl/picture_worker.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

struct CurlHttp::Transfer {
    HttpRequestRef request;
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
    if (body.size() + n > size_t(t->maxBody)) {
        t->tooLarge = true;
        return 0;  // curl ends the transfer with a write error
    }
    if (body.empty()) {
        // Room for the declared length at once, so the body is not copied as it grows.
        curl_off_t declared = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared);
        if (declared > 0) body.reserve(size_t(std::min<curl_off_t>(declared, t->maxBody)));
    }
    body.append(data, n);
    return n;
}

size_t CurlHttp::header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<CurlHttp::Transfer*>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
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

long millis(double seconds) { return seconds > 0 ? long(seconds * 1000) : 0; }

}  // namespace

CurlHttp::CurlHttp(HttpConfig limits, ImageDecoder& pictures)
    : limits_(limits), pictures_(std::make_unique<PictureWorker>(pictures)) {
    // Once per process; curl's global state is ours alone on the main thread.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
    multi_ = curl_multi_init();
}

CurlHttp::~CurlHttp() {
    for (auto& [easy, t] : transfers_) {
        curl_multi_remove_handle(multi_, easy);
        curl_easy_cleanup(easy);
        delete t;
    }
    curl_multi_cleanup(multi_);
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
    CURL* easy = curl_easy_init();
    if (!easy || !multi_) {
        if (easy) curl_easy_cleanup(easy);
        request->error = "HTTP client unavailable";
        request->done = true;
        return request;
    }
    t->easy = easy;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Outside input may build the URL: never let it reach file:// or other protocols.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, limits_.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, long(limits_.maxRedirects));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, millis(limits_.connectTimeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, millis(limits_.totalTimeoutSeconds));
    // A declared length over the cap fails before the body comes; collect() caps the rest,
    // after decompression, so a small compressed bomb is refused too.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t->maxBody));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, limits_.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
    if (CURLMcode rc = curl_multi_add_handle(multi_, easy); rc != CURLM_OK) {
        curl_easy_cleanup(easy);
        request->error = curl_multi_strerror(rc);
        request->done = true;
        return request;
    }
    transfers_[easy] = t.release();
    return request;
}

size_t CurlHttp::pending() const { return transfers_.size() + pictures_->pending(); }

void CurlHttp::poll() {
    pictures_->collect();
    if (transfers_.empty()) return;
    int running = 0;
    curl_multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(multi_, &left))
        if (m->msg == CURLMSG_DONE) finish(m->easy_handle, m->data.result);
}

void CurlHttp::finish(void* handle, int result) {
    auto it = transfers_.find(handle);
    if (it == transfers_.end()) return;
    std::unique_ptr<Transfer> t(it->second);
    transfers_.erase(it);
    CURL* easy = static_cast<CURL*>(handle);
    HttpRequest& r = *t->request;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
    const auto code = CURLcode(result);
    if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.error = "reply body larger than " + numbers::integer(t->maxBody) + " bytes";
        r.body.clear();
    } else if (code != CURLE_OK) {
        r.error = t->errorText[0] ? t->errorText : curl_easy_strerror(code);
        r.body.clear();
    } else if (r.status >= 400) {
        long version = 0;
        curl_easy_getinfo(easy, CURLINFO_HTTP_VERSION, &version);
        r.error = versionText(version) + " " + numbers::integer(r.status);
    }
    curl_multi_remove_handle(multi_, easy);
    curl_easy_cleanup(easy);
    if (t->picture && r.error.empty())
        pictures_->decode(t->request, *t->picture);  // done once decoded
    else
        r.done = true;
}

}  // namespace cruscotto
