/*
 * Writes generated pictures, icons and sounds below one assets folder and keeps a tally of the
 * results. The output methods get their full path from prepare(), which makes the folders, then
 * write the file and either count it in written_ or add a line to failures_. A failed file does
 * not stop the run, so failures() has to be looked at when all is written.
 */
#include "tools/content/writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "text/number_format.hpp"

namespace cruscotto::content {

namespace fs = std::filesystem;

Writer::Writer(std::string assetsDir) : dir_(std::move(assetsDir)) {}

std::string Writer::prepare(const std::string& relative) {
    fs::path file = fs::path(dir_) / relative;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return file.string();
}

void Writer::picture(const std::string& path, const Svg& svg, int pixelW, int pixelH) {
    std::string file = prepare("resources/" + path + ".png");
    std::string error;
    if (rasterise(svg.finish(), pixelW, pixelH, file, error))
        ++written_;
    else
        failures_.push_back(path + ": " + error);
}

void Writer::icon(const std::string& name, const Svg& svg, const std::vector<int>& sizes) {
    std::string vector = prepare("icons/hicolor/scalable/apps/" + name + ".svg");
    std::ofstream text(vector, std::ios::binary);
    text << svg.finish();
    // Closing flushes, so the test below also sees a failure to write the last buffered bytes.
    text.close();
    if (text)
        ++written_;
    else
        failures_.push_back(name + ": cannot write " + vector);
    for (int size : sizes) {
        std::string n = numbers::integer(size);
        std::string file = prepare("icons/hicolor/" + n + "x" + n + "/apps/" + name + ".png");
        std::string error;
        if (rasterise(svg.finish(), size, size, file, error))
            ++written_;
        else
            failures_.push_back(name + " " + n + ": " + error);
    }
}

namespace {
// WAV fields are little-endian whatever the host: 0x1234 goes out as 34 12.
void put16(std::ofstream& out, std::uint16_t v) {
    char b[2] = {char(v & 0xff), char(v >> 8)};
    out.write(b, 2);
}
void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, std::uint16_t(v & 0xffff));
    put16(out, std::uint16_t(v >> 16));
}
}  // namespace

void Writer::sound(const std::string& name, const std::vector<float>& samples, int rate) {
    std::string file = prepare("sounds/" + name + ".wav");
    std::ofstream out(file, std::ios::binary);
    std::uint32_t bytes = std::uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    // 36 is the header after this field: 4 for "WAVE", 24 for the format chunk and 8 for the data
    // chunk's name and size.
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, std::uint32_t(rate));
    put32(out, std::uint32_t(rate * 2));
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    for (float s : samples) {
        float c = std::clamp(s, -1.0f, 1.0f);
        // Full scale is 32767 both ways, so the clamped value fits 16 bits; 0.5 gives 16384.
        put16(out, std::uint16_t(std::int16_t(std::lround(c * 32767.0f))));
    }
    if (out)
        ++written_;
    else
        failures_.push_back(name + ": cannot write " + file);
}

}  // namespace cruscotto::content
