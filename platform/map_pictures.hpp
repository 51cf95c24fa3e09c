#pragma once
// Map pictures made off the frame: composed from map tiles (an XYZ tile server with its tiles
// kept in the cache folder, or an MBTiles file), or, for a WMS map service, found among the
// replies kept from earlier requests. A picture is waited for like a request
// (co_await untilDone(picture)).
#include <memory>
#include <optional>
#include <string>

#include "platform/pending.hpp"
#include "platform/texture.hpp"

namespace cruscotto {

// What a map picture shows: the box of longitude lon ± scale and latitude lat ± scale degrees
// (as a WMS GetMap asks for it), width × height pixels.
struct MapView {
    float lat = 0, lon = 0;
    float scale = 0;
    int width = 0, height = 0;
};

struct MapPicture : Pending {
    MapView view;
    // None when there is nothing to show for the view; error then says why, when something
    // went wrong (a file that cannot be read, not a view with no tiles or nothing kept).
    std::optional<Image> picture;
    std::string error;
};
using MapPictureRef = std::shared_ptr<MapPicture>;

class MapPictures {
public:
    virtual ~MapPictures() = default;
    // Whether pictures come from tiles; otherwise the map asks its WMS service and keeps the
    // replies here.
    virtual bool tiled() const = 0;
    // Done in a later poll. Tiles: the view composed from the tiles there are now; with fetch,
    // the missing ones are fetched, when the source can, and change revision() when they arrive
    // (a map without a position fetches nothing: the view is not where the car is). WMS: the
    // kept reply that covers the view's centre at the scale nearest to the view's, placed as a
    // reply for the view would be; none when no kept reply covers it.
    virtual MapPictureRef picture(const MapView& view, bool fetch) = 0;
    // A WMS reply, kept off the frame for later requests and later runs.
    virtual void keep(const MapView& view, const Image& picture) = 0;
    // Goes up when tiles arrived that the last picture lacked or showed out of date.
    virtual unsigned revision() const = 0;
    // The credit the map's source asks to be shown with it.
    virtual std::string attribution() const = 0;
    // Main thread, once a frame: finishes pictures, moves fetches along, logs what went wrong.
    virtual void poll() = 0;
};

}  // namespace cruscotto
