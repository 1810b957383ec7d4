// Reading a model file with Assimp into triangles with normals and material
// colours, in the file's units, every node's transform applied. Assimp gets
// the file's bytes from memory, one reader (the one of the file's format)
// and the confined file access of model_io.cpp, nothing else.
#include "model.h"
#include "model_internal.h"
#include "model_io.h"

#include "mubo.h"

#include <assimp/BaseImporter.h>
#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/importerdesc.h>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>

namespace model {

namespace {

// Which of a file's materials are its own: Assimp makes one up for faces
// that have none, and says nothing about it but its place or its name.
enum class OwnMaterials {
    FromMtl,    // OBJ: those read from an MTL file, except Assimp's "DefaultMaterial"
    AllButLast, // glTF 2.0: all but the last, which Assimp adds for primitives without one
    None,       // STL, PLY: the formats have none
};

// A check of our own before Assimp parses the file; "" if it passes.
using Precheck = std::string (*)(const std::vector<unsigned char> &bytes);
std::string checkPlyHeader(const std::vector<unsigned char> &bytes);

struct Format {
    const char *extension; // lower case, no dot
    const char *label;     // "not <label>" when the reader does not know the file
    const char *kind;      // the format's name
    const char *reader;    // Assimp's reader of the format, by its name
    OwnMaterials materials;
    Precheck precheck;
    PartKinds parts; // the other files it may name
};

// The parts a model file names in practice: an OBJ its MTL libraries, a
// glTF its buffers; both their texture images.
const char *const objParts[] = {"mtl", "png", "jpg", "jpeg", "bmp", "tga", "gif", nullptr};
const char *const gltfParts[] = {"bin", "png", "jpg", "jpeg", "webp", "ktx2", nullptr};

const Format formats[] = {
    {"obj", "an OBJ file", "OBJ", "Wavefront Object Importer", OwnMaterials::FromMtl, nullptr,
     {objParts, "an OBJ model's are .mtl and image files"}},
    {"gltf", "a glTF 2.0 file", "glTF 2.0", "glTF2 Importer", OwnMaterials::AllButLast, nullptr,
     {gltfParts, "a glTF model's are .bin and image files"}},
    {"glb", "a binary glTF 2.0 file", "binary glTF 2.0", "glTF2 Importer", OwnMaterials::AllButLast, nullptr,
     {gltfParts, "a glTF model's are .bin and image files"}},
    {"stl", "an STL file", "STL", "Stereolithography (STL) Importer", OwnMaterials::None, nullptr,
     {nullptr, "an STL model has no other files"}},
    {"ply", "a PLY file", "PLY", "Stanford Polygon Library (PLY) Importer", OwnMaterials::None, checkPlyHeader,
     {nullptr, "a PLY model has no other files"}},
};

// "not a model file (the name must end in .obj, ... or .ply)", from the table.
std::string notAModelName() { return std::string("not a model file (the name must end in ") + modelFormatList() + ")"; }

// Elements and properties that a PLY header may declare together: real
// files have a dozen; 100,000 kept Assimp's reader busy for 17 s.
constexpr int kMaxPlyDeclarations = 1000;
// Nodes visited at most: a file's node graph may name one mesh many times.
constexpr std::size_t kMaxNodes = 1000000;

// Assimp's PLY reader trusts the header: with a damaged one it reads past
// its buffer, asserts, or loops for minutes over counts that the file cannot
// hold. So the header is checked here first: its grammar, and that the data
// it declares fits in what follows it (binary: every element at its least
// size; ASCII: one line at least per element).
std::string checkPlyHeader(const std::vector<unsigned char> &bytes)
{
    const std::string bad = "damaged or incomplete: its PLY header ";
    std::size_t pos = 0, lineNo = 0;
    auto nextLine = [&](std::string &line) {
        const std::size_t end = std::find(bytes.begin() + long(pos), bytes.end(), '\n') - bytes.begin();
        if (end >= bytes.size() || end - pos > 4096) return false;
        line.assign(bytes.begin() + long(pos), bytes.begin() + long(end));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        pos = end + 1;
        ++lineNo;
        return true;
    };
    auto words = [](const std::string &line) {
        std::vector<std::string> w;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
            if (j > i) w.push_back(line.substr(i, j - i));
            i = j;
        }
        return w;
    };
    static const std::map<std::string, int> sizes = {
        {"char", 1},  {"uchar", 1},  {"int8", 1},   {"uint8", 1},   {"short", 2},   {"ushort", 2},
        {"int16", 2}, {"uint16", 2}, {"int", 4},    {"uint", 4},    {"int32", 4},   {"uint32", 4},
        {"float", 4}, {"float32", 4}, {"double", 8}, {"float64", 8}};
    std::string line;
    if (!nextLine(line) || line != "ply") return bad + "does not begin with \"ply\"";
    if (!nextLine(line)) return bad + "ends early";
    const auto format = words(line);
    if (format.size() != 3 || format[0] != "format" ||
        (format[1] != "ascii" && format[1] != "binary_little_endian" && format[1] != "binary_big_endian"))
        return bad + "names no known format";
    const bool ascii = format[1] == "ascii";
    struct Property {
        int size;      // a scalar's bytes, or a list's items' bytes
        int countSize; // a list's count's bytes; 0 for a scalar
    };
    struct Element {
        unsigned long long count;
        unsigned long long size; // least bytes per element
        int properties;
        std::vector<Property> layout;
    };
    std::vector<Element> elements;
    bool vertexElement = false;
    int declared = 0; // elements and properties: Assimp's reader is slow in their number
    bool inVertex = false;
    int axes = 0; // bits of the vertex's x, y and z
    for (;;) {
        if (declared > kMaxPlyDeclarations)
            return bad + "declares more than " + std::to_string(kMaxPlyDeclarations) + " elements and properties";
        if (!nextLine(line)) return bad + "ends before end_header";
        const auto w = words(line);
        if (w.empty()) continue;
        if (w[0] == "end_header" && w.size() == 1) break;
        if (w[0] == "comment" || w[0] == "obj_info") continue;
        if (w[0] == "element" && w.size() == 3) {
            char *end = nullptr;
            errno = 0;
            const unsigned long long count = std::strtoull(w[2].c_str(), &end, 10);
            if (w[2][0] == '-' || *end || errno) return bad + "has a bad count in line " + std::to_string(lineNo);
            elements.push_back({count, 0, 0, {}});
            ++declared;
            inVertex = w[1] == "vertex";
            vertexElement = vertexElement || inVertex;
            continue;
        }
        if (w[0] == "property" && !elements.empty()) {
            if (w.size() == 3 && sizes.count(w[1])) {
                elements.back().size += unsigned(sizes.at(w[1]));
                ++elements.back().properties;
                elements.back().layout.push_back({sizes.at(w[1]), 0});
                if (inVertex && w[2].size() == 1 && w[2][0] >= 'x' && w[2][0] <= 'z') axes |= 1 << (w[2][0] - 'x');
                ++declared;
                continue;
            }
            if (w.size() == 5 && w[1] == "list" && sizes.count(w[2]) && sizes.count(w[3])) {
                elements.back().size += unsigned(sizes.at(w[2])); // an empty list holds its length alone
                ++elements.back().properties;
                elements.back().layout.push_back({sizes.at(w[3]), sizes.at(w[2])});
                ++declared;
                continue;
            }
        }
        return bad + "is not valid in line " + std::to_string(lineNo);
    }
    if (!vertexElement) return bad + "declares no vertices";
    // Without all three, Assimp made meshes that its triangulation asserts on.
    if (axes != 7) return bad + "gives the vertices no x, y and z";
    const unsigned long long left = bytes.size() - pos;
    unsigned long long lines = 0;
    if (ascii)
        for (std::size_t i = pos; i < bytes.size(); ++i) lines += bytes[i] == '\n';
    unsigned long long need = 0;
    for (const Element &e : elements) {
        if (e.properties == 0) return bad + "declares an element without properties";
        const unsigned long long per = ascii ? 1 : e.size;
        if (e.count > (ascii ? lines + 1 : left) / per) return bad + "declares more data than the file holds";
        need += e.count * per;
        if (need > (ascii ? lines + 1 : left)) return bad + "declares more data than the file holds";
    }
    if (ascii) return "";
    // Binary: every list's own count, walked through, must fit too (a face
    // that says 41 indices where 3 follow had Assimp read past the data).
    // Each step takes a byte at least, so the walk is as long as the data.
    const bool big = format[1] == "binary_big_endian";
    std::size_t at = pos;
    for (const Element &e : elements)
        for (unsigned long long i = 0; i < e.count; ++i)
            for (const Property &p : e.layout) {
                unsigned long long n = 1;
                if (p.countSize) {
                    if (bytes.size() - at < std::size_t(p.countSize)) return bad + "declares more data than the file holds";
                    n = 0;
                    for (int b = 0; b < p.countSize; ++b)
                        n |= (unsigned long long)bytes[at + std::size_t(big ? p.countSize - 1 - b : b)] << (8 * b);
                    at += std::size_t(p.countSize);
                }
                if (n > (bytes.size() - at) / std::size_t(p.size)) return bad + "declares more data than the file holds";
                at += std::size_t(n * std::size_t(p.size));
            }
    return "";
}

const Format *formatOf(const std::string &name)
{
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
    std::string ext = name.substr(dot + 1);
    for (char &c : ext) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    for (const Format &f : formats)
        if (ext == f.extension) return &f;
    return nullptr;
}

// Assimp's own text, one line of printable ASCII, not too long.
std::string assimpReason(const char *text)
{
    std::string out;
    for (const char *p = text ? text : ""; *p && out.size() < 200; ++p) {
        const unsigned char c = (unsigned char)*p;
        out += c >= 0x20 && c < 0x7f ? char(c) : ' ';
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
    return out.empty() ? "no reason given" : out;
}

// Leaves only `reader` in the importer; the others are unregistered and
// deleted (UnregisterLoader hands them back). Null if there is no such one.
Assimp::BaseImporter *keepOnlyReader(Assimp::Importer &importer, const char *reader)
{
    Assimp::BaseImporter *kept = nullptr;
    std::vector<Assimp::BaseImporter *> others;
    for (std::size_t i = 0; i < importer.GetImporterCount(); ++i) {
        Assimp::BaseImporter *r = importer.GetImporter(i);
        if (!kept && std::strcmp(r->GetInfo()->mName, reader) == 0) kept = r;
        else others.push_back(r);
    }
    for (Assimp::BaseImporter *r : others)
        if (importer.UnregisterLoader(r) == aiReturn_SUCCESS) delete r;
    return kept;
}

float clamp01(float v) { return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f; } // NaN -> 0

Colours latticeColours()
{
    Colours c;
    muboGetObjectMaterial(c.specular, c.ambDiff);
    return c;
}

// The material's diffuse and specular; what it lacks stays the lattice's.
Colours coloursOf(const aiMaterial *m, const Colours &lattice)
{
    Colours c = lattice;
    aiColor4D v;
    if (m->Get(AI_MATKEY_COLOR_DIFFUSE, v) == aiReturn_SUCCESS) {
        c.ambDiff[0] = clamp01(v.r);
        c.ambDiff[1] = clamp01(v.g);
        c.ambDiff[2] = clamp01(v.b);
        c.ambDiff[3] = 1.0f;
    }
    if (m->Get(AI_MATKEY_COLOR_SPECULAR, v) == aiReturn_SUCCESS) {
        c.specular[0] = clamp01(v.r);
        c.specular[1] = clamp01(v.g);
        c.specular[2] = clamp01(v.b);
        c.specular[3] = 1.0f;
    }
    return c;
}

bool isOwnMaterial(const Format &f, const aiScene *scene, unsigned index, bool readMtl)
{
    switch (f.materials) {
    case OwnMaterials::FromMtl: {
        if (!readMtl) return false;
        aiString name;
        scene->mMaterials[index]->Get(AI_MATKEY_NAME, name);
        return std::strcmp(name.C_Str(), AI_DEFAULT_MATERIAL_NAME) != 0;
    }
    case OwnMaterials::AllButLast: return index + 1 < scene->mNumMaterials;
    case OwnMaterials::None: return false;
    }
    return false;
}

// 4x4 in double, row-major like aiMatrix4x4, acting on column vectors.
struct Mat4 {
    double m[4][4];
};

Mat4 toMat4(const aiMatrix4x4 &a)
{
    return {{{a.a1, a.a2, a.a3, a.a4}, {a.b1, a.b2, a.b3, a.b4}, {a.c1, a.c2, a.c3, a.c4}, {a.d1, a.d2, a.d3, a.d4}}};
}

Mat4 operator*(const Mat4 &a, const Mat4 &b)
{
    Mat4 r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// The inverse transpose of the upper 3x3 (normals), and its determinant.
void normalMatrix(const Mat4 &a, double n[3][3], double &det)
{
    const double(*m)[4] = a.m;
    double cof[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            cof[i][j] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
        }
    det = m[0][0] * cof[0][0] + m[0][1] * cof[0][1] + m[0][2] * cof[0][2];
    // (M^-1)^T = cof / det: the size is normalised away later, the sign of
    // det must stay, or a mirror would turn the normals inwards.
    const double sign = det < 0.0 ? -1.0 : 1.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) n[i][j] = sign * cof[i][j];
}

class SceneReader {
public:
    SceneReader(const aiScene *scene, const Format &format, bool readMtl, Source &src)
        : scene_(scene), format_(format), readMtl_(readMtl), src_(src), lattice_(latticeColours())
    {
        for (int r = 0; r < 3; ++r) {
            src_.min[r] = HUGE_VAL;
            src_.max[r] = -HUGE_VAL;
        }
    }

    // false with `reason` if the model is too large.
    bool read(std::string &reason)
    {
        struct Visit {
            const aiNode *node;
            Mat4 global;
        };
        std::vector<Visit> stack;
        if (scene_->mRootNode) stack.push_back({scene_->mRootNode, toMat4(scene_->mRootNode->mTransformation)});
        std::size_t visited = 0;
        while (!stack.empty()) {
            const Visit v = stack.back();
            stack.pop_back();
            if (++visited > kMaxNodes) {
                reason = "too large: more than " + std::to_string(kMaxNodes) + " nodes";
                return false;
            }
            for (unsigned i = 0; i < v.node->mNumMeshes; ++i) {
                const unsigned mi = v.node->mMeshes[i];
                if (mi < scene_->mNumMeshes && !addMesh(scene_->mMeshes[mi], v.global, reason)) return false;
            }
            for (unsigned i = v.node->mNumChildren; i-- > 0;) {
                const aiNode *child = v.node->mChildren[i];
                if (child) stack.push_back({child, v.global * toMat4(child->mTransformation)});
            }
        }
        return true;
    }

private:
    bool addMesh(const aiMesh *mesh, const Mat4 &global, std::string &reason)
    {
        if (!mesh || !mesh->mVertices || !mesh->mFaces) return true;
        double nm[3][3], det;
        normalMatrix(global, nm, det);
        const bool mirrored = det < 0.0;
        const bool hasUV = mesh->HasTextureCoords(0);
        std::vector<Tri> tris;
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace &face = mesh->mFaces[f];
            if (face.mNumIndices != 3 || !face.mIndices) continue; // points and lines draw nothing
            if (src_.triangles + tris.size() >= std::size_t(MODEL_MAX_TRIANGLES)) {
                reason = "too large: more than " + std::to_string(MODEL_MAX_TRIANGLES) + " triangles";
                return false;
            }
            unsigned idx[3] = {face.mIndices[0], face.mIndices[1], face.mIndices[2]};
            if (mirrored) std::swap(idx[1], idx[2]); // a mirror turns the winding
            if (idx[0] >= mesh->mNumVertices || idx[1] >= mesh->mNumVertices || idx[2] >= mesh->mNumVertices)
                continue;
            double p[3][3], n[3][3];
            const double *normals[3] = {nullptr, nullptr, nullptr};
            float uv[3][2];
            const float *uvs[3] = {nullptr, nullptr, nullptr};
            for (int k = 0; k < 3; ++k) {
                const aiVector3D &v = mesh->mVertices[idx[k]];
                const double in[4] = {v.x, v.y, v.z, 1.0};
                for (int r = 0; r < 3; ++r)
                    p[k][r] = global.m[r][0] * in[0] + global.m[r][1] * in[1] + global.m[r][2] * in[2] + global.m[r][3];
                if (mesh->mNormals) {
                    const aiVector3D &w = mesh->mNormals[idx[k]];
                    for (int r = 0; r < 3; ++r) n[k][r] = nm[r][0] * w.x + nm[r][1] * w.y + nm[r][2] * w.z;
                    normals[k] = n[k];
                }
                if (hasUV) {
                    uv[k][0] = mesh->mTextureCoords[0][idx[k]].x;
                    uv[k][1] = mesh->mTextureCoords[0][idx[k]].y;
                    uvs[k] = uv[k];
                }
            }
            Tri t;
            if (makeTri(p, normals, uvs, t)) tris.push_back(t);
        }
        if (tris.empty()) return true;
        addTris(tris, groupFor(mesh->mMaterialIndex, hasUV), src_);
        return true;
    }

    // One group per material and presence of texture coordinates; every
    // material that is not the file's own shares the lattice's group.
    Group &groupFor(unsigned material, bool hasUV)
    {
        const bool own = material < scene_->mNumMaterials && isOwnMaterial(format_, scene_, material, readMtl_);
        const long key = (own ? long(material) : -1L) * 2 + (hasUV ? 1 : 0);
        auto it = groupIndex_.find(key);
        if (it != groupIndex_.end()) return src_.groups[it->second];
        Group g;
        g.colours = own ? coloursOf(scene_->mMaterials[material], lattice_) : lattice_;
        g.hasUV = hasUV;
        groupIndex_.emplace(key, src_.groups.size());
        src_.groups.push_back(std::move(g));
        return src_.groups.back();
    }

    const aiScene *scene_;
    const Format &format_;
    bool readMtl_;
    Source &src_;
    Colours lattice_;
    std::unordered_map<long, std::size_t> groupIndex_;
};

// The folder whose files a model at `path` may read: the resolved folder of
// the path as given.
std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    char buf[PATH_MAX];
    return realpath(dir.c_str(), buf) ? std::string(buf) : std::string();
}

