/*
 * Translates between frame rates and their codes by searching one small table in either direction,
 * so both directions agree.
 */
#include "format/frame_rate_code.h"

#include <algorithm>
#include <iterator>

namespace {

struct FrameRateCode {
  float framesPerSecond;
  int32_t code;
};
constexpr FrameRateCode kFrameRateCodes[] = {{25.0f, 1}, {30.0f, 2}, {24.0f, 4}};

}  // namespace

std::optional<float> FrameRateOfCode(uint32_t code) {
  const auto found =
      std::find_if(std::begin(kFrameRateCodes), std::end(kFrameRateCodes),
                   [&](const FrameRateCode& c) { return static_cast<uint32_t>(c.code) == code; });
  if (found == std::end(kFrameRateCodes)) return std::nullopt;
  return found->framesPerSecond;
}

std::optional<int32_t> CodeOfFrameRate(double framesPerSecond) {
  const auto found =
      std::find_if(std::begin(kFrameRateCodes), std::end(kFrameRateCodes),
                   [&](const FrameRateCode& c) { return c.framesPerSecond == framesPerSecond; });
  // The comparison is exact, which works because the table's rates are whole numbers that a float
  // holds exactly; 29.97 finds nothing and is not rounded to 30.
  if (found == std::end(kFrameRateCodes)) return std::nullopt;
  return found->code;
}
