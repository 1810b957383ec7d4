// The model reader's only way to files: the main file, read and checked
// before Assimp sees it, and an Assimp IOSystem that serves it from memory
// and lets Assimp read nothing else but regular files inside the model's
// own folder: no hidden file or folder, and only the kinds of file that the
// format's parts are. Not installed.
#pragma once

#include "model_internal.h"

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>

#include <map>
#include <string>

namespace model {

// Reads the file the user named: a regular file (checked before it is
// opened, and again on the open descriptor, which never blocks on a FIFO),
// not empty, at most MODEL_MAX_FILE_BYTES. On failure false and `reason`.
bool readMainFile(const std::string &path, Bytes &out, std::string &reason);

// The kind of a file that is not a regular one ("a FIFO", ...).
const char *fileKind(unsigned mode);

// The other files a format's model may name: its parts' extensions (lower
// case, no dot) and how a message says them ("OBJ models: .mtl and image
// files"). A name with another extension is never read.
struct PartKinds {
    const char *const *extensions; // null-terminated; null for none at all
    const char *said;
};

// How many times a model may ask for another file (20,000 mtllib lines of
// one OBJ would have its MTL file parsed 20,000 times).
constexpr int kMaxReferences = 64;

class ConfinedIO : public Assimp::IOSystem {
public:
    // `mainPath` as Assimp is given it, with its bytes; `folder` the
    // resolved path of the folder whose files may be read, "" for none;
    // `parts` what the format's other files may be.
    ConfinedIO(std::string mainPath, Bytes main, std::string folder, PartKinds parts);

    bool Exists(const char *path) const override;
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream *Open(const char *path, const char *mode = "rb") override;
    void Close(Assimp::IOStream *stream) override;

    // Why the first file that Assimp asked for and did not get was refused
    // ("" if none was): the reason to give when the model cannot be read.
    const std::string &refusal() const { return refusal_; }
    // Whether a file besides the main one was read (an OBJ's MTL file).
    bool readOtherFile() const { return !others_.empty(); }

private:
    // Resolved path inside the folder of a regular file, or "" with `why`.
    std::string admit(const std::string &path, std::string &why) const;
    // The name as the model file wrote it: `path` without the main file's
    // folder, which Assimp puts in front of it.
    std::string written(const std::string &path) const;
    void refuse(const std::string &why);

    std::string mainPath_;
    Bytes main_;
    std::string folder_;
    std::map<std::string, Bytes> others_; // by resolved path
    std::size_t bytes_;                   // all files read so far
    std::string refusal_;
    PartKinds parts_;
    int asked_ = 0; // opens of other files so far
};

} // namespace model