bool readSceneHere(const std::string &assimpPath, Bytes bytes, const std::string &folder, const Format &format,
                   Source &src, std::string &reason)
{
    Assimp::Importer importer;
    if (!keepOnlyReader(importer, format.reader)) {
        reason = std::string("this build's Assimp has no reader for ") + format.kind + " files";
        return false;
    }
    auto *io = new ConfinedIO(assimpPath, std::move(bytes), folder, format.parts);
    importer.SetIOHandler(io); // the importer owns and deletes it
    importer.SetPropertyBool(AI_CONFIG_IMPORT_NO_SKELETON_MESHES, true);
    const aiScene *scene = importer.ReadFile(assimpPath, aiProcess_Triangulate | aiProcess_ValidateDataStructure);
    if (!scene) {
        const std::string said = assimpReason(importer.GetErrorString());
        if (!io->refusal().empty()) reason = io->refusal();
        else if (said.find("No suitable reader found") != std::string::npos) reason = std::string("not ") + format.label;
        else if (said.find("mNumMeshes is 0") != std::string::npos) reason = "it contains no triangles";
        else reason = std::string("damaged or incomplete: ") + said;
        return false;
    }
    SceneReader reader(scene, format, io->readOtherFile(), src);
    if (!reader.read(reason)) return false;
    if (src.triangles == 0) {
        reason = "it contains no triangles";
        return false;
    }
    return true;
}


