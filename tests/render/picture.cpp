#include "picture.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

extern char **environ;

namespace {

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

RunResult runProgram(const std::string &exe, const std::vector<std::string> &args, const std::string &cwd)
{
    RunResult r;
    char outTmpl[] = "/tmp/quarvel-run-out-XXXXXX", errTmpl[] = "/tmp/quarvel-run-err-XXXXXX";
    int outFd = mkstemp(outTmpl), errFd = mkstemp(errTmpl);
    if (outFd < 0 || errFd < 0) return r;

    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(exe.c_str()));
    for (const auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc == 0) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        r.err = std::string("posix_spawn: ") + std::strerror(rc);
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(outFd);
    close(errFd);
    r.out = slurp(outTmpl);
    r.err += slurp(errTmpl);
    unlink(outTmpl);
    unlink(errTmpl);
    return r;
}

Hsv toHsv(Rgb c)
{
    double r = c.r / 255.0, g = c.g / 255.0, b = c.b / 255.0;
    double mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    Hsv out{0, mx > 0 ? (mx - mn) / mx : 0, mx};
    double d = mx - mn;
    if (d <= 0) return out;
    double h;
    if (mx == r) h = std::fmod((g - b) / d + 6.0, 6.0);
    else if (mx == g) h = (b - r) / d + 2.0;
    else h = (r - g) / d + 4.0;
    out.h = 60.0 * h;
    return out;
}

double hueDistance(double a, double b)
{
    double d = std::fabs(a - b);
    d = std::fmod(d, 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

Picture readPng(const std::string &path)
{
    Picture pic;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return pic;
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> data(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, data.data(), 0, nullptr)) return pic;
    pic.width = int(png.width);
    pic.height = int(png.height);
    pic.rgb = std::move(data);
    return pic;
}

Vec3 Camera::ray(double px, double py) const
{
    const double pi = 3.14159265358979323846;
    const double t = std::tan(25.0 * pi / 180.0);  // half of the 50-degree field of view
    double ndcX = 2.0 * px / width - 1.0, ndcY = 1.0 - 2.0 * py / height;
    Vec3 eye{ndcX * t * width / height, ndcY * t, -1.0};
    // Eye = R(angle, axis) * observer, so observer = R(-angle, axis) * eye
    // (Rodrigues' formula with the negated angle).
    double n = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    Vec3 k = n > 0 ? Vec3{axis.x / n, axis.y / n, axis.z / n} : Vec3{0, 1, 0};
    double a = -angleDeg * pi / 180.0, c = std::cos(a), s = std::sin(a);
    double kv = k.x * eye.x + k.y * eye.y + k.z * eye.z;
    Vec3 kxv{k.y * eye.z - k.z * eye.y, k.z * eye.x - k.x * eye.z, k.x * eye.y - k.y * eye.x};
    Vec3 v{eye.x * c + kxv.x * s + k.x * kv * (1 - c), eye.y * c + kxv.y * s + k.y * kv * (1 - c),
           eye.z * c + kxv.z * s + k.z * kv * (1 - c)};
    double len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / len, v.y / len, v.z / len};
}

bool hitPlaneY(const Vec3 &dir, double planeY, Vec3 &hit)
{
    if (dir.y * planeY <= 0) return false;  // going up, or the plane is above
    double t = planeY / dir.y;
    hit = {dir.x * t, planeY, dir.z * t};
    return true;
}
