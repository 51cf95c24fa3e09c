#pragma once
// What an object looks like: a mesh description for the backend and its own material instance.
#include <map>
#include <string>
#include <string_view>

#include "engine/math.hpp"
#include "engine/visible.hpp"
#include "platform/texture.hpp"

namespace cruscotto {

// A primitive or procedural mesh, described for the renderer backend: "box", "cylinder",
// "plane", "ring", "gear", "needle", "quad", ... with named dimensions. Fixed once the scene is
// loaded: the renderer keeps the geometry it built for it.
struct MeshShape {
    std::string primitive;
    std::map<std::string, float, std::less<>> params;
    float param(std::string_view key, float fallback) const {
        auto it = params.find(key);
        return it == params.end() ? fallback : it->second;
    }
};

// The fields that are drawn are Visible: a new value draws the next frame.
struct Material {
    Visible<Color> color = colors::white;
    Visible<TextureRef> mainTexture;
    std::map<std::string, TextureRef, std::less<>>
        slots;  // named texture slots other than "_MainTex"
    Visible<bool> transparent = false;
    // Shows its colour without the scene's lighting (lit segments, needles).
    Visible<bool> unlit = false;
};

class Renderer {
public:
    MeshShape mesh;
    // Each renderer owns its material instance: recolouring one object never changes another.
    Material material;

    // "_MainTex" is the main texture; other names are kept for the backend.
    void setTexture(std::string_view slot, TextureRef texture);
    TextureRef texture(std::string_view slot) const;
};

}  // namespace cruscotto
