// The scene through OpenGL ES 3.0: mubo's shapes as arrays, computed by tarv
// per picture, lit by the fixed pipeline's arithmetic in GLSL ES 3.00.
#include "gles.h"

#include "camera.h"
#include "clock_faces.h"
#include "glu_arith.h"
#include "model.h"
#include "motion.h"
#include "mubo.h"
#include "overlay.h"
#include "probe_panel.h"
#include "tarv.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Mesa's order for the vertex: arrays/lighting_program.cpp's operations one
// by one, with the fixed pipeline's state as uniforms and the colour
// clamped as the compatibility profile clamps a vertex colour.
const char *const vertexSource = R"(#version 300 es
precision highp float;
layout(location = 0) in vec4 vertex;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 ambient;
layout(location = 3) in vec4 diffuse;
layout(location = 4) in vec4 specular;
layout(location = 5) in vec4 multiTexCoord;
uniform mat4 modelViewProjection;
uniform mat4 modelView;
uniform mat4 modelViewInverse;
uniform vec4 lightModelAmbient;
uniform vec4 emission;
uniform vec4 lightPosition;
uniform vec4 lightAmbient;
uniform vec4 lightDiffuse;
uniform vec4 lightSpecular;
uniform float shininess;
out vec4 frontColor;
out vec4 texCoord;
out float fogFragCoord;
void main()
{
    gl_Position = modelViewProjection * vertex;
    vec4 eye = modelView * vertex;
    mat4 inv = modelViewInverse;
    vec3 n = vec3(dot(normal, inv[0].xyz), dot(normal, inv[1].xyz), dot(normal, inv[2].xyz));
    vec3 colour = lightModelAmbient.rgb * ambient.rgb + emission.rgb;
    vec4 toLight = lightPosition - eye;
    toLight = toLight * inversesqrt(dot(toLight.xyz, toLight.xyz));
    vec3 eyeHat = eye.xyz * inversesqrt(dot(eye.xyz, eye.xyz));
    vec3 halfway = toLight.xyz - eyeHat;
    halfway = halfway * inversesqrt(dot(halfway, halfway));
    float nl = dot(n, toLight.xyz);
    float nh = dot(n, halfway);
    float litY, litZ;
    if (shininess == 0.0) {
        litY = max(0.0, nl);
        litZ = 0.0 < nl ? 1.0 : 0.0;
    } else {
        litY = max(nl, 0.0);
        float p = pow(max(nh, 0.0), max(min(shininess, 128.0), -128.0));
        litZ = 0.0 >= nl ? 0.0 : p;
    }
    colour = lightAmbient.rgb * ambient.rgb + colour;
    colour = litY * (lightDiffuse.rgb * diffuse.rgb) + colour;
    colour = litZ * (lightSpecular.rgb * specular.rgb) + colour;
    frontColor = clamp(vec4(colour, diffuse.a), 0.0, 1.0);
    texCoord = multiTexCoord;
    fogFragCoord = abs(eye.z);
}
)";

const char *const fragmentHeader = "#version 300 es\nprecision highp float;\n";
const char *const fragmentSource = R"(
uniform float fogScale; // density / ln 2, as OpenGL keeps it
uniform vec4 fogColour;
// highp: a fragment shader's sampler is lowp unless it says otherwise, and a
// driver that honours that (Mesa under ANGLE's GLES back end) returns the
// texel in half precision, a level off the desktop's in 3 % of the pixels.
uniform highp sampler2D image;
in vec4 frontColor;
in vec4 texCoord;
in float fogFragCoord;
out vec4 fragColour;
void main()
{
    vec4 colour = frontColor;
#if TEXTURE
    colour = textureProj(image, texCoord) * colour;
#endif
#if FOG
    float f = clamp(exp2(-(fogFragCoord * fogScale)), 0.0, 1.0);
    colour.rgb = fogColour.rgb * (1.0 - f) + colour.rgb * f;
#endif
    fragColour = colour;
}
)";

enum Slot { positionSlot, normalSlot, ambientSlot, diffuseSlot, specularSlot, texCoordSlot, slotCount };

struct Program {
    GLuint id = 0;
    GLint mvp = -1, mv = -1, mvInverse = -1, shininess = -1, fogScale = -1;
};
Program programs[2][2]; // by fog and texture
// The probe's unlit pass: no lamp and a white ambient light, so that a
// fragment is its ambient material colour (probe.cpp's pass).
Program probeProgram;

