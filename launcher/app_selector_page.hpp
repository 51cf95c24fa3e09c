#pragma once
// One page of the app selector panel: 23 cells ("Cube (i)" with its label "AppNameText (i)"),
// each showing a catalogue entry's icon and label, or the empty-cell picture.
#include <optional>
#include <vector>

#include "core/face/my_package_info.hpp"

namespace cruscotto {

class Scene;

inline constexpr int selectorCellCount = 23;

// Shows catalogue entries 23 * page to 23 * page + 22 of the appCount the catalogue has. A
// missing cube is passed over; a cube without its label object throws. A label of 16 or more
// UTF-16 units is cut to 14, then fitted to its text's maxWidth: smaller, and on a Linux desktop
// no smaller than its minSize, with an ellipsis where that is not enough.
//
// An empty cell binds emptyCell's picture and no package. On a Linux desktop, where a button
// wearing emptyCell (a "+") offers binding, the cell says what choosing it does instead: it shows
// clearCell (when there is one) and the label emptyLabel.
void showAppSelectorPage(Scene& scene, const std::optional<std::vector<MyPackageInfo>>& apps,
                         int appCount, int page, const TextureRef& emptyCell, bool linuxDesktop,
                         const TextureRef& clearCell = nullptr);
inline constexpr const char* emptyLabel = "Empty";
// The page after page in direction, wrapping round the appCount / 23 + 1 pages.
int appSelectorPageAfter(int page, int direction, int appCount);

}  // namespace cruscotto
