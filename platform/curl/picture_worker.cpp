#include "platform/curl/picture_worker.hpp"

#include <span>

namespace cruscotto {

PictureWorker::~PictureWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void PictureWorker::decode(HttpRequestRef request, PictureLimits limits) {
    const std::uint64_t id = nextId_++;
    Job job{id, std::move(request->body), limits};
    request->body.clear();
    requests_.emplace(id, std::move(request));
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

void PictureWorker::collect() {
    std::vector<Result> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(results_);
    }
    for (Result& r : ready) {
        auto it = requests_.find(r.id);
        if (it == requests_.end()) continue;
        HttpRequest& request = *it->second;
        request.picture = std::move(r.picture);
        request.pictureError = std::move(r.error);
        request.body = std::move(r.bytes);
        request.done = true;
        requests_.erase(it);
    }
}

void PictureWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        Result r{job.id, std::nullopt, {}, {}};
        try {
            auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(job.bytes.data()),
                                   job.bytes.size());
            r.picture = decoder_.decode(bytes, r.error, job.limits);
        } catch (const std::exception& e) {
            r.error = e.what();
        }
        if (!r.picture) {
            if (r.error.empty()) r.error = "no picture";
            r.bytes = std::move(job.bytes);
        }
        lock.lock();
        results_.push_back(std::move(r));
    }
}

}  // namespace cruscotto
