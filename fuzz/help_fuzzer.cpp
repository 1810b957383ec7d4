// The help library reader on any text. Its promises: it never throws; a
// library it accepts has panels with unique ids from 1 to 65535, non-empty
// trimmed titles, unique non-empty index terms, and HTML that starts with
// the escaped title, uses only the tags of Qt's rich-text subset that the
// reader makes (so the text cannot inject markup), links only to panels the
// library has and is UTF-8; the index links only to panels it has, every
// panel among them; a library it refuses has no panels and says why, and
// the one line that tells the user stays one line.
#include "fuzz_check.h"
#include "help_library.h"

#include <cstdint>
#include <set>
#include <string>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool trimmed(const std::string &s) { return !s.empty() && !isBlank(s.front()) && !isBlank(s.back()); }

// Every '<' opens one of the reader's own tags and every '&' one of its four
// entities; each href names a panel in `ids`. Returns the ids linked to.
std::set<int> checkMarkup(const std::string &html, const std::set<int> &ids, const std::string &where)
{
    static const std::set<std::string> tags = {"h2", "h3", "p", "ul", "ol", "li", "b", "i", "code", "a"};
    std::set<int> linked;
    for (std::size_t i = 0; i < html.size(); ++i) {
        if (html[i] == '&') {
            bool known = false;
            for (const char *e : {"&amp;", "&lt;", "&gt;", "&quot;"})
                known = known || html.compare(i, std::char_traits<char>::length(e), e) == 0;
            FUZZ_CHECK(known, where + ": a bare '&' at " + std::to_string(i));
            continue;
        }
        FUZZ_CHECK(html[i] != '>', where + ": a '>' outside a tag at " + std::to_string(i));
        if (html[i] != '<') continue;
        const std::size_t close = html.find('>', i);
        FUZZ_CHECK(close != std::string::npos, where + ": an unclosed tag");
        std::string tag = html.substr(i + 1, close - i - 1);
        if (!tag.empty() && tag[0] == '/') tag.erase(0, 1);
        const std::string href = "a href=\"panel:";
        if (tag.compare(0, href.size(), href) == 0) {
            const std::string id = tag.substr(href.size(), tag.size() - href.size() - 1);
            FUZZ_CHECK(tag.back() == '"' && !id.empty() && id.size() <= 5 &&
                           id.find_first_not_of("0123456789") == std::string::npos,
                       where + ": link <" + tag + ">");
            FUZZ_CHECK(ids.count(std::stoi(id)), where + ": link to a panel the library lacks: " + id);
            linked.insert(std::stoi(id));
        } else {
            FUZZ_CHECK(tags.count(tag), where + ": a tag the reader never makes: <" + tag + ">");
        }
        i = close;
    }
    return linked;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const help::Library lib = help::parseLibrary(text);
    const std::string line = help::failureLine("Quarvel-SR.hlp", lib);
    FUZZ_CHECK(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1, "not one line: " + line);

    if (!lib.ok) {
        FUZZ_CHECK(lib.panels.empty(), "a refused library has panels");
        FUZZ_CHECK(!lib.error.empty() && lib.reason == lib.error, "error [" + lib.error + "] reason [" + lib.reason + "]");
        return 0;
    }
    FUZZ_CHECK(isUtf8(text), "accepted text that is not UTF-8");
    FUZZ_CHECK(!lib.panels.empty(), "an accepted library without panels");
    FUZZ_CHECK(lib.error.empty() && lib.reason.empty(), "accepted, yet an error: " + lib.error);
    std::set<int> ids;
    for (const help::Panel &p : lib.panels) {
        FUZZ_CHECK(p.id >= 1 && p.id <= 65535, "panel id " + std::to_string(p.id));
        FUZZ_CHECK(ids.insert(p.id).second, "panel id " + std::to_string(p.id) + " twice");
    }
    for (const help::Panel &p : lib.panels) {
        const std::string where = "panel " + std::to_string(p.id);
        FUZZ_CHECK(lib.find(p.id) == &p, where + " is not what find gives");
        FUZZ_CHECK(trimmed(p.title), where + ": title [" + p.title + "]");
        const std::string head = "<h2>" + help::escapeHtml(p.title) + "</h2>\n";
        FUZZ_CHECK(p.html.compare(0, head.size(), head) == 0, where + ": html does not start with its title");
        FUZZ_CHECK(p.html.size() > head.size(), where + ": no text");
        FUZZ_CHECK(isUtf8(p.html), where + ": html is not UTF-8");
        checkMarkup(p.html, ids, where);
        std::set<std::string> terms;
        for (const std::string &t : p.indexTerms) {
            FUZZ_CHECK(trimmed(t) && t.find(';') == std::string::npos, where + ": index term [" + t + "]");
            FUZZ_CHECK(terms.insert(t).second, where + ": index term [" + t + "] twice");
        }
    }
    const std::string index = help::indexHtml(lib);
    FUZZ_CHECK(isUtf8(index), "the index is not UTF-8");
    FUZZ_CHECK(checkMarkup(index, ids, "index") == ids, "the index leaves out a panel");
    return 0;
}
