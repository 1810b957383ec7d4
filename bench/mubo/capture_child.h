// The baseline's calls of one scene level, captured by a child run of the
// benchmark itself (argv: --capture LEVEL FILE) with capture_gl preloaded in
// front of libGL, so that the measuring process never loads it.
#pragma once

#include "gl_stream.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace glstream {

inline bool captureInChild(const std::string &level, const char *preloadLibrary, Stream &out)
{
    char path[] = "/tmp/quarvel_bench_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return false;
    close(fd);
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0) env.push_back(*e);
    env.push_back(std::string("LD_PRELOAD=") + preloadLibrary);
    std::vector<char *> envp;
    for (auto &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe", flag = "--capture", name = level, file = path;
    char *argv[] = {self.data(), flag.data(), name.data(), file.data(), nullptr};
    pid_t pid;
    bool ok = posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) == 0;
    int status = 0;
    ok = ok && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    ok = ok && load(out, path);
    unlink(path);
    return ok;
}

} // namespace glstream
