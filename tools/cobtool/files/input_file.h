// Opening the file a command reads, and telling what went wrong with it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "refhost/file_stream.h"
#include "refhost/memory_stream.h"
#include "refhost/ref_services.h"
#include "tools/cobtool/files/inputs.h"

// The name that stands for standard input.
inline constexpr char kStandardInput[] = "-";
// The most standard input may hold: it is read whole into memory.
inline constexpr size_t kLargestStandardInput = size_t{1} << 30;

// An opened input: a file's stream, or standard input's bytes held in
// memory; empty when it could not be opened.
class InputStream {
 public:
  InputStream() = default;
  explicit InputStream(std::unique_ptr<FileStream> file) : file_(std::move(file)) {}
  explicit InputStream(std::unique_ptr<MemoryStream> held) : held_(std::move(held)) {}

  explicit operator bool() const { return file_ || held_; }
  HostStream& operator*() const { return file_ ? static_cast<HostStream&>(*file_) : *held_; }
  HostStream* operator->() const { return &**this; }
  // Closes the input.
  void reset() {
    file_.reset();
    held_.reset();
  }

 private:
  std::unique_ptr<FileStream> file_;
  std::unique_ptr<MemoryStream> held_;
};

// The file (or, named, a pipe; "-", standard input) opened for reading;
// null, with the reason added to *errors, when it cannot be, or is a folder
// or a device.
InputStream OpenInputFile(const std::string& path, std::string* errors,
                                          InputKind kind = InputKind::kNamed);

// "error" or "warning".
const char* SeverityWord(int severity);

// The plug-in's messages about a file, one line each, for standard error.
void ReportMessages(const std::string& path, const std::vector<ReportedMessage>& messages,
                    std::string* errors);

// The verdict on a file whose header test failed, in one line for standard
// error naming the first of the plug-in's messages; verbose, every message
// first, one line each.
void ReportHeaderFailure(const std::string& path, const std::vector<ReportedMessage>& messages,
                         bool verbose, std::string* errors);
