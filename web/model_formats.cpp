// STL and PLY, read by small readers of their own (neither format has a
// parser packaged for the browser's build), and glTF 2.0 through tinygltf:
// each into the model library's triangles, the normals the file gives used
// and the rest made as the desktop makes them (model_internal.h).
#include "model_reader.h"

#include "model.h"
#include "mubo.h"

// (its writer names std::ofstream even without a file system)
#include <fstream>
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#define TINYGLTF_NO_FS
#include <tiny_gltf.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>

using model::Colours;
using model::Group;
using model::Source;
using model::Tri;

namespace {

Colours latticeColours()
{
    Colours c;
    muboGetObjectMaterial(c.specular, c.ambDiff);
    return c;
}

// One mesh of triangles (corner positions, normals where given) with the
// lattice's material: STL and PLY have none.
struct Soup {
    std::vector<double> p, n; // 9 per triangle; n empty without normals
};
void addSoup(Soup &s, Source &src)
{
    std::vector<Tri> tris;
    const bool normals = !s.n.empty();
    for (std::size_t t = 0; t + 9 <= s.p.size(); t += 9) {
        double p[3][3];
        const double *n[3] = {nullptr, nullptr, nullptr};
        for (int k = 0; k < 3; ++k) {
            for (int r = 0; r < 3; ++r) p[k][r] = s.p[t + std::size_t(3 * k + r)];
            if (normals) n[k] = &s.n[t + std::size_t(3 * k)];
        }
        Tri tri;
        if (model::makeTri(p, n, nullptr, tri)) tris.push_back(tri);
    }
    if (tris.empty()) return;
    if (src.groups.empty()) {
        Group g;
        g.colours = latticeColours();
        src.groups.push_back(std::move(g));
    }
    model::addTris(tris, src.groups.front(), src);
}

std::string tooManyTriangles() { return "too large: more than " + std::to_string(MODEL_MAX_TRIANGLES) + " triangles"; }

template <class T> T readLE(const unsigned char *b)
{
    T v;
    std::memcpy(&v, b, sizeof v);
    return v;
}

} // namespace

