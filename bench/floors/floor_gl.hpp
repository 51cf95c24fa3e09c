/*
 * Opens a window with a current OpenGL 3.3 core context, then draws one textured unit square
 * stretched to any pixel rectangle. The window type comes first: callers check that it succeeded,
 * then build the rectangle, whose constructor uploads vertices, indices and a generated picture to
 * the current context. Each draw only sets uniforms and binds what was uploaded. The rectangle
 * must be destroyed before the window, because its destructor still makes GL calls.
 */
#pragma once
// What the drawing floors share: the window and context the dashboard asks for, and a textured
// rectangle drawn with the dashboard's own mesh shader (a mipmapped picture, sampled as the
// renderer samples its textures), placed in pixels.
#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/view/mat4.hpp"
#include "engine/view/mesh_geometry.hpp"
#include "platform/gl/gl_shaders.hpp"
#include "platform/gl/mip_chain.hpp"

namespace cruscotto::floors {

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // The size asked for at first; once the context exists, the drawable size in pixels. Later
    // resizes do not update it.
    int width = 1280, height = 720;

    Window() {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return;
        // SDL reads these attributes when it creates the window and context, so they must be set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
        if (!window) return;
        context = SDL_GL_CreateContext(window);
        if (!context) return;
        SDL_GL_MakeCurrent(window, context);
        SDL_GL_SetSwapInterval(1);
        SDL_GL_GetDrawableSize(window, &width, &height);
    }
    // Runs after a constructor that stopped early too, hence the null checks; the context goes
    // before its window.
    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    // The context is created last, so non-null means that SDL and the window succeeded as well.
    bool ok() const { return context != nullptr; }
    // False once the window was closed.
    bool pump() {
        bool running = true;
        // Drains the whole queue, and &= keeps a quit from being overwritten by later events. The
        // flag is local, so callers must stop at the first false.
        for (SDL_Event e; SDL_PollEvent(&e);) running &= e.type != SDL_QUIT;
        return running;
    }
};

class TexturedRectangle {
public:
    explicit TexturedRectangle(int textureSide) : shaders_(false) {
        if (!shaders_.error().empty())
            std::fprintf(stderr, "floor: %s\n", shaders_.error().c_str());
        // Position, normal facing +z, then texture coordinates. Sides of length 1 let draw() use
        // the wanted width and height directly as scale factors.
        const MeshVertex quad[4] = {{0, 0, 0, 0, 0, 1, 0, 0},
                                    {1, 0, 0, 0, 0, 1, 1, 0},
                                    {1, 1, 0, 0, 0, 1, 1, 1},
                                    {0, 1, 0, 0, 0, 1, 0, 1}};
        const std::uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &ibo_);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        // The vertex array records this binding, so it must be bound here; draw() then needs to
        // bind only the vertex array.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
        const int floats[3] = {3, 3, 2};
        // The step adds floats[i] before raising i, giving offsets of 0, 3 and 6 floats, or 0, 12
        // and 24 bytes. This must match the layout of MeshVertex.
        for (int i = 0, offset = 0; i < 3; offset += floats[i], ++i) {
            glEnableVertexAttribArray(GLuint(i));
            glVertexAttribPointer(GLuint(i), floats[i], GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                                  reinterpret_cast<void*>(std::size_t(offset) * sizeof(float)));
        }
        glBindVertexArray(0);
        // A soft two-colour pattern, as a dashboard's pictures are.
        std::vector<std::uint8_t> pixels(std::size_t(textureSide) * textureSide * 4);
        for (int y = 0; y < textureSide; ++y)
            for (int x = 0; x < textureSide; ++x) {
                std::uint8_t* p = &pixels[(std::size_t(y) * textureSide + x) * 4];
                // Stays within a byte: with a side of 256, x = 255 gives 40 + 159 = 199.
                p[0] = std::uint8_t(40 + x * 160 / textureSide);
                p[1] = std::uint8_t(60 + y * 120 / textureSide);
                // Squares of 32 texels alternate: x = 32, y = 0 gives 150, while x = 32, y = 32
                // gives 110.
                p[2] = std::uint8_t((x ^ y) & 32 ? 150 : 110);
                p[3] = 255;
            }
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, textureSide, textureSide, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
        // Level 0 is uploaded above, so the increment puts the chain's first entry at level 1. The
        // mipmapped filter below needs the levels complete.
        int level = 0;
        for (const MipLevel& m : mipChain(pixels.data(), textureSide, textureSide, 4))
            glTexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, m.width, m.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, m.pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    ~TexturedRectangle() {
        glDeleteTextures(1, &texture_);
        glDeleteBuffers(1, &vbo_);
        glDeleteBuffers(1, &ibo_);
        glDeleteVertexArrays(1, &vao_);
    }
    // A copy would delete the same GL names twice.
    TexturedRectangle(const TexturedRectangle&) = delete;
    TexturedRectangle& operator=(const TexturedRectangle&) = delete;

    // The rectangle from (x0, y0) to (x1, y1) in pixels, origin bottom left, on a screen of
    // width x height, lit as an unlit part of the dashboard is.
    void draw(float x0, float y0, float x1, float y1, int width, int height) {
        const MeshProgram& p = shaders_.mesh();
        // Applied right to left: scale, move, project. With x0 = 100 and x1 = 300, the right edge
        // goes from 1 to 200, then to 300.
        Mat4 place = Mat4::ortho(float(width), float(height)) * Mat4::translation({x0, y0, 0}) *
                     Mat4::scaling({x1 - x0, y1 - y0, 1});
        // Rows of four floats: the placement fills rows 0 to 3, the normal matrix has its diagonal
        // in rows 4 to 6, and row 7 is all ones.
        float object[MeshProgram::objectRows * 4] = {};
        for (int i = 0; i < 16; ++i) object[i] = place.m[i];
        object[16] = object[21] = object[26] = 1;  // the normal matrix
        object[19] = 1;                            // unlit
        object[28] = object[29] = object[30] = object[31] = 1;
        // The uniform calls below write to the program in use, so this comes first.
        glUseProgram(p.id);
        glUniform3f(p.ambient, 1, 1, 1);
        glUniform3f(p.lightDirection, 0, 0, 1);
        glUniform3f(p.lightColor, 0.5f, 0.5f, 0.5f);
        glUniform1i(p.texture, 0);
        glUniform4fv(p.object, MeshProgram::objectRows, object);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glBindVertexArray(vao_);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
        glBindVertexArray(0);
    }

private:
    GlShaders shaders_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, texture_ = 0;
};

}  // namespace cruscotto::floors
