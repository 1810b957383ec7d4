// The browser's model readers (model_reader.cpp, model_formats.cpp): each
// turns a file's bytes into the model library's triangles, or says why not.
#pragma once

#include "model_internal.h"

#include <string>
#include <vector>

using BesideFile = const std::vector<unsigned char> *(*)(const std::string &name, const std::string &kind);

bool readStl(const std::vector<unsigned char> &bytes, model::Source &src, std::string &error);
bool readPly(const std::vector<unsigned char> &bytes, model::Source &src, std::string &error);
bool readGltf(const std::string &name, const std::vector<unsigned char> &bytes, bool binary, BesideFile beside,
              model::Source &src, std::string &error);
