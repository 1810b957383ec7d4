// LoadBitmap on any bytes as a texture file. Its promises: a file of 49,172
// bytes up to the 64 MiB limit comes back as a buffer as long as the file,
// whose first 49,152 bytes are the pixels turned from blue-green-red into
// red-green-blue with the header dropped and whose other bytes are the
// file's own; any shorter file gives a null pointer and exactly the one line
// that names the file and says it is too short; nothing else is printed, and
// nothing outside the buffer is touched (the sanitizers watch that).
//
// The bytes reach LoadBitmap as a real file: an anonymous in-memory file
// opened by its /proc/self/fd name, so nothing touches the disk.
#include "LoadBitmap.h"
#include "fuzz_check.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kTexelBytes = 49152;
constexpr std::size_t kHeader = 20;

int memoryFile(const char *name)
{
    const int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0) fuzzFailed(__FILE__, __LINE__, "memfd_create", "no in-memory file");
    return fd;
}

// Also winds the file's offset back, which the writes through a dup2'd
// standard error move on.
void replaceContent(int fd, const void *data, std::size_t size)
{
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0 || (size && pwrite(fd, data, size, 0) != ssize_t(size)))
        fuzzFailed(__FILE__, __LINE__, "pwrite", "cannot fill the in-memory file");
}

std::string content(int fd)
{
    std::string out;
    char buf[4096];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buf, sizeof buf, at);
        if (n <= 0) break;
        out.append(buf, std::size_t(n));
        at += n;
    }
    return out;
}

// What `call` writes to standard error.
template <class F> std::string stderrOf(F call)
{
    static const int captured = memoryFile("stderr");
    replaceContent(captured, nullptr, 0);
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(captured, 2);
    call();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    return content(captured);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const int file = memoryFile("texture");
    static const std::string path = "/proc/self/fd/" + std::to_string(file);
    replaceContent(file, data, size);

    void *result = nullptr;
    const std::string said = stderrOf([&] { result = LoadBitmap(path.c_str()); });
    const auto *texels = static_cast<const std::uint8_t *>(result);

    if (size < std::size_t(LOADBITMAP_MIN_FILE_SIZE)) {
        FUZZ_CHECK(texels == nullptr, "a file of " + std::to_string(size) + " bytes was accepted");
        const std::string line = "Quarvel - SR: cannot read texture \"" + path + "\": file too short (" +
                                 std::to_string(size) + " bytes, need 49172)\n";
        FUZZ_CHECK(said == line, "said: " + said);
        return 0;
    }
    FUZZ_CHECK(texels != nullptr, "a file of " + std::to_string(size) + " bytes was refused: " + said);
    FUZZ_CHECK(said.empty(), "a good file made it say: " + said);
    for (std::size_t k = 0; k < kTexelBytes / 3; ++k) {
        const std::uint8_t *pixel = data + kHeader + 3 * k; // blue, green, red
        FUZZ_CHECK(texels[3 * k] == pixel[2] && texels[3 * k + 1] == pixel[1] && texels[3 * k + 2] == pixel[0],
                   "texel " + std::to_string(k));
    }
    for (std::size_t i = kTexelBytes; i < size; ++i)
        FUZZ_CHECK(texels[i] == data[i], "byte " + std::to_string(i) + " past the texels");
    std::free(result);
    return 0;
}