// Binary STL: an 80-byte header, a count, 50 bytes a facet; anything else
// is read as ASCII ("facet normal ... vertex x y z ...").
bool readStl(const std::vector<unsigned char> &bytes, Source &src, std::string &error)
{
    Soup s;
    if (bytes.size() >= 84) {
        const std::uint32_t count = readLE<std::uint32_t>(&bytes[80]);
        if (std::uint64_t(count) * 50 + 84 == bytes.size()) {
            for (std::uint32_t f = 0; f < count; ++f) {
                const unsigned char *b = &bytes[84 + std::size_t(f) * 50];
                for (int k = 0; k < 3; ++k)
                    for (int r = 0; r < 3; ++r) {
                        s.p.push_back(readLE<float>(b + 12 + 12 * k + 4 * r));
                        s.n.push_back(readLE<float>(b + 4 * r));
                    }
            }
            addSoup(s, src);
            return true;
        }
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string word;
    if (!(in >> word) || word != "solid") {
        error = "not an STL file";
        return false;
    }
    double normal[3] = {0, 0, 0};
    while (in >> word) {
        if (word == "normal") {
            if (!(in >> normal[0] >> normal[1] >> normal[2])) break;
        } else if (word == "vertex") {
            double v[3];
            if (!(in >> v[0] >> v[1] >> v[2])) break;
            s.p.insert(s.p.end(), v, v + 3);
            s.n.insert(s.n.end(), normal, normal + 3);
        }
    }
    if (s.p.size() % 9) {
        error = "a facet of the STL file is cut short";
        return false;
    }
    addSoup(s, src);
    return true;
}

// PLY: the header's vertex and face elements (x, y, z, nx, ny, nz and
// vertex_indices, any other property skipped), ASCII or binary either way
// round; polygons as fans.
bool readPly(const std::vector<unsigned char> &bytes, Source &src, std::string &error)
{
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t end = text.find("end_header");
    if (text.compare(0, 3, "ply") != 0 || end == std::string::npos) {
        error = "not a PLY file";
        return false;
    }
    struct Property {
        std::string name, type, countType; // countType: a list's count
    };
    struct Element {
        std::string name;
        std::size_t count = 0;
        std::vector<Property> properties;
    };
    std::vector<Element> elements;
    std::string format;
    std::istringstream header(text.substr(0, end));
    for (std::string line; std::getline(header, line);) {
        std::istringstream l(line);
        std::string word;
        l >> word;
        if (word == "format") l >> format;
        else if (word == "element") {
            Element e;
            l >> e.name >> e.count;
            elements.push_back(e);
        } else if (word == "property" && !elements.empty()) {
            Property p;
            l >> p.type;
            if (p.type == "list") l >> p.countType >> p.type;
            l >> p.name;
            elements.back().properties.push_back(p);
        }
    }
    if (format != "ascii" && format != "binary_little_endian" && format != "binary_big_endian") {
        error = "the PLY format \"" + format + "\" is none of ascii, binary_little_endian and binary_big_endian";
        return false;
    }
    std::size_t at = text.find('\n', end);
    if (at == std::string::npos) at = text.size();
    else ++at;
    std::istringstream ascii(format == "ascii" ? text.substr(at) : std::string());
    const bool big = format == "binary_big_endian";
    bool ok = true;
    auto size = [](const std::string &t) -> std::size_t {
        if (t == "char" || t == "uchar" || t == "int8" || t == "uint8") return 1;
        if (t == "short" || t == "ushort" || t == "int16" || t == "uint16") return 2;
        if (t == "int" || t == "uint" || t == "float" || t == "int32" || t == "uint32" || t == "float32") return 4;
        if (t == "double" || t == "float64") return 8;
        return 0;
    };
    auto value = [&](const std::string &t) -> double {
        if (format == "ascii") {
            double v = 0;
            if (!(ascii >> v)) ok = false;
            return v;
        }
        const std::size_t n = size(t);
        if (n == 0 || at + n > bytes.size()) {
            ok = false;
            return 0;
        }
        unsigned char b[8];
        for (std::size_t i = 0; i < n; ++i) b[i] = bytes[at + (big ? n - 1 - i : i)];
        at += n;
        if (t == "char" || t == "int8") return double(std::int8_t(b[0]));
        if (t == "uchar" || t == "uint8") return b[0];
        if (t == "short" || t == "int16") return readLE<std::int16_t>(b);
        if (t == "ushort" || t == "uint16") return readLE<std::uint16_t>(b);
        if (t == "int" || t == "int32") return readLE<std::int32_t>(b);
        if (t == "uint" || t == "uint32") return readLE<std::uint32_t>(b);
        if (t == "float" || t == "float32") return readLE<float>(b);
        return readLE<double>(b);
    };
    // Every element takes a byte of the file at least: a header that
    // declares more is refused before anything is made for them.
    for (const Element &e : elements)
        if (e.properties.empty() ? e.count != 0 : e.count > bytes.size()) {
            error = "the PLY header declares " + std::to_string(e.count) + " " + e.name +
                    " elements, more than the file holds";
            return false;
        }
    std::vector<double> vertices, normals;
    bool haveNormals = false;
    Soup s;
    for (const Element &e : elements) {
        for (std::size_t i = 0; i < e.count && ok; ++i) {
            double v[6] = {0, 0, 0, 0, 0, 0};
            std::vector<long> face;
            for (const Property &p : e.properties) {
                if (!p.countType.empty()) {
                    const double n = value(p.countType);
                    // A count outside 0..1024 (or not a number) is refused before it
                    // is made an integer.
                    const int count = n >= 0 && n <= 1024 ? int(n) : 0;
                    if (!(n >= 0 && n <= 1024)) ok = false;
                    // An index no vertex can have (negative, huge, not a number) is
                    // kept as -1, which the face's check below refuses; converting
                    // it to an integer as it is would be undefined.
                    for (int k = 0; k < count && ok; ++k) {
                        const double index = value(p.type);
                        face.push_back(index >= 0 && index < 4294967296.0 ? long(index) : -1);
                    }
                    if (e.name == "face" && p.name != "vertex_indices" && p.name != "vertex_index") face.clear();
                    continue;
                }
                const double x = value(p.type);
                static const char *const names[6] = {"x", "y", "z", "nx", "ny", "nz"};
                for (int k = 0; k < 6; ++k)
                    if (p.name == names[k]) v[k] = x, haveNormals = haveNormals || k >= 3;
            }
            if (e.name == "vertex") {
                vertices.insert(vertices.end(), v, v + 3);
                normals.insert(normals.end(), v + 3, v + 6);
            } else if (e.name == "face") {
                if (s.p.size() / 9 + face.size() > std::size_t(MODEL_MAX_TRIANGLES)) {
                    error = tooManyTriangles();
                    return false;
                }
                for (std::size_t k = 1; k + 1 < face.size(); ++k)
                    for (long c : {face[0], face[k], face[k + 1]}) {
                        if (c < 0 || std::size_t(c) * 3 >= vertices.size()) {
                            error = "a face of the PLY file names a vertex it lacks";
                            return false;
                        }
                        s.p.insert(s.p.end(), &vertices[3 * std::size_t(c)], &vertices[3 * std::size_t(c)] + 3);
                        s.n.insert(s.n.end(), &normals[3 * std::size_t(c)], &normals[3 * std::size_t(c)] + 3);
                    }
            }
        }
    }
    if (!ok) {
        error = "the PLY file is cut short or holds what its header does not declare";
        return false;
    }
    if (!haveNormals) s.n.clear();
    addSoup(s, src);
    return true;
}

namespace {

// A node's matrix (column-major as glTF keeps it): its own, or T R S.
void nodeMatrix(const tinygltf::Node &node, double m[16])
{
    for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0 : 0.0;
    if (node.matrix.size() == 16) {
        for (int i = 0; i < 16; ++i) m[i] = node.matrix[std::size_t(i)];
        return;
    }
    const double x = node.rotation.size() == 4 ? node.rotation[0] : 0, y = node.rotation.size() == 4 ? node.rotation[1] : 0,
                 z = node.rotation.size() == 4 ? node.rotation[2] : 0, w = node.rotation.size() == 4 ? node.rotation[3] : 1;
    const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),
                         2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),
                         2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y)};
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m[4 * c + row] = r[3 * c + row] * (node.scale.size() == 3 ? node.scale[std::size_t(c)] : 1.0);
    for (int row = 0; row < 3; ++row) m[12 + row] = node.translation.size() == 3 ? node.translation[std::size_t(row)] : 0;
}

