#pragma once
// HTTP GET through the libcurl multi interface. get() only queues the transfer; poll(), once a
// frame, moves every transfer along without waiting and fills the requests that ended. Only
// http and https, TLS verified, a few redirects, connect and total time-outs, a body size cap.
#include <map>

#include "platform/app_config.hpp"
#include "platform/http_client.hpp"

namespace cruscotto {

class CurlHttp final : public HttpClient {
public:
    explicit CurlHttp(HttpConfig limits = {});
    ~CurlHttp() override;
    CurlHttp(const CurlHttp&) = delete;
    CurlHttp& operator=(const CurlHttp&) = delete;

    HttpRequestRef get(const std::string& url) override;
    void poll() override;
    // Transfers still running.
    size_t pending() const { return transfers_.size(); }

private:
    struct Transfer;
    static size_t collect(char* data, size_t size, size_t count, void* transfer);
    void finish(void* easy, int code);

    HttpConfig limits_;
    void* multi_;
    std::map<void*, Transfer*> transfers_;  // by easy handle
};

}  // namespace cruscotto
