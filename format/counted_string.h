// Counted strings of the binary form: a little-endian 16-bit length taken as
// unsigned, then that many 8-bit characters without terminator.
#pragma once

#include <cstddef>

class HostStream;

// Reads a counted string into buffer and terminates it. A longer string is
// consumed whole and its first capacity - 1 characters are kept, so the
// fields after it stay in step. Returns the number of characters stored.
size_t ReadCountedString(HostStream& stream, char* buffer, size_t capacity);
// Writes text (null writes the length 0 alone). Texts over 65535 characters
// are cut to that length.
void WriteCountedString(HostStream& stream, const char* text);