// mubo's fixed state (mubo.cpp's muboInit), and OpenGL's defaults for what
// it leaves alone: light 0 white with no ambient part, no emission.
const GLfloat lightModelAmbient[4] = {0.6f, 0.6f, 0.6f, 1.0f};
const GLfloat fogColour[4] = {0.6f, 0.6f, 0.6f, 1.0f};
const GLfloat fogDensity = 0.04f;
const GLfloat lightPosition[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const GLfloat lightAmbient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const GLfloat lightWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat noEmission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const GLfloat objectShininess = 50.0f;
const GLfloat groundShininess = 0.0f;

GLuint textures[2]; // the object's and the ground's
GLuint buffers[slotCount + 1]; // the attributes and the index list

struct Mesh {
    std::vector<GLfloat> pos, nrm, uv;
    GLsizei vertices = 0;
    GLenum mode = GL_TRIANGLES;
    std::vector<GLuint> indices; // the runs, parted by the fixed restart index
    GLfloat lastUV[2] = {0, 0};
    std::vector<GLdouble> outPos;
    std::vector<GLfloat> pos32, outNrm, amb, diff, spec;
};

struct Builder {
    Mesh &m;
    GLfloat normal[3] = {0, 0, 1};
    GLfloat st[2] = {0, 0};
    bool hasUV = false;
    bool first = true;
};

void onBegin(void *u, unsigned mode)
{
    Builder &b = *static_cast<Builder *>(u);
    // Every shape of mubo keeps to one mode; a polygon of mubo's is a triangle.
    b.m.mode = mode == GL_TRIANGLE_STRIP ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
    if (!b.first && b.m.mode == GL_TRIANGLE_STRIP) b.m.indices.push_back(0xFFFFFFFFu);
    b.first = false;
}
void onNormal(void *u, const float *n)
{
    Builder &b = *static_cast<Builder *>(u);
    for (int i = 0; i < 3; ++i) b.normal[i] = n[i];
}
void onTexCoord(void *u, float s, float t)
{
    Builder &b = *static_cast<Builder *>(u);
    b.st[0] = s;
    b.st[1] = t;
    b.hasUV = true;
}
void onVertex(void *u, const float *v)
{
    Builder &b = *static_cast<Builder *>(u);
    b.m.pos.insert(b.m.pos.end(), v, v + 3);
    b.m.nrm.insert(b.m.nrm.end(), b.normal, b.normal + 3);
    b.m.uv.insert(b.m.uv.end(), b.st, b.st + 2);
    b.m.indices.push_back(GLuint(b.m.vertices));
    ++b.m.vertices;
}
// A polygon goes to the rasteriser as Mesa hands it on: each triangle
// begins at its second vertex, so that the first comes last.
void onEnd(void *u)
{
    Builder &b = *static_cast<Builder *>(u);
    if (b.m.mode != GL_TRIANGLES) return;
    GLuint *t = &b.m.indices[b.m.indices.size() - 3];
    const GLuint first = t[0];
    t[0] = t[1];
    t[1] = t[2];
    t[2] = first;
}

Mesh buildMesh(void (*emit)(const muboMeshSink *))
{
    Mesh m;
    Builder b{m};
    const muboMeshSink sink{&b, onBegin, onNormal, onTexCoord, onVertex, onEnd};
    emit(&sink);
    if (!b.hasUV) m.uv.clear();
    if (!m.uv.empty()) {
        m.lastUV[0] = m.uv[m.uv.size() - 2];
        m.lastUV[1] = m.uv[m.uv.size() - 1];
    }
    const std::size_t n = std::size_t(m.vertices);
    m.outPos.resize(4 * n);
    m.pos32.resize(4 * n);
    m.outNrm.resize(3 * n);
    m.amb.resize(4 * n);
    m.diff.resize(4 * n);
    m.spec.resize(4 * n);
    return m;
}

Mesh ground, sphere;
std::map<int, Mesh> lattices; // by detail
// The texture coordinate the last drawn vertex left, for a shape without
// its own (the sphere), as the fixed pipeline keeps it.
GLfloat currentUV[2] = {0, 0};

bool compile(GLenum kind, const std::vector<const char *> &parts, GLuint &out, std::string &why)
{
    out = glCreateShader(kind);
    glShaderSource(out, GLsizei(parts.size()), parts.data(), nullptr);
    glCompileShader(out);
    GLint ok = 0;
    glGetShaderiv(out, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    char log[512] = "";
    glGetShaderInfoLog(out, sizeof log, nullptr, log);
    why = std::string(kind == GL_VERTEX_SHADER ? "the vertex" : "the fragment") + " program does not compile: " + log;
    return false;
}

bool makeProgram(bool fog, bool texture, Program &p, std::string &why)
{
    const std::string defines = std::string("#define FOG ") + (fog ? "1" : "0") + "\n#define TEXTURE " +
                                (texture ? "1" : "0") + "\n";
    GLuint vs = 0, fs = 0;
    if (!compile(GL_VERTEX_SHADER, {vertexSource}, vs, why) ||
        !compile(GL_FRAGMENT_SHADER, {fragmentHeader, defines.c_str(), fragmentSource}, fs, why))
        return false;
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glLinkProgram(p.id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        why = "the lighting program does not link";
        return false;
    }
    glUseProgram(p.id);
    auto at = [&](const char *name) { return glGetUniformLocation(p.id, name); };
    p.mvp = at("modelViewProjection");
    p.mv = at("modelView");
    p.mvInverse = at("modelViewInverse");
    p.shininess = at("shininess");
    p.fogScale = at("fogScale");
    glUniform4fv(at("lightModelAmbient"), 1, lightModelAmbient);
    glUniform4fv(at("emission"), 1, noEmission);
    glUniform4fv(at("lightPosition"), 1, lightPosition);
    glUniform4fv(at("lightAmbient"), 1, lightAmbient);
    glUniform4fv(at("lightDiffuse"), 1, lightWhite);
    glUniform4fv(at("lightSpecular"), 1, lightWhite);
    glUniform4fv(at("fogColour"), 1, fogColour);
    glUniform1i(at("image"), 0);
    // Fog density over ln 2, rounded to float as OpenGL keeps it for its fog.
    glUniform1f(p.fogScale, GLfloat(fogDensity * 1.44269504088896340736));
    return true;
}

// GLU's reduced images of a 128 x 128 RGB image: each texel of a level the
// rounded mean of the four below it, as gluBuild2DMipmaps makes them.
void uploadWithLevels(const unsigned char *image)
{
    std::vector<unsigned char> level(image, image + 128 * 128 * 3);
    int size = 128;
    for (int l = 0;; ++l) {
        std::vector<unsigned char> rgba(std::size_t(size * size * 4), 255);
        for (std::size_t p = 0; p < std::size_t(size * size); ++p)
            for (int c = 0; c < 3; ++c) rgba[4 * p + c] = level[3 * p + c];
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        if (size == 1) break;
        const int half = size / 2;
        std::vector<unsigned char> next(std::size_t(half * half * 3));
        for (int y = 0; y < half; ++y)
            for (int x = 0; x < half; ++x)
                for (int c = 0; c < 3; ++c) {
                    auto at = [&](int yy, int xx) { return int(level[std::size_t((yy * size + xx) * 3 + c)]); };
                    const int sum = at(2 * y, 2 * x) + at(2 * y, 2 * x + 1) + at(2 * y + 1, 2 * x) + at(2 * y + 1, 2 * x + 1);
                    next[std::size_t((y * half + x) * 3 + c)] = (unsigned char)((sum + 2) / 4);
                }
        level.swap(next);
        size = half;
    }
}

// new = a x b for 4x4 column-major float matrices, each element summed from
// the left (Mesa's matmul4).
void multiply(const GLfloat *a, const GLfloat *b, GLfloat *out)
{
    for (int i = 0; i < 4; ++i) {
        const GLfloat ai0 = a[i], ai1 = a[4 + i], ai2 = a[8 + i], ai3 = a[12 + i];
        for (int j = 0; j < 4; ++j)
            out[4 * j + i] = ai0 * b[4 * j] + ai1 * b[4 * j + 1] + ai2 * b[4 * j + 2] + ai3 * b[4 * j + 3];
    }
}

// glRotatef as Mesa builds it: in float, with its own shortcuts for the
// three axes.
void rotation(GLfloat angle, GLfloat x, GLfloat y, GLfloat z, GLfloat *m)
{
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    if (angle == 0.0f) return;
    const GLfloat s = std::sin(GLfloat(angle * M_PI / 180.0)), c = std::cos(GLfloat(angle * M_PI / 180.0));
    auto M = [&](int row, int col) -> GLfloat & { return m[col * 4 + row]; };
    if (x == 0.0f && y == 0.0f && z != 0.0f) {
        M(0, 0) = c;
        M(1, 1) = c;
        M(0, 1) = z < 0.0f ? s : -s;
        M(1, 0) = z < 0.0f ? -s : s;
        return;
    }
    if (x == 0.0f && y != 0.0f && z == 0.0f) {
        M(0, 0) = c;
        M(2, 2) = c;
        M(0, 2) = y < 0.0f ? -s : s;
        M(2, 0) = y < 0.0f ? s : -s;
        return;
    }
    if (x != 0.0f && y == 0.0f && z == 0.0f) {
        M(1, 1) = c;
        M(2, 2) = c;
        M(1, 2) = x < 0.0f ? s : -s;
        M(2, 1) = x < 0.0f ? -s : s;
        return;
    }
    const GLfloat mag = std::sqrt(x * x + y * y + z * z);
    if (mag <= 1.0e-4f) return;
    x /= mag;
    y /= mag;
    z /= mag;
    const GLfloat xx = x * x, yy = y * y, zz = z * z, xy = x * y, yz = y * z, zx = z * x;
    const GLfloat xs = x * s, ys = y * s, zs = z * s, one_c = 1.0f - c;
    M(0, 0) = (one_c * xx) + c;
    M(0, 1) = (one_c * xy) - zs;
    M(0, 2) = (one_c * zx) + ys;
    M(1, 0) = (one_c * xy) + zs;
    M(1, 1) = (one_c * yy) + c;
    M(1, 2) = (one_c * yz) - xs;
    M(2, 0) = (one_c * zx) - ys;
    M(2, 1) = (one_c * yz) + xs;
    M(2, 2) = (one_c * zz) + c;
}

const Program *program = nullptr;
GlesMatrices matrices;

void drawMesh(Mesh &m, GLfloat shininess, GLuint texture)
{
    if (m.vertices == 0 || !program) return;
    const std::size_t n = std::size_t(m.vertices);
    tarvTransformArrays(m.vertices, m.pos.data(), m.nrm.data(), m.outPos.data(), m.outNrm.data(), m.amb.data(),
                        m.diff.data(), m.spec.data());
    // The positions in float, as Mesa converts double arrays.
    for (std::size_t i = 0; i < 4 * n; ++i) m.pos32[i] = GLfloat(m.outPos[i]);
    glUniform1f(program->shininess, shininess);
    glBindTexture(GL_TEXTURE_2D, texture);
    auto feed = [&](Slot slot, int size, const std::vector<GLfloat> &data) {
        glBindBuffer(GL_ARRAY_BUFFER, buffers[slot]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(GLfloat)), data.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(slot);
        glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, 0, nullptr);
    };
    feed(positionSlot, 4, m.pos32);
    feed(normalSlot, 3, m.outNrm);
    feed(ambientSlot, 4, m.amb);
    feed(diffuseSlot, 4, m.diff);
    feed(specularSlot, 4, m.spec);
    if (!m.uv.empty()) {
        feed(texCoordSlot, 2, m.uv);
    } else {
        glDisableVertexAttribArray(texCoordSlot);
        glVertexAttrib4f(texCoordSlot, currentUV[0], currentUV[1], 0.0f, 1.0f);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[slotCount]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(GLuint)), m.indices.data(),
                 GL_STATIC_DRAW);
    glDrawElements(m.mode, GLsizei(m.indices.size()), GL_UNSIGNED_INT, nullptr);
    if (!m.uv.empty()) {
        currentUV[0] = m.lastUV[0];
        currentUV[1] = m.lastUV[1];
    }
}

