/*
 * Fills the selector's cells from one page of the catalogue and works out which page follows.
 * Label, picture and AppSelection data are rewritten for each cube found, so a cell past the end
 * of the list keeps nothing of the page before. Label lengths are counted in UTF-16 units although
 * the text is UTF-8, hence the two helpers.
 */
#include "launcher/app_selector_page.hpp"

#include "engine/scene.hpp"
#include "engine/text_fit.hpp"
#include "launcher/app_selection.hpp"
#include "platform/errors.hpp"
#include "text/number_format.hpp"
#include "text/utf8.hpp"

namespace cruscotto {

namespace {

// At most maxUnits UTF-16 code units of a UTF-8 text, never splitting a character.
std::string cutToUtf16Units(const std::string& text, size_t maxUnits) {
    size_t units = 0, i = 0;
    while (i < text.size()) {
        size_t len = utf8::at(text, i).length;
        // A four-byte UTF-8 character needs a surrogate pair in UTF-16, so it counts as two. With
        // 13 of 14 units used it no longer fits, and the cut ends at 13.
        size_t u = len == 4 ? 2 : 1;
        if (units + u > maxUnits) break;
        units += u;
        i += len;
    }
    return text.substr(0, i);
}

size_t utf16Units(const std::string& text) {
    size_t units = 0;
    for (size_t i = 0; i < text.size(); i += utf8::at(text, i).length)
        units += utf8::at(text, i).length == 4 ? 2 : 1;
    return units;
}

}  // namespace

void showAppSelectorPage(Scene& scene, const std::optional<std::vector<MyPackageInfo>>& apps,
                         int appCount, int page, const TextureRef& emptyCell, bool linuxDesktop,
                         const TextureRef& clearCell) {
    for (int i = 0; i < selectorCellCount; ++i) {
        const std::string n = numbers::integer(i);
        SceneObject* cube = scene.find("Cube (" + n + ")");
        if (!cube) continue;
        TextMesh& text = scene.require("AppNameText (" + n + ")").requireTextMesh();
        const int k = page * selectorCellCount + i;
        std::string label = linuxDesktop ? emptyLabel : "", package;
        TextureRef texture = emptyCell;
        // texture is what a press binds, shown is what the cell wears; they can differ only for an
        // empty cell on the desktop.
        TextureRef shown = linuxDesktop && clearCell ? clearCell : emptyCell;
        if (k >= 0 && k < appCount) {
            // The count comes separately from the list, so a count larger than the list is caught
            // here before indexing.
            if (!apps || size_t(k) >= apps->size())
                throw IndexOutOfRange("selector entry " + numbers::integer(k) +
                                      " is past the catalogue");
            const MyPackageInfo& app = (*apps)[size_t(k)];
            label = app.AppName;
            package = app.packageName;
            texture = shown = app.icon;
        }
        setFittedText(text, utf16Units(label) >= 16 ? cutToUtf16Units(label, 14) : label,
                      linuxDesktop);
        AppSelection& cell = cube->component<AppSelection>();
        cell.appPackage = package;
        cell.texture = texture;
        cube->requireRenderer().material.mainTexture = shown;
    }
}

int appSelectorPageAfter(int page, int direction, int appCount) {
    // This is the last page's index, not the number of pages: 50 apps give 2, so forward from page
    // 2 leads to 0 and back from 0 leads to 2.
    const int pages = appCount / selectorCellCount;
    int n = page + direction;
    // Handled before the remainder, which in C++ would stay negative.
    if (n < 0) n = pages;
    return n % (pages + 1);
}

}  // namespace cruscotto
