// SVGs drawn by the program beside the dashboard: its pixels, and every way it can fail (refusing,
// dying, hanging, saying too little or too much, missing) a reason and nothing more for the
// process that asked.
#include "platform/xdg/svg_program.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/support/temp_dir.hpp"

namespace cruscotto {
namespace {

using namespace std::chrono_literals;

// The range of the string's characters as bytes, without a closing zero.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The left half is opaque red, the right half blue at half opacity. Drawn at 8x8, each unit covers
// two pixels, so columns 0 to 3 are red and 4 to 7 blue.
const std::vector<std::uint8_t> square = bytesOf(
    "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
    "<rect width='2' height='4' fill='#f00'/><rect x='2' width='2' height='4' "
    "fill='#00f' fill-opacity='0.5'/></svg>");

TEST(SvgProgram, TheProgramDrawsThePictureInStraightRgbaAtTheSizeAsked) {
    std::string error;
    auto image = SvgProgram::draw(square, 8, 8, error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width, 8);
    ASSERT_EQ(image->height, 8);
    ASSERT_EQ(image->rgba.size(), 8u * 8 * 4);
    // Row 4, column 1, four bytes a pixel: offset (32 + 1) * 4 = 132. This one and column 6 below
    // keep clear of the colour edge at column 4, where smoothing could mix the two.
    const std::uint8_t* left = &image->rgba[(4 * 8 + 1) * 4];
    const std::uint8_t* right = &image->rgba[(4 * 8 + 6) * 4];
    // Compared as ints so that a failure prints numbers, not characters.
    EXPECT_EQ(std::vector<int>(left, left + 4), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_EQ(right[2], 255) << "the colour straight, not multiplied by its alpha";
    // Half of 255 is 127.5, so rounding either way passes.
    EXPECT_NEAR(right[3], 128, 1);
}

TEST(SvgProgram, APictureItCannotReadGivesItsReason) {
    for (const char* svg : {"<svg broken", "<html></html>", ""}) {
        std::string error;
        EXPECT_FALSE(SvgProgram::draw(bytesOf(svg), 16, 16, error)) << svg;
        // Found at position 0 means the text starts with the prefix. As the prefix is 5 characters
        // long, the next check demands some reason after it.
        EXPECT_EQ(error.rfind("SVG: ", 0), 0u) << error;
        EXPECT_GT(error.size(), 5u);
    }
}

// The program path does not exist, so an attempt to start it would give a different reason from
// the one expected for the oversized file.
TEST(SvgProgram, SizesAndFilesNoPictureHasAreRefusedBeforeAnythingRuns) {
    std::string error;
    for (auto [w, h] : {std::pair{0, 16}, {16, -1}, {SvgProgram::maxSide + 1, 16}})
        EXPECT_FALSE(SvgProgram::draw("/nonexistent", square, w, h, 1s, error)) << w << "x" << h;
    // One byte over the limit, the smallest file that must be refused.
    std::vector<std::uint8_t> huge(size_t(SvgProgram::maxSvgBytes) + 1, ' ');
    EXPECT_FALSE(SvgProgram::draw("/nonexistent", huge, 16, 16, 1s, error));
    EXPECT_EQ(error, "SVG: larger than pictures are drawn");
}

// Programs standing in for one that a picture made misbehave.
TEST(SvgProgram, AProgramThatFailsHangsOrSaysTheWrongAmountGivesAReasonAndNoPicture) {
    TempDir dir("svg-program");
    // A picture of 8x8 needs 256 bytes of output, so 100 is too few and 1000 too many.
    struct Case {
        const char* name;
        const char* script;  // sh; none for a program that is not there
        const char* reason;
    } cases[] = {
        {"refuses", "cat >/dev/null; echo 'SVG: no such element' >&2; exit 1",
         "SVG: no such element"},
        {"silent", "exit 3", "SVG: the drawing program failed and gave no reason"},
        {"crashes", "kill -SEGV $$", "SVG: the drawing program died of signal 11"},
        {"hangs", "exec sleep 60", "SVG: not drawn within 300 ms"},
        {"short", "head -c 100 /dev/zero", "SVG: the drawing program gave fewer pixels than asked"},
        {"long", "head -c 1000 /dev/zero", "SVG: the drawing program gave more pixels than asked"},
        // Ends before reading the picture: no SIGPIPE for the process that writes it.
        {"reads nothing", "exec 0<&-; head -c 100 /dev/zero",
         "SVG: the drawing program gave fewer pixels than asked"},
        {"missing", nullptr, "SVG: PROGRAM not run: No such file or directory"},
    };
    // A mebibyte, more than a pipe holds by default on Linux, so the writer is still busy when the
    // program closes its input. The small picture would fit in the pipe whole.
    std::vector<std::uint8_t> big(1 << 20, ' ');
    std::copy(square.begin(), square.end(), big.begin());
    for (const Case& c : cases) {
        // One of the names contains a space, so the path must reach the system as one argument,
        // not be split by a shell.
        const std::string program = dir.path + "/" + c.name;
        if (c.script) {
            std::ofstream(program) << "#!/bin/sh\n" << c.script << "\n";
            ::chmod(program.c_str(), 0755);
        }
        std::string error;
        // The names are compared as strings because comparing the pointers would compare
        // addresses.
        EXPECT_FALSE(SvgProgram::draw(
            program, c.name == std::string("reads nothing") ? big : square, 8, 8, 300ms, error))
            << c.name;
        std::string reason = c.reason;
        // The path is known just at run time, so the row holds a placeholder of 7 letters that is
        // swapped for it.
        if (auto at = reason.find("PROGRAM"); at != std::string::npos)
            reason.replace(at, 7, program);
        EXPECT_EQ(error, reason) << c.name;
    }
}

}  // namespace
}  // namespace cruscotto
