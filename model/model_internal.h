// What the model library's source files share among themselves (and the
// benchmark, which times the drawn arrays directly); not installed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace model {

// One corner of a triangle: position, unit normal, texture coordinate.
struct Corner {
    float p[3];
    float n[3];
    float uv[2];
};

// What a material gives tarv: GL_SPECULAR and GL_AMBIENT_AND_DIFFUSE.
struct Colours {
    float specular[4];
    float ambDiff[4];
};

// The triangles of one material, three corners each, in the file's winding.
struct Group {
    Colours colours;
    bool hasUV = false;
    std::vector<Corner> corners;
};

// A model as read: in the file's units, node transforms applied.
struct Source {
    std::string name; // the file as messages name it, quoted and escaped
    std::vector<Group> groups;
    double min[3] = {0, 0, 0}, max[3] = {0, 0, 0}; // bounding box of every corner
    std::size_t triangles = 0;
};

// One triangle of a mesh instance on its way into a group (triangles.cpp).
struct Tri {
    Corner c[3];
    double faceNormal[3]; // cross product: twice the area, towards the front
    bool needsNormal[3];
};
bool finite3(const double *v);
// v made a unit vector; false (v unchanged) when it has no finite length.
bool normalise(double *v);
// The triangle of corners p (in the scene's units, before rounding to
// float), with the file's normals n[k] where given (null: none, or none for
// that corner) and texture coordinates uv[k] where given; false when a
// corner is not finite or the triangle has no area.
bool makeTri(const double p[3][3], const double *const n[3], const float *const uv[3], Tri &t);
// Normals for the corners that the file gave none: the area-weighted mean
// of the normals of the faces at the same position that lie within 60
// degrees of the corner's own face.
void makeNormals(std::vector<Tri> &tris);
// One mesh's triangles (normals made where missing) appended to g, and
// src's bounds and count grown by them. src's bounds start at +-HUGE_VAL.
void addTris(std::vector<Tri> &tris, Group &g, Source &src);

// A model as bytes, for the way from its reader's process (or module) back:
// appended to out; decodeSource is false when the bytes are not one whole.
void encodeSource(const Source &src, std::vector<unsigned char> &out);
bool decodeSource(const unsigned char *bytes, std::size_t size, Source &src);

// The file's bytes, shared between the reader's streams.
using Bytes = std::shared_ptr<const std::vector<unsigned char>>;

// "name" with quotes, backslashes and every byte outside printable ASCII
// escaped, so that a message stays one line whatever the name holds.
std::string quoteName(const std::string &name);

// Readers (model_read.cpp). On failure they return false and set `reason`
// (without the file's name); `src` is then unspecified.
bool readModelFile(const std::string &path, Source &src, std::string &reason);
bool readModelMemory(const std::string &name, const void *data, std::size_t size, Source &src,
                     std::string &reason);

// A read under way in the reader's process (model_read.cpp); destroying it
// stops the reader.
struct ReadJob {
    int pid = -1, fd = -1;
    std::string result; // what the reader sent so far
    std::chrono::steady_clock::time_point until; // when it is stopped
    ~ReadJob();
};
// Begins reading the file at `path`: null when it ended at once (a check
// failed, or the read was made in this process), with `ok`; else the read
// under way.
std::unique_ptr<ReadJob> beginModelFile(const std::string &path, Source &src, std::string &reason, bool &ok);
// Waits at most `waitMs` for the read: 0 while it goes on, 1 when `src`
// holds the model, -1 with `reason` when it failed.
int stepRead(ReadJob &job, int waitMs, Source &src, std::string &reason);

// Confines the reader's process (reader_confine.cpp): every descriptor but
// 0, 1, 2 and `resultFd` closed, no capabilities, no new privileges, at
// most `addressSpace` bytes of address space (0: no limit), and a seccomp
// filter that allows reading files and writing to `resultFd` and 2 only.
// False with `why` if a step could not be taken.
bool confineReader(int resultFd, unsigned long long addressSpace, std::string &why);

// Read in this process instead of a child process (for the fuzzer, which
// must see every crash of the reader; off by default).
void setReadInProcess(bool here);

// Placement: placed = scale * (p - origin), origin the point of the
// bounding box that goes to the object's base centre.
struct Placement {
    double scale;
    double origin[3];
};
// 0 when the model has no extent (all its points coincide).
bool placementFor(const Source &src, int placementMode, Placement &out);
// Where a point goes: in double, rounded to float once.
void place(const Placement &pl, const float *p, float *out);

// One group as indexed arrays (mesh.cpp): its distinct corners, each once,
// and its triangles' corners as indices into them, in the group's order.
struct IndexedGroup {
    std::vector<float> positions, normals, uvs; // 3, 3 and 2 per distinct corner
    std::vector<unsigned> indices;
};

// A model placed and split for one detail and placement (subdivide.cpp).
struct Split {
    int detail = 0, placement = 0;
    std::vector<Group> groups; // placed; every edge within the bound
    std::size_t triangles = 0;
    float min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
    std::vector<IndexedGroup> indexed; // made on the first request (modelGetMeshGroup)
    unsigned long serial = 0;          // names this split for the callers that keep its arrays
};

// The indexed form of every group of `s` (mesh.cpp).
void makeIndexed(Split &s);
// Bytes that a split of `triangles` triangles needs, its indexed form and a
// picture's arrays of drawn vertices included, at most.
std::size_t splitBytes(std::size_t triangles);

// The longest edge that a split at `detail` may keep, tolerance included.
double splitBound(int detail);
// Triangles of the split of each group, counted without building it; stops
// counting, and returns false, as soon as there would be more than `limit`
// in all.
// Both stop early when `stop` is set (countSplit then returns false).
bool countSplit(const Source &src, const Placement &pl, double bound, std::size_t limit,
                std::vector<std::size_t> &perGroup, const std::atomic<bool> *stop = nullptr);
// The split itself; `perGroup` (from countSplit) sizes its arrays.
void makeSplit(const Source &src, const Placement &pl, double bound, const std::vector<std::size_t> &perGroup,
               Split &out, const std::atomic<bool> *stop = nullptr);

} // namespace model
