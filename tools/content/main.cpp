// cruscotto_content: draws the dashboard's pictures and synthesises its clips into an assets
// folder. Run by the build; `cruscotto_content OUT_DIR` writes OUT_DIR/resources,
// OUT_DIR/sounds and the program's icon in OUT_DIR/icons, then OUT_DIR/.content-stamp.
#include <cstdio>
#include <fstream>

#include "tools/content/pictures.hpp"
#include "tools/content/sounds.hpp"
#include "tools/content/writer.hpp"

int main(int argc, char** argv) {
    using namespace cruscotto::content;
    if (argc != 2) {
        std::fprintf(stderr, "usage: cruscotto_content OUT_DIR\n");
        return 2;
    }
    Writer out(argv[1]);
    makeSkins(out);
    makeBackgrounds(out);
    makePromotedIcons(out);
    makeDayNames(out);
    makeWeather(out);
    makeInterface(out);
    makeDials(out);
    makeAppIcon(out);
    makeSounds(out);
    for (const auto& f : out.failures()) std::fprintf(stderr, "cruscotto_content: %s\n", f.c_str());
    if (!out.failures().empty()) return 1;
    std::ofstream(std::string(argv[1]) + "/.content-stamp") << "generated\n";
    return 0;
}
