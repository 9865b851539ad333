// A large polyhedron file: a textured grid of quads, in either form.
#pragma once

#include <string>

// side x side quads (side + 1 squared vertices and texture vertices) in one
// PolH chunk, then END. Without materials the faces name materials 0 and 1
// as a chequerboard, and the file holds none (every face takes the same);
// with materials, the faces take materials 0 to materials - 1 in turn, face
// by face, and a Mat1 chunk of a colour of its own describes each.
std::string GridFile(bool ascii, int side, int materials = 0);
