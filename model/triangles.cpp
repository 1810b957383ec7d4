// A mesh's triangles on their way into a model's groups, whatever reads
// the file: the corners rounded to float, the face normal from the rounded
// corners, and the normals the file lacks made from the faces around them.
#include "model_internal.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>

namespace model {

// Corners whose normal is smoothed with a neighbouring face's: faces
// within 60 degrees of each other.
constexpr double kSmoothCos = 0.5;

bool finite3(const double *v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

bool normalise(double *v)
{
    const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
    return true;
}

namespace {

struct PositionKey {
    std::uint32_t x, y, z;
    bool operator==(const PositionKey &o) const { return x == o.x && y == o.y && z == o.z; }
};
struct PositionHash {
    std::size_t operator()(const PositionKey &k) const
    {
        return std::size_t(k.x) * 73856093u ^ std::size_t(k.y) * 19349663u ^ std::size_t(k.z) * 83492791u;
    }
};
PositionKey keyOf(const float *p)
{
    PositionKey k;
    std::memcpy(&k.x, &p[0], 4);
    std::memcpy(&k.y, &p[1], 4);
    std::memcpy(&k.z, &p[2], 4);
    // -0 and +0 are the same place.
    if (k.x == 0x80000000u) k.x = 0;
    if (k.y == 0x80000000u) k.y = 0;
    if (k.z == 0x80000000u) k.z = 0;
    return k;
}

} // namespace

// Normals for the corners that the file gave none: the area-weighted mean
// of the normals of the faces at the same position that lie within 60
// degrees of the corner's own face.
//
// In time linear in the corners: the faces are gathered per position once,
// and at each position the faces that face exactly the same way share one
// sum, so the comparison is between the few directions that meet there (a
// flat fan of 50,000 triangles has one at its hub). Where more than
// kMaxDirections different directions meet at one point (the tip of a
// finely divided cone), there is no surface to smooth, and each corner
// there keeps its own face's normal.
constexpr std::size_t kMaxDirections = 128;

void makeNormals(std::vector<Tri> &tris)
{
    const std::size_t n = tris.size();
    std::vector<std::array<double, 3>> unit(n);
    for (std::size_t t = 0; t < n; ++t) {
        unit[t] = {tris[t].faceNormal[0], tris[t].faceNormal[1], tris[t].faceNormal[2]};
        normalise(unit[t].data());
    }
    // Each corner that takes part: its position's number; faces listed per position.
    std::unordered_map<PositionKey, std::uint32_t, PositionHash> positionOf;
    std::vector<std::uint32_t> cornerPosition(3 * n, UINT32_MAX);
    std::vector<std::uint32_t> faceCount;
    for (std::size_t t = 0; t < n; ++t) {
        if (!(tris[t].needsNormal[0] || tris[t].needsNormal[1] || tris[t].needsNormal[2])) continue;
        for (int k = 0; k < 3; ++k) {
            const auto [it, added] = positionOf.try_emplace(keyOf(tris[t].c[k].p), std::uint32_t(faceCount.size()));
            if (added) faceCount.push_back(0);
            cornerPosition[3 * t + k] = it->second;
            ++faceCount[it->second];
        }
    }
    std::vector<std::size_t> first(faceCount.size() + 1, 0);
    for (std::size_t p = 0; p < faceCount.size(); ++p) first[p + 1] = first[p] + faceCount[p];
    std::vector<std::size_t> fill(first.begin(), first.end() - 1);
    std::vector<std::uint32_t> corners(first.back()); // 3 t + k, grouped by position
    for (std::size_t c = 0; c < cornerPosition.size(); ++c)
        if (cornerPosition[c] != UINT32_MAX) corners[fill[cornerPosition[c]]++] = std::uint32_t(c);

    struct Direction {
        std::array<double, 3> unit, sum; // the faces' summed (area-weighted) normals
        std::array<double, 3> mean;      // of every direction within 60 degrees
    };
    struct DirectionHash {
        std::size_t operator()(const std::array<double, 3> &u) const
        {
            std::uint64_t h = 1469598103934665603ull;
            for (double v : u) {
                std::uint64_t bits;
                std::memcpy(&bits, &v, 8);
                h = (h ^ bits) * 1099511628211ull;
            }
            return std::size_t(h);
        }
    };
    std::vector<Direction> dirs;
    std::unordered_map<std::array<double, 3>, std::size_t, DirectionHash> dirOf;
    std::vector<std::size_t> cornerDir;
    for (std::size_t p = 0; p + 1 < first.size(); ++p) {
        dirs.clear();
        dirOf.clear();
        cornerDir.clear();
        for (std::size_t i = first[p]; i < first[p + 1]; ++i) {
            const std::size_t t = corners[i] / 3;
            const auto [it, added] = dirOf.try_emplace(unit[t], dirs.size());
            if (added) dirs.push_back({unit[t], {0, 0, 0}, {0, 0, 0}});
            for (int r = 0; r < 3; ++r) dirs[it->second].sum[r] += tris[t].faceNormal[r];
            cornerDir.push_back(it->second);
        }
        const bool smooth = dirs.size() <= kMaxDirections;
        if (smooth)
            for (Direction &d : dirs)
                for (const Direction &o : dirs) {
                    if (o.unit[0] * d.unit[0] + o.unit[1] * d.unit[1] + o.unit[2] * d.unit[2] < kSmoothCos) continue;
                    for (int r = 0; r < 3; ++r) d.mean[r] += o.sum[r];
                }
        for (std::size_t i = first[p]; i < first[p + 1]; ++i) {
            Tri &tri = tris[corners[i] / 3];
            const int k = int(corners[i] % 3);
            if (!tri.needsNormal[k]) continue;
            const Direction &d = dirs[cornerDir[i - first[p]]];
            std::array<double, 3> m = smooth ? d.mean : d.unit;
            if (!normalise(m.data())) m = d.unit;
            for (int r = 0; r < 3; ++r) tri.c[k].n[r] = float(m[r]);
        }
    }
}


bool makeTri(const double p[3][3], const double *const n[3], const float *const uv[3], Tri &t)
{
    t = Tri{};
    for (int k = 0; k < 3; ++k) {
        for (int r = 0; r < 3; ++r) t.c[k].p[r] = float(p[k][r]);
        if (!finite3(p[k]) || !std::isfinite(t.c[k].p[0]) || !std::isfinite(t.c[k].p[1]) ||
            !std::isfinite(t.c[k].p[2]))
            return false;
        t.needsNormal[k] = true;
        if (n && n[k]) {
            double w[3] = {n[k][0], n[k][1], n[k][2]};
            if (finite3(w) && normalise(w)) {
                for (int r = 0; r < 3; ++r) t.c[k].n[r] = float(w[r]);
                t.needsNormal[k] = false;
            }
        }
        if (uv && uv[k]) {
            t.c[k].uv[0] = std::isfinite(uv[k][0]) ? uv[k][0] : 0.0f;
            t.c[k].uv[1] = std::isfinite(uv[k][1]) ? uv[k][1] : 0.0f;
        }
    }
    // From the rounded corners, so that the normal fits what is drawn.
    double e1[3], e2[3];
    for (int r = 0; r < 3; ++r) {
        e1[r] = double(t.c[1].p[r]) - t.c[0].p[r];
        e2[r] = double(t.c[2].p[r]) - t.c[0].p[r];
    }
    t.faceNormal[0] = e1[1] * e2[2] - e1[2] * e2[1];
    t.faceNormal[1] = e1[2] * e2[0] - e1[0] * e2[2];
    t.faceNormal[2] = e1[0] * e2[1] - e1[1] * e2[0];
    // No area: nothing to draw, no direction to light.
    return (t.faceNormal[0] != 0.0 || t.faceNormal[1] != 0.0 || t.faceNormal[2] != 0.0) && finite3(t.faceNormal);
}

void addTris(std::vector<Tri> &tris, Group &g, Source &src)
{
    if (tris.empty()) return;
    makeNormals(tris);
    g.corners.reserve(g.corners.size() + 3 * tris.size());
    for (const Tri &t : tris)
        for (int k = 0; k < 3; ++k) {
            g.corners.push_back(t.c[k]);
            for (int r = 0; r < 3; ++r) {
                const double v = t.c[k].p[r];
                if (v < src.min[r]) src.min[r] = v;
                if (v > src.max[r]) src.max[r] = v;
            }
        }
    src.triangles += tris.size();
}

std::string quoteName(const std::string &name)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : name) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += char(c);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + "\"";
}

