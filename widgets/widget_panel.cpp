/*
 * Shows the content that belongs to the gear's current widget and hides the others. Each frame
 * update() reads the gear's index and finds that widget in the widgets list, whose entries pair
 * with contents by position.
 */
#include "widgets/widget_panel.hpp"

#include <fmt/format.h>

#include "engine/scene_object.hpp"
#include "widgets/widget_gear_engine.hpp"

namespace cruscotto {

void WidgetPanel::describe(Fields& f) {
    f("gear", gear);
    f("widgets", widgets);
    f("contents", contents);
    f("backdrop", backdrop);
}

void WidgetPanel::update() {
    if (!gear) throw MissingObject("WidgetPanel: no gear set");
    if (widgets.size() != contents.size())
        throw IndexOutOfRange(fmt::format("WidgetPanel: {} widgets for {} contents", widgets.size(),
                                          contents.size()));
    const WidgetGearEngine& g = gear->component<WidgetGearEngine>();
    const int i = g.actualWidgetIndex;
    // An index outside WidgetArray gives no front widget, so the contents and the backdrop are all
    // hidden.
    const SceneObject* front =
        i >= 0 && i < int(g.WidgetArray.size()) ? g.WidgetArray[size_t(i)] : nullptr;
    bool shown = false;
    for (size_t k = 0; k < widgets.size(); ++k) {
        // Testing front first keeps an unset entry in widgets from matching a missing front
        // widget.
        const bool here = front && widgets[k] == front;
        if (contents[k]) contents[k]->setActive(here);
        shown = shown || here;
    }
    if (backdrop) backdrop->setActive(shown);
}

}  // namespace cruscotto
