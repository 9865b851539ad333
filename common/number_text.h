// Numbers as cobtool prints them, the same on every platform.
#pragma once

#include <cstdint>
#include <string>

// The shortest decimal text that reads back as exactly this float
// ("0.1", "1e-07", "-3"). NaN and infinities give "nan", "inf", "-inf".
std::string FloatText(float value);

// "1 object", "3 objects": the count and the word that goes with it.
std::string Counted(int64_t count, const char* singular, const char* plural);
