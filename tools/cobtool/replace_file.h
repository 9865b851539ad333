// Writing a file so that it appears whole or not at all.
#pragma once

#include <functional>
#include <string>

class HostStream;

// Fills a stream; false, with *error saying why, when it failed.
using StreamWriter = std::function<bool(HostStream& stream, std::string* error)>;

// Runs write on a temporary file beside path and, only when it succeeded
// and the bytes reached the disk, renames that file over path. On failure
// the temporary file is removed, path is as it was, and *error says why.
bool ReplaceFile(const std::string& path, const StreamWriter& write, std::string* error);
