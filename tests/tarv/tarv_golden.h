// Expected outputs of libtarv, computed once outside the library by
// golden/make_golden.py (exact IEEE arithmetic on fractions in the operand
// order libtarv keeps, each value checked against the light-cone root,
// the Doppler hue formula and the exact transforms) and kept in
// golden/tarv.golden. Looked up by the call and the state it ran in.
//
// A lookup that finds nothing fails the test. With TARV_GOLDEN_REQUESTS set
// to a file, the missing keys are also appended there; `make_golden.py add`
// that file computes them (golden/make_golden.py says how).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace golden {

// Exact text of a double (or a widened float): C99 hex.
inline std::string num(double d)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", d);
    return buf;
}

// The golden file, read once per process into one buffer. Keys point into
// it and the numbers are parsed when a test asks for them, so that the many
// short test processes pay little for the large file.
class Table {
public:
    static const Table &get()
    {
        static const Table t;
        return t;
    }
    // The outputs of the line with this key, or empty when there is none.
    // A colour ("c ...") is looked up under its vertex ("v ...").
    std::vector<double> find(const std::string &key) const { return parse(lines_, key); }
    std::vector<double> findColour(const std::string &vertexKey, const std::string &key) const
    {
        const auto v = vertexIndex_.find(vertexKey);
        if (v == vertexIndex_.end()) return {};
        const auto it = colours_.find(ColourKey{v->second, key});
        return it == colours_.end() ? std::vector<double>{} : numbers(it->second);
    }

private:
    struct ColourKey {
        std::size_t vertex;
        std::string_view key;
        bool operator==(const ColourKey &) const = default;
    };
    struct ColourHash {
        std::size_t operator()(const ColourKey &k) const
        {
            return std::hash<std::string_view>()(k.key) ^ (k.vertex * 0x9e3779b97f4a7c15ull);
        }
    };
    using Lines = std::unordered_map<std::string_view, std::string_view>; // key -> outputs

    Table()
    {
        std::ifstream in(TARV_GOLDEN_FILE, std::ios::binary);
        if (!in) ADD_FAILURE() << "cannot read " << TARV_GOLDEN_FILE;
        text_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        const std::string_view all(text_);
        std::size_t vertex = 0;
        for (std::size_t pos = 0; pos < all.size();) {
            std::size_t end = all.find('\n', pos);
            if (end == std::string_view::npos) end = all.size();
            const std::string_view line = all.substr(pos, end - pos);
            pos = end + 1;
            if (line.empty() || line[0] == '#') continue;
            const std::size_t eq = line.find(" = ");
            if (eq == std::string_view::npos) {
                ADD_FAILURE() << "golden line without ' = ': " << line;
                continue;
            }
            const std::string_view key = line.substr(0, eq), out = line.substr(eq + 3);
            if (key[0] == 'c') {
                colours_[ColourKey{vertex, key}] = out;
            } else {
                lines_[key] = out;
                if (key[0] == 'v') vertexIndex_[key] = vertex = std::size_t(key.data() - text_.data());
            }
        }
    }
    static std::vector<double> numbers(std::string_view out)
    {
        std::vector<double> v;
        const std::string s(out);
        const char *p = s.c_str();
        for (char *end = nullptr;; p = end) {
            const double d = std::strtod(p, &end);
            if (end == p) break;
            v.push_back(d);
        }
        return v;
    }
    static std::vector<double> parse(const Lines &lines, const std::string &key)
    {
        const auto it = lines.find(key);
        return it == lines.end() ? std::vector<double>{} : numbers(it->second);
    }

    std::string text_;
    Lines lines_; // vertices, normals, emission times
    std::unordered_map<std::string_view, std::size_t> vertexIndex_;
    std::unordered_map<ColourKey, std::string_view, ColourHash> colours_;
};

// Notes a key that has no golden value: a test failure, and a request for
// make_golden.py when TARV_GOLDEN_REQUESTS names a file. A colour's key is
// written under its vertex's key, as in the golden file.
inline void missing(const std::string &key, const std::string &vertexKey = {})
{
    ADD_FAILURE() << "no golden value for \"" << key << "\""
                  << (vertexKey.empty() ? "" : " under \"" + vertexKey + "\"")
                  << "; see tests/tarv/golden/make_golden.py";
    const char *path = std::getenv("TARV_GOLDEN_REQUESTS");
    if (!path || !*path) return;
    static std::mutex m;
    static std::set<std::string> asked;
    std::lock_guard<std::mutex> lock(m);
    const std::string text = (vertexKey.empty() ? "" : vertexKey + "\n") + key + "\n";
    if (!asked.insert(text).second) return;
    if (std::FILE *f = std::fopen(path, "a")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
}

} // namespace golden
