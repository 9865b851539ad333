// Moving a C stream to a byte offset beyond what a long holds (the 32-bit
// Windows build's long is 32 bits).
#pragma once

#include <cstdint>
#include <cstdio>

// False when the stream cannot be put at offset at from its start.
bool SeekTo(std::FILE* file, int64_t at);
