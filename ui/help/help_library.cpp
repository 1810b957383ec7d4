// help_library.cpp: parses the help library text into HTML panels.
//
// Two passes. The first reads the lines into drafts (panel id, title, index
// terms and blocks of raw lines, each line with its number) and checks the
// directives. The second renders the inline markup of every line, which needs
// every panel's title for links written as [[ID]] and lets a link to a panel
// that the library lacks be reported at its line.
#include "help_library.h"

#include "datafile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <exception>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace help {

namespace {

constexpr int maxPanelId = 65535; // help tables hold 16-bit panel ids

struct SourceLine {
    int number;
    std::string text;
};

enum class BlockKind { Paragraph, Bullets, Numbers, Heading };

struct Block {
    BlockKind kind;
    int firstLine;
    std::vector<std::vector<SourceLine>> items; // a paragraph or heading has one item
};

struct Draft {
    int id;
    int line;
    std::string title;
    std::vector<std::string> indexTerms;
    std::unordered_set<std::string> termsSeen; // indexTerms, for the repeat check
    std::vector<Block> blocks;
};

// Thrown inside the parser only, caught in parseLibrary.
struct ParseError {
    std::string message;
};

[[noreturn]] void failAt(int line, const std::string &message)
{
    throw ParseError{"line " + std::to_string(line) + ": " + message};
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string &s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool isAsciiPunct(char c)
{
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

std::string asciiLower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The 1-based line of the first byte that is not well-formed UTF-8, or 0.
int firstBadUtf8Line(const std::string &text)
{
    int line = 1;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        unsigned c = p[i];
        if (c == '\n') ++line;
        if (c == 0) return line;
        if (c < 0x80) { ++i; continue; }
        std::size_t len;
        unsigned cp;
        if (c >= 0xC2 && c <= 0xDF) { len = 2; cp = c & 0x1F; }
        else if (c >= 0xE0 && c <= 0xEF) { len = 3; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { len = 4; cp = c & 0x07; }
        else return line;
        if (i + len > n) return line;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return line;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return line; // overlong form, beyond Unicode, or a surrogate
        i += len;
    }
    return 0;
}

// ---- First pass: lines into drafts ------------------------------------------

// A list item begins with "- " (bullets) or "digits. " (numbers), after any
// indentation; `rest` is the item's text.
bool startsItem(const std::string &line, BlockKind &kind, std::string &rest)
{
    std::size_t i = 0;
    while (i < line.size() && isSpace(line[i])) ++i;
    if (i < line.size() && line[i] == '-' && (i + 1 == line.size() || isSpace(line[i + 1]))) {
        kind = BlockKind::Bullets;
        rest = trim(line.substr(i + 1));
        return true;
    }
    std::size_t d = i;
    while (d < line.size() && line[d] >= '0' && line[d] <= '9') ++d;
    if (d > i && d < line.size() && line[d] == '.' && (d + 1 == line.size() || isSpace(line[d + 1]))) {
        kind = BlockKind::Numbers;
        rest = trim(line.substr(d + 1));
        return true;
    }
    return false;
}

// `:panel ID "Title"`; the title may hold \" and \\.
void parsePanelArgs(const std::string &args, int line, int &id, std::string &title)
{
    const std::string usage = "expected :panel ID \"Title\", as in :panel 210 \"Translation Control\"";
    std::size_t i = 0;
    while (i < args.size() && isSpace(args[i])) ++i;
    std::size_t d = i;
    while (d < args.size() && args[d] >= '0' && args[d] <= '9') ++d;
    if (d == i) failAt(line, usage);
    if (d - i > 5 || std::stol(args.substr(i, d - i)) < 1 || std::stol(args.substr(i, d - i)) > maxPanelId)
        failAt(line, "panel id " + args.substr(i, d - i) + " is not a whole number from 1 to 65535");
    id = int(std::stol(args.substr(i, d - i)));
    i = d;
    if (i < args.size() && !isSpace(args[i])) failAt(line, usage);
    while (i < args.size() && isSpace(args[i])) ++i;
    if (i == args.size() || args[i] != '"') failAt(line, usage);
    ++i;
    title.clear();
    bool closed = false;
    for (; i < args.size(); ++i) {
        char c = args[i];
        if (c == '\\' && i + 1 < args.size() && (args[i + 1] == '"' || args[i + 1] == '\\')) {
            title += args[++i];
        } else if (c == '"') {
            closed = true;
            ++i;
            break;
        } else {
            title += c;
        }
    }
    if (!closed) failAt(line, "the panel title has no closing quote");
    if (!trim(args.substr(i)).empty()) failAt(line, "unexpected text after the panel title");
    title = trim(title);
    if (title.empty()) failAt(line, "the panel title is empty");
}

std::vector<Draft> readDrafts(const std::string &text)
{
    std::vector<Draft> drafts;
    std::map<int, int> lineOfId;
    Block *open = nullptr; // the block that the next text line may continue

    auto requirePanel = [&](int line, const char *what) {
        if (drafts.empty()) failAt(line, std::string(what) + " before the first :panel");
    };
    auto checkHasText = [&]() {
        if (!drafts.empty() && drafts.back().blocks.empty())
            failAt(drafts.back().line, "panel " + std::to_string(drafts.back().id) + " has no text");
    };

    std::size_t pos = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3; // a byte-order mark is allowed
    int number = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        if (!line.empty() && line[0] == '#') continue; // comment: not even a block break
        if (trim(line).empty()) { open = nullptr; continue; }

        if (line[0] == ':') {
            open = nullptr;
            std::size_t nameEnd = 1;
            while (nameEnd < line.size() && !isSpace(line[nameEnd])) ++nameEnd;
            const std::string name = line.substr(1, nameEnd - 1);
            const std::string args = line.substr(nameEnd);
            if (name == "panel") {
                checkHasText();
                Draft d{0, number, {}, {}, {}, {}};
                parsePanelArgs(args, number, d.id, d.title);
                if (auto it = lineOfId.find(d.id); it != lineOfId.end())
                    failAt(number, "duplicate panel id " + std::to_string(d.id) + " (first at line " +
                                       std::to_string(it->second) + ")");
                lineOfId[d.id] = number;
                drafts.push_back(std::move(d));
            } else if (name == "index") {
                requirePanel(number, ":index");
                std::size_t count = 0;
                std::size_t from = 0;
                while (from <= args.size()) {
                    std::size_t semi = args.find(';', from);
                    if (semi == std::string::npos) semi = args.size();
                    std::string term = trim(args.substr(from, semi - from));
                    from = semi + 1;
                    if (term.empty()) continue;
                    ++count;
                    Draft &d = drafts.back();
                    if (d.termsSeen.insert(term).second) d.indexTerms.push_back(std::move(term));
                }
                if (count == 0) failAt(number, ":index needs at least one term, as in :index speed; velocity");
            } else if (name == "heading") {
                requirePanel(number, ":heading");
                std::string heading = trim(args);
                if (heading.empty()) failAt(number, ":heading needs its text");
                drafts.back().blocks.push_back({BlockKind::Heading, number, {{{number, heading}}}});
            } else {
                failAt(number, "unknown directive ':" + name +
                                   "' (known: :panel, :index, :heading; write \\: for a colon that starts a line)");
            }
            continue;
        }

        requirePanel(number, "text");
        auto &blocks = drafts.back().blocks;
        BlockKind itemKind;
        std::string rest;
        if (startsItem(line, itemKind, rest)) {
            if (open == nullptr || open->kind != itemKind) {
                blocks.push_back({itemKind, number, {}});
                open = &blocks.back();
            }
            open->items.push_back({{number, rest}});
        } else if (open != nullptr) {
            open->items.back().push_back({number, trim(line)});
        } else {
            blocks.push_back({BlockKind::Paragraph, number, {{{number, trim(line)}}}});
            open = &blocks.back();
        }
    }
    checkHasText();
    if (drafts.empty()) throw ParseError{"the library is empty: it has no :panel line"};
    return drafts;
}

// ---- Second pass: inline markup ----------------------------------------------

void appendEscaped(std::string &out, char c)
{
    switch (c) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    case '"': out += "&quot;"; break;
    default: out += c;
    }
}

std::string panelHref(int id) { return "panel:" + std::to_string(id); }

// One line of text: \x escapes, `code`, *emphasis*, **strong**, [[ID]] and
// [[ID|text]] links. Markup opens and closes on the same line.
std::string renderLine(const SourceLine &src, const std::map<int, std::string> &titles)
{
    const std::string &s = src.text;
    std::string out;
    std::vector<std::string> openMarks; // "*" or "**", innermost last
    for (std::size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c == '\\' && i + 1 < s.size() && isAsciiPunct(s[i + 1])) {
            appendEscaped(out, s[i + 1]);
            i += 2;
        } else if (c == '`') {
            std::size_t close = s.find('`', i + 1);
            if (close == std::string::npos) failAt(src.number, "'`' is not closed on this line");
            out += "<code>" + escapeHtml(s.substr(i + 1, close - i - 1)) + "</code>";
            i = close + 1;
        } else if (c == '[' && i + 1 < s.size() && s[i + 1] == '[') {
            std::size_t close = s.find("]]", i + 2);
            if (close == std::string::npos) failAt(src.number, "'[[' is not closed by ']]' on this line");
            std::string inner = s.substr(i + 2, close - i - 2);
            std::size_t bar = inner.find('|');
            std::string idText = trim(inner.substr(0, bar));
            std::string label = bar == std::string::npos ? std::string() : trim(inner.substr(bar + 1));
            bool digits = !idText.empty() && idText.size() <= 5 &&
                          std::all_of(idText.begin(), idText.end(), [](char d) { return d >= '0' && d <= '9'; });
            if (!digits)
                failAt(src.number, "link '[[" + inner + "]]' needs a panel id, as in [[220|Rotation Control]]");
            int id = std::stoi(idText);
            auto target = titles.find(id);
            if (target == titles.end())
                failAt(src.number, "link to panel " + idText + ", which the library does not have");
            if (label.empty()) label = target->second;
            out += "<a href=\"" + panelHref(id) + "\">" + escapeHtml(label) + "</a>";
            i = close + 2;
        } else if (c == '*') {
            const std::string mark = (i + 1 < s.size() && s[i + 1] == '*') ? "**" : "*";
            const bool strong = mark.size() == 2;
            auto found = std::find(openMarks.begin(), openMarks.end(), mark);
            if (found == openMarks.end()) {
                openMarks.push_back(mark);
                out += strong ? "<b>" : "<i>";
            } else {
                if (found + 1 != openMarks.end()) failAt(src.number, "'*' and '**' overlap");
                openMarks.pop_back();
                out += strong ? "</b>" : "</i>";
            }
            i += mark.size();
        } else {
            appendEscaped(out, c);
            ++i;
        }
    }
    if (!openMarks.empty())
        failAt(src.number, "'" + openMarks.back() + "' is not closed on this line (write \\* for a star)");
    return out;
}

