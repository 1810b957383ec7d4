// The split as indexed arrays: a model is a soup of triangles, and a corner
// shared by six triangles would be transformed six times; here each distinct
// corner (same position, normal and texture coordinate, to the bit) is kept
// once and the triangles refer to it.
#include "model_internal.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace model {

namespace {

struct CornerKey {
    Corner c;
    bool operator==(const CornerKey &o) const { return std::memcmp(&c, &o.c, sizeof c) == 0; }
};

struct CornerHash {
    std::size_t operator()(const CornerKey &k) const
    {
        // FNV-1a over the corner's bytes.
        const unsigned char *b = reinterpret_cast<const unsigned char *>(&k.c);
        std::uint64_t h = 1469598103934665603ull;
        for (std::size_t i = 0; i < sizeof k.c; ++i) h = (h ^ b[i]) * 1099511628211ull;
        return std::size_t(h);
    }
};

void indexGroup(const Group &g, IndexedGroup &out)
{
    std::unordered_map<CornerKey, unsigned, CornerHash> seen;
    seen.reserve(g.corners.size() / 4 + 16);
    out.indices.reserve(g.corners.size());
    for (const Corner &c : g.corners) {
        const auto [it, isNew] = seen.try_emplace(CornerKey{c}, unsigned(out.positions.size() / 3));
        if (isNew) {
            out.positions.insert(out.positions.end(), c.p, c.p + 3);
            out.normals.insert(out.normals.end(), c.n, c.n + 3);
            if (g.hasUV) out.uvs.insert(out.uvs.end(), c.uv, c.uv + 2);
        }
        out.indices.push_back(it->second);
    }
    out.positions.shrink_to_fit();
    out.normals.shrink_to_fit();
    out.uvs.shrink_to_fit();
}

} // namespace

void makeIndexed(Split &s)
{
    if (!s.indexed.empty() || s.groups.empty()) return;
    s.indexed.resize(s.groups.size());
    for (std::size_t i = 0; i < s.groups.size(); ++i) indexGroup(s.groups[i], s.indexed[i]);
}

// Per triangle: three corners of the soup (32 bytes each), three indices, and
// at worst three distinct corners with their arrays (32 bytes) and a
// picture's results (position 32, normal 12, three colours 48).
std::size_t splitBytes(std::size_t triangles)
{
    return triangles * 3 * (sizeof(Corner) + sizeof(unsigned) + 32 + 32 + 12 + 48);
}

} // namespace model
