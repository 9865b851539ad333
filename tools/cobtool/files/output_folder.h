// The folder a single conversion writes into, and the folder a file lies in.
#pragma once

#include <string>

// True when the folder OUT goes into is there, or (with parents) was made
// with every folder above it; else names the missing folder in *errors.
// OUT "-" (standard output) needs no folder.
bool PrepareOutputFolder(const std::string& output, bool parents, std::string* errors);

// The folder that holds the file at path ("." for a bare name), as text.
std::string FolderOfFile(const std::string& path);
