// Images put beside a file, for it to refer to: never over a file that is
// there, never through a link planted at a name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Chooses the name (UTF-8) under which bytes are to stand in folder:
// fileName, or with -2, -3, ... before its extension where an entry of the
// name in any letter case (FoldedCase) is there or is held by a choice not
// yet let go. A regular file there (not a link) holding the same bytes, and
// held by no other choice, is used as it is: *present then says so. The
// name chosen is held until LetGoOfName, so conversions on other threads
// never take one name for two images; nullopt, *why saying why, when none
// is free.
std::optional<std::string> ChooseNameBeside(const std::filesystem::path& folder,
                                            const std::string& fileName,
                                            const std::vector<unsigned char>& bytes, bool* present,
                                            std::string* why);
void LetGoOfName(const std::filesystem::path& folder, const std::string& name);

// Makes folder/name holding bytes, whole or not at all: written into a
// temporary file made for it (never one that is there, nor through a link)
// and named only while the name is free. False, *why saying why, with
// nothing made.
bool WriteBeside(const std::filesystem::path& folder, const std::string& name,
                 const std::vector<unsigned char>& bytes, std::string* why);