void drawWorld()
{
    GLfloat specular[4], ambientAndDiffuse[4];
    muboGetWorldMaterial(specular, ambientAndDiffuse);
    tarvMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    tarvMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, ambientAndDiffuse);
    if (ground.vertices == 0) ground = buildMesh(muboEmitGround);
    drawMesh(ground, groundShininess, textures[1]);
}

// The open model's groups as meshes, made again whenever another split is drawn.
std::vector<Mesh> modelMeshes;
std::vector<modelMeshGroup> modelColours;
unsigned long modelSerial = 0;

// The model as arrays/ draws it: each material's colours, then its indexed
// triangles, with the object's shininess and texture.
void drawModel()
{
    if (modelMeshSerial() != modelSerial) {
        modelSerial = modelMeshSerial();
        modelMeshes.clear();
        modelColours.clear();
        for (int g = 0; g < modelMaterialCount(); ++g) {
            modelMeshGroup mg{};
            if (!modelGetMeshGroup(g, &mg)) break;
            Mesh m;
            const std::size_t n = std::size_t(mg.vertexCount);
            m.pos.assign(mg.positions, mg.positions + 3 * n);
            m.nrm.assign(mg.normals, mg.normals + 3 * n);
            if (mg.uvs) m.uv.assign(mg.uvs, mg.uvs + 2 * n);
            m.indices.assign(mg.indices, mg.indices + mg.indexCount);
            m.vertices = GLsizei(n);
            m.mode = GL_TRIANGLES;
            if (!m.uv.empty() && mg.indexCount) {
                m.lastUV[0] = m.uv[2 * mg.indices[mg.indexCount - 1]];
                m.lastUV[1] = m.uv[2 * mg.indices[mg.indexCount - 1] + 1];
            }
            m.outPos.resize(4 * n);
            m.pos32.resize(4 * n);
            m.outNrm.resize(3 * n);
            m.amb.resize(4 * n);
            m.diff.resize(4 * n);
            m.spec.resize(4 * n);
            modelMeshes.push_back(std::move(m));
            modelColours.push_back(mg);
        }
    }
    for (std::size_t g = 0; g < modelMeshes.size(); ++g) {
        tarvMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, modelColours[g].specular);
        tarvMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, modelColours[g].ambDiff);
        drawMesh(modelMeshes[g], objectShininess, textures[0]);
    }
}

