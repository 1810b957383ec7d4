// The progress bar of quarvel-render: one line on standard error, redrawn in
// place, shown only when standard error is a terminal (a log or a pipe gets
// nothing). Lines printed meanwhile go through say(), so that the bar is
// cleared first and drawn again below them.
#pragma once

#include <cstdio>
#include <string>

class RenderProgress {
public:
    // `total` pictures; `show` false makes every call but say() do nothing.
    RenderProgress(const char *program, int total, bool show);
    ~RenderProgress();  // ends the bar's line

    void update(int done);                // `done` of the total pictures finished
    void say(const std::string &line, std::FILE *stream = stdout);  // one line on `stream`

private:
    void draw();
    void clear();
    std::string program_;
    int total_, done_ = 0;
    bool show_, drawn_ = false;
};