std::string renderItem(const std::vector<SourceLine> &lines, const std::map<int, std::string> &titles)
{
    std::string out;
    for (const auto &l : lines) {
        if (!out.empty()) out += ' ';
        out += renderLine(l, titles);
    }
    return out;
}

std::string renderPanel(const Draft &d, const std::map<int, std::string> &titles)
{
    std::string html = "<h2>" + escapeHtml(d.title) + "</h2>\n";
    for (const Block &b : d.blocks) {
        switch (b.kind) {
        case BlockKind::Paragraph:
            html += "<p>" + renderItem(b.items[0], titles) + "</p>\n";
            break;
        case BlockKind::Heading:
            html += "<h3>" + renderItem(b.items[0], titles) + "</h3>\n";
            break;
        case BlockKind::Bullets:
        case BlockKind::Numbers: {
            const char *tag = b.kind == BlockKind::Bullets ? "ul" : "ol";
            html += std::string("<") + tag + ">\n";
            for (const auto &item : b.items) html += "<li>" + renderItem(item, titles) + "</li>\n";
            html += std::string("</") + tag + ">\n";
            break;
        }
        }
    }
    return html;
}

} // namespace

const Panel *Library::find(int id) const
{
    // Panels are few and looked up one at a time; a library of 54,000 is
    // still searched in well under a millisecond.
    for (const Panel &p : panels)
        if (p.id == id) return &p;
    return nullptr;
}