void drawObject(const viewSettings &view)
{
    if (view.object == VIEW_MODEL && view.model && modelIsOpen()) {
        drawModel();
        return;
    }
    GLfloat specular[4], ambientAndDiffuse[4];
    muboGetObjectMaterial(specular, ambientAndDiffuse);
    tarvMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    tarvMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, ambientAndDiffuse);
    if (view.object == VIEW_SPHERE) {
        if (sphere.vertices == 0) sphere = buildMesh(muboEmitSphere);
        drawMesh(sphere, objectShininess, textures[0]);
        return;
    }
    auto it = lattices.find(view.detail);
    if (it == lattices.end()) {
        if (lattices.size() >= 5) lattices.clear();
        muboSetDetail(view.detail);
        it = lattices.emplace(view.detail, buildMesh(muboEmitLattice)).first;
    }
    drawMesh(it->second, objectShininess, textures[0]);
}

// The object of the view being painted, as a drawing function of mubo's,
// so that pictureInMotion sets the object's motion around it as it does
// around the desktop's.
const viewSettings *painted = nullptr;
void drawPaintedObject() { drawObject(*painted); }

// The moving frame where viewFramePlacement puts it for tarv (the frame at
// rest stays under the camera's translation), as picture/ draws it.
void placeMovingFrame(const viewSettings &view, double beta)
{
    viewPlacement placed;
    viewFramePlacement(&view, beta, &placed);
    tarvLoadIdentity();
    tarvTranslated(placed.translation[0], placed.translation[1], placed.translation[2]);
}

