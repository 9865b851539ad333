/*
 * Uses each platform's own wide seek call, whose zero result means success.
 */
#include "common/file_seek.h"

#if !defined(_WIN32)
#include <sys/types.h>
#endif

bool SeekTo(std::FILE* file, int64_t at) {
#if defined(_WIN32)
  return _fseeki64(file, at, SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(at), SEEK_SET) == 0;
#endif
}