std::string escapeHtml(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) appendEscaped(out, c);
    return out;
}

Library parseLibrary(const std::string &text)
{
    Library lib;
    try {
        if (int bad = firstBadUtf8Line(text)) failAt(bad, "the text is not valid UTF-8");
        std::vector<Draft> drafts = readDrafts(text);
        std::map<int, std::string> titles;
        for (const Draft &d : drafts) titles[d.id] = d.title;
        for (const Draft &d : drafts) lib.panels.push_back({d.id, d.title, d.indexTerms, renderPanel(d, titles)});
        lib.ok = true;
    } catch (const ParseError &e) {
        lib.panels.clear();
        lib.error = e.message;
    } catch (const std::exception &e) {
        lib.panels.clear();
        lib.error = std::string("cannot parse the help library: ") + e.what();
    } catch (...) {
        lib.panels.clear();
        lib.error = "cannot parse the help library";
    }
    if (!lib.ok) lib.reason = lib.error;
    return lib;
}

namespace {

Library failed(const std::string &error, const std::string &reason)
{
    Library lib;
    lib.error = error;
    lib.reason = reason;
    return lib;
}

} // namespace

Library loadLibrary(const std::string &path)
{
    try {
        DataFile file;
        if (!dataFileOpen(&file, path.c_str(), 0, maxLibraryBytes, "a help library"))
            return failed((file.unopened ? "cannot open " : "cannot read ") + path + ": " + file.reason, file.reason);
        std::size_t size = 0;
        std::unique_ptr<unsigned char, void (*)(void *)> bytes(dataFileReadAll(&file, maxLibraryBytes, &size), std::free);
        if (!bytes) return failed("cannot read " + path + ": " + file.reason, file.reason);
        return parseLibrary(std::string(reinterpret_cast<const char *>(bytes.get()), size));
    } catch (...) {
        return failed("cannot read " + path + ": out of memory", "out of memory");
    }
}

