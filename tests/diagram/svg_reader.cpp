#include "svg_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sstream>

namespace {

SvgElement elementOf(xmlNode *node)
{
    SvgElement e;
    e.name = reinterpret_cast<const char *>(node->name);
    for (xmlAttr *a = node->properties; a; a = a->next) {
        xmlChar *v = xmlNodeListGetString(node->doc, a->children, 1);
        e.attrs[reinterpret_cast<const char *>(a->name)] = v ? reinterpret_cast<const char *>(v) : "";
        xmlFree(v);
    }
    if (xmlChar *t = xmlNodeGetContent(node)) {
        e.text = reinterpret_cast<const char *>(t);
        xmlFree(t);
    }
    return e;
}

void collect(xmlNode *node, std::vector<SvgElement> &out)
{
    for (xmlNode *n = node; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE) continue;
        out.push_back(elementOf(n));
        collect(n->children, out);
    }
}

} // namespace

const SvgElement *SvgDocument::byId(const std::string &id) const
{
    for (const SvgElement &e : elements) {
        auto it = e.attrs.find("id");
        if (it != e.attrs.end() && it->second == id) return &e;
    }
    return nullptr;
}

std::vector<std::pair<double, double>> SvgDocument::points(const SvgElement &e)
{
    std::vector<std::pair<double, double>> pts;
    if (e.name == "line") {
        pts.push_back({e.number("x1"), e.number("y1")});
        pts.push_back({e.number("x2"), e.number("y2")});
    } else if (e.name == "path") {
        std::string d = e.attrs.at("d");
        for (char &c : d)
            if (c == ',' || c == 'M' || c == 'L') c = ' ';
        std::istringstream in(d);
        double x, y;
        while (in >> x >> y) pts.push_back({x, y});
    }
    return pts;
}

SvgDocument readSvg(const std::string &text)
{
    SvgDocument doc;
    xmlDoc *xml = xmlReadMemory(text.data(), int(text.size()), "diagram.svg", nullptr, XML_PARSE_NONET);
    if (!xml) return doc;
    xmlNode *root = xmlDocGetRootElement(xml);
    if (root && std::string(reinterpret_cast<const char *>(root->name)) == "svg") {
        doc.ok = true;
        doc.root = elementOf(root);
        collect(root->children, doc.elements);
    }
    xmlFreeDoc(xml);
    return doc;
}
