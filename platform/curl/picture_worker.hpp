#pragma once
// Decodes the bodies of picture replies on a thread of its own, started with the first one, so
// that a frame never waits for a decode. Requests are handed over and filled on the main
// thread only; the worker sees nothing but bytes and limits.
#include <cstddef>

#include "platform/common/job_queue.hpp"
#include "platform/http_client.hpp"
#include "platform/image_decoder.hpp"

namespace cruscotto {

class PictureWorker {
public:
    explicit PictureWorker(ImageDecoder& decoder) : decoder_(decoder) {}

    // Takes the request's body and decodes it; collect() finishes the request. Requests still
    // queued when the worker goes are left not done.
    void decode(HttpRequestRef request, PictureLimits limits);
    // Main thread, once a frame: fills the requests whose picture is decoded and marks them done.
    void collect() { jobs_.collect(); }
    size_t pending() const { return jobs_.pending(); }

private:
    ImageDecoder& decoder_;
    JobQueue jobs_{true};  // last: its thread stops first
};

}  // namespace cruscotto
