/*
 * Gives a file, or an input that cannot seek, one movable position over a single buffer. Reads go
 * through Ahead, which refills the buffer by way of ReadAt, from the file itself or from the spool
 * copy. Writes gather in the same buffer until WriteOut hands them on. Seek moves only position_,
 * and the system's position follows at the next real transfer. Errors are remembered in failed_
 * and reported by Close, so a writer must call Close to learn whether its bytes arrived.
 */
#include "refhost/file_stream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/file_seek.h"
#include "common/utf8_path.h"
#include "refhost/little_endian.h"
#include "refhost/new_file.h"

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Reads errno, so it must run before any other call that could change it.
std::string Failure(const std::string& path, const char* what) {
  return path + ": " + what + ": " + std::strerror(errno);
}

// Asks the system to put the file's bytes on the disk before we call them
// written, so a file renamed into place afterwards survives a crash whole.
bool FlushToDisk(std::FILE* file) {
#if defined(_WIN32)
  return _commit(_fileno(file)) == 0;
#else
  return fsync(fileno(file)) == 0;
#endif
}

// Asks about the open file rather than its path, so the answer holds for the very file that will
// be read.
bool IsRegularFile(std::FILE* file) {
#if defined(_WIN32)
  struct _stat64 status;
  return _fstat64(_fileno(file), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
#else
  struct stat status;
  return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
#endif
}

}  // namespace

std::unique_ptr<FileStream> FileStream::Open(const std::string& path, Mode mode,
                                             std::string* error) {
  std::FILE* file = mode == Mode::kCreateNew
                        ? CreateNewFile(PathOfUtf8(path))
                        : std::fopen(path.c_str(), mode == Mode::kRead ? "rb" : "wb");
  if (file == nullptr) {
    *error = Failure(path, "cannot open");
    return nullptr;
  }
  // The stream's own buffer is the only one.
  std::setvbuf(file, nullptr, _IONBF, 0);
  // An input that cannot seek (a pipe, a device) is copied, as far as it is
  // read, into a temporary file that can.
  std::FILE* spool = nullptr;
  // Only inputs need the spool; a file opened for writing is used directly.
  if (mode == Mode::kRead && !IsRegularFile(file)) {
    spool = std::tmpfile();
    if (spool == nullptr) {
      *error = Failure(path, "cannot make a temporary copy of it");
      // Closed after the message is made, since fclose may change errno.
      std::fclose(file);
      return nullptr;
    }
    std::setvbuf(spool, nullptr, _IONBF, 0);
  }
  // kCreateNew matters only for the opening; from here on the stream knows just kRead and kWrite.
  const Mode works = mode == Mode::kRead ? Mode::kRead : Mode::kWrite;
  return std::unique_ptr<FileStream>(new FileStream(path, works, file, spool));
}

std::unique_ptr<FileStream> FileStream::OpenRegular(const std::string& path, std::string* error) {
#if defined(_WIN32)
  std::FILE* file = std::fopen(path.c_str(), "rb");
#else
  // Without O_NONBLOCK the open of a FIFO waits for a writer, for ever.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  std::FILE* file = nullptr;
  if (descriptor >= 0) {
    // Reads wait again; what is not a regular file is refused below.
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags != -1) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    file = fdopen(descriptor, "rb");
    // Once fdopen succeeds the FILE owns the descriptor; when it fails, the descriptor must be
    // closed here or it leaks.
    if (file == nullptr) close(descriptor);
  }
#endif
  if (file == nullptr) {
    *error = Failure(path, "cannot open");
    return nullptr;
  }
  if (!IsRegularFile(file)) {
    std::fclose(file);
    *error = path + ": is not a regular file";
    return nullptr;
  }
  std::setvbuf(file, nullptr, _IONBF, 0);
  return std::unique_ptr<FileStream>(new FileStream(path, Mode::kRead, file, nullptr));
}

FileStream::FileStream(std::string path, Mode mode, std::FILE* file, std::FILE* spool)
    : path_(std::move(path)), mode_(mode), file_(file), spool_(spool), buffer_(kBufferSize) {}

// Closes a stream its user did not close, but drops the error.
FileStream::~FileStream() {
  std::string ignored;
  Close(&ignored);
}

// A short count means the end or an error. Both fix end_ at the last byte obtained, so later reads
// stop there, and an error also sets failed_ for Close.
size_t FileStream::ReadFile(uint8_t* into, size_t count) const {
  const size_t got = std::fread(into, 1, count, file_);
  if (got < count) {
    if (std::ferror(file_)) failed_ = true;
    NoteEnd(filePosition_ + static_cast<int64_t>(got));
  }
  filePosition_ += static_cast<int64_t>(got);
  return got;
}

// Keeps the lowest end seen, with -1 for not yet known: after 500, a note of 300 gives 300, and a
// later 400 changes nothing.
void FileStream::NoteEnd(int64_t at) const { end_ = end_ < 0 ? at : std::min(end_, at); }

