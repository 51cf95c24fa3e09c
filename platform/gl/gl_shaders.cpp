#include "platform/gl/gl_shaders.hpp"

#include <epoxy/gl.h>

#include <utility>

namespace cruscotto {

namespace {

// Lighting per vertex: the fragments, which the software rasteriser pays for by the million,
// only sample and multiply. Pictures keep their rows top to bottom; meshes have v = 0 at the
// bottom.
const char* meshVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform vec4 uObject[8];
uniform vec3 uAmbient;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform float uMirror;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = mat4(uObject[0], uObject[1], uObject[2], uObject[3]) * vec4(aPos, 1.0);
    gl_Position.x *= uMirror;
    vec3 n = normalize(mat3(uObject[4].xyz, uObject[5].xyz, uObject[6].xyz) * aNormal);
    vec3 lit = uAmbient * 0.62 + uLightColor * max(dot(n, uLightDir), 0.0);
    vec3 unlit = mix(vec3(1.0), uAmbient, 0.35);
    vColor = vec4(uObject[7].rgb * mix(lit, unlit, uObject[4].w), uObject[7].a);
    vUv = vec2(aUv.x, 1.0 - aUv.y);
}
)";

const char* meshFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUv) * vColor;
}
)";

// The same for a mesh without a picture: sampling a white texel would change nothing but the
// cost, which the software rasteriser pays for every fragment.
const char* plainFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

const char* textVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
uniform float uMirror;
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = uMatrix * vec4(aPos, 1.0);
    gl_Position.x *= uMirror;
    vUv = aUv;
    vColor = aColor;
}
)";

// The atlas's red channel is coverage and scales only alpha: coverage 0.5 with alpha 0.8 gives
// 0.4, so smooth edges need blending on.
const char* textFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

unsigned compile(GLenum kind, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    // A shader that fails to compile makes the link fail too; keeping the earlier log preserves
    // the cause.
    if (!ok && error.empty()) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = log;
    }
    return s;
}

unsigned link(const std::string& header, const char* vs, const char* fs, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, header + vs, error);
    GLuint f = compile(GL_FRAGMENT_SHADER, header + fs, error);
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok && error.empty()) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = log;
    }
    // An attached shader is only marked here; GL frees it along with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

}  // namespace

GlShaders::GlShaders(bool gles) {
    const std::string header =
        // highp, as desktop GL computes: an ES driver takes mediump (and the fragment shader's
        // default lowp for samplers) at its word, and half precision is too coarse for where a
        // glyph lies in a 2048-texel atlas or for a smooth shade.
        gles ? "#version 300 es\nprecision highp float;\nprecision highp sampler2D;\n"
             : "#version 330 core\n";
    for (auto [program, fragment] :
         {std::pair{&mesh_, meshFragment}, {&plainMesh_, plainFragment}}) {
        MeshProgram& p = *program;
        p.id = link(header, meshVertex, fragment, error_);
        p.object = glGetUniformLocation(p.id, "uObject");
        p.ambient = glGetUniformLocation(p.id, "uAmbient");
        p.lightDirection = glGetUniformLocation(p.id, "uLightDir");
        p.lightColor = glGetUniformLocation(p.id, "uLightColor");
        p.texture = glGetUniformLocation(p.id, "uTex");
        p.mirror = glGetUniformLocation(p.id, "uMirror");
    }
    text_.id = link(header, textVertex, textFragment, error_);
    text_.matrix = glGetUniformLocation(text_.id, "uMatrix");
    text_.atlas = glGetUniformLocation(text_.id, "uAtlas");
    text_.mirror = glGetUniformLocation(text_.id, "uMirror");
}

GlShaders::~GlShaders() {
    glDeleteProgram(mesh_.id);
    glDeleteProgram(plainMesh_.id);
    glDeleteProgram(text_.id);
}

}  // namespace cruscotto
