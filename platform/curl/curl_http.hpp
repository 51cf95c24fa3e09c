#pragma once
// HTTP GET through the libcurl multi interface. get() only queues the transfer; poll(), once a
// frame, moves every transfer along without waiting and fills the requests that ended. libcurl
// is opened at the first get(), or only when asked to (open()); until then requests wait. Only
// http and https, TLS verified, a few redirects, connect and total time-outs, a body size cap
// per request under the overall one; the caching headers are kept. Pictures are decoded on a thread
// of ours, so no frame waits for a decode; their requests are done once the picture is ready.
#include <map>
#include <memory>
#include <vector>

#include "platform/app_config.hpp"
#include "platform/http_client.hpp"
#include "platform/image_decoder.hpp"

namespace cruscotto {

class PictureWorker;
struct CurlLibrary;

class CurlHttp final : public HttpClient {
public:
    enum class Open { atFirstRequest, whenAsked };
    // pictures: used on the decoding thread.
    CurlHttp(HttpConfig limits, ImageDecoder& pictures, Open when = Open::atFirstRequest);
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    // Opens libcurl (milliseconds) and sends the requests that waited for it; once.
    void open();
    HttpRequestRef get(const std::string& url, const ReplyLimits& limits) override;
    void poll() override;
    // Requests not done yet: transfers waiting for libcurl or running, pictures being decoded.
    size_t pending() const;

private:
    struct Transfer;
    static size_t collect(char* data, size_t size, size_t count, void* transfer);
    static size_t header(char* data, size_t size, size_t count, void* transfer);
    void start(std::unique_ptr<Transfer> t);
    void finish(void* easy, int code);

    HttpConfig limits_;
    Open when_;
    const CurlLibrary* curl_ = nullptr;
    bool opened_ = false;
    std::string unavailable_;  // why libcurl could not be had, once it is known
    std::vector<std::unique_ptr<Transfer>> waiting_;
    void* multi_ = nullptr;
    std::map<void*, Transfer*> transfers_;  // by easy handle
    std::unique_ptr<PictureWorker> pictures_;
};

}  // namespace cruscotto
