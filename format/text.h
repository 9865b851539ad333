// Line scanning and formatting with the file's own format strings. Both
// give exactly the C library's results (sscanf / snprintf), because stored
// files depend on every byte; the common plain cases take a faster path.
// One exception keeps the two builds' files alike: a NaN is written with
// its sign ("-nan"), as glibc writes it, also where the C library does not.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

class HostStream;

#if defined(__GNUC__)
#define COB_SCANF(f, a) __attribute__((format(scanf, f, a)))
#define COB_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define COB_SCANF(f, a)
#define COB_PRINTF(f, a)
#endif

// Whether the C library's numbers use a period for their decimal point (as
// in the C locale): the fast paths keep to that case only.
bool DecimalPointIsPeriod();

// sscanf: the number of fields assigned (EOF counts as 0).
int ScanLine(const char* line, const char* format, ...) COB_SCANF(2, 3);

// The lines of a mesh's big blocks, scanned exactly as ScanLine scans them
// with their formats (the results are the C library's), on paths of their
// own. Make one per block: the locale is asked once, when it is made.
class RecordScanner {
 public:
  RecordScanner();
  // "\n%f %f %f" with count 3, "\n%f %f" with count 2.
  int ScanFloats(const char* line, float* values, int count) const;
  // "Face verts %lld flags %lld mat %lld"
  int ScanFaceHead(const char* line, long long* vertexCount, long long* flags,
                   long long* material) const;
  // "\nHole verts %lld"
  int ScanHoleHead(const char* line, long long* vertexCount) const;
  // "<%lld,%lld>" on the length characters at text, which hold no zero byte
  // and end with '>' (or are followed by a zero byte).
  int ScanPair(const char* text, size_t length, long long* vertex, long long* texture) const;

  // The same scans' own paths alone, which any thread may run: false, with
  // nothing stored, where the scan needs the C library.
  bool ScanPlainFloats(const char* line, float* values, int count) const;
  bool ScanPlainFaceHead(const char* line, long long* vertexCount, long long* flags,
                         long long* material) const;
  bool ScanPlainHoleHead(const char* line, long long* vertexCount) const;
  bool ScanPlainPair(const char* text, size_t length, long long* vertex, long long* texture) const;

  // Whole record lines in the form files write, scanned where they lie:
  // numbers of that form one blank apart, ended by the line's end ("\n" or
  // "\r\n"). Each gives the scans' results, and returns the start of the
  // next line; null, with nothing stored, for a line of any other form,
  // which the scans above read. The text from text to last holds a line
  // feed; none is read at or past last.
  // "\n%f %f %f" with count 3, "\n%f %f" with count 2.
  const char* ScanFloatsLine(const char* text, const char* last, float* values, int count) const;
  // "Face verts %lld flags %lld mat %lld"
  const char* ScanFaceHeadLine(const char* text, const char* last, long long* vertexCount,
                               long long* flags, long long* material) const;
  // count pairs "<%lld,%lld>", blanks before each and after the last, into
  // pairs: vertex, texture, ... in the line's order (on null, pairs may
  // hold some of them).
  const char* ScanPairsLine(const char* text, const char* last, int32_t count,
                            int32_t* pairs) const;

 private:
  bool periodPoint_;
};

// The lines the export writes most, formatted into out exactly as
// LineFormatter formats them (the C library's text), on any thread; out has
// room for kRecordCapacity characters. Each returns the end of its text.
constexpr size_t kRecordCapacity = 256;
class RecordFormatter {
 public:
  RecordFormatter();
  // "%f %f %f" with count 3, "%f %f" with count 2.
  char* FormatFloats(char* out, const float* values, int count) const;
  // "Face verts %d flags %d mat %hd"
  static char* FormatFaceHead(char* out, int vertexCount, int flags, short material);
  // "<%ld,%ld>"
  static char* FormatPair(char* out, long vertex, long texture);

 private:
  bool periodPoint_;
};

// The first position in text that is neither a blank nor a tab.
const char* SkipBlanks(const char* text);

// Case-insensitive comparison of the first length characters.
bool StartsWithNoCase(const char* text, const char* prefix);
bool EqualsNoCase(const char* a, const char* b);

// One formatted line, kept in a fixed buffer when it fits and on the heap
// when it does not: a text is never cut and never overruns.
class LineFormatter {
 public:
  const char* Format(const char* format, ...) COB_PRINTF(2, 3);
  const char* data() const { return text_; }
  size_t size() const { return length_; }

 private:
  // False, with args consumed, when format or a value needs the C library.
  bool FormatPlain(const char* format, va_list args);
  void FormatWithLibrary(const char* format, va_list args);
  // One directive's text, appended to large_.
  template <typename Value>
  void AppendFormatted(const std::string& directiveText, Value value);

  char small_[256];
  std::string large_;
  const char* text_ = small_;
  size_t length_ = 0;
};

constexpr int kLinePieceSize = 256;

// Reads one whole line, however long, through HostStream::ReadLine pieces.
// Returns false at the end of the stream (nothing read).
bool ReadWholeLine(HostStream& stream, std::string* line);

// Reads one line through a buffer of capacity bytes, keeping what fits and
// dropping the rest of a longer line, so that the next read starts on the
// next line. Returns false at the end of the stream (nothing read).
bool ReadLineDroppingRest(HostStream& stream, char* line, int32_t capacity);
// Consumes what is left of a line that was delivered in part.
void SkipRestOfLine(HostStream& stream);

// Whole numbers of the ASCII form are scanned as 64 bits (%lld) in both
// builds, because the C libraries' long is 64 bits natively and 32 bits in
// the DLL, and each would take a larger value its own way; then they are
// narrowed to their field by the rules below.

// The low bits of a scanned value, which a 32- or 16-bit field keeps: ids,
// flags and numbers keep their 32- or 16-bit meaning.
int32_t LowBits32(long long value);
int16_t LowBits16(long long value);
// A 16-bit count: the binary form's field is unsigned, and a writer that
// prints it signed writes 32,768 to 65,535 as -32,768 to -1; both mean the
// same count. A value beyond 16 bits either way counts nothing (0).
uint16_t SixteenBitCount(long long value);

// ASCII form: one line parsed with format (a single %lld), 0 when it does
// not match and -1, never a count, for a value outside the 32-bit range;
// binary form: a little-endian int32.
int32_t ReadCount(HostStream& stream, bool ascii, const char* format);

// Writes the text and the line terminator (one line feed).
void WriteLine(HostStream& stream, const char* text, size_t length);
void WriteLine(HostStream& stream, const char* text);
