#pragma once
// Where the generator's files go: resources/PATH.png, sounds/NAME.wav and the program's icon in
// icons/hicolor under the assets folder.
#include <string>
#include <vector>

#include "tools/content/svg.hpp"

namespace cruscotto::content {

class Writer {
public:
    explicit Writer(std::string assetsDir);
    // Rasterises svg to resources/PATH.png at the given pixel size.
    void picture(const std::string& path, const Svg& svg, int pixelW, int pixelH);
    // The icon NAME in the hicolor theme: icons/hicolor/scalable/apps/NAME.svg and a PNG for each
    // size in icons/hicolor/NxN/apps/NAME.png.
    void icon(const std::string& name, const Svg& svg, const std::vector<int>& sizes);
    // 16-bit mono samples at rate Hz to sounds/NAME.wav.
    void sound(const std::string& name, const std::vector<float>& samples, int rate);

    int written() const { return written_; }
    const std::vector<std::string>& failures() const { return failures_; }

private:
    std::string prepare(const std::string& relative);
    std::string dir_;
    int written_ = 0;
    std::vector<std::string> failures_;
};

}  // namespace cruscotto::content
