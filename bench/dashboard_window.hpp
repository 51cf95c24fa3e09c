#pragma once
// The default dashboard in a window of this process (under X, see window_support.hpp), past
// start-up and the first-frame restore, with nothing leaving the machine: for the figures that
// need to look inside a frame (its parts, its damage, its time).
#include <epoxy/gl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/config.hpp"
#include "app/desktop_runtime.hpp"
#include "core/camera_animator.hpp"
#include "platform/gl/gl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"

namespace cruscotto::bench {

struct DashboardWindow {
    std::filesystem::path data;
    std::ostringstream log;
    std::unique_ptr<DesktopRuntime> runtime;
    CameraAnimator* carousel = nullptr;

    // configure: what a benchmark changes of the config (a replayed drive, a tile server).
    explicit DashboardWindow(int width = 1280, int height = 720,
                             const std::function<void(Config&)>& configure = {}) {
        data = std::filesystem::temp_directory_path() /
               ("cruscotto-window-bench-" + std::to_string(::getpid()));
        Config config;
        config.paths.assets = CRUSCOTTO_ASSETS_DIR;
        config.paths.data = data.string();
        config.paths.cache = (data / "cache").string();
        config.window.width = width;
        config.window.height = height;
        // Every service on a port where nobody listens.
        for (std::string* url :
             {&config.app.weatherIpEchoUrl, &config.app.weatherGeolocationUrl,
              &config.app.weatherServiceUrl, &config.app.weatherIconUrl, &config.app.mapServiceUrl})
            *url = "http://127.0.0.1:9";
        config.app.location.source = LocationConfig::Source::fixed;
        config.app.location.fixedLatitude = 42.5;
        config.app.location.fixedLongitude = 12.5;
        if (configure) configure(config);
        runtime = std::make_unique<DesktopRuntime>(config, DesktopOptions{}, log);
        for (int i = 0; i < 60; ++i) {
            runtime->step(1.0 / 60);
            glFinish();
        }
        carousel = &runtime->engine().scene().require("AppGear").component<CameraAnimator>();
    }
    ~DashboardWindow() {
        runtime.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }
    DashboardWindow(const DashboardWindow&) = delete;
    DashboardWindow& operator=(const DashboardWindow&) = delete;

    // A page further whenever the drum has all but arrived, as a held page button does (without
    // the click and the save).
    void keepTurning() {
        if (std::fabs(carousel->degreeAngle - carousel->nextAngle) < 1) {
            carousel->direction = 1;
            carousel->nextAngle = wrap360(carousel->nextAngle - 45);
        }
    }
};

}  // namespace cruscotto::bench
