#pragma once
// The renderer's GL programs, with their uniform locations looked up once: two for meshes (a
// static mesh drawn with its object's transform, colour and lighting, with a picture or without)
// and one for text and interface quads (vertices already placed, a grey atlas as coverage).
#include <string>

namespace cruscotto {

// uObject holds an object's rows, as eight vec4: the model-view-projection matrix (columns 0-3),
// the normal matrix (columns 4-6, with the unlit flag in the w of 4) and the colour (7). In both
// programs uMirror scales the clip-space x: 1, or -1 to draw the picture mirrored.
struct MeshProgram {
    unsigned id = 0;
    int object = -1, ambient = -1, lightDirection = -1, lightColor = -1, texture = -1, mirror = -1;
    static constexpr int objectRows = 8;
};

struct TextProgram {
    unsigned id = 0;
    int matrix = -1, atlas = -1, mirror = -1;
};

class GlShaders {
public:
    // Compiles both for the current context (GLSL 3.30 core, or 3.00 es); error() says why one
    // did not build.
    explicit GlShaders(bool gles);
    ~GlShaders();
    GlShaders(const GlShaders&) = delete;
    GlShaders& operator=(const GlShaders&) = delete;

    const MeshProgram& mesh() const { return mesh_; }
    // The same for a mesh without a picture (no uTex): its colour alone.
    const MeshProgram& plainMesh() const { return plainMesh_; }
    const TextProgram& text() const { return text_; }
    const std::string& error() const { return error_; }

private:
    MeshProgram mesh_, plainMesh_;
    TextProgram text_;
    std::string error_;
};

}  // namespace cruscotto
