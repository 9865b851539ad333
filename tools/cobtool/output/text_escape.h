// Texts from files as cobtool's text output shows them.
#pragma once

#include <string>
#include <string_view>

// Printable ASCII as it stands; every other byte (and the backslash) as
// \xNN, so damaged names and types cannot garble the terminal.
std::string EscapedText(std::string_view text);
