// How many of the machine's cores are free just now, so that work splits
// over threads only where they will run at once.
#pragma once

#include <cstddef>

// The cores that no runnable thread but the caller's is using, as the
// system's count of runnable threads says (every core where the system
// does not say); at least 1, the caller's own.
size_t IdleCores();
