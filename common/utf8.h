// UTF-8 code points, read and written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The code point of well-formed UTF-8 at text[*at], *at moved past it;
// false, *at unmoved, where the text is not well-formed there (a bad lead
// or continuation byte, a cut sequence, an overlong or surrogate form,
// anything above U+10FFFF).
bool NextUtf8CodePoint(std::string_view text, size_t* at, char32_t* code);

// Whether the whole text is well-formed UTF-8.
bool IsUtf8(std::string_view text);

// The code point (at most U+10FFFF) in UTF-8 at the end of out.
void AppendUtf8(char32_t code, std::string* out);