// The moving frame again, with every effect off, at the time the picture
// shows (the time loop may already have wound tarv's time back), blended
// faintly over the scene and hiding nothing behind it, as picture/ draws it.
void drawRestShape(const viewSettings &view)
{
    const double windTo = tarvGetLocalTime();
    tarvSetLocalTime(view.localTime);
    tarvSetSpeed(view.speed);
    tarvSetEffects(0);
    glEnable(GL_BLEND);
    glBlendColor(0.0f, 0.0f, 0.0f, 0.35f);
    glBlendFunc(GL_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA);
    glDepthMask(GL_FALSE);
    viewSettings shape = view;
    shape.effects = 0;
    placeMovingFrame(shape, view.speed);
    if (view.restFrame == VIEW_OBJECT_AT_REST)
        drawWorld();
    else
        drawObject(view);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    tarvSetEffects(view.effects);
    tarvSetLocalTime(windTo);
}

} // namespace

const GlesMatrices &glesCurrentMatrices() { return matrices; }

GlesMatrices glesMatrices(const viewSettings &view, int width, int height)
{
    GlesMatrices m{};
    // gluPerspective in double, handed to OpenGL as float.
    const double radians = CAMERA_FIELD_OF_VIEW / 2 * 3.14159265358979323846 / 180;
    const double sine = std::sin(radians), cotangent = std::cos(radians) / sine;
    const double aspect = double(width) / double(height), deltaZ = CAMERA_FAR - CAMERA_NEAR;
    m.projection[0] = GLfloat(cotangent / aspect);
    m.projection[5] = GLfloat(cotangent);
    m.projection[10] = GLfloat(-(CAMERA_FAR + CAMERA_NEAR) / deltaZ);
    m.projection[11] = -1.0f;
    m.projection[14] = GLfloat(-2 * CAMERA_NEAR * CAMERA_FAR / deltaZ);
    rotation(GLfloat(view.angle), GLfloat(view.rotAxis[0]), GLfloat(view.rotAxis[1]), GLfloat(view.rotAxis[2]),
             m.modelview);
    multiply(m.projection, m.modelview, m.modelviewProjection);
    // A rotation's inverse is its transpose, which is how Mesa inverts it.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) m.modelviewInverse[4 * c + r] = m.modelview[4 * r + c];
    return m;
}

