#pragma once
// Decodes the bodies of picture replies on a thread of its own, started with the first one, so
// that a frame never waits for a decode. Requests are handed over and filled on the main
// thread only; the worker sees nothing but bytes and limits.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/http_client.hpp"
#include "platform/image_decoder.hpp"

namespace cruscotto {

class PictureWorker {
public:
    explicit PictureWorker(ImageDecoder& decoder) : decoder_(decoder) {}
    // Waits for the decode under way, if any; requests still queued are left not done.
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    // Takes the request's body and decodes it; collect() finishes the request.
    void decode(HttpRequestRef request, PictureLimits limits);
    // Main thread, once a frame: fills the requests whose picture is decoded and marks them done.
    void collect();
    size_t pending() const { return requests_.size(); }

private:
    struct Job {
        std::uint64_t id;
        std::string bytes;
        PictureLimits limits;
    };
    struct Result {
        std::uint64_t id;
        std::optional<Image> picture;
        std::string error;
        std::string bytes;  // given back when they are no picture
    };
    void run();

    ImageDecoder& decoder_;
    std::map<std::uint64_t, HttpRequestRef> requests_;  // main thread only
    std::uint64_t nextId_ = 0;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::vector<Result> results_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace cruscotto