namespace {

// The index's entries: one per term (case folded; a term may lead to
// several panels), sorted, symbols and numbers first.
struct IndexEntry {
    std::string key;   // the term in lower case
    std::string shown; // as it was first written
    std::vector<int> ids;
};

std::string groupOf(const std::string &key)
{
    char c = key.empty() ? ' ' : key[0];
    return (c >= 'a' && c <= 'z') ? std::string(1, char(c - 'a' + 'A')) : std::string("Symbols and numbers");
}

std::vector<IndexEntry> indexEntries(const Library &lib)
{
    std::map<std::string, IndexEntry> entries;
    auto add = [&](const std::string &term, int id) {
        IndexEntry &e = entries[asciiLower(term)];
        if (e.shown.empty()) e.shown = term;
        // Panels come one after the other, so a repeat of this panel's id
        // can only be the last one in the list.
        if (e.ids.empty() || e.ids.back() != id) e.ids.push_back(id);
    };
    for (const Panel &p : lib.panels) {
        add(p.title, p.id);
        for (const auto &t : p.indexTerms) add(t, p.id);
    }
    std::vector<IndexEntry> sorted;
    sorted.reserve(entries.size());
    for (auto &[key, e] : entries) {
        e.key = key;
        sorted.push_back(std::move(e));
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const IndexEntry &a, const IndexEntry &b) {
        bool aLetter = groupOf(a.key).size() == 1, bLetter = groupOf(b.key).size() == 1;
        if (aLetter != bLetter) return !aLetter;
        return a.key < b.key;
    });
    return sorted;
}

// Titles by id, for entries that name panels.
std::unordered_map<int, std::string> titlesOf(const Library &lib)
{
    std::unordered_map<int, std::string> titles;
    for (const Panel &p : lib.panels) titles.emplace(p.id, p.title);
    return titles;
}

} // namespace

std::vector<IndexRow> indexRows(const Library &lib)
{
    std::vector<IndexRow> rows;
    const auto titles = titlesOf(lib);
    std::string group;
    for (const IndexEntry &e : indexEntries(lib)) {
        const std::string g = groupOf(e.key);
        if (g != group) {
            rows.push_back({IndexRow::Heading, g, 0});
            group = g;
        }
        if (e.ids.size() == 1) {
            const std::string &title = titles.at(e.ids[0]);
            std::string text = e.shown;
            if (asciiLower(title) != e.key) text += " \xE2\x80\x93 " + title; // en dash
            rows.push_back({IndexRow::Term, text, e.ids[0]});
        } else {
            rows.push_back({IndexRow::Term, e.shown + ":", 0});
            for (int id : e.ids) rows.push_back({IndexRow::Subentry, titles.at(id), id});
        }
    }
    return rows;
}

