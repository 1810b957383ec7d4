// The confined file access of the model reader: what a model file names is
// never a way out of its folder, onto the network, or into a FIFO or device.
#include "model_io.h"

#include "model.h"

#include "datafile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace model {

namespace {

// An Assimp stream over bytes in memory: every file is read whole first, so
// Assimp's repeated opens and seeks never touch the file system again.
class MemoryStream : public Assimp::IOStream {
public:
    explicit MemoryStream(Bytes bytes) : bytes_(std::move(bytes)) {}
    std::size_t Read(void *buffer, std::size_t size, std::size_t count) override
    {
        if (size == 0 || count == 0) return 0;
        const std::size_t left = bytes_->size() - pos_;
        std::size_t items = left / size;
        if (items > count) items = count;
        if (items) std::memcpy(buffer, bytes_->data() + pos_, items * size);
        pos_ += items * size;
        return items;
    }
    std::size_t Write(const void *, std::size_t, std::size_t) override { return 0; }
    aiReturn Seek(std::size_t offset, aiOrigin origin) override
    {
        std::size_t base = origin == aiOrigin_SET ? 0 : origin == aiOrigin_CUR ? pos_ : bytes_->size();
        if (origin != aiOrigin_SET && origin != aiOrigin_CUR && origin != aiOrigin_END) return aiReturn_FAILURE;
        if (offset > bytes_->size() - base) return aiReturn_FAILURE;
        pos_ = base + offset;
        return aiReturn_SUCCESS;
    }
    std::size_t Tell() const override { return pos_; }
    std::size_t FileSize() const override { return bytes_->size(); }
    void Flush() override {}

private:
    Bytes bytes_;
    std::size_t pos_ = 0;
};

std::string resolved(const std::string &path)
{
    char buf[PATH_MAX];
    return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

bool inside(const std::string &path, const std::string &folder)
{
    if (folder == "/") return !path.empty() && path[0] == '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// Reads all of a regular file of at most `limit` bytes, through the one
// check of outside files (datafile/). On failure false and `reason`. With
// `folder` set, the file that was opened must lie inside it (checked on the
// descriptor, so a name swapped for a link meanwhile is caught).
bool readRegularFile(const std::string &path, long long limit, std::vector<unsigned char> &out,
                     std::string &reason, const char *noun, const std::string &folder = "")
{
    DataFile file;
    if (!dataFileOpen(&file, path.c_str(), 0, limit, noun)) {
        reason = file.reason;
        return false;
    }
    if (!folder.empty() && !inside(resolved("/proc/self/fd/" + std::to_string(file.fd)), folder)) {
        dataFileClose(&file);
        reason = "outside its folder";
        return false;
    }
    std::size_t size = 0;
    std::unique_ptr<unsigned char, void (*)(void *)> bytes(dataFileReadAll(&file, limit, &size), std::free);
    if (!bytes) {
        reason = file.reason;
        return false;
    }
    out.assign(bytes.get(), bytes.get() + size);
    return true;
}

bool hasWriteMode(const char *mode)
{
    return mode && (std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+'));
}

} // namespace

const char *fileKind(unsigned mode) { return dataFileKind(mode); }

bool readMainFile(const std::string &path, Bytes &out, std::string &reason)
{
    auto bytes = std::make_shared<std::vector<unsigned char>>();
    if (!readRegularFile(path, MODEL_MAX_FILE_BYTES, *bytes, reason, "a model file")) return false;
    if (bytes->empty()) {
        reason = "the file is empty";
        return false;
    }
    out = std::move(bytes);
    return true;
}

ConfinedIO::ConfinedIO(std::string mainPath, Bytes main, std::string folder, PartKinds parts)
    : mainPath_(std::move(mainPath)), main_(std::move(main)), folder_(std::move(folder)), bytes_(main_->size()),
      parts_(parts)
{
}

std::string ConfinedIO::written(const std::string &path) const
{
    const std::size_t slash = mainPath_.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : mainPath_.substr(0, slash + 1);
    std::string name = !dir.empty() && path.compare(0, dir.size(), dir) == 0 ? path.substr(dir.size()) : path;
    while (name.compare(0, 2, "./") == 0) name.erase(0, 2);
    return name;
}

namespace {

// Why a name, as the model file wrote it, is not one of the model's parts;
// "" if it may be one.
std::string partRefusal(const std::string &name, const PartKinds &parts)
{
    if (!name.empty() && name[0] == '/') return "an absolute path, outside its folder, which is never read";
    std::size_t from = 0;
    for (;;) {
        const std::size_t end = std::min(name.find('/', from), name.size());
        const std::string part = name.substr(from, end - from);
        if (part == "..") return "outside its folder, which is never read";
        if (part.size() > 1 && part[0] == '.') return "a hidden file or folder, which is never read";
        if (end == name.size()) break;
        from = end + 1;
    }
    const std::size_t base = name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1;
    const std::size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos || dot < base ? "" : name.substr(dot + 1);
    for (char &c : ext) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (parts.extensions)
        for (const char *const *e = parts.extensions; *e; ++e)
            if (ext == *e) return "";
    return std::string("not a kind of file that it may name (") + parts.said + "), which is never read";
}

} // namespace

void ConfinedIO::refuse(const std::string &why)
{
    if (refusal_.empty()) refusal_ = why;
}

std::string ConfinedIO::admit(const std::string &path, std::string &why) const
{
    const std::string wrote = written(path);
    const std::string name = quoteName(wrote);
    if (path.find("://") != std::string::npos) {
        why = "it names " + name + " on the network, which is never read";
        return "";
    }
    if (folder_.empty()) {
        why = "it names another file, " + name + ", and a model given from memory reads no other file";
        return "";
    }
    if (const std::string no = partRefusal(wrote, parts_); !no.empty()) {
        why = "it names " + name + ", " + no;
        return "";
    }
    // Outside is outside whether or not the file exists there.
    const std::string outside = "it names " + name + ", outside its folder, which is never read";
    std::string real = resolved(path);
    if (real.empty()) {
        const int err = errno;
        const std::size_t slash = path.rfind('/');
        const std::string dir = resolved(slash == std::string::npos ? "." : path.substr(0, slash + 1));
        const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
        if (dir.empty() || base.empty() || base == "." || base == ".." || !inside(dir + "/" + base, folder_)) {
            why = outside;
        } else {
            why = "it names " + name + ", which cannot be read: " + std::strerror(err);
        }
        return "";
    }
    if (!inside(real, folder_)) {
        why = outside;
        return "";
    }
    struct stat st;
    if (stat(real.c_str(), &st) != 0) {
        why = "it names " + name + ", which cannot be read: " + std::strerror(errno);
        return "";
    }
    if (!S_ISREG(st.st_mode)) {
        why = "it names " + name + ", which is " + fileKind(st.st_mode) + ", not a file";
        return "";
    }
    return real;
}

bool ConfinedIO::Exists(const char *path) const
{
    if (!path) return false;
    if (mainPath_ == path) return true;
    if (asked_ >= kMaxReferences) return false;
    std::string why;
    return !admit(path, why).empty();
}

Assimp::IOStream *ConfinedIO::Open(const char *path, const char *mode)
{
    if (!path || hasWriteMode(mode)) return nullptr;
    if (mainPath_ == path) return new MemoryStream(main_);
    if (++asked_ > kMaxReferences) {
        refuse("it names other files more than " + std::to_string(kMaxReferences) + " times");
        return nullptr;
    }
    std::string why;
    const std::string real = admit(path, why);
    if (real.empty()) {
        refuse(why);
        return nullptr;
    }
    auto known = others_.find(real);
    if (known != others_.end()) return new MemoryStream(known->second);

    const std::string name = quoteName(written(path));
    const long long budget = MODEL_MAX_FILE_BYTES - (long long)bytes_;
    auto bytes = std::make_shared<std::vector<unsigned char>>();
    std::string reason;
    if (!readRegularFile(real, budget, *bytes, reason, "a file", folder_)) {
        refuse("it names " + name + ", which cannot be read: " + reason);
        return nullptr;
    }
    bytes_ += bytes->size();
    others_.emplace(real, bytes);
    return new MemoryStream(std::move(bytes));
}

void ConfinedIO::Close(Assimp::IOStream *stream) { delete stream; }

} // namespace model
