/*
 * Sets up a MediaWidget in a headless world, wired by hand to text, progress and button objects,
 * and runs one frame so a test starts from a widget that is already connected. Tests act through w
 * and media, then read the result with shown and mediaEvents.
 */
#pragma once
#include <string>
#include <vector>

#include "tests/support/headless_world.hpp"
#include "widgets/media_button.hpp"
#include "widgets/media_widget.hpp"

namespace cruscotto::testing {

// The now-playing widget on a scene of its own: its texts and its three controls, and the
// players it follows (the scripted ones unless told).
struct NowPlaying {
    testing::HeadlessWorld w;
    MediaWidget* widget;
    SceneObject *title, *artist, *time, *progress, *playPause, *next, *previous;
    // Refers into w, so w has to stay declared before it.
    ScriptedMedia& media = w.platform.media;

    explicit NowPlaying(MediaPlayers* players = nullptr) {
        // Swapped in before the widget is added and the first frame runs, so this scene doesn't
        // start on the scripted players.
        if (players) w.engine->services().mediaIn = players;
        SceneObject& o = w.add("Widget_0");
        widget = &o.addComponent<MediaWidget>();
        auto text = [&](const char* name) {
            SceneObject& t = w.add(name);
            t.addTextMesh();
            return &t;
        };
        widget->titleText = title = text("Title");
        widget->artistText = artist = text("Artist");
        widget->timeText = time = text("Time");
        progress = &w.add("Progress");
        progress->setLocalPosition({2, 0, 0});
        progress->setLocalScale({4, 1, 1});
        widget->progress = progress;
        // Makes a button with its glyph as a child, and stores the glyph through glyphField
        // straight into the widget's own field.
        auto control = [&](const char* name, const char* action, SceneObject*& glyphField) {
            SceneObject& b = w.add(name);
            b.pressSensitive = true;
            auto& c = b.addComponent<MediaButton>();
            c.widget = &o;
            c.action = action;
            SceneObject& glyph = w.add(std::string(name) + "Glyph", &b);
            glyph.addRenderer();
            glyphField = &glyph;
            return &b;
        };
        playPause = control("PlayPause", "play-pause", widget->playPauseGlyph);
        next = control("Next", "next", widget->nextGlyph);
        previous = control("Previous", "previous", widget->previousGlyph);
        w.frames(1);
    }
    std::string shown(SceneObject* o) const { return o->requireTextMesh().text.get(); }
    std::vector<std::string> mediaEvents() const {
        std::vector<std::string> out;
        for (const auto& e : w.events())
            if (e.rfind("media: ", 0) == 0) out.push_back(e);
        return out;
    }
};

}  // namespace cruscotto::testing