void multiply(const double a[16], const double b[16], double out[16])
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            double v = 0;
            for (int k = 0; k < 4; ++k) v += a[4 * k + r] * b[4 * c + k];
            out[4 * c + r] = v;
        }
}

// Element i of an accessor as `n` doubles; false when it is not there.
bool element(const tinygltf::Model &m, int accessor, std::size_t i, int n, double *out)
{
    if (accessor < 0 || std::size_t(accessor) >= m.accessors.size()) return false;
    const tinygltf::Accessor &a = m.accessors[std::size_t(accessor)];
    if (a.bufferView < 0 || std::size_t(a.bufferView) >= m.bufferViews.size() || i >= a.count) return false;
    const tinygltf::BufferView &v = m.bufferViews[std::size_t(a.bufferView)];
    if (v.buffer < 0 || std::size_t(v.buffer) >= m.buffers.size()) return false;
    const std::vector<unsigned char> &b = m.buffers[std::size_t(v.buffer)].data;
    const int size = tinygltf::GetComponentSizeInBytes(std::uint32_t(a.componentType));
    const int count = tinygltf::GetNumComponentsInType(std::uint32_t(a.type));
    if (size <= 0 || count < n) return false;
    const std::size_t stride = v.byteStride ? v.byteStride : std::size_t(size * count);
    const std::size_t at = v.byteOffset + a.byteOffset + i * stride;
    if (at + std::size_t(size * n) > b.size() || at + std::size_t(size * n) > v.byteOffset + v.byteLength) return false;
    for (int k = 0; k < n; ++k) {
        const unsigned char *p = &b[at + std::size_t(size * k)];
        switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: out[k] = readLE<float>(p); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: out[k] = readLE<std::uint32_t>(p); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: out[k] = readLE<std::uint16_t>(p); break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[k] = *p; break;
        default: return false;
        }
    }
    return true;
}

} // namespace