bool glesInit(const unsigned char *objectImage, const unsigned char *groundImage, std::string &why)
{
    for (int fog = 0; fog < 2; ++fog)
        for (int texture = 0; texture < 2; ++texture)
            if (!makeProgram(fog, texture, programs[fog][texture], why)) return false;
    if (!makeProgram(false, false, probeProgram, why)) return false;
    const GLfloat none[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glUniform4fv(glGetUniformLocation(probeProgram.id, "lightModelAmbient"), 1, lightWhite);
    glUniform4fv(glGetUniformLocation(probeProgram.id, "lightDiffuse"), 1, none);
    glUniform4fv(glGetUniformLocation(probeProgram.id, "lightSpecular"), 1, none);
    glGenBuffers(slotCount + 1, buffers);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenTextures(2, textures);
    // Rows of the small levels (2 x 2 RGB) are not a multiple of four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const unsigned char *images[2] = {objectImage, groundImage};
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        if (images[i]) uploadWithLevels(images[i]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glEnable(GL_DEPTH_TEST);
    return true;
}

namespace {

// One picture of view into the part x .. x + width of the surface, the
// overlays' panels below `reservedTop` on the right (a half's label).
void paintOne(viewSettings *view, int x, int width, int height, float reservedTop = 0.0f)
{
    const bool texture = view->texture != 0;
    program = &programs[view->fog != 0][texture];
    glViewport(x, 0, width, height);
    glScissor(x, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(program->id);
    matrices = glesMatrices(*view, width, height);
    glUniformMatrix4fv(program->mvp, 1, GL_FALSE, matrices.modelviewProjection);
    glUniformMatrix4fv(program->mv, 1, GL_FALSE, matrices.modelview);
    glUniformMatrix4fv(program->mvInverse, 1, GL_FALSE, matrices.modelviewInverse);
    tarvSetDoppler(view->narrowDoppler ? 1 : 0);
    tarvSetEffects(view->effects);
    tarvSetLocalTime(view->localTime);
    tarvLoadIdentity();
    tarvTranslated(view->pos[0], view->pos[1], view->pos[2]);
    // The frame at rest at speed 0, the other at the view's speed
    // (muboDrawGeometry's order), the object with its own motion in either role.
    const bool objectRests = view->restFrame == VIEW_OBJECT_AT_REST;
    painted = view;
    const muboDrawProc object = pictureInMotion(*view, drawPaintedObject);
    tarvSetSpeed(0.0);
    if (objectRests) object();
    else drawWorld();
    tarvSetSpeed(view->speed);
    placeMovingFrame(*view, view->speed);
    if (objectRests) drawWorld();
    else object();
    if (view->loop && tarvGetLocalTime() > 100.0) tarvSetLocalTime(0.0);
    if (view->restShape) drawRestShape(*view);
    // The words and marks over the picture, picture/'s own, through text_gles.
    if (view->clocks) drawClocks(*view, reservedTop);
    if (view->probe) drawProbe(*view);
    drawOverlays(*view, reservedTop);
    view->localTime = tarvGetLocalTime();
}

} // namespace

// Compare: the view as set on the left half, the other view (viewCompared)
// on the right, each with the projection of its own half, as picture/ does.
void glesPaint(viewSettings *view, int width, int height)
{
    glEnable(GL_SCISSOR_TEST);
    if (view->compare == VIEW_COMPARE_OFF) {
        paintOne(view, 0, width, height);
        return;
    }
    viewSettings asSet = *view, other;
    asSet.compare = VIEW_COMPARE_OFF;
    viewCompared(view, &other);
    const int left = width / 2;
    const struct {
        viewSettings *settings;
        int x, width;
        const char *label;
        bool dividerRight;
    } halves[2] = {{&asSet, 0, left, viewCompareLabel(VIEW_COMPARE_OFF), true},
                   {&other, left, width - left, viewCompareLabel(view->compare), false}};
    for (const auto &h : halves) {
        const overlayBox label = compareLabelBox(*h.settings, h.width, height, h.label, h.dividerRight);
        paintOne(h.settings, h.x, h.width, height, label.y + label.h);
        drawCompareLabel(label, h.label);
    }
    glViewport(0, 0, width, height);
    // The divider over the seam, each bar filled as the rasteriser fills a
    // rectangle: the pixels whose centres it covers.
    compareDividerBar bars[2];
    compareDividerBars(left, 1.0, bars); // the canvas has a pixel for each of the page's
    for (const compareDividerBar &b : bars) {
        const int first = int(std::ceil(b.x - 0.5f)), end = int(std::ceil(b.x + b.w - 0.5f));
        glScissor(first, 0, end - first, height);
        glClearColor(b.rgba[0], b.rgba[1], b.rgba[2], b.rgba[3]);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    view->localTime = asSet.localTime;
}

namespace {

// The probe's framebuffer: a colour buffer and a depth texture at the
// picture's size, and a one-pixel one that the depth is copied into as the
// bits of its float (WebGL reads no depth buffer itself).
struct ProbeTarget {
    GLuint frame = 0, colour = 0, depth = 0, pixelFrame = 0, pixel = 0, reader = 0;
    GLint readerAt = -1;
    int width = 0, height = 0;
} probeTarget;

const char *const depthReaderVertex = R"(#version 300 es
void main()
{
    gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1), 0.0, 1.0);
}
)";
const char *const depthReaderFragment = R"(#version 300 es
precision highp float;
precision highp int;
uniform highp sampler2D depth;
uniform ivec2 at;
out vec4 bytes;
void main()
{
    uint b = floatBitsToUint(texelFetch(depth, at, 0).r);
    bytes = vec4(uvec4(b, b >> 8, b >> 16, b >> 24) & 255u) / 255.0;
}
)";

bool makeProbeTarget(int width, int height)
{
    ProbeTarget &t = probeTarget;
    if (!t.reader) {
        std::string why;
        GLuint vs = 0, fs = 0;
        if (!compile(GL_VERTEX_SHADER, {depthReaderVertex}, vs, why) ||
            !compile(GL_FRAGMENT_SHADER, {depthReaderFragment}, fs, why))
            return false;
        t.reader = glCreateProgram();
        glAttachShader(t.reader, vs);
        glAttachShader(t.reader, fs);
        glLinkProgram(t.reader);
        glDeleteShader(vs);
        glDeleteShader(fs);
        t.readerAt = glGetUniformLocation(t.reader, "at");
        glGenFramebuffers(1, &t.pixelFrame);
        glGenRenderbuffers(1, &t.pixel);
        glBindRenderbuffer(GL_RENDERBUFFER, t.pixel);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
        glBindFramebuffer(GL_FRAMEBUFFER, t.pixelFrame);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.pixel);
    }
    if (t.width != width || t.height != height) {
        if (t.frame) {
            glDeleteFramebuffers(1, &t.frame);
            glDeleteRenderbuffers(1, &t.colour);
            glDeleteTextures(1, &t.depth);
        }
        glGenFramebuffers(1, &t.frame);
        glGenRenderbuffers(1, &t.colour);
        glBindRenderbuffer(GL_RENDERBUFFER, t.colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        // 24 bits, as the desktop's depth buffer.
        glGenTextures(1, &t.depth);
        glBindTexture(GL_TEXTURE_2D, t.depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, t.frame);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colour);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, t.depth, 0);
        t.width = width;
        t.height = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, t.frame);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// The depth buffer's value at (x, y) as glReadPixels gives it in float on