// --- the reader in a process of its own -----------------------------------
//
// Assimp stops the whole process on some damaged files (its internal
// assertions abort), and a parser fed a hostile file may crash or loop. So
// the file is read in a child process: a copy of this one made by fork,
// which touches no OpenGL, writes the model it read (or the reason it could
// not) into a pipe and ends with _exit. However it ends, this process
// carries on and says why.

bool readInProcess = false;

constexpr int kReadSeconds = 30;                              // a reader that takes longer is stopped
constexpr unsigned long long kReaderMemory = 512ULL << 20;    // address space for Assimp itself, beside the model's limit
constexpr std::size_t kMaxResultBytes = std::size_t(1) << 30; // the model, as it comes back

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

class Out {
public:
    explicit Out(int fd) : fd_(fd) {}
    void put(const void *data, std::size_t n)
    {
        const char *p = static_cast<const char *>(data);
        while (ok_ && n > 0) {
            const ssize_t w = write(fd_, p, n);
            if (w > 0) {
                p += w;
                n -= std::size_t(w);
            } else if (!(w < 0 && errno == EINTR)) {
                ok_ = false;
            }
        }
    }
    template <class T> void put(const T &v) { put(&v, sizeof v); }

private:
    int fd_;
    bool ok_ = true;
};

class In {
public:
    explicit In(const std::string &bytes) : b_(bytes) {}
    bool get(void *data, std::size_t n)
    {
        if (n > b_.size() - pos_) return false;
        std::memcpy(data, b_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    template <class T> bool get(T &v) { return get(&v, sizeof v); }

private:
    const std::string &b_;
    std::size_t pos_ = 0;
};

void sendResult(int fd, bool ok, const Source &src, const std::string &reason)
{
    Out out(fd);
    out.put(std::uint8_t(ok));
    if (!ok) {
        out.put(std::uint64_t(reason.size()));
        out.put(reason.data(), reason.size());
        return;
    }
    std::vector<unsigned char> bytes;
    encodeSource(src, bytes);
    out.put(bytes.data(), bytes.size());
}

bool takeResult(const std::string &bytes, Source &src, std::string &reason)
{
    In in(bytes);
    std::uint8_t ok = 0;
    std::uint64_t n = 0;
    if (!in.get(ok) || !in.get(n)) return false;
    if (!ok) {
        if (n > bytes.size()) return false;
        reason.resize(std::size_t(n));
        if (!in.get(reason.data(), reason.size())) reason.clear();
        return false;
    }
    // The model after the flag.
    return decodeSource(reinterpret_cast<const unsigned char *>(bytes.data()) + 1, bytes.size() - 1, src);
}


// Waits for the whole read: true when `src` holds the model.
bool waitFor(ReadJob &job, Source &src, std::string &reason)
{
    int state;
    while ((state = stepRead(job, 1000, src, reason)) == 0) {
    }
    return state > 0;
}

// Begins the read of a scene: checks it, then reads it here (readInProcess)
// or starts the reader process. Null when it finished at once, with `ok`.
std::unique_ptr<ReadJob> beginScene(const std::string &assimpPath, Bytes bytes, const std::string &folder,
                                    const Format &format, Source &src, std::string &reason, bool &ok)
{
    ok = false;
    if (format.precheck) {
        reason = format.precheck(*bytes);
        if (!reason.empty()) return nullptr;
    }
    if (readInProcess) {
        ok = readSceneHere(assimpPath, std::move(bytes), folder, format, src, reason);
        return nullptr;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        reason = std::string("cannot start its reader: ") + std::strerror(errno);
        return nullptr;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        reason = std::string("cannot start its reader: ") + std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return nullptr;
    }
    if (pid == 0) {
        // The reader: quiet (Assimp's own complaints are no message of
        // ours), bounded in memory, and gone without running any exit code.
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0) dup2(null, 2);
        // On top of what the copy of this process already maps (the
        // program with its libraries and threads), as much as the model's
        // split may take: the file's triangles come back smaller than that.
        unsigned long long limitBytes = 0;
        if (!kSanitized) {
            unsigned long long pages = 0;
            if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%llu", &pages) != 1) pages = 0;
                std::fclose(statm);
            }
            limitBytes = pages * (unsigned long long)sysconf(_SC_PAGESIZE) + modelGetMemoryLimit() + kReaderMemory;
        }
        std::string confined;
        if (!confineReader(fds[1], limitBytes, confined)) {
            sendResult(fds[1], false, src, "cannot confine its reader (" + confined + ")");
            _exit(0);
        }
        bool done = false;
        std::string why;
        try {
            done = readSceneHere(assimpPath, std::move(bytes), folder, format, src, why);
        } catch (const std::bad_alloc &) {
            why = "out of memory";
        } catch (const std::exception &e) {
            why = std::string("damaged or incomplete: ") + e.what();
        }
        sendResult(fds[1], done, src, why);
        _exit(0);
    }
    close(fds[1]);
    auto job = std::make_unique<ReadJob>();
    job->pid = pid;
    job->fd = fds[0];
    job->until = std::chrono::steady_clock::now() + std::chrono::seconds(kReadSeconds);
    return job;
}

