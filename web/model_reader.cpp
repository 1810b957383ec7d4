// The browser edition's model reader, a module of its own that the page
// loads only when a model is opened (as the desktop reads in a process of
// its own): a model file's bytes, with the other files the user gave
// beside it, into the model library's triangles (model_internal.h's Source),
// which the page hands to the picture's module. OBJ with its MTL through
// tinyobjloader, glTF 2.0 (.gltf with its .bin buffers, .glb) through
// tinygltf, STL and PLY through the small readers of stl_ply.cpp.
#include "model.h"
#include "model_internal.h"
#include "model_reader.h"
#include "mubo.h"

#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using model::Colours;
using model::Group;
using model::Source;
using model::Tri;

namespace {

std::map<std::string, std::vector<unsigned char>> files; // the user's files by name, without folders
std::vector<unsigned char> result;                        // the last model read, encoded
std::string error;

float clamp01(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; } // NaN -> 0

// A file that a model names beside it: only one the user gave, by its name
// alone (no folder, no hidden file).
const std::vector<unsigned char> *besideFile(const std::string &name, const std::string &kind)
{
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos || name.find('\\') != std::string::npos) {
        error = kind + " \"" + name + "\" is not a file beside the model";
        return nullptr;
    }
    auto it = files.find(name);
    if (it == files.end()) {
        error = kind + " \"" + name + "\" was not given with the model";
        return nullptr;
    }
    return &it->second;
}

// The MTL files an OBJ names, from the files given; one not given leaves
// the OBJ with the lattice's material, as on the desktop.
class GivenMaterials : public tinyobj::MaterialReader {
public:
    bool operator()(const std::string &name, std::vector<tinyobj::material_t> *materials,
                    std::map<std::string, int> *matMap, std::string *warn, std::string *err) override
    {
        const std::string keep = error;
        const std::vector<unsigned char> *bytes = besideFile(name, "material library");
        error = keep;
        if (!bytes) return false;
        std::istringstream in(std::string(bytes->begin(), bytes->end()));
        tinyobj::LoadMtl(matMap, materials, &in, warn, err);
        return true;
    }
};

// Assimp's split of a quadrilateral, which the desktop draws: from its
// concave corner if it has one (the corner whose two angles to the far
// diagonal add to more than half a turn), else from its first.
int quadStart(const double p[4][3])
{
    for (int i = 0; i < 4; ++i) {
        float left[3], diag[3], right[3];
        for (int r = 0; r < 3; ++r) {
            left[r] = float(p[(i + 3) % 4][r]) - float(p[i][r]);
            diag[r] = float(p[(i + 2) % 4][r]) - float(p[i][r]);
            right[r] = float(p[(i + 1) % 4][r]) - float(p[i][r]);
        }
        auto unit = [](float *v) {
            const float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            if (l > 0.0f)
                for (int r = 0; r < 3; ++r) v[r] /= l;
        };
        unit(left);
        unit(diag);
        unit(right);
        const float a = std::acos(left[0] * diag[0] + left[1] * diag[1] + left[2] * diag[2]) +
                        std::acos(right[0] * diag[0] + right[1] * diag[1] + right[2] * diag[2]);
        if (a > 3.14159265358979323846f) return i;
    }
    return 0;
}

