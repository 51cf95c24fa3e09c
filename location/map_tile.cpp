#include "location/map_tile.hpp"

#include <algorithm>
#include <cmath>

#include "engine/portable_math.hpp"
#include "engine/scene.hpp"
#include "location/location_math.hpp"
#include "platform/services.hpp"
#include "text/number_format.hpp"

namespace cruscotto {

void MapTile::describe(Fields& f) {
    f("WorkingProgress", WorkingProgress);
    f("imgWidth", imgWidth);
    f("imgHegiht", imgHegiht);
    f("lat", lat);
    f("lon", lon);
    f("scale", scale);
    f("timerResetValue", timerResetValue);
    f("noPositionSign", noPositionSign);
    f("attributionLabel", attributionLabel);
    f.action("zoomIn", [this] { zoomIn(); });
    f.action("zoomOut", [this] { zoomOut(); });
}

void MapTile::start() {
    renderer = &object().requireRenderer();
    LocationStartup(location::StartupVoice::mapTile);
    showAttribution();
}

void MapTile::showAttribution() {
    TextMesh* text = attributionLabel ? attributionLabel->textMesh() : nullptr;
    MapPictures* maps = services().mapsIn;
    if (!text || !maps) return;
    text->text = maps->attribution();
}

void MapTile::update() {
    GPSPositioningTimer();
    getOrientation();
    updateNorthOrientation();
    updateMap();
    showBusy();
    showPositionState();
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
    LocationService& service = services().location();
    const LocationReading r = service.lastReading();
    // All zeros is no position and a reading without a current fix is where the car was: no
    // course to or from either.
    if ((r.latitude == 0 && r.longitude == 0) || !service.hasCurrentFix()) return;
    if (r.latitude == oldlatDir && r.longitude == oldlonDir) return;
    const auto move =
        course.judge(oldlatDir, oldlonDir, r.latitude, r.longitude, r.horizontalAccuracy, time());
    if (move == location::CourseGate::Move::within) return;
    if (move == location::CourseGate::Move::course)
        dir = portable::atan2(r.longitude - oldlonDir, oldlatDir - r.latitude) * 57.29578f;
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
    // Tiles that came since the last picture are worth a new one.
    MapPictures* maps = services().mapsIn;
    const bool newTiles = maps && maps->tiled() && maps->revision() != tilesRevision;
    if ((double(moved) / double(diagonal) > 0.05 || oldscale != scale || newTiles) &&
        !waitingForMapService) {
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

void MapTile::showPositionState() {
    // Without a current fix the reading is where the car was; all zeros, that it never knew.
    LocationService& location = services().location();
    const LocationReading r = location.lastReading();
    const int none = !location.hasCurrentFix() || (r.latitude == 0 && r.longitude == 0) ? 1 : 0;
    if (none == noPosition) return;
    noPosition = none;
    if (noPositionSign) noPositionSign->setActive(none == 1);
    // With a position again, the tiles of the view are worth fetching: a new picture asks.
    if (!none) tilesRevision = ~0u;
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

MapView MapTile::view() const { return {lat, lon, scale, imgWidth, imgHegiht}; }

Task MapTile::SendRequest() {
    MapPictures* maps = services().mapsIn;
    if (maps && maps->tiled()) {
        ComposeTiles();
        co_return;
    }
    const MapView asked = view();
    const long id = ++requestsSent;
    HttpRequestRef request = services().http().get(requestUrl(), replyLimits());
    waitingForMapService = true;
    // Until a reply comes, the map of this place as an earlier run saw it.
    if (maps && !replied) ShowKept(asked, id);
    co_await untilDone(request);
    waitingForMapService = false;
    if (!request->error.empty()) {
        log("WWW error: " + request->error);
        if (maps) ShowKept(asked, id);
        co_return;
    }
    if (!request->picture) {
        // The surface keeps the map it has.
        log("WWW error: the map reply is not a usable PNG image: " + request->pictureError,
            LogLevel::warning);
        if (maps) ShowKept(asked, id);
        co_return;
    }
    if (maps) maps->keep(asked, *request->picture);
    replied = true;
    showMap(std::move(*request->picture), id);
}

Task MapTile::ShowKept(MapView asked, long request) {
    if (keptAsked == request) co_return;
    keptAsked = request;
    MapPictureRef kept = services().mapsIn->picture(asked, false);
    co_await untilDone(kept);
    // A reply of this request, or anything of a later one, is newer than a kept map.
    if (!kept->picture || shownRequest >= request) co_return;
    showMap(std::move(*kept->picture), request);
}

Task MapTile::ComposeTiles() {
    MapPictures& maps = *services().mapsIn;
    const long id = ++requestsSent;
    tilesRevision = maps.revision();
    // Tiles of the construction centre, or of where the car was, are not worth fetching.
    MapPictureRef picture = maps.picture(view(), noPosition == 0);
    waitingForMapService = true;
    co_await untilDone(picture);
    waitingForMapService = false;
    // A file's own credit is known once it is open, which may be after the start.
    showAttribution();
    if (!picture->picture) {
        // Once per fault, not once per picture.
        if (picture->error != tileError && !picture->error.empty())
            log("map: no picture from the tiles: " + picture->error, LogLevel::warning);
        tileError = picture->error;
        co_return;
    }
    tileError.clear();
    showMap(std::move(*picture->picture), id);
}

void MapTile::showMap(Image image, long request) {
    if (!renderer) throw MissingObject("MapArea has no renderer");
    shownRequest = request;
    if (mapTexture)
        mapTexture->replace(std::move(image));
    else
        mapTexture = std::make_shared<Texture>("map", std::move(image));
    renderer->setTexture("_MainTex", mapTexture);
}

}  // namespace cruscotto
