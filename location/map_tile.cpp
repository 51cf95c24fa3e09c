#include "location/map_tile.hpp"

#include <algorithm>
#include <cmath>

#include "engine/number_format.hpp"
#include "engine/scene.hpp"
#include "location/location_math.hpp"
#include "platform/services.hpp"

namespace cruscotto {

void MapTile::describe(Fields& f) {
    f("WorkingProgress", WorkingProgress);
    f("imgWidth", imgWidth);
    f("imgHegiht", imgHegiht);
    f("lat", lat);
    f("lon", lon);
    f("scale", scale);
    f("timerResetValue", timerResetValue);
    f.action("zoomIn", [this] { zoomIn(); });
    f.action("zoomOut", [this] { zoomOut(); });
}

void MapTile::start() {
    renderer = &object().requireRenderer();
    LocationStartup(location::StartupVoice::mapTile);
}

void MapTile::update() {
    GPSPositioningTimer();
    getOrientation();
    updateNorthOrientation();
    updateMap();
    showBusy();
    oldscale = scale;
}

void MapTile::GPSPositioningTimer() {
    if (!location::pollTimerFires(timerCountDown, timerResetValue, deltaTime())) return;
    getPosition();
    log("GPSPositioningTimer!!!!!");
}

void MapTile::getPosition() {
    const LocationReading r = services().location().lastReading();
    if (r.latitude != 0) lat = r.latitude;
    if (r.longitude != 0) lon = r.longitude;
}

void MapTile::getOrientation() {
    const LocationReading r = services().location().lastReading();
    if (r.latitude == oldlatDir && r.longitude == oldlonDir) return;
    dir = std::atan2(r.longitude - oldlonDir, oldlatDir - r.latitude) * 57.29578f;
    oldlatDir = r.latitude;
    oldlonDir = r.longitude;
}

void MapTile::updateNorthOrientation() {
    compassRotation = location::easeTowardsHeading(compassRotation, dir);
    const Vec3 own = object().eulerAngles();
    object().setLocalEulerAngles({own.x, compassRotation, own.z});
}

void MapTile::updateMap() {
    const float diagonal = CalculateDistances(lon - scale, lat - scale, lon + scale, lat + scale);
    const float moved = CalculateDistances(lon, lat, oldlon, oldlat);
    if ((double(moved) / double(diagonal) > 0.05 || oldscale != scale) && !waitingForMapService) {
        SendRequest();
        oldlat = lat;
        oldlon = lon;
    }
}

void MapTile::showBusy() {
    // Without an indicator the map still works; a throw here would skip oldscale = scale and
    // make every reply start the next request.
    if (!WorkingProgress) return;
    if (!waitingForMapService) {
        WorkingProgress->setActive(false);
        return;
    }
    WorkingProgress->setActive(true);
    workRotation += 10;
    if (workRotation % 30 == 0) {
        const Vec3 e = WorkingProgress->localEulerAngles();
        WorkingProgress->setLocalEulerAngles({e.x, e.y + 30, e.z});
    }
}

void MapTile::zoomIn() {
    scale = std::max(scale / 1.5f, minScale);
    log("VVV:::zoomIn= " + numbers::general(scale));
}

void MapTile::zoomOut() {
    scale = std::min(scale * 1.5f, maxScale);
    log("VVV:::zoomOut= " + numbers::general(scale));
}

float MapTile::CalculateDistances(float lon1, float lat1, float lon2, float lat2) const {
    return location::haversineMetres(lat1, lon1, lat2, lon2);
}

std::string MapTile::requestUrl() const {
    using numbers::general;
    return services().config().mapServiceUrl + "?request=getmap" + "&styles=" + "&service=wms" +
           "&BBOX=" + general(lon - scale) + "," + general(lat - scale) + "," +
           general(lon + scale) + "," + general(lat + scale) +
           "&WIDTH=" + numbers::integer(imgWidth) + "&HEIGHT=" + numbers::integer(imgHegiht) +
           "&format=image/png" + "&srs=EPSG:4326" + "&layers=OSM-WMS" + "&version=1.1.1";
}

ReplyLimits MapTile::replyLimits() const {
    // A map picture compresses well: even twice the size asked for stays far below this.
    constexpr long mostBytes = 4 << 20;
    // The service may answer larger than asked, but not so large that decoding it is a burden.
    auto twice = [](int side) { return int(std::clamp(2LL * side, 0LL, 1LL << 16)); };
    PictureLimits picture;
    picture.maxWidth = twice(imgWidth);
    picture.maxHeight = twice(imgHegiht);
    return ReplyLimits::image(mostBytes, picture);
}

Task MapTile::SendRequest() {
    HttpRequestRef request = services().http().get(requestUrl(), replyLimits());
    waitingForMapService = true;
    co_await untilDone(request);
    waitingForMapService = false;
    if (!request->error.empty()) {
        log("WWW error: " + request->error);
        co_return;
    }
    if (!request->picture) {
        // The surface keeps the map it has.
        log("WWW error: the map reply is not a usable PNG image: " + request->pictureError,
            LogLevel::warning);
        co_return;
    }
    showMap(std::move(*request->picture));
}

void MapTile::showMap(Image image) {
    if (!renderer) throw MissingObject("MapArea has no renderer");
    if (mapTexture)
        mapTexture->replace(std::move(image));
    else
        mapTexture = std::make_shared<Texture>("map", std::move(image));
    renderer->setTexture("_MainTex", mapTexture);
}

}  // namespace cruscotto