bool readObj(const std::vector<unsigned char> &bytes, Source &src)
{
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    GivenMaterials mtl;
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, &mtl, false)) {
        error = err.empty() ? "not an OBJ file" : err.substr(0, err.find('\n'));
        return false;
    }
    Colours lattice;
    muboGetObjectMaterial(lattice.specular, lattice.ambDiff);
    // One group per material in the order they are first drawn; the faces
    // without one share the lattice's. Normals are made per object and material.
    std::map<int, std::size_t> groupOf;
    auto groupFor = [&](int material, bool hasUV) -> Group & {
        const int key = (material >= 0 && std::size_t(material) < materials.size() ? material : -1) * 2 + hasUV;
        auto it = groupOf.find(key);
        if (it != groupOf.end()) return src.groups[it->second];
        Group g;
        g.colours = lattice;
        if (key >= 0) {
            const tinyobj::material_t &m = materials[std::size_t(material)];
            for (int i = 0; i < 3; ++i) {
                g.colours.ambDiff[i] = clamp01(float(m.diffuse[i]));
                g.colours.specular[i] = clamp01(float(m.specular[i]));
            }
            g.colours.ambDiff[3] = g.colours.specular[3] = 1.0f;
        }
        g.hasUV = hasUV;
        groupOf.emplace(key, src.groups.size());
        src.groups.push_back(std::move(g));
        return src.groups.back();
    };
    std::size_t corners = 0;
    for (const tinyobj::shape_t &shape : shapes) corners += shape.mesh.indices.size();
    if (corners > 3 * std::size_t(MODEL_MAX_TRIANGLES)) {
        error = "too large: more than " + std::to_string(MODEL_MAX_TRIANGLES) + " triangles";
        return false;
    }
    for (const tinyobj::shape_t &shape : shapes) {
        std::vector<int> order;                     // the shape's materials, in their first face's order
        std::map<int, std::vector<Tri>> trisOf;     // by material
        std::map<int, bool> uvOf;
        std::size_t at = 0;
        for (std::size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f) {
            const int n = shape.mesh.num_face_vertices[f];
            const int material = f < shape.mesh.material_ids.size() ? shape.mesh.material_ids[f] : -1;
            if (at + std::size_t(n) > shape.mesh.indices.size()) break;
            const tinyobj::index_t *idx = &shape.mesh.indices[at];
            at += std::size_t(n);
            if (n < 3) continue; // points and lines draw nothing
            // A face naming a corner the file lacks is left out, as Assimp leaves it.
            bool named = true;
            for (int k = 0; k < n; ++k) {
                const tinyobj::index_t &i = idx[k];
                named = named && i.vertex_index >= 0 && 3 * std::size_t(i.vertex_index) + 2 < attrib.vertices.size() &&
                        (i.normal_index < 0 || 3 * std::size_t(i.normal_index) + 2 < attrib.normals.size()) &&
                        (i.texcoord_index < 0 || 2 * std::size_t(i.texcoord_index) + 1 < attrib.texcoords.size());
            }
            if (!named) continue;
            if (!trisOf.count(material)) {
                order.push_back(material);
                uvOf[material] = idx[0].texcoord_index >= 0;
            }
            std::vector<Tri> &tris = trisOf[material];
            auto corner = [&](int k, double p[3], double nrm[3], float uv[2], bool &hasN, bool &hasUV) {
                const tinyobj::index_t &i = idx[k];
                for (int r = 0; r < 3; ++r) p[r] = attrib.vertices[3 * std::size_t(i.vertex_index) + r];
                hasN = i.normal_index >= 0;
                if (hasN)
                    for (int r = 0; r < 3; ++r) nrm[r] = attrib.normals[3 * std::size_t(i.normal_index) + r];
                hasUV = i.texcoord_index >= 0;
                if (hasUV)
                    for (int r = 0; r < 2; ++r) uv[r] = attrib.texcoords[2 * std::size_t(i.texcoord_index) + r];
            };
            std::vector<int> fan;
            if (n == 4) {
                double p[4][3], unused[3];
                float uvUnused[2];
                bool a, b;
                for (int k = 0; k < 4; ++k) corner(k, p[k], unused, uvUnused, a, b);
                const int s = quadStart(p);
                fan = {s, (s + 1) % 4, (s + 2) % 4, s, (s + 2) % 4, (s + 3) % 4};
            } else {
                for (int k = 1; k + 1 < n; ++k) fan.insert(fan.end(), {0, k, k + 1});
            }
            for (std::size_t t = 0; t < fan.size(); t += 3) {
                double p[3][3], nrm[3][3];
                float uv[3][2];
                const double *normals[3] = {nullptr, nullptr, nullptr};
                const float *uvs[3] = {nullptr, nullptr, nullptr};
                for (int k = 0; k < 3; ++k) {
                    bool hasN = false, hasUV = false;
                    corner(fan[t + std::size_t(k)], p[k], nrm[k], uv[k], hasN, hasUV);
                    if (hasN) normals[k] = nrm[k];
                    if (hasUV && uvOf[material]) uvs[k] = uv[k];
                }
                Tri tri;
                if (model::makeTri(p, normals, uvs, tri)) tris.push_back(tri);
            }
        }
        for (int material : order) model::addTris(trisOf[material], groupFor(material, uvOf[material]), src);
    }
    return true;
}

} // namespace

extern "C" {

// A file given with the model (its MTL, its buffers), by its name alone.
EMSCRIPTEN_KEEPALIVE void readerAddFile(const char *name, const unsigned char *data, int size)
{
    files[name] = std::vector<unsigned char>(data, data + size);
}

// Reads the given file `name` as a model: 1 with the model in
// readerResult(), 0 with one line in readerError(). The files given are
// forgotten afterwards.
EMSCRIPTEN_KEEPALIVE int readerRead(const char *name)
{
    result.clear();
    error.clear();
    Source src;
    for (int r = 0; r < 3; ++r) {
        src.min[r] = HUGE_VAL;
        src.max[r] = -HUGE_VAL;
    }
    const std::string n(name);
    const std::string ending = n.substr(n.rfind('.') == std::string::npos ? n.size() : n.rfind('.') + 1);
    std::string lower = ending;
    for (char &c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    const std::vector<unsigned char> *bytes = besideFile(n, "model");
    bool ok = false;
    if (!bytes) ok = false;
    else if (bytes->size() > std::size_t(MODEL_MAX_FILE_BYTES)) error = "too large: more than 64 MiB";
    else if (lower == "obj") ok = readObj(*bytes, src);
    else if (lower == "stl") ok = readStl(*bytes, src, error);
    else if (lower == "ply") ok = readPly(*bytes, src, error);
    else if (lower == "gltf" || lower == "glb") ok = readGltf(n, *bytes, lower == "glb", besideFile, src, error);
    else error = std::string("not a model file (the name must end in .obj, .gltf, .glb, .stl or .ply)");
    files.clear();
    if (ok && src.triangles == 0) {
        error = "it has no triangles";
        ok = false;
    }
    if (!ok) return 0;
    model::encodeSource(src, result);
    return 1;
}
EMSCRIPTEN_KEEPALIVE const unsigned char *readerResult(void) { return result.data(); }
EMSCRIPTEN_KEEPALIVE int readerResultSize(void) { return int(result.size()); }
EMSCRIPTEN_KEEPALIVE const char *readerError(void) { return error.c_str(); }

} // extern "C"
