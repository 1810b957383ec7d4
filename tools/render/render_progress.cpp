#include "render_progress.h"

#include <cstdio>

namespace {

constexpr int kBarWidth = 30;

} // namespace

RenderProgress::RenderProgress(const char *program, int total, bool show)
    : program_(program), total_(total > 0 ? total : 1), show_(show)
{
}

RenderProgress::~RenderProgress()
{
    if (show_ && drawn_) std::fputc('\n', stderr);
}

void RenderProgress::update(int done)
{
    if (!show_ || (drawn_ && done == done_)) return;
    done_ = done;
    draw();
}

void RenderProgress::say(const std::string &line, std::FILE *stream)
{
    clear();
    std::fputs(line.c_str(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
    if (drawn_) draw();
}

void RenderProgress::draw()
{
    if (!show_) return;
    const int filled = int((long long)done_ * kBarWidth / total_);
    std::string bar(std::size_t(filled), '#');
    bar.append(std::size_t(kBarWidth - filled), '.');
    // \r back to the line's start, \033[K clears what a longer line left.
    std::fprintf(stderr, "\r\033[K%s: [%s] %3d%% %d/%d pictures", program_.c_str(), bar.c_str(),
                 int((long long)done_ * 100 / total_), done_, total_);
    std::fflush(stderr);
    drawn_ = true;
}

void RenderProgress::clear()
{
    if (!show_ || !drawn_) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}
