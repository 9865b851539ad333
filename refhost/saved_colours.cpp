#include "refhost/saved_colours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// The saver's arithmetic, in its own floats.
constexpr float kBoost = 1.1111112f;
constexpr float kOneThird = 0.33333334f;
constexpr float kBlackFactor = 0.1f;

float Mean(const float c[3]) { return (c[0] + c[1] + c[2]) * kOneThird; }

// The colour the saver writes when handed colour.
void WrittenColour(const float colour[3], float written[3]) {
  for (int i = 0; i < 3; ++i) written[i] = colour[i] * kBoost;
  float largest = written[0];
  if (written[1] > largest) largest = written[1];
  if (written[2] > largest) largest = written[2];
  if (largest > 1) {
    for (int i = 0; i < 3; ++i) written[i] /= largest;
  }
  for (int i = 0; i < 3; ++i) written[i] = std::clamp(written[i], 0.0f, 1.0f);
}

// The factor the saver writes for a handed colour of this mean.
float WrittenFactor(float handedMean, float colourMean) {
  const float factor = handedMean / colourMean;
  if (!(factor >= 0)) return 0;
  return factor > 1 ? 1 : factor;
}

float Up(float value) { return std::nextafter(value, std::numeric_limits<float>::infinity()); }
float Down(float value) { return std::nextafter(value, -std::numeric_limits<float>::infinity()); }

// The handed component that the saver brightens into c. Of the floats
// whose product is c the smallest; when none is, the one nearest below it,
// as a product above 1 would darken the whole colour. A c outside 0 to 1
// cannot be written as it is: the saver brings it in whatever it is handed.
float DarkenedComponent(float c) {
  const float first = c / kBoost;
  if (!(c >= 0 && c <= 1)) return first;
  constexpr int kReach = 4;
  float at = first;
  for (int i = 0; i < kReach; ++i) at = Down(at);
  float best = first;
  float bestError = std::numeric_limits<float>::infinity();
  for (int i = 0; i <= 2 * kReach; ++i, at = Up(at)) {
    const float product = at * kBoost;
    if (product > c || product > 1) continue;
    const float error = c - product;
    if (error < bestError) {
      best = at;
      bestError = error;
    }
  }
  // The search passes through -0 on its way up from below zero; a zero is
  // handed without a sign, which the saver would write.
  return best + 0.0f;
}

// What a read makes of factor k: the colour times k, component by component.
bool ReadsAs(const float written[3], float factor, const float held[3]) {
  for (int i = 0; i < 3; ++i) {
    if (written[i] * factor != held[i]) return false;
  }
  return true;
}

struct Choice {
  float factor;
  float handed;  // the grey that the saver turns into factor
};

// The handed colour for ambient or specular. The material's factor is its
// colour over the written colour at the written colour's largest component.
// Of the factors the saver can be brought to write near it (by handing it
// greys around the factor times the written mean), the smallest one that a
// read turns back into the held colour; when none does, the one nearest
// the factor, and of those that read back as it does, the smallest. A read
// of the saved file holds that same colour, so the next save chooses alike.
void HandFactor(const float written[3], const float held[3], float handed[3]) {
  const float colourMean = Mean(written);
  if (!(colourMean > 0)) {
    // The saver writes a factor of its own (0.1 for black, 0 when the mean is
    // no number) and the colour a read makes of it is what is handed.
    const float factor = colourMean == 0 ? kBlackFactor : 0;
    for (int i = 0; i < 3; ++i) handed[i] = written[i] * factor;
    return;
  }
  int largest = 0;
  for (int i = 1; i < 3; ++i) {
    if (written[i] > written[largest]) largest = i;
  }
  double own = static_cast<double>(held[largest]) / written[largest];
  own = std::isnan(own) ? 0 : std::clamp(own, 0.0, 1.0);

  constexpr int kReach = 24;
  float grey = static_cast<float>(own * colourMean);
  for (int i = 0; i < kReach; ++i) grey = Down(grey);
  std::vector<Choice> choices;
  for (int i = 0; i <= 2 * kReach; ++i, grey = Up(grey)) {
    const float greys[3] = {grey, grey, grey};
    const float factor = WrittenFactor(Mean(greys), colourMean);
    if (choices.empty() || choices.back().factor != factor) choices.push_back({factor, grey});
  }
  const Choice* chosen = nullptr;
  for (const Choice& choice : choices) {
    if (ReadsAs(written, choice.factor, held)) {
      chosen = &choice;
      break;
    }
  }
  if (chosen == nullptr) {
    const Choice* nearest = &choices.front();
    for (const Choice& choice : choices) {
      if (std::fabs(choice.factor - own) < std::fabs(nearest->factor - own)) nearest = &choice;
    }
    float readBack[3];
    for (int i = 0; i < 3; ++i) readBack[i] = written[i] * nearest->factor;
    for (const Choice& choice : choices) {
      if (ReadsAs(written, choice.factor, readBack)) {
        chosen = &choice;
        break;
      }
    }
  }
  if (chosen == nullptr) {
    std::copy(held, held + 3, handed);
    return;
  }
  // The colour a read would make of the factor, when the saver takes it
  // back to that factor; a grey of the same mean when it does not.
  float natural[3];
  for (int i = 0; i < 3; ++i) natural[i] = written[i] * chosen->factor;
  if (WrittenFactor(Mean(natural), colourMean) == chosen->factor) {
    std::copy(natural, natural + 3, handed);
  } else {
    std::fill(handed, handed + 3, chosen->handed);
  }
}

// A component as the ASCII record prints it ("%g") and a read takes it back.
float AsPrinted(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return std::strtof(text, nullptr);
}

}  // namespace

SavedColours ColoursForSaving(const float colour[3], const float ambient[3],
                              const float specular[3], bool asText) {
  SavedColours saved;
  for (int i = 0; i < 3; ++i) saved.colour[i] = DarkenedComponent(colour[i]);
  float written[3];
  WrittenColour(saved.colour, written);
  HandFactor(written, ambient, saved.ambient);
  HandFactor(written, specular, saved.specular);
  for (int i = 0; i < 3; ++i) saved.shown[i] = asText ? AsPrinted(written[i]) : written[i];
  return saved;
}
