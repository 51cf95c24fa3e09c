#pragma once
// HTTP GET through the libcurl multi interface. get() only queues the transfer; poll(), once a
// frame, moves every transfer along without waiting and fills the requests that ended. Only
// http and https, TLS verified, a few redirects, connect and total time-outs, a body size cap
// per request under the overall one. Pictures are decoded on a thread of ours, so no frame
// waits for a decode; their requests are done once the picture is ready.
#include <map>
#include <memory>

#include "platform/app_config.hpp"
#include "platform/http_client.hpp"
#include "platform/image_decoder.hpp"

namespace cruscotto {

class PictureWorker;

class CurlHttp final : public HttpClient {
public:
    // pictures: used on the decoding thread.
    CurlHttp(HttpConfig limits, ImageDecoder& pictures);
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    HttpRequestRef get(const std::string& url, const ReplyLimits& limits) override;
    void poll() override;
    // Requests not done yet: transfers running and pictures being decoded.
    size_t pending() const;

private:
    struct Transfer;
    static size_t collect(char* data, size_t size, size_t count, void* transfer);
    void finish(void* easy, int code);

    HttpConfig limits_;
    void* multi_;
    std::map<void*, Transfer*> transfers_;  // by easy handle
    std::unique_ptr<PictureWorker> pictures_;
};

}  // namespace cruscotto
