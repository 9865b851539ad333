// Reading a file that a glTF file names, only when it really lies inside
// the glTF file's folder: the name is checked as text, then the file is
// opened and the place the system gives for the opened file (every link
// on its path followed) must be inside the folder's own real place, so a
// link beside the glTF file leads nowhere else. Regular files only, and
// never more than a stated size, which is checked before a byte is read.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct FolderFileRead {
  bool read = false;
  // Not read because there is no such file inside the folder, by its name.
  bool absent = false;
  // Why the file was not read: it names the file, never its bytes.
  std::string error;
  // Where the file really is: one file named twice has one place.
  std::string place;
  std::vector<unsigned char> bytes;
};

// name is relative to folder ('/' between folders). With exactSize, the
// file must hold exactly limit bytes; else at most limit. A file whose
// place is one of known (when given) is not read again: read, no bytes.
FolderFileRead ReadFileInFolder(const std::string& folder, const std::string& name,
                                uint64_t limit, bool exactSize,
                                const std::set<std::string>* known);