// the desktop: the 24-bit number, found again from the float the sampler
// made of it, over 2^24 - 1 in double.
float depthAt(int x, int y)
{
    ProbeTarget &t = probeTarget;
    glBindFramebuffer(GL_FRAMEBUFFER, t.pixelFrame);
    glViewport(0, 0, 1, 1);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(t.reader);
    glUniform2i(t.readerAt, x, y);
    glBindTexture(GL_TEXTURE_2D, t.depth);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    unsigned char b[4] = {0, 0, 0, 0};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, b);
    glEnable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, t.frame);
    glViewport(0, 0, t.width, t.height);
    const std::uint32_t bits = b[0] | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    float sampled;
    std::memcpy(&sampled, &bits, sizeof sampled);
    const double levels = 16777215.0;
    const long guess = std::lround(double(sampled) * levels);
    // The sampler makes its float as the number times 1/(2^24 - 1) in float
    // (llvmpipe's unorm conversion), a step or two above the double quotient
    // near the far plane.
    for (long d : {0L, -1L, 1L, -2L, 2L, -3L, 3L}) {
        const long k = guess + d;
        if (float(float(k) * (1.0f / 16777215.0f)) == sampled) return float(double(k) * (1.0 / levels));
    }
    return sampled;
}

// The two frames as probe.cpp takes them: the moving one first, which wins a tie.
struct ProbeFrame {
    bool world;
    double beta;
};

