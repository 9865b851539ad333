// The frame rates a scene's render options can say, and the word that says
// each: what the import reads the rate from and a scene writer writes.
#pragma once

#include <cstdint>
#include <optional>

// The words of the render options before the frame rate's code, which the
// import passes over.
inline constexpr int kRenderOptionsBeforeFrameRate = 7;

// The frame rate a code says; none for a code that says no rate.
std::optional<float> FrameRateOfCode(uint32_t code);

// The code that says framesPerSecond; none for a rate no file can say.
std::optional<int32_t> CodeOfFrameRate(double framesPerSecond);
