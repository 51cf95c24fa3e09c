/*
 * Moves the reply bytes out of the request into a job, decodes them there, and returns a finisher
 * that puts the picture, or the error and the bytes, back into the request when collect() runs it.
 */
#include "platform/curl/picture_worker.hpp"

#include <exception>
#include <optional>
#include <span>
#include <string>

namespace cruscotto {

void PictureWorker::decode(HttpRequestRef request, PictureLimits limits) {
    std::string bytes = std::move(request->body);
    // A moved-from string may hold anything, so it is emptied explicitly.
    request->body.clear();
    // The request itself is touched on the main thread only, in the finisher.
    jobs_.post([this, request = std::move(request), bytes = std::move(bytes),
                limits]() mutable -> JobQueue::Finish {
        std::optional<Image> picture;
        std::string error;
        try {
            picture = decoder_.decode(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), error,
                limits);
        } catch (const std::exception& e) {
            // A throwing decoder must still lead to a finisher, or the request would never be
            // done.
            error = e.what();
        }
        if (!picture) {
            if (error.empty()) error = "no picture";
        } else {
            bytes.clear();  // given back only when they are no picture
        }
        return [request, picture = std::move(picture), error = std::move(error),
                bytes = std::move(bytes)]() mutable {
            request->picture = std::move(picture);
            request->pictureError = std::move(error);
            request->body = std::move(bytes);
            request->done = true;
        };
    });
}

}  // namespace cruscotto
