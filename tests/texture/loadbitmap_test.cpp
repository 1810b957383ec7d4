// LoadBitmap against files that the test makes in a private
// temporary folder: the good files must come back as red-green-blue texels
// with the header dropped, the bad ones as a null pointer with exactly one
// line on standard error that names the file and the reason, and none may
// block or touch memory outside the buffer (the sanitizer build checks that).
#include "LoadBitmap.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::size_t kFileSize = 49172;   // header + 128 x 128 x 3
constexpr std::size_t kTexelBytes = 49152; // 128 x 128 x 3
constexpr std::size_t kHeader = 20;

// A private folder, removed with everything in it at the end of each test.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (fs::temp_directory_path() / "quarvel-tex-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir()
    {
        std::error_code ec;
        for (auto &e : fs::recursive_directory_iterator(path_, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string &name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

void writeFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// A valid file whose every pixel is different: pixel k holds blue k, green
// k >> 8 plus a marker, red a hash of k, so a misplaced or mis-ordered byte
// shows. The header is filled with `headerByte`.
Bytes patternFile(std::uint8_t headerByte = 0xAA, std::size_t size = kFileSize)
{
    Bytes b(size, 0);
    for (std::size_t i = 0; i < kHeader; ++i) b[i] = headerByte;
    for (std::size_t k = 0; k < 128 * 128; ++k) {
        b[kHeader + 3 * k + 0] = std::uint8_t(k & 0xff);                // blue
        b[kHeader + 3 * k + 1] = std::uint8_t(0x40 + (k >> 8));         // green
        b[kHeader + 3 * k + 2] = std::uint8_t((k * 2654435761u) >> 24); // red
    }
    for (std::size_t i = kFileSize; i < size; ++i) b[i] = std::uint8_t(0x5A ^ i);
    return b;
}

// The call under a timeout guard: LoadBitmap on a FIFO (or anything else)
// must return promptly. If it hangs, the FIFO gets a writer so the blocked
// read ends, and the test fails.
void *loadWithTimeout(const std::string &path, bool &timedOut)
{
    auto result = std::async(std::launch::async, [path] { return LoadBitmap(path.c_str()); });
    timedOut = result.wait_for(std::chrono::seconds(10)) == std::future_status::timeout;
    if (timedOut) {
        int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
    }
    return result.get();
}

struct Loaded {
    std::uint8_t *buffer;
    std::string err;
};

Loaded load(const std::string &path)
{
    testing::internal::CaptureStderr();
    bool timedOut = false;
    void *p = loadWithTimeout(path, timedOut);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(timedOut) << "LoadBitmap blocked on " << path;
    return {static_cast<std::uint8_t *>(p), err};
}

// --- Good files -------------------------------------------------------------

TEST(LoadBitmapGood, ExactSizeFileGivesAllTexelsAsRedGreenBlue)
{
    TempDir dir;
    Bytes file = patternFile();
    writeFile(dir.file("exact.tex"), file);
    Loaded r = load(dir.file("exact.tex"));
    ASSERT_NE(r.buffer, nullptr);
    EXPECT_EQ(r.err, "") << "a good file prints nothing";
    for (std::size_t k = 0; k < 128 * 128; ++k) {
        ASSERT_EQ(r.buffer[3 * k + 0], file[kHeader + 3 * k + 2]) << "red of texel " << k;
        ASSERT_EQ(r.buffer[3 * k + 1], file[kHeader + 3 * k + 1]) << "green of texel " << k;
        ASSERT_EQ(r.buffer[3 * k + 2], file[kHeader + 3 * k + 0]) << "blue of texel " << k;
    }
    // The buffer is as long as the file; past the texels it still holds the
    // file's bytes at the same offsets.
    for (std::size_t i = kTexelBytes; i < kFileSize; ++i) ASSERT_EQ(r.buffer[i], file[i]) << "byte " << i;
    std::free(r.buffer);
}

TEST(LoadBitmapGood, PixelBytes10_20_30BecomeTexel30_20_10)
{
    TempDir dir;
    Bytes file(kFileSize, 0);
    file[20] = 0x10; // blue
    file[21] = 0x20; // green
    file[22] = 0x30; // red
    writeFile(dir.file("order.tex"), file);
    Loaded r = load(dir.file("order.tex"));
    ASSERT_NE(r.buffer, nullptr);
    EXPECT_EQ(r.buffer[0], 0x30);
    EXPECT_EQ(r.buffer[1], 0x20);
    EXPECT_EQ(r.buffer[2], 0x10);
    std::free(r.buffer);
}

TEST(LoadBitmapGood, Pixel128IsFirstTexelOfSecondRow)
{
    TempDir dir;
    Bytes file(kFileSize, 0);
    const std::size_t k = 128; // the 129th pixel
    file[kHeader + 3 * k + 0] = 0x01;
    file[kHeader + 3 * k + 1] = 0x02;
    file[kHeader + 3 * k + 2] = 0x03;
    writeFile(dir.file("row.tex"), file);
    Loaded r = load(dir.file("row.tex"));
    ASSERT_NE(r.buffer, nullptr);
    const std::size_t row1 = 1 * 128 * 3; // rows of 384 bytes
    EXPECT_EQ(r.buffer[row1 + 0], 0x03);
    EXPECT_EQ(r.buffer[row1 + 1], 0x02);
    EXPECT_EQ(r.buffer[row1 + 2], 0x01);
    EXPECT_EQ(r.buffer[row1 - 3], 0x00) << "last texel of row 0 untouched";
    EXPECT_EQ(r.buffer[row1 + 3], 0x00) << "texel 1 of row 1 untouched";
    std::free(r.buffer);
}

TEST(LoadBitmapGood, HeaderContentDoesNotMatter)
{
    TempDir dir;
    writeFile(dir.file("a.tex"), patternFile(0x00));
    writeFile(dir.file("b.tex"), patternFile(0xFF));
    Bytes c = patternFile(0);
    std::memcpy(c.data(), "QTEX1 anything at al", kHeader);
    writeFile(dir.file("c.tex"), c);
    Loaded a = load(dir.file("a.tex")), b = load(dir.file("b.tex")), t = load(dir.file("c.tex"));
    ASSERT_NE(a.buffer, nullptr);
    ASSERT_NE(b.buffer, nullptr);
    ASSERT_NE(t.buffer, nullptr);
    EXPECT_EQ(std::memcmp(a.buffer, b.buffer, kTexelBytes), 0);
    EXPECT_EQ(std::memcmp(a.buffer, t.buffer, kTexelBytes), 0);
    std::free(a.buffer);
    std::free(b.buffer);
    std::free(t.buffer);
}

TEST(LoadBitmapGood, TrailingBytesAreIgnoredAndKept)
{
    TempDir dir;
    const std::size_t longer = kFileSize + 1000;
    Bytes plain = patternFile(0xAA), padded = patternFile(0xAA, longer);
    writeFile(dir.file("plain.tex"), plain);
    writeFile(dir.file("padded.tex"), padded);
    Loaded p = load(dir.file("plain.tex")), q = load(dir.file("padded.tex"));
    ASSERT_NE(p.buffer, nullptr);
    ASSERT_NE(q.buffer, nullptr);
    EXPECT_EQ(q.err, "");
    EXPECT_EQ(std::memcmp(p.buffer, q.buffer, kTexelBytes), 0) << "trailing bytes change no texel";
    for (std::size_t i = kTexelBytes; i < longer; ++i) ASSERT_EQ(q.buffer[i], padded[i]) << "byte " << i;
    std::free(p.buffer);
    std::free(q.buffer);
}

TEST(LoadBitmapGood, LargestAllowedFileLoads)
{
    TempDir dir;
    std::string path = dir.file("cap.tex");
    writeFile(path, patternFile());
    ASSERT_EQ(truncate(path.c_str(), LOADBITMAP_MAX_FILE_SIZE), 0); // sparse tail
    Loaded r = load(path);
    ASSERT_NE(r.buffer, nullptr) << r.err;
    EXPECT_EQ(r.buffer[LOADBITMAP_MAX_FILE_SIZE - 1], 0);
    std::free(r.buffer);
}

// --- Bad files --------------------------------------------------------------

struct BadCase {
    const char *name;
    // Makes the bad file in `dir` and returns its path ("" to skip the row,
    // with the reason in `skip`).
    std::string (*make)(const TempDir &dir, std::string &skip);
    const char *reason; // expected text after the file name
};

std::string missing(const TempDir &d, std::string &) { return d.file("missing.tex"); }
std::string empty(const TempDir &d, std::string &)
{
    writeFile(d.file("empty.tex"), {});
    return d.file("empty.tex");
}
std::string shortFile(const TempDir &d, std::string &)
{
    writeFile(d.file("short.tex"), Bytes(100, 0x42));
    return d.file("short.tex");
}
std::string oneByteShort(const TempDir &d, std::string &)
{
    writeFile(d.file("almost.tex"), Bytes(kFileSize - 1, 0x42));
    return d.file("almost.tex");
}
std::string directory(const TempDir &d, std::string &)
{
    fs::create_directory(d.file("dir.tex"));
    return d.file("dir.tex");
}
std::string fifo(const TempDir &d, std::string &)
{
    std::string p = d.file("fifo.tex");
    if (mkfifo(p.c_str(), 0600) != 0) return "";
    return p;
}
std::string characterDevice(const TempDir &, std::string &) { return "/dev/null"; }
std::string unreadable(const TempDir &d, std::string &skip)
{
    if (geteuid() == 0) {
        skip = "running as root, where file permissions do not stop reading";
        return "";
    }
    std::string p = d.file("locked.tex");
    writeFile(p, patternFile());
    chmod(p.c_str(), 0);
    return p;
}
std::string tooLarge(const TempDir &d, std::string &)
{
    std::string p = d.file("huge.tex");
    int fd = open(p.c_str(), O_CREAT | O_WRONLY, 0600);
    if (fd < 0) return "";
    int rc = ftruncate(fd, LOADBITMAP_MAX_FILE_SIZE + 1); // sparse: no disk used
    close(fd);
    return rc == 0 ? p : "";
}
std::string newlineInName(const TempDir &d, std::string &) { return d.file("two\nlines\".tex"); }

// Rows print as their name in test output.
void PrintTo(const BadCase &c, std::ostream *os) { *os << c.name; }

class LoadBitmapBad : public testing::TestWithParam<BadCase> {};

TEST_P(LoadBitmapBad, GivesNullAndOneLineNamingFileAndReason)
{
    const BadCase &c = GetParam();
    TempDir dir;
    std::string skip;
    std::string path = c.make(dir, skip);
    if (!skip.empty()) GTEST_SKIP() << "skipped: " << skip;
    ASSERT_FALSE(path.empty()) << "could not make the bad file";

    Loaded r = load(path);
    EXPECT_EQ(r.buffer, nullptr);
    std::free(r.buffer);
    ASSERT_FALSE(r.err.empty()) << "no message";
    EXPECT_EQ(r.err.back(), '\n');
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "exactly one line: " << r.err;
    EXPECT_EQ(r.err.rfind("Quarvel - SR: cannot read texture \"", 0), 0u) << r.err;
    if (path.find_first_of("\n\"") == std::string::npos) {
        EXPECT_NE(r.err.find("\"" + path + "\""), std::string::npos) << "names the file: " << r.err;
    }
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << "reason \"" << c.reason << "\" in: " << r.err;
}

const BadCase kBadCases[] = {
    {"Missing", missing, "No such file or directory"},
    {"Empty", empty, "file too short (0 bytes, need 49172)"},
    {"Short", shortFile, "file too short (100 bytes, need 49172)"},
    {"OneByteShort", oneByteShort, "file too short (49171 bytes, need 49172)"},
    {"Directory", directory, "a directory, not a texture file"},
    {"Fifo", fifo, "a FIFO, not a texture file"},
    {"CharacterDevice", characterDevice, "a character device, not a texture file"},
    {"Unreadable", unreadable, "Permission denied"},
    {"TooLarge", tooLarge, "file too large (67108865 bytes, limit 67108864)"},
    {"NameWithNewlineAndQuote", newlineInName, "two\\x0alines\\\".tex\": No such file or directory"},
};

INSTANTIATE_TEST_SUITE_P(Table, LoadBitmapBad, testing::ValuesIn(kBadCases),
                         [](const testing::TestParamInfo<BadCase> &i) { return std::string(i.param.name); });

TEST(LoadBitmapBadName, NullNameGivesNullAndAMessage)
{
    testing::internal::CaptureStderr();
    void *p = LoadBitmap(nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

} // namespace