bool FileStream::SeekFile(int64_t at) const {
  // Sequential transfers already stand at the right place and skip the seek.
  if (at == filePosition_) return true;
  if (!SeekTo(file_, at)) {
    failed_ = true;
    return false;
  }
  filePosition_ = at;
  return true;
}

// Copies the input into the spool up to at least position at, or to the
// input's end.
void FileStream::SpoolTo(int64_t at) const {
  // Copies in pieces of 16384 bytes, so it may go beyond at: with an empty spool and at 20000, two
  // full pieces leave spooled_ at 32768.
  uint8_t piece[1 << 14];
  while (!inputEnded_ && spooled_ < at) {
    const size_t got = std::fread(piece, 1, sizeof piece, file_);
    if (got == 0) {
      if (std::ferror(file_)) failed_ = true;
      inputEnded_ = true;
      break;
    }
    // The seek is needed each time, because ReadAt moves the spool's position, and C requires a
    // reposition between reading and writing one FILE.
    if (!SeekTo(spool_, spooled_) || std::fwrite(piece, 1, got, spool_) != got) {
      // Without room for the copy the input counts as ended, just as after a read error.
      failed_ = inputEnded_ = true;
      break;
    }
    spooled_ += static_cast<int64_t>(got);
  }
}

size_t FileStream::ReadAt(int64_t at, uint8_t* into, size_t count) const {
  if (spool_ == nullptr) {
    if (SeekFile(at)) return ReadFile(into, count);
    NoteEnd(at);  // nothing more can be read
    return 0;
  }
  SpoolTo(at + static_cast<int64_t>(count));
  // Zero when at lies beyond what the input gave. With 1000 bytes spooled and the input ended, 300
  // bytes asked at 900 give 100, and the end is noted at 1000.
  const int64_t held = std::max<int64_t>(spooled_ - at, 0);
  const size_t wanted = std::min(count, static_cast<size_t>(held));
  size_t got = 0;
  if (wanted > 0 && SeekTo(spool_, at)) got = std::fread(into, 1, wanted, spool_);
  if (got < count && inputEnded_) NoteEnd(at + static_cast<int64_t>(got));
  return got;
}

// Overwrites the buffer, so it may run only on a stream for reading, where no unwritten bytes can
// be lost.
void FileStream::FillAt(int64_t at) const {
  start_ = at;
  length_ = ReadAt(at, buffer_.data(), kBufferSize);
}

size_t FileStream::Ahead(size_t want) const {
  // In a writing stream the buffer holds output, which must not be refilled or given to a reader.
  if (mode_ != Mode::kRead) return 0;
  for (;;) {
    const int64_t bufferEnd = start_ + length();
    if (position_ >= start_ && position_ <= bufferEnd) {
      const auto held = static_cast<size_t>(bufferEnd - position_);
      // Fewer than want bytes are returned only when the buffer reaches the known end; otherwise
      // the buffer is refilled from position_ on.
      if (held >= want || (end_ >= 0 && bufferEnd >= end_)) return held;
    }
    if (end_ >= 0 && position_ >= end_) return 0;
    FillAt(position_);
  }
}

int32_t FileStream::Read(void* buffer, int32_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  auto left = static_cast<size_t>(std::max(count, 0));
  while (left > 0) {
    // Bytes already buffered are copied first. With 100 of them and 200000 wanted, the remaining
    // 199900 exceed half the buffer (131072) and are read directly.
    if (left >= kBufferSize / 2 && !Buffered(position_)) {
      // A large read goes straight to its destination: a reader that reads
      // ahead a buffer's worth at a time (less what it still holds) is not
      // copied through this buffer too.
      if (mode_ != Mode::kRead || (end_ >= 0 && position_ >= end_)) break;
      const size_t got = ReadAt(position_, out, left);
      position_ += static_cast<int64_t>(got);
      left -= got;
      break;
    }
    const size_t held = Ahead(1);
    if (held == 0) break;
    const size_t taken = std::min(held, left);
    std::memcpy(out, Here(), taken);
    out += taken;
    left -= taken;
    position_ += static_cast<int64_t>(taken);
  }
  // A negative count comes back unchanged, since left started at 0.
  return count - static_cast<int32_t>(left);
}

