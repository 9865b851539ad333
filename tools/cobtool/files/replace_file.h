// Writing a file so that it appears whole or not at all.
#pragma once

#include <functional>
#include <string>

class HostStream;

// Fills a stream; false, with *error saying why, when it failed.
using StreamWriter = std::function<bool(HostStream& stream, std::string* error)>;

// A step run once the new file is whole, before it takes path's name;
// false, with *error saying why, to leave path as it was.
using PlacingStep = std::function<bool(std::string* error)>;

// Runs write on a new file in path's folder and, once its bytes reached the
// disk, renames that file over path. A path that is a symbolic link is
// written through: its target is replaced. Anything that is not a regular
// file (a folder, a device, a pipe) is never replaced. Where the system
// allows, the new file has no name until it is whole and write fills it as
// it goes; otherwise write runs on a stream in memory first and the bytes
// go into a short-named temporary file made only then. Either way a run
// killed on the way leaves nothing behind. A temporary file is only ever
// one this run made: never a file that was there, nor one through a link.
// beforePlacing, when given, runs between the new file being whole and its
// rename. On failure the new file is gone, path is as it was, and *error
// says why.
bool ReplaceFile(const std::string& path, const StreamWriter& write, std::string* error,
                 const PlacingStep& beforePlacing = {});

// Runs write on a stream in memory and, when it succeeded, appends what it
// wrote to *bytes.
bool WriteToText(const StreamWriter& write, std::string* bytes, std::string* error);
