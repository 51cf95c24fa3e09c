/*
 * Builds an engine over a platform whose storage and tracks live in a temporary folder, and drives
 * it by hand. Time moves only through frames(), which tap() and click() also use, so a test
 * decides how many steps pass between an input and a check. The log helpers filter what the
 * platform's events have recorded so far.
 */
#include "tests/support/headless_world.hpp"

#include <filesystem>

#include "displays/digit_controller.hpp"
#include "tests/support/png_writer.hpp"
#include "tests/support/temp_dir.hpp"

namespace cruscotto::testing {

HeadlessWorld::HeadlessWorld(std::string assetsDir)
    : dataDir(makeTempDir("cruscotto-data")), platform(std::move(assetsDir)) {
    // Both folders are set before the engine is constructed, so nothing it does can reach storage
    // at another place.
    platform.storage.setDirectory(dataDir);
    platform.tracks.setFolder(dataDir + "/drives");
    engine = std::make_unique<Engine>(std::make_unique<Scene>(), platform.services());
}

HeadlessWorld::~HeadlessWorld() {
    // The engine goes first, while the platform it uses and the data folder still exist.
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

void HeadlessWorld::writeSettings(const std::vector<std::string>& lines) const {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    writeText(settingsPath(), text);
}

SceneObject& HeadlessWorld::add(const std::string& name, SceneObject* parent) {
    return scene().create(name, parent);
}

SceneObject& HeadlessWorld::addDigit(const std::string& name, SceneObject* parent) {
    SceneObject& d = add(name, parent);
    d.addComponent<DigitController>();
    for (const char* seg : {"up", "upleft", "upright", "middle", "downright", "downleft", "down"})
        add(name + "_" + seg, &d).addRenderer();
    return d;
}

std::string HeadlessWorld::shown(const SceneObject& digit) const {
    return digit.component<DigitController>().reading();
}

// The clock advances before the engine runs, so a frame sees the time at its end: frames(3, 0.5)
// runs at 0.5, 1.0 and 1.5 seconds after the start.
void HeadlessWorld::frames(int n, double dt) {
    for (int i = 0; i < n; ++i) {
        platform.advance(dt);
        engine->frame(dt);
    }
}

void HeadlessWorld::tap(SceneObject& object) {
    engine->press(object);
    frames(1);
    engine->release(true);
    frames(1);
}

void HeadlessWorld::click(SceneObject& button) {
    engine->pressButton(button);
    frames(1);
    engine->releaseButton(true);
    frames(1);
}

std::vector<std::string> HeadlessWorld::logLinesWith(std::string_view part) const {
    std::vector<std::string> out;
    for (auto& l : logLines())
        if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
}

std::vector<std::string> HeadlessWorld::logLinesStarting(std::string_view prefix) const {
    std::vector<std::string> out;
    for (auto& l : logLines())
        if (l.starts_with(prefix)) out.push_back(l);
    return out;
}

}  // namespace cruscotto::testing
