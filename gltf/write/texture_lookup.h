// Finding the image file a material names. The files give a bare name or
// a path of the system they were made on (`maps\dwarf.jpg`,
// `C:\ts\maps\DWARF.JPG`), whose letter case that system did not tell
// apart. The name is untrusted: it is matched against the listings of the
// folders searched, part by part, so it can name nothing outside them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct TextureSearch {
  std::filesystem::path found;  // the folder's path joined with the file's; empty: none
  // The relative paths looked for in each folder, longest first
  // ("maps/dwarf.jpg", "dwarf.jpg"); empty when the name holds no file name.
  std::vector<std::string> tails;
};

// The tails of the name's path that can be looked for, joined by '/',
// longest first: its last part, and with it each part before it back to
// the first "..". A leading drive ("C:") and empty and "." parts are
// passed over.
std::vector<std::string> PathTails(std::string_view name);

// Looks in each folder in turn for each of the name's tails, longest
// first: each part matches an entry of the listing whose name is the same
// in any letter case (FoldedCase; the same case first, then by name), as
// the part's bytes or as its Windows-1252 in UTF-8; the last part must be
// a regular file. Each real folder is tried once for each part, however
// many links lead back to it.
TextureSearch FindTexture(std::string_view name, const std::vector<std::string>& folders);
