// The lines cobtool writes to standard error: each starts "cobtool: ", and
// one about a file names it next, as EscapedName shows it.
#pragma once

#include <string>
#include <string_view>

// What every line of cobtool's standard error starts with.
inline constexpr std::string_view kMessageStart = "cobtool: ";

// "cobtool: TEXT\n".
std::string MessageLine(std::string_view text);

// "cobtool: NAME: ", the start of a line about the file name.
std::string MessagePrefix(std::string_view name);

// "cobtool: NAME: TEXT\n".
std::string MessageAbout(std::string_view name, std::string_view text);
