#pragma once
// The map tile on "MapArea": a WMS 1.1.1 GetMap around the position, fetched when the centre
// moves by more than 5 % of the map's diagonal or the scale changes (one request at a time),
// shown as the surface's main texture and turned with the direction of travel. Where the
// platform has map pictures, the WMS replies are kept there and a kept one stands in when a
// request fails or none has come yet; or the pictures come from map tiles instead of the WMS
// service, on the same triggers and when tiles arrive.
#include <string>
#include <string_view>

#include "engine/task.hpp"
#include "location/course_gate.hpp"
#include "location/location_startup.hpp"
#include "platform/http_client.hpp"
#include "platform/map_pictures.hpp"
#include "platform/texture.hpp"

namespace cruscotto {

class Renderer;

class MapTile : public location::LocationStartupInstrument {
public:
    static constexpr std::string_view kind = "MapTile";
    std::string_view typeName() const override { return kind; }
    void describe(Fields& f) override;
    void start() override;
    void update() override;

    void GPSPositioningTimer();
    void getPosition();
    void getOrientation();
    void updateNorthOrientation();
    void updateMap();
    void zoomIn();
    void zoomOut();
    void setScale(float value) { scale = value; }
    float getScale() const { return scale; }
    // Longitude first; metres.
    float CalculateDistances(float lon1, float lat1, float lon2, float lat2) const;
    Task SendRequest();
    // Shows the kept map for the view of request number `request`, unless something newer shows.
    Task ShowKept(MapView view, long request);
    // The GetMap URL for the current centre and scale.
    std::string requestUrl() const;
    // What a map reply may be: a picture at most twice the size asked for.
    ReplyLimits replyLimits() const;

    SceneObject* WorkingProgress = nullptr;
    int imgWidth = 512;
    int imgHegiht = 512;
    float lat = 42.5f;
    float lon = 12.5f;
    float scale = 0.001f;
    float timerResetValue = 4;
    // Shown over the map while the location service has no current fix; may be none.
    SceneObject* noPositionSign = nullptr;
    // A 3D text that carries the map source's credit; may be none.
    SceneObject* attributionLabel = nullptr;

    // The view the next request asks for.
    MapView view() const;

private:
    void showBusy();
    void showAttribution();
    void showPositionState();
    void showMap(Image image, long request);
    // Tiles: the picture for the current view.
    Task ComposeTiles();

    float oldlat = 0, oldlon = 0;
    float oldscale = 0.25f;
    float minScale = 0.0001f;
    float maxScale = 80;
    float timerCountDown = 4;
    Renderer* renderer = nullptr;
    bool waitingForMapService = false;
    int workRotation = 0;
    float compassRotation = 0;
    float dir = 0;
    float oldlatDir = 0, oldlonDir = 0;
    // No course from the first position, nor from a move within the reading's error.
    location::CourseGate course;
    TextureRef mapTexture;  // ours, so a texture the scene shares elsewhere is never overwritten
    long requestsSent = 0;
    long shownRequest = 0;  // the request whose map (live or kept) is on show
    bool replied = false;   // a live reply was shown in this run
    long keptAsked = 0;     // the last request a kept map was asked for
    unsigned tilesRevision = ~0u;
    std::string tileError;  // the last one logged
    int noPosition = -1;    // shown: 1 while there is no position, 0 with one
};

}  // namespace cruscotto
