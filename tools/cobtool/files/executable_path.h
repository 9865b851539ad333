// Where the running program's own file is.
#pragma once

#include <string>

// The executable's path; fallback (the program name as started) when the
// system does not say.
std::string ExecutablePath(const std::string& fallback);
