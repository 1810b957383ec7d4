// The drawing as SVG: user units of one scene unit, x = z and y = -ct, each
// part a line, path, circle or text element, the named parts with their ids.
#include "diagram.h"

#include "text.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

std::string num(double v)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.12g", v == 0.0 ? 0.0 : v);
    return buf;
}

std::string hex(diagramColour c)
{
    auto byte = [](float v) { return int(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255.0f)); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

std::string opacity(float a)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.3g", double(a));
    return buf;
}

std::string escaped(const std::string &text)
{
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

std::string attributes(const std::string &id, const std::string &kind)
{
    std::string s;
    if (!id.empty()) s += " id=\"" + escaped(id) + "\"";
    if (!kind.empty()) s += " class=\"" + escaped(kind) + "\"";
    return s;
}

std::string strokeStyle(diagramColour c, double width, bool dashed)
{
    std::string s = " fill=\"none\" stroke=\"" + hex(c) + "\" stroke-width=\"" + num(width) + "\"";
    if (c.a < 1.0f) s += " stroke-opacity=\"" + opacity(c.a) + "\"";
    if (dashed) s += " stroke-dasharray=\"" + num(4.0 * width) + " " + num(3.0 * width) + "\"";
    return s + " stroke-linecap=\"round\" stroke-linejoin=\"round\"";
}

} // namespace

std::string diagramSvg(const diagramDrawing &d)
{
    int atlasWidth, atlasHeight, em, lineHeight;
    textAtlas(&atlasWidth, &atlasHeight, &em, &lineHeight);
    // The picture's text size is its line height; SVG's font-size is the em.
    const double emPerSize = double(em) / double(lineHeight);
    const double pixelsPerUnit = 1000.0 / d.width;

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + num(d.width * pixelsPerUnit) +
           "\" height=\"" + num(d.height * pixelsPerUnit) + "\" viewBox=\"" + num(d.x) + " " + num(d.y) + " " +
           num(d.width) + " " + num(d.height) + "\">\n";
    out += "<title>Spacetime diagram (Quarvel - SR): x = z, y = -ct, one user unit = one scene unit</title>\n";
    out += "<rect x=\"" + num(d.x) + "\" y=\"" + num(d.y) + "\" width=\"" + num(d.width) + "\" height=\"" +
           num(d.height) + "\" fill=\"" + hex(d.background) + "\"/>\n";
    for (const diagramStroke &s : d.strokes) {
        if (s.points.size() < 2) continue;
        if (s.points.size() == 2) {
            out += "<line" + attributes(s.id, s.kind) + " x1=\"" + num(s.points[0].z) + "\" y1=\"" +
                   num(-s.points[0].ct) + "\" x2=\"" + num(s.points[1].z) + "\" y2=\"" + num(-s.points[1].ct) + "\"";
        } else {
            out += "<path" + attributes(s.id, s.kind) + " d=\"";
            for (std::size_t i = 0; i < s.points.size(); ++i)
                out += (i ? " L " : "M ") + num(s.points[i].z) + "," + num(-s.points[i].ct);
            out += "\"";
        }
        out += strokeStyle(s.colour, s.width, s.dashed) + "/>\n";
    }
    for (const diagramMark &m : d.marks) {
        out += "<circle" + attributes(m.id, "event") + " cx=\"" + num(m.at.z) + "\" cy=\"" + num(-m.at.ct) +
               "\" r=\"" + num(m.radius) + "\" fill=\"" + hex(m.fill) + "\" stroke=\"" + hex(m.edge) +
               "\" stroke-width=\"" + num(0.25 * m.radius) + "\"/>\n";
    }
    for (const diagramLabel &l : d.labels) {
        const char *anchor = l.align < 0 ? "start" : l.align == 0 ? "middle" : "end";
        out += "<text x=\"" + num(l.at.z) + "\" y=\"" + num(-l.at.ct) + "\" font-family=\"DejaVu Sans\" font-size=\"" +
               num(l.size * emPerSize) + "\" text-anchor=\"" + anchor + "\" fill=\"" + hex(l.colour) + "\">" +
               escaped(l.text) + "</text>\n";
    }
    out += "</svg>\n";
    return out;
}
