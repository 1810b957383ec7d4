// The model library's questions (model.h) answered in the browser: the
// model the page opened, read by its reader module into triangles
// (model_internal.h's Source), placed and split here by the desktop's own
// placement and split (subdivide.cpp, mesh.cpp) for the view's detail and
// placement, one split kept at a time.
#include "model.h"
#include "model_internal.h"
#include "model_web.h"

#include <string>

namespace {

model::Source source;
std::string fileName; // without its folder
bool isOpen = false;
model::Split split;    // of the current detail and placement, or detail 0 when none is made
unsigned long serial = 0;
std::string lastError;

} // namespace

bool webModelOpen(const char *name, const unsigned char *bytes, std::size_t size, std::string &why)
{
    model::Source src;
    if (!model::decodeSource(bytes, size, src) || src.groups.empty()) {
        why = "cannot read model " + model::quoteName(name) + ": its reader gave no model";
        return false;
    }
    src.name = model::quoteName(name);
    source = std::move(src);
    fileName = name;
    isOpen = true;
    split = model::Split{};
    return true;
}

bool webModelPrepare(int detail, int placement, std::string &why)
{
    if (!isOpen || (split.detail == detail && split.placement == placement)) return true;
    model::Placement pl;
    if (!model::placementFor(source, placement, pl)) {
        why = "cannot show model " + source.name + ": its size is not a finite number";
        return false;
    }
    const double bound = model::splitBound(detail);
    std::vector<std::size_t> perGroup;
    if (!model::countSplit(source, pl, bound, std::size_t(MODEL_MAX_TRIANGLES), perGroup)) {
        why = "cannot show model " + source.name + ": too large at detail " + std::to_string(detail) +
              "; try a lower detail";
        return false;
    }
    model::Split s;
    s.detail = detail;
    s.placement = placement;
    s.serial = ++serial;
    model::makeSplit(source, pl, bound, perGroup, s);
    model::makeIndexed(s);
    split = std::move(s);
    return true;
}

extern "C" {

int modelIsOpen(void) { return isOpen ? 1 : 0; }
const char *modelName(void) { return isOpen ? fileName.c_str() : ""; }
int modelMaterialCount(void) { return split.detail ? int(split.groups.size()) : 0; }
long modelGetMaterial(int index, float diffuse[4], float specular[4])
{
    if (!split.detail || index < 0 || std::size_t(index) >= split.groups.size()) return 0;
    const model::Group &g = split.groups[std::size_t(index)];
    for (int i = 0; i < 4; ++i) {
        diffuse[i] = g.colours.ambDiff[i];
        specular[i] = g.colours.specular[i];
    }
    return long(g.corners.size() / 3);
}
void modelGetBounds(float min[3], float max[3])
{
    for (int r = 0; r < 3; ++r) {
        min[r] = split.detail ? split.min[r] : 0.0f;
        max[r] = split.detail ? split.max[r] : 0.0f;
    }
}
int modelGetMeshGroup(int group, modelMeshGroup *out)
{
    if (!split.detail || group < 0 || std::size_t(group) >= split.groups.size()) return 0;
    const model::Group &g = split.groups[std::size_t(group)];
    const model::IndexedGroup &ix = split.indexed[std::size_t(group)];
    for (int i = 0; i < 4; ++i) {
        out->specular[i] = g.colours.specular[i];
        out->ambDiff[i] = g.colours.ambDiff[i];
    }
    out->hasUV = g.hasUV ? 1 : 0;
    out->vertexCount = long(ix.positions.size() / 3);
    out->positions = ix.positions.data();
    out->normals = ix.normals.data();
    out->uvs = g.hasUV ? ix.uvs.data() : nullptr;
    out->indexCount = long(ix.indices.size());
    out->indices = ix.indices.data();
    return 1;
}
unsigned long modelMeshSerial(void) { return split.detail ? split.serial : 0; }

// The desktop's endings (model_read.cpp's table), which the reader module reads.
static const char *const kModelEndings[] = {"obj", "gltf", "glb", "stl", "ply"};
size_t modelFormatCount(void) { return sizeof kModelEndings / sizeof kModelEndings[0]; }
const char *modelFormatExtension(size_t index) { return index < modelFormatCount() ? kModelEndings[index] : nullptr; }
const char *modelFormatList(void) { return ".obj, .gltf, .glb, .stl or .ply"; }

} // extern "C"