bool readScene(const std::string &assimpPath, Bytes bytes, const std::string &folder, const Format &format,
               Source &src, std::string &reason)
{
    bool ok = false;
    std::unique_ptr<ReadJob> job = beginScene(assimpPath, std::move(bytes), folder, format, src, reason, ok);
    return job ? waitFor(*job, src, reason) : ok;
}

} // namespace

void setReadInProcess(bool here) { readInProcess = here; }

ReadJob::~ReadJob()
{
    if (fd >= 0) close(fd);
    if (pid > 0) {
        kill(pid, SIGKILL);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

int stepRead(ReadJob &job, int waitMs, Source &src, std::string &reason)
{
    bool timedOut = false, tooMuch = false, ended = false;
    char buf[1 << 16];
    const auto stop = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= job.until) {
            timedOut = true;
            break;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(std::min(stop, job.until) - now);
        struct pollfd p = {job.fd, POLLIN, 0};
        const int r = poll(&p, 1, int(std::max<long long>(0, left.count())));
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) {
            if (std::chrono::steady_clock::now() < stop) continue;
            return 0; // still reading
        }
        if (r < 0) {
            ended = true;
            break;
        }
        const ssize_t n = read(job.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = true;
            break;
        }
        if (job.result.size() + std::size_t(n) > kMaxResultBytes) {
            tooMuch = true;
            break;
        }
        job.result.append(buf, std::size_t(n));
        // A large answer streams in for a while: the caller gets its turn
        // when its wait is over, as when nothing comes.
        if (std::chrono::steady_clock::now() >= stop && job.until > stop) return 0;
    }
    (void)ended;
    close(job.fd);
    job.fd = -1;
    if (timedOut || tooMuch) kill(job.pid, SIGKILL);
    int status = 0;
    while (waitpid(job.pid, &status, 0) < 0 && errno == EINTR) {
    }
    job.pid = -1;
    if (timedOut) {
        reason = "reading it took longer than " + std::to_string(kReadSeconds) + " s";
        return -1;
    }
    if (tooMuch) {
        reason = "too large: more than " + std::to_string(MODEL_MAX_TRIANGLES) + " triangles";
        return -1;
    }
    if (WIFSIGNALED(status)) {
        reason = "damaged or incomplete: the reader stopped on it (" + std::string(strsignal(WTERMSIG(status))) + ")";
        return -1;
    }
    std::string why;
    if (takeResult(job.result, src, why)) return 1;
    reason = !why.empty() ? why : "damaged or incomplete: the reader gave no answer";
    return -1;
}