void drawProbeFrame(const viewSettings &view, const ProbeFrame &f, double ct, unsigned effects)
{
    tarvSetLocalTime(ct);
    tarvSetSpeed(f.beta);
    tarvSetEffects(effects);
    placeMovingFrame(view, f.beta);
    if (f.world) {
        drawWorld();
    } else {
        painted = &view;
        pictureInMotion(view, drawPaintedObject)();
    }
}

void probeColourAt(const viewSettings &view, const ProbeFrame &f, double ct, unsigned effects, int x, int y, float *rgb)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawProbeFrame(view, f, ct, effects);
    unsigned char b[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, b);
    for (int i = 0; i < 3; ++i) rgb[i] = float(b[i]) / 255.0f;
}

} // namespace

void glesProbeAt(const viewSettings *view, double ct, int width, int height, int x, int y, pictureProbe *out)
{
    *out = pictureProbe{};
    if (x < 0 || y < 0 || x >= width || y >= height || !makeProbeTarget(width, height)) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    const int glY = height - 1 - y;
    const bool objectRests = view->restFrame == VIEW_OBJECT_AT_REST;
    const ProbeFrame frames[2] = {{objectRests, view->speed}, {!objectRests, 0.0}};
    const double keptTime = tarvGetLocalTime(), keptSpeed = tarvGetSpeed();
    const unsigned keptEffects = tarvGetEffects();
    tarvSetDoppler(view->narrowDoppler ? 1 : 0);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    program = &probeProgram;
    glUseProgram(probeProgram.id);
    const GlesMatrices m = glesMatrices(*view, width, height);
    glUniformMatrix4fv(probeProgram.mvp, 1, GL_FALSE, m.modelviewProjection);
    glUniformMatrix4fv(probeProgram.mv, 1, GL_FALSE, m.modelview);
    glUniformMatrix4fv(probeProgram.mvInverse, 1, GL_FALSE, m.modelviewInverse);

    // The frame nearest the eye at the pixel.
    int hit = -1;
    float nearest = 1.0f;
    for (int i = 0; i < 2; ++i) {
        glClear(GL_DEPTH_BUFFER_BIT);
        drawProbeFrame(*view, frames[i], ct, view->effects);
        const float d = depthAt(x, glY);
        glUseProgram(probeProgram.id);
        if (d < nearest) {
            nearest = d;
            hit = i;
        }
    }
    if (hit >= 0) {
        const ProbeFrame &f = frames[hit];
        double model[16], projection[16];
        for (int i = 0; i < 16; ++i) {
            model[i] = m.modelview[i];
            projection[i] = m.projection[i];
        }
        const int viewport[4] = {0, 0, width, height};
        const double win[3] = {x + 0.5, glY + 0.5, nearest};
        double seen[3] = {0, 0, 0};
        gluArithUnProject(win, model, projection, viewport, seen);
        viewSettings at = *view;
        at.localTime = ct;
        if (!f.world && view->motion != VIEW_MOTION_UNIFORM)
            motionEventOfSeen(at, f.beta, seen, &out->event);
        else
            pictureEventOfSeen(&at, f.beta, seen, &out->event);
        out->what = f.world ? PROBE_GROUND : objectRests ? PROBE_REST : PROBE_MOVING;
        probeColourAt(*view, f, ct, view->effects & (TARV_CONTRACTION | TARV_LIGHT_DELAY), x, glY, out->restColour);
        probeColourAt(*view, f, ct, view->effects, x, glY, out->seenColour);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    program = nullptr;
    tarvSetEffects(keptEffects);
    tarvSetSpeed(keptSpeed);
    tarvSetLocalTime(keptTime);
}