void encodeSource(const Source &src, std::vector<unsigned char> &out)
{
    auto put = [&](const void *data, std::size_t n) {
        const unsigned char *b = static_cast<const unsigned char *>(data);
        out.insert(out.end(), b, b + n);
    };
    const std::uint64_t groups = src.groups.size(), triangles = src.triangles;
    put(&groups, sizeof groups);
    for (const Group &g : src.groups) {
        const std::uint8_t uv = g.hasUV;
        const std::uint64_t corners = g.corners.size();
        put(&g.colours, sizeof g.colours);
        put(&uv, 1);
        put(&corners, sizeof corners);
        put(g.corners.data(), g.corners.size() * sizeof(Corner));
    }
    put(src.min, sizeof src.min);
    put(src.max, sizeof src.max);
    put(&triangles, sizeof triangles);
}

bool decodeSource(const unsigned char *bytes, std::size_t size, Source &src)
{
    std::size_t pos = 0;
    auto get = [&](void *data, std::size_t n) {
        if (n > size - pos) return false;
        std::memcpy(data, bytes + pos, n);
        pos += n;
        return true;
    };
    std::uint64_t groups = 0, triangles = 0;
    if (!get(&groups, sizeof groups) || groups > size) return false;
    src.groups.resize(std::size_t(groups));
    for (Group &g : src.groups) {
        std::uint8_t uv = 0;
        std::uint64_t corners = 0;
        if (!get(&g.colours, sizeof g.colours) || !get(&uv, 1) || !get(&corners, sizeof corners) ||
            corners > size / sizeof(Corner))
            return false;
        g.hasUV = uv != 0;
        g.corners.resize(std::size_t(corners));
        if (!get(g.corners.data(), g.corners.size() * sizeof(Corner))) return false;
    }
    if (!get(src.min, sizeof src.min) || !get(src.max, sizeof src.max) || !get(&triangles, sizeof triangles))
        return false;
    src.triangles = std::size_t(triangles);
    return true;
}

} // namespace model
