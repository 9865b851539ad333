// Texts from files as cobtool's text output shows them.
#pragma once

#include <string>
#include <string_view>

// Printable ASCII as it stands; every other byte (and the backslash) as
// \xNN, so damaged names and types cannot garble the terminal.
std::string EscapedText(std::string_view text);

// A file's name as messages show it: as it stands but for control
// characters (C0, DEL, and C1 in UTF-8) and bytes that are no UTF-8, each
// as \xNN, so that a name cannot drive the terminal.
std::string EscapedName(std::string_view name);

// The last line of a report about path, without "cobtool: PATH: " (or
// "cobtool: ").
std::string LastLineAbout(const std::string& path, const std::string& report);
