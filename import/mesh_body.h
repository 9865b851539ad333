// The sections of a polyhedron body that follow its object blocks: vertices,
// texture vertices and faces, read straight into the host's mesh.
#pragma once

#include <cstdint>

class HostMesh;
class HostStream;

// Reads the three sections in either form, never beyond end (the readable
// end of the chunk). A count that the rest of the chunk cannot hold is cut
// to what fits, and reading stops after it. Faces keep the file's material
// numbers and their corners in reverse file order. Returns false when a
// section was cut or a line could not be read; what was read stays.
bool ReadMeshBody(HostStream& stream, bool ascii, int64_t end, HostMesh& mesh);