int FileStream::ReadLine(char* line, int32_t capacity) {
  if (capacity <= 0) return kLineNone;
  if (Ahead(1) == 0) {
    line[0] = '\0';
    return kLineNone;
  }
  // One byte is kept for the terminator, so capacity 1 leaves no room for text.
  const auto room = static_cast<size_t>(capacity - 1);
  size_t length = 0;
  int result = kLineComplete;
  for (;;) {
    // Two bytes ahead, so that a carriage return is seen with what follows.
    const size_t held = Ahead(2);
    if (held == 0) break;
    const uint8_t* p = Here();
    const size_t free = room - length;
    // Looks one byte past the free room, so a line that fits exactly is complete: with capacity 4,
    // "abc" and its line feed are taken together.
    const auto* feed = static_cast<const uint8_t*>(std::memchr(p, '\n', std::min(held, free + 1)));
    if (feed != nullptr) {
      const auto before = static_cast<size_t>(feed - p);
      const size_t text = before > 0 && p[before - 1] == '\r' ? before - 1 : before;
      std::memcpy(line + length, p, text);
      length += text;
      position_ += static_cast<int64_t>(before + 1);
      break;
    }
    // The text overfills the line. With capacity 4, "abcdef" gives the piece "abc" and the next
    // call starts at "d".
    if (held > free) {
      std::memcpy(line + length, p, free);
      length = room;
      position_ += static_cast<int64_t>(free);
      // A line end right after the full buffer still belongs to this line.
      const size_t after = Ahead(2);
      if (after >= 2 && Here()[0] == '\r' && Here()[1] == '\n') {
        position_ += 2;
      } else {
        result = kLinePiece;
      }
      break;
    }
    // All that is buffered is text, but a carriage return at its end waits
    // for the byte after it (unless the stream ends there).
    const size_t text = held > 1 && p[held - 1] == '\r' ? held - 1 : held;
    std::memcpy(line + length, p, text);
    length += text;
    position_ += static_cast<int64_t>(text);
  }
  line[length] = '\0';
  return result;
}

// Nothing is read or written here, and a position past the end is allowed. A target below 0 or
// above INT64_MAX gives -1 and leaves the position alone: from 10, an offset of -4 leads to 6,
// while -11 is refused.
int64_t FileStream::Seek(int64_t offset, int origin) {
  int64_t base = 0;
  if (origin == kSeekFromCurrent) {
    base = position_;
  } else if (origin != kSeekFromStart) {
    return -1;
  }
  if (offset < 0 ? base < -offset : offset > INT64_MAX - base) return -1;
  const int64_t target = base + offset;
  position_ = target;
  return position_;
}

int64_t FileStream::Tell() const { return position_; }

int FileStream::AtEnd() const {
  // written_ is the furthest position written, so after seeking back the stream is not at its end.
  if (mode_ == Mode::kWrite) return position_ >= written_ ? 1 : 0;
  return Ahead(1) == 0 ? 1 : 0;
}

void FileStream::WriteFile(const void* bytes, size_t count, int64_t at) {
  if (!SeekFile(at)) return;
  if (std::fwrite(bytes, 1, count, file_) != count) failed_ = true;
  filePosition_ = at + static_cast<int64_t>(count);
}

// Must run before start_ is moved, or the buffered bytes would land at the wrong place.
void FileStream::WriteOut() {
  if (length_ > 0) WriteFile(buffer_.data(), length_, start_);
  length_ = 0;
}

int32_t FileStream::Write(const void* bytes, int32_t count) {
  if (count <= 0 || mode_ != Mode::kWrite) return 0;
  const auto size = static_cast<size_t>(count);
  // The new bytes must touch or overlap the buffered ones, as a gap would be written out with
  // stale content. With bytes 0 to 9 buffered, a write at 10 joins and one at 12 does not.
  const bool joins = position_ >= start_ && position_ <= start_ + length();
  if (!joins || static_cast<size_t>(position_ - start_) + size > kBufferSize) {
    WriteOut();
    start_ = position_;
    // Too large to gain from buffering; the buffer was just emptied, so the order of writes is
    // kept.
    if (size >= kBufferSize) {
      WriteFile(bytes, size, position_);
      position_ += count;
      written_ = std::max(written_, position_);
      return count;
    }
  }
  const auto at = static_cast<size_t>(position_ - start_);
  std::memcpy(buffer_.data() + at, bytes, size);
  // Overwriting inside the buffered bytes does not shorten them.
  length_ = std::max(length_, at + size);
  position_ += count;
  written_ = std::max(written_, position_);
  return count;
}

int FileStream::ReadInt16(int16_t* value) { return ReadLittleEndian(*this, value); }
int FileStream::ReadInt32(int32_t* value) { return ReadLittleEndian(*this, value); }
int FileStream::WriteInt16(int16_t value) { return WriteLittleEndian(*this, value); }
int FileStream::WriteInt32(int32_t value) { return WriteLittleEndian(*this, value); }

bool FileStream::Close(std::string* error) {
  // Makes a second call harmless, including the destructor's after an explicit Close.
  if (file_ == nullptr) return true;
  bool done = true;
  if (mode_ == Mode::kWrite) {
    WriteOut();
    // The order matters: fflush hands the C library's bytes to the system before the system is
    // asked to put them on the disk.
    done = std::fflush(file_) == 0 && FlushToDisk(file_) && !failed_;
  } else {
    done = !failed_;
  }
  if (spool_ != nullptr) std::fclose(spool_);
  spool_ = nullptr;
  const bool closed = std::fclose(file_) == 0;
  if (mode_ == Mode::kWrite) done = done && closed;
  file_ = nullptr;
  if (!done) *error = Failure(path_, mode_ == Mode::kWrite ? "cannot write" : "cannot read");
  return done;
}
