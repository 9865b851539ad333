// A large polyhedron file: a textured grid of quads, in either form.
#pragma once

#include <string>

// side x side quads (side + 1 squared vertices and texture vertices) in one
// PolH chunk, then END.
std::string GridFile(bool ascii, int side);
