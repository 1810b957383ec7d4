// help_library.h: the reader of a help library (a program's ".hlp" file).
//
// The help library is a UTF-8 text file of panels, each introduced by a line
//   :panel 210 "Translation Control"
// and followed by paragraphs, bullet lists, subheadings and an :index line
// (docs/help-format.md describes the format in full). This reader turns it
// into one HTML fragment per panel, in the subset of HTML that Qt's rich text
// (QTextBrowser) shows: h2, h3, p, ul, ol, li, b, i, code and a. Links to
// other panels are <a href="panel:ID">. It has no Qt and no state of its own;
// the help window of the platform layer owns a Library and shows its html.
//
// Use: loadLibrary(path) once; if ok, find(id) for each panel to show and
// indexRows() (or indexHtml()) for the index; if not ok, print failureLine(path, lib) once
// and show unreadableLibraryHtml(path, lib.error). usingHelpHtml() is the
// help on using help, which needs no library. Nothing here throws.
//
// The file is checked and read by datafile/, as the texture files are: a
// FIFO, a device or a folder is refused at once instead of making the
// caller wait or read for ever, and a file larger than maxLibraryBytes is
// refused before it is read. Parsing
// takes time in proportion to the text.
#pragma once

#include <string>
#include <vector>

namespace help {

// The largest help library that is read (4 MiB, about 130 times the shipped
// one); a larger file is refused unread.
constexpr long long maxLibraryBytes = 4LL * 1024 * 1024;

// One panel of the library.
struct Panel {
    int id;                              // panel id, 1 to 65535, unique in the library
    std::string title;                   // plain text (UTF-8), not escaped
    std::vector<std::string> indexTerms; // plain text (UTF-8) terms of its :index lines, in order
    std::string html;                    // the whole panel: <h2>title</h2> then the body, UTF-8
};

// The whole library, or the reason it could not be read.
struct Library {
    bool ok = false;            // true when the text parsed without error
    std::string error;          // when !ok: "cannot open PATH: ...", "cannot read PATH: ...", "line 12: ...", ...
    std::string reason;         // when !ok: the error without the file's name: "a FIFO, not a help library", "line 12: ..."
    std::vector<Panel> panels;  // in file order; empty when !ok
    const Panel *find(int id) const; // the panel with this id, or null
};

// Reads and parses the file at `path`; never throws; ok=false with error on
// failure. Only a regular file of at most maxLibraryBytes is read.
Library loadLibrary(const std::string &path);
// Parses library text (UTF-8, LF or CRLF line ends); never throws.
Library parseLibrary(const std::string &text);
// An index of all panels, by title and index terms, linking "panel:ID".
std::string indexHtml(const Library &lib);
// The same index as rows of a list, for a view that shows only the rows in
// sight (the help window: rich text with a list of 40,000 items took Qt
// minutes to lay out). A heading per initial letter; a term that leads to
// one panel is one row, "term \u2013 Title" (just "term" when it is the
// title); a term of several panels is a row "term:" followed by a row per
// panel with its title. Made in time n log n of the terms.
struct IndexRow {
    enum Kind { Heading, Term, Subentry } kind;
    std::string text; // plain text (UTF-8), not escaped
    int panel;        // the panel it leads to, 0 for none
};
std::vector<IndexRow> indexRows(const Library &lib);
// The help facility's own help on using help.
std::string usingHelpHtml();
// The page shown in place of a panel when the library cannot be read.
std::string unreadableLibraryHtml(const std::string &path, const std::string &error);
// The one line (newline included) that tells the user why the library at
// `path` could not be read:
//   Quarvel - SR: cannot read help library "PATH": REASON
// with the name's quotes, backslashes and unprintable bytes escaped, so it
// stays one line whatever the name holds.
std::string failureLine(const std::string &path, const Library &lib);
// `text` with &, <, > and " replaced by HTML entities.
std::string escapeHtml(const std::string &text);

} // namespace help
