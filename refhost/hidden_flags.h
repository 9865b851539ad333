// What the hidden flags an import puts on an object mean in this host.
#pragma once

class HostObject;

// Hidden: property 100 at 0 (a file's hidden bit 8, which an export also
// gives its placeholder triangles) or property 223 set (bit 0x800, which
// the import turns into it on polyhedra). Properties 101 and 102 (bits 0x80
// and 0x100) hide nothing.
bool IsHidden(const HostObject& object);
