// Work on a large block split into pieces, one thread per piece, for the
// mesh blocks whose text costs more to read or write than threads cost to
// start. Everything happens within the caller's call.
#pragma once

#include <cstddef>
#include <functional>

// Splits [0, count) into pieces of at least minimum items, as many as the
// machine has cores (one piece below 2 * minimum), and runs work(piece,
// first, last) for each, the first on the calling thread. Returns the
// number of pieces once every one is done. A piece whose thread cannot be
// started runs on the calling thread. work must not throw.
size_t RunInPieces(size_t count, size_t minimum,
                   const std::function<void(size_t piece, size_t first, size_t last)>& work);

// How many pieces RunInPieces makes of count items.
size_t PieceCount(size_t count, size_t minimum);
