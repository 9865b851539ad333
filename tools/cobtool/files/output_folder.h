// The folder a single conversion writes into.
#pragma once

#include <string>

// True when the folder OUT goes into is there, or (with parents) was made
// with every folder above it; else names the missing folder in *errors.
// OUT "-" (standard output) needs no folder.
bool PrepareOutputFolder(const std::string& output, bool parents, std::string* errors);
