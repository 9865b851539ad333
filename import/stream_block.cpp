#include "import/stream_block.h"

#include <algorithm>
#include <cstring>

#include "host/stream.h"

namespace {
constexpr size_t kPieceSize = size_t{1} << 18;
// Lines taken at once are read ahead this far.
constexpr size_t kManyLinesSize = size_t{1} << 22;
}  // namespace

// A small chunk's block takes no more than the chunk.
StreamBlock::StreamBlock(HostStream& stream, int64_t end)
    : stream_(stream),
      end_(end),
      buffer_(static_cast<size_t>(
          std::clamp<int64_t>(end - stream.Tell(), 0, static_cast<int64_t>(kPieceSize)))),
      base_(stream.Tell()) {}

StreamBlock::~StreamBlock() {
  if (!released_) stream_.Seek(Position(), kSeekFromStart);
}

int64_t StreamBlock::Position() const {
  return released_ ? stream_.Tell() : base_ + static_cast<int64_t>(cursor_);
}

HostStream& StreamBlock::Release() {
  if (!released_) stream_.Seek(Position(), kSeekFromStart);
  released_ = true;
  return stream_;
}

bool StreamBlock::Refill(size_t room) {
  if (released_) {
    base_ = stream_.Tell();
    cursor_ = filled_ = 0;
    released_ = false;
  }
  std::memmove(buffer_.data(), buffer_.data() + cursor_, filled_ - cursor_);
  base_ += static_cast<int64_t>(cursor_);
  filled_ -= cursor_;
  cursor_ = 0;
  linesEnd_ = 0;
  // Never past the chunk's end, so the stream is never asked to seek back
  // further than the block read ahead; nor larger than what is left.
  const auto toEnd = static_cast<size_t>(
      std::max<int64_t>(end_ - (base_ + static_cast<int64_t>(filled_)), 0));
  if (buffer_.size() < room) buffer_.resize(std::max(buffer_.size(), std::min(room, filled_ + toEnd)));
  const auto wanted = static_cast<int32_t>(std::min(toEnd, buffer_.size() - filled_));
  if (wanted <= 0) return false;
  const int32_t got = stream_.Read(buffer_.data() + filled_, wanted);
  if (got <= 0) return false;
  filled_ += static_cast<size_t>(got);
  return true;
}

bool StreamBlock::NeedMore(size_t count) {
  if (released_) Refill(0);
  if (BytesLeft() < static_cast<int64_t>(count)) return false;
  while (Held() < count) {
    if (!Refill(count)) return false;
  }
  return true;
}

StreamBlock::Line StreamBlock::NextLine(const char** text, size_t* length) {
  if (released_) Refill(0);
  if (Position() >= end_) return Line::kNone;
  size_t searched = 0;
  for (;;) {
    const uint8_t* start = Here();
    const auto* feed =
        static_cast<const uint8_t*>(std::memchr(start + searched, '\n', Held() - searched));
    if (feed != nullptr) {
      const auto before = static_cast<size_t>(feed - start);
      *text = reinterpret_cast<const char*>(start);
      *length = before > 0 && start[before - 1] == '\r' ? before - 1 : before;
      cursor_ += before + 1;
      return Line::kRead;
    }
    searched = Held();
    // A line that reaches the chunk's end, or outgrows the buffer, is left
    // to the stream, which knows how it ends.
    if (Held() == buffer_.size() || !Refill(0)) return Line::kTooLong;
  }
}

size_t StreamBlock::TakeLines(size_t most, const char** text, std::vector<uint32_t>* starts) {
  starts->clear();
  if (released_ || Held() < kManyLinesSize / 2) Refill(kManyLinesSize);
  const uint8_t* first = Here();
  const uint8_t* const last = buffer_.data() + filled_;
  const uint8_t* p = first;
  while (starts->size() < most && p < last) {
    const auto* feed = static_cast<const uint8_t*>(std::memchr(p, '\n', last - p));
    if (feed == nullptr) break;
    starts->push_back(static_cast<uint32_t>(p - first));
    p = feed + 1;
  }
  const size_t lines = starts->size();
  starts->push_back(static_cast<uint32_t>(p - first));
  *text = reinterpret_cast<const char*>(first);
  cursor_ += static_cast<size_t>(p - first);
  return lines;
}

void StreamBlock::UntakeLines(const std::vector<uint32_t>& starts, size_t line) {
  cursor_ -= starts.back() - starts[line];
}

size_t StreamBlock::WholeLines(const char** text) {
  if (released_ || linesEnd_ <= cursor_) {
    if (released_ || Held() < kManyLinesSize / 2) Refill(kManyLinesSize);
    // Found once for what is held: the lines before it are read many
    // times over when the records among them take the longer way.
    linesEnd_ = filled_;
    while (linesEnd_ > cursor_ && buffer_[linesEnd_ - 1] != '\n') --linesEnd_;
  }
  *text = reinterpret_cast<const char*>(Here());
  return linesEnd_ - cursor_;
}