std::unique_ptr<ReadJob> beginModelFile(const std::string &path, Source &src, std::string &reason, bool &ok)
{
    ok = false;
    src.name = quoteName(path);
    // The name first: a file that is no model is never opened.
    const Format *format = formatOf(path);
    if (!format) {
        reason = notAModelName();
        return nullptr;
    }
    Bytes bytes;
    if (!readMainFile(path, bytes, reason)) return nullptr;
    const std::string folder = folderOf(path);
    if (folder.empty()) {
        reason = "its folder cannot be found";
        return nullptr;
    }
    return beginScene(path, std::move(bytes), folder, *format, src, reason, ok);
}

bool readModelFile(const std::string &path, Source &src, std::string &reason)
{
    bool ok = false;
    std::unique_ptr<ReadJob> job = beginModelFile(path, src, reason, ok);
    return job ? waitFor(*job, src, reason) : ok;
}

bool readModelMemory(const std::string &name, const void *data, std::size_t size, Source &src, std::string &reason)
{
    src.name = quoteName(name);
    if (size == 0 || !data) {
        reason = "the file is empty";
        return false;
    }
    if (size > std::size_t(MODEL_MAX_FILE_BYTES)) {
        reason = "file too large (" + std::to_string(size) + " bytes, limit " + std::to_string(MODEL_MAX_FILE_BYTES) + ")";
        return false;
    }
    const Format *format = formatOf(name);
    if (!format) {
        reason = notAModelName();
        return false;
    }
    const auto *p = static_cast<const unsigned char *>(data);
    Bytes bytes = std::make_shared<const std::vector<unsigned char>>(p, p + size);
    // Assimp sees only the name's last part, so no folder is ever implied.
    const std::size_t slash = name.rfind('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    return readScene(base, std::move(bytes), "", *format, src, reason);
}

} // namespace model

// The formats' names' endings for the file dialog and the help texts: the
// same table as the reader's.
extern "C" {

size_t modelFormatCount(void) { return sizeof model::formats / sizeof model::formats[0]; }

const char *modelFormatExtension(size_t index)
{
    return index < modelFormatCount() ? model::formats[index].extension : nullptr;
}

const char *modelFormatList(void)
{
    static const std::string list = [] {
        std::string l;
        for (size_t i = 0; i < modelFormatCount(); ++i) {
            if (i) l += i + 1 == modelFormatCount() ? " or " : ", ";
            l += std::string(".") + modelFormatExtension(i);
        }
        return l;
    }();
    return list.c_str();
}

} // extern "C"
