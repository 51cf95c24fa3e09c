#pragma once
// A WMS map's replies kept in the cache folder (a PNG each, under a key that names the service,
// the scale and the centre), so that a failed request, or a start without network, can show the
// map of a place driven before. A picture for a view is made off the frame from the kept
// replies at the scale nearest to the view's among those that cover its centre: the one whose
// centre is nearest last, over up to three neighbours, each placed where a reply for the view
// would show it. A reply is not kept when one of its scale is kept already with a centre within
// a quarter of the box's side of its own: the folder then holds a drive's places, spaced, rather
// than the twenty near-copies of one that a map refreshed every 5 % of its diagonal fetches.
#include <mutex>
#include <string>
#include <vector>

#include "platform/cache_store.hpp"
#include "platform/common/job_queue.hpp"
#include "platform/image_decoder.hpp"
#include "platform/log.hpp"
#include "platform/map_pictures.hpp"

namespace cruscotto {

class KeptMaps final : public MapPictures {
public:
    KeptMaps(CacheStore& store, ImageDecoder& decoder, Log& log, const std::string& serviceUrl,
             std::string attribution, bool threaded);

    bool tiled() const override { return false; }
    MapPictureRef picture(const MapView& view, bool fetch) override;
    void keep(const MapView& view, const Image& picture) override;
    unsigned revision() const override { return 0; }
    std::string attribution() const override { return attribution_; }
    void poll() override;

    void waitRun() { jobs_.waitRun(); }
    // The cache key of a reply for the view.
    std::string keyOf(const MapView& view) const;

    static constexpr int neighbours = 3;

private:
    struct Kept {
        std::string key;
        double lat, lon, scale;
    };
    // Worker side.
    void index();
    std::optional<Image> loadPicture(const Kept& k, MapView& shown);

    CacheStore& store_;
    ImageDecoder& decoder_;
    Log& log_;
    std::string prefix_;
    std::string attribution_;
    bool indexed_ = false;
    std::vector<Kept> kept_;
    bool encodeNoted_ = false;
    std::mutex notesMutex_;
    std::vector<std::string> notes_;

    JobQueue jobs_;  // last: its thread stops first
};

}  // namespace cruscotto
