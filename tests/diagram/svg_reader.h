// The elements of an SVG file read back with libxml2, for the diagram's
// tests: every element with its name and attributes, in document order.
#pragma once

#include <map>
#include <string>
#include <vector>

struct SvgElement {
    std::string name;                          // "line", "path", "circle", "text", ...
    std::map<std::string, std::string> attrs;
    std::string text;                          // the text content of a "text" element
    double number(const std::string &attr) const { return std::stod(attrs.at(attr)); }
};

struct SvgDocument {
    bool ok = false;                           // well-formed, root <svg>
    SvgElement root;
    std::vector<SvgElement> elements;          // below the root
    const SvgElement *byId(const std::string &id) const;
    // The points of a line (x1,y1 x2,y2) or of a path made of M and L.
    static std::vector<std::pair<double, double>> points(const SvgElement &e);
};

SvgDocument readSvg(const std::string &text);
