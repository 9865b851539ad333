// Copies of texture images beside a glTF file, for it to refer to.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Puts bytes into folder under fileName (UTF-8) and returns the name
// used. A file there of that name in any letter case (FoldedCase) that
// holds the same bytes is used as it is; where one holds other bytes, the
// name takes -2, -3, ... before its extension. A copy is whole or not made (nullopt,
// *why saying why). Copies are made one at a time across threads, so two
// conversions into one folder never take one name for two images.
std::optional<std::string> CopyBeside(const std::filesystem::path& folder,
                                      const std::string& fileName,
                                      const std::vector<unsigned char>& bytes, std::string* why);