bool readGltf(const std::string &name, const std::vector<unsigned char> &bytes, bool binary, BesideFile beside,
              Source &src, std::string &error)
{
    tinygltf::TinyGLTF loader;
    // Buffers only from the files given beside the model.
    struct Given {
        BesideFile beside;
        std::string error;
    } given{beside, ""};
    tinygltf::FsCallbacks fs{};
    fs.FileExists = [](const std::string &, void *) { return true; };
    fs.ExpandFilePath = [](const std::string &path, void *) { return path; };
    fs.ReadWholeFile = [](std::vector<unsigned char> *out, std::string *err, const std::string &path, void *user) {
        Given &g = *static_cast<Given *>(user);
        const std::vector<unsigned char> *b = g.beside(path, "buffer");
        if (!b) return *err = "a buffer is not given", false;
        *out = *b;
        return true;
    };
    fs.user_data = &given;
    loader.SetFsCallbacks(fs);
    loader.SetImageLoader([](tinygltf::Image *, const int, std::string *, std::string *, int, int, const unsigned char *,
                             int, void *) { return true; },
                          nullptr);
    tinygltf::Model m;
    std::string err, warn;
    const bool ok = binary ? loader.LoadBinaryFromMemory(&m, &err, &warn, bytes.data(), unsigned(bytes.size()), "")
                           : loader.LoadASCIIFromString(&m, &err, &warn, reinterpret_cast<const char *>(bytes.data()),
                                                        unsigned(bytes.size()), "");
    if (!ok) {
        error = err.empty() ? "not a glTF 2.0 file" : err.substr(0, err.find('\n'));
        return false;
    }
    (void)name;
    const Colours lattice = latticeColours();
    std::map<int, std::size_t> groupOf;
    // The scene's nodes, depth first, each with its matrix from the root.
    struct Visit {
        int node;
        double global[16];
    };
    std::vector<Visit> stack;
    const int scene = m.defaultScene >= 0 ? m.defaultScene : 0;
    if (std::size_t(scene) < m.scenes.size())
        for (auto it = m.scenes[std::size_t(scene)].nodes.rbegin(); it != m.scenes[std::size_t(scene)].nodes.rend(); ++it) {
            Visit v{*it, {}};
            for (int i = 0; i < 16; ++i) v.global[i] = i % 5 == 0 ? 1.0 : 0.0;
            stack.push_back(v);
        }
    std::size_t visited = 0;
    while (!stack.empty() && ++visited <= 1000000) {
        Visit v = stack.back();
        stack.pop_back();
        if (v.node < 0 || std::size_t(v.node) >= m.nodes.size()) continue;
        const tinygltf::Node &node = m.nodes[std::size_t(v.node)];
        double local[16], global[16];
        nodeMatrix(node, local);
        multiply(v.global, local, global);
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) {
            Visit c{*it, {}};
            std::memcpy(c.global, global, sizeof global);
            stack.push_back(c);
        }
        if (node.mesh < 0 || std::size_t(node.mesh) >= m.meshes.size()) continue;
        // Normals through the inverse transpose (its cofactors: the size is normalised away).
        double cof[9], det = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                auto g = [&](int r, int c) { return global[4 * c + r]; };
                const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
                cof[3 * i + j] = g(i1, j1) * g(i2, j2) - g(i1, j2) * g(i2, j1);
            }
        for (int j = 0; j < 3; ++j) det += global[4 * j] * cof[j];
        const bool mirrored = det < 0.0;
        for (const tinygltf::Primitive &prim : m.meshes[std::size_t(node.mesh)].primitives) {
            if (prim.mode != TINYGLTF_MODE_TRIANGLES) continue;
            const auto pos = prim.attributes.find("POSITION");
            if (pos == prim.attributes.end()) continue;
            const auto nrm = prim.attributes.find("NORMAL");
            const auto tex = prim.attributes.find("TEXCOORD_0");
            const bool hasUV = tex != prim.attributes.end();
            const int counted = prim.indices >= 0 ? prim.indices : pos->second;
            if (counted < 0 || std::size_t(counted) >= m.accessors.size()) continue;
            const std::size_t corners = m.accessors[std::size_t(counted)].count;
            if (src.triangles + corners / 3 > std::size_t(MODEL_MAX_TRIANGLES)) {
                error = tooManyTriangles();
                return false;
            }
            std::vector<Tri> tris;
            for (std::size_t t = 0; t + 3 <= corners; t += 3) {
                std::size_t idx[3];
                bool ok = true;
                for (int k = 0; k < 3; ++k) {
                    double i = double(t + std::size_t(k));
                    if (prim.indices >= 0) ok = ok && element(m, prim.indices, t + std::size_t(k), 1, &i);
                    // An index is a whole number a vertex can have (a file may store floats there).
                    ok = ok && i >= 0.0 && i < 4294967296.0 && i == std::floor(i);
                    idx[k] = ok ? std::size_t(i) : 0;
                }
                if (mirrored) std::swap(idx[1], idx[2]);
                double p[3][3], n[3][3];
                float uv[3][2];
                const double *normals[3] = {nullptr, nullptr, nullptr};
                const float *uvs[3] = {nullptr, nullptr, nullptr};
                for (int k = 0; k < 3 && ok; ++k) {
                    double in[3], w[3], st[2];
                    ok = element(m, pos->second, idx[k], 3, in);
                    for (int r = 0; r < 3; ++r)
                        p[k][r] = global[r] * in[0] + global[4 + r] * in[1] + global[8 + r] * in[2] + global[12 + r];
                    if (nrm != prim.attributes.end() && element(m, nrm->second, idx[k], 3, w)) {
                        for (int r = 0; r < 3; ++r)
                            n[k][r] = (mirrored ? -1 : 1) * (cof[3 * r] * w[0] + cof[3 * r + 1] * w[1] + cof[3 * r + 2] * w[2]);
                        normals[k] = n[k];
                    }
                    if (hasUV && element(m, tex->second, idx[k], 2, st)) {
                        uv[k][0] = float(st[0]);
                        uv[k][1] = float(st[1]);
                        uvs[k] = uv[k];
                    }
                }
                Tri tri;
                if (ok && model::makeTri(p, normals, uvs, tri)) tris.push_back(tri);
            }
            if (tris.empty()) continue;
            const bool own = prim.material >= 0 && std::size_t(prim.material) < m.materials.size();
            const int key = (own ? prim.material : -1) * 2 + (hasUV ? 1 : 0);
            auto it = groupOf.find(key);
            if (it == groupOf.end()) {
                Group g;
                g.colours = lattice;
                if (own) {
                    const std::vector<double> &c = m.materials[std::size_t(prim.material)].pbrMetallicRoughness.baseColorFactor;
                    for (int i = 0; i < 3 && c.size() == 4; ++i)
                        g.colours.ambDiff[i] = float(c[std::size_t(i)]) >= 0.0f ? std::min(1.0f, float(c[std::size_t(i)])) : 0.0f;
                    g.colours.ambDiff[3] = 1.0f;
                }
                g.hasUV = hasUV;
                it = groupOf.emplace(key, src.groups.size()).first;
                src.groups.push_back(std::move(g));
            }
            model::addTris(tris, src.groups[it->second], src);
        }
    }
    return true;
}
