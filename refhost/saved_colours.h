// The colours a material hands a save. A file's material record keeps a
// colour and two factors, ka and ks; the saver brightens the colour it is
// given by 10/9 (within 0 to 1) and writes ka and ks as the ambient and
// specular means over the written colour's mean, while a read makes the
// ambient and specular colours the colour times ka and ks. Handed its
// colours as they stand, a material would come back brighter from every
// save. These are the colours that make the record hold the material's own
// colour and factors, or, where floats cannot say them exactly, the nearest
// values that a read gives back as they are: a file saved, read and saved
// again comes out byte for byte the same.
#pragma once

struct SavedColours {
  float colour[3];
  float ambient[3];
  float specular[3];
  // The colour a read of the record gives back once the saver has
  // brightened colour (and, in the ASCII form, printed it): what the save's
  // shader box shows.
  float shown[3];
};

// The material's colour, ambient and specular colour as it holds them, for
// a save in the ASCII form (asText) or the binary one.
SavedColours ColoursForSaving(const float colour[3], const float ambient[3],
                              const float specular[3], bool asText);