std::string indexHtml(const Library &lib)
{
    std::string html = "<h2>Help index</h2>\n";
    if (lib.panels.empty()) return html + "<p>The help library has no panels.</p>\n";
    const auto titles = titlesOf(lib);
    std::string group;
    for (const IndexEntry &e : indexEntries(lib)) {
        const std::string g = groupOf(e.key);
        if (g != group) {
            if (!group.empty()) html += "</ul>\n";
            html += "<h3>" + escapeHtml(g) + "</h3>\n<ul>\n";
            group = g;
        }
        html += "<li>";
        if (e.ids.size() == 1) {
            const std::string &title = titles.at(e.ids[0]);
            html += "<a href=\"" + panelHref(e.ids[0]) + "\">" + escapeHtml(e.shown) + "</a>";
            if (asciiLower(title) != e.key) html += " \xE2\x80\x93 " + escapeHtml(title); // en dash
        } else {
            html += escapeHtml(e.shown) + ": ";
            for (std::size_t k = 0; k < e.ids.size(); ++k) {
                if (k) html += ", ";
                html += "<a href=\"" + panelHref(e.ids[k]) + "\">" + escapeHtml(titles.at(e.ids[k])) + "</a>";
            }
        }
        html += "</li>\n";
    }
    html += "</ul>\n";
    return html;
}

std::string usingHelpHtml()
{
    return "<h2>Using help</h2>\n"
           "<p>The help explains the program's menu items and the controls of its dialogs.</p>\n"
           "<h3>Getting help</h3>\n"
           "<ul>\n"
           "<li><b>F1</b> shows help on what you are working with: the highlighted item of an open "
           "menu, or the control that has the focus in a dialog. Where an item has no panel of its "
           "own, F1 shows the panel of its window.</li>\n"
           "<li><b>Help &gt; Help index</b> lists every subject in alphabetical order.</li>\n"
           "<li><b>Help &gt; General help</b> shows the overview of the program, with links to "
           "everything else.</li>\n"
           "<li><b>Help &gt; Using help</b> shows this panel.</li>\n"
           "</ul>\n"
           "<h3>Moving between panels</h3>\n"
           "<ul>\n"
           "<li>Underlined words are links: click one to show the panel it names.</li>\n"
           "<li>The help window's <b>Back</b> returns to the panel you saw before, <b>Index</b> "
           "shows the list of subjects, and <b>Using help</b> shows this panel.</li>\n"
           "</ul>\n"
           "<p>The help window stays open beside the program, so you can read a panel while you "
           "try out what it describes.</p>\n";
}

std::string failureLine(const std::string &path, const Library &lib)
{
    // Bytes below 0x20 and DEL never reach the terminal as they are; the
    // name's quotes and non-ASCII bytes are escaped too, as LoadBitmap does.
    auto escaped = [](const std::string &s, bool nameOnly) {
        std::string out;
        for (unsigned char c : s) {
            if (nameOnly && (c == '"' || c == '\\')) {
                out += '\\';
                out += char(c);
            } else if (c >= 0x20 && c != 0x7f && (c < 0x80 || !nameOnly)) {
                out += char(c);
            } else {
                char hex[5];
                std::snprintf(hex, sizeof hex, "\\x%02x", c);
                out += hex;
            }
        }
        return out;
    };
    const std::string &reason = lib.reason.empty() ? lib.error : lib.reason;
    return "Quarvel - SR: cannot read help library \"" + escaped(path, true) + "\": " + escaped(reason, false) + "\n";
}

std::string unreadableLibraryHtml(const std::string &path, const std::string &error)
{
    return "<h2>Help is not available</h2>\n"
           "<p>The help library could not be read, so no help panels can be shown. The program "
           "itself works as usual.</p>\n"
           "<ul>\n"
           "<li>Help library: <code>" + escapeHtml(path) + "</code></li>\n"
           "<li>Reason: " + escapeHtml(error) + "</li>\n"
           "</ul>\n"
           "<p>The help library ships with the program. Reinstalling the program restores it; it "
           "is looked for in the current directory and then in the program's data folder.</p>\n";
}

} // namespace help
