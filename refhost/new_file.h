// Files made only where nothing is: never over a file that is there, never
// through a symbolic link planted at the name.
#pragma once

#include <cstdio>
#include <filesystem>

// Opens a new, empty file at path for writing in binary; null when any
// entry has that name already (a link, even one leading nowhere) or the
// file cannot be made.
std::FILE* CreateNewFile(const std::filesystem::path& path);

// Gives the file at from the name to while no entry has that name, then
// takes from's name away; false, with both as they were, when to is taken
// or the move fails. Unlike a rename, never replaces what is at to.
bool MoveToFreeName(const std::filesystem::path& from, const std::filesystem::path& to);
