// Numbers as cobtool prints them, the same on every platform.
#pragma once

#include <string>

// The shortest decimal text that reads back as exactly this float
// ("0.1", "1e-07", "-3"). NaN and infinities give "nan", "inf", "-inf".
std::string FloatText(float value);
