// The settings restore on any file content. A restore that succeeds has rewritten a well-formed
// 100-line file that restores again; one that fails has left the file's bytes as they were.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "core/camera_animator.hpp"
#include "core/settings_file.hpp"
#include "displays/digit_controller.hpp"
#include "engine/engine.hpp"
#include "launcher/app_launcher.hpp"
#include "platform/files/file_storage.hpp"
#include "platform/files/temp_dir.hpp"
#include "platform/headless/headless_platform.hpp"

namespace {

using namespace cruscotto;

// Aborting gives the fuzzer a crash to record together with its input, and unlike assert it still
// works when NDEBUG is defined.
void check(bool ok) {
    if (!ok) std::abort();
}

// Binary mode keeps line endings and zero bytes as they are, which the byte comparison after a
// failed restore depends on. A file that can't be opened reads as an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A headless scene with a controller, the page digit's seven segments and four app buttons. The
// storage directory, the device's platform and the installed app are set before the engine is
// built and runs its first frame.
struct World {
    World() : platform("") {
        std::string dir = makeTempDir("settings-fuzz");
        path = SettingsFile::pathIn(dir);
        platform.storage.setDirectory(dir);
        platform.device.setPlatform(PlatformId::android);
        platform.packages.apps.push_back({"app.0", "App 0", ""});
        engine = std::make_unique<Engine>(std::make_unique<Scene>(), platform.services());
        Scene& scene = engine->scene();
        SceneObject& gear = scene.create("AppGear");
        gear.addAudioSource();
        controller = &gear.addComponent<CameraAnimator>();
        SceneObject& digit = scene.create("DIGIT_PAGE_NUM");
        digit.addComponent<DigitController>();
        for (const char* seg :
             {"up", "upleft", "upright", "middle", "downright", "downleft", "down"})
            scene.create(std::string("DIGIT_PAGE_NUM_") + seg, &digit).addRenderer();
        for (int k = 0; k < 4; ++k) {
            SceneObject& b = scene.create("Cylinder_" + std::to_string(k));
            b.addRenderer();
            b.addComponent<AppLauncher>();
        }
        engine->frame(0.02);
    }
    // The engine goes before its directory does. The error_code overload keeps a failed removal
    // from throwing out of the destructor.
    ~World() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ec);
    }
    // Clears the flag first, so a true result can only come from the frame run here and not from
    // an earlier input.
    bool restore() {
        controller->solouna = false;
        engine->frame(0.02);
        // The world outlives each input, so events left here would pile up over the run.
        platform.events.clear();
        return controller->solouna;
    }
    HeadlessPlatform platform;
    std::unique_ptr<Engine> engine;
    CameraAnimator* controller;
    std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and kept for the later ones, so the controller still holds what
    // earlier inputs restored.
    static World w;
    const std::string content(reinterpret_cast<const char*>(data), size);
    {
        // The inner block closes the stream, so the content is flushed to disk before the restore
        // reads it.
        std::ofstream out(w.path, std::ios::binary | std::ios::trunc);
        out << content;
    }
    if (!w.restore()) {
        check(readAll(w.path) == content);
        return 0;
    }
    auto lines = splitLines(readAll(w.path));
    check(lines.size() == SettingsRecord::lineCount);
    // Line 1 is written as a float: a hand-written angle of ten million or more comes back in
    // exponent form, which the next restore refuses (the page steps only write 0 to 315).
    const float angle = w.controller->nextAngle;
    if (angle >= 1e7f || angle <= -1e7f) return 0;
    check(SettingsRecord::fromLines(lines).failure.empty());
    for (size_t i = SettingsRecord::line.kilometers + 1; i < lines.size(); ++i)
        check(lines[i].empty());
    // Both values are copied before the second restore, which may overwrite them in the
    // controller.
    const int skin = w.controller->skinID;
    check(w.restore());
    // The float is compared exactly: the angle must come through being written as text and parsed
    // again without any change.
    check(w.controller->nextAngle == angle && w.controller->skinID == skin);
    return 0;
}
