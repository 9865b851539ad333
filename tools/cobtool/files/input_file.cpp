#include "tools/cobtool/files/input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/utf8_path.h"
#include "host/types.h"
#include "tools/cobtool/output/message_line.h"
#include "tools/cobtool/output/text_escape.h"

namespace {

// Standard input read whole: the import seeks, which a pipe cannot.
InputStream ReadStandardInput(std::string* errors) {
  std::vector<uint8_t> bytes;
  constexpr size_t kPiece = size_t{1} << 20;
  errno = 0;
  for (;;) {
    const size_t at = bytes.size();
    if (at >= kLargestStandardInput) {
      *errors +=
          MessageLine("-: standard input holds " + std::to_string(kLargestStandardInput >> 20) +
                      " MiB or more, beyond what cobtool reads from it");
      return {};
    }
    bytes.resize(at + kPiece);
    const size_t read = std::fread(bytes.data() + at, 1, kPiece, stdin);
    bytes.resize(at + read);
    if (read == kPiece) continue;
    if (std::ferror(stdin)) {
      *errors +=
          MessageLine(std::string("-: standard input cannot be read: ") + std::strerror(errno));
      return {};
    }
    return InputStream(std::make_unique<MemoryStream>(std::move(bytes)));
  }
}

}  // namespace

InputStream OpenInputFile(const std::string& path, std::string* errors, InputKind kind) {
  if (path == kStandardInput && kind == InputKind::kNamed) return ReadStandardInput(errors);
  // Said here because the platforms' C libraries disagree on directories.
  namespace fs = std::filesystem;
  std::error_code ignored;
  const fs::file_status status = fs::status(PathOfUtf8(path), ignored);
  if (fs::is_directory(status)) {
    *errors += MessageAbout(path, "is a directory, not a file");
    return {};
  }
  // A device such as /dev/zero never ends; a pipe does and is read.
  if (fs::is_character_file(status) || fs::is_block_file(status) || fs::is_socket(status)) {
    *errors += MessageAbout(path, "is a device, not a file");
    return {};
  }
  std::string error;
  std::unique_ptr<FileStream> stream =
      kind == InputKind::kWalked ? FileStream::OpenRegular(path, &error)
                                 : FileStream::Open(path, FileStream::Mode::kRead, &error);
  if (!stream) {
    // The reason starts with the path as given.
    const bool named = error.starts_with(path);
    *errors += MessageLine(named ? EscapedName(path) + error.substr(path.size()) : error);
  }
  return InputStream(std::move(stream));
}

const char* SeverityWord(int severity) {
  return severity == kSeverityWarning ? "warning" : "error";
}

void ReportMessages(const std::string& path, const std::vector<ReportedMessage>& messages,
                    std::string* errors) {
  for (const ReportedMessage& message : messages) {
    *errors +=
        MessageAbout(path, std::string(SeverityWord(message.severity)) + ": " + message.text);
  }
}

void ReportHeaderFailure(const std::string& path, const std::vector<ReportedMessage>& messages,
                         bool verbose, std::string* errors) {
  // The test reports each byte of the signature it misses: a dozen lines
  // for a file of another kind, which say no more than the first.
  std::string why = "the header test failed";
  if (verbose) {
    ReportMessages(path, messages, errors);
  } else if (!messages.empty()) {
    why += ": " + messages.front().text;
  }
  *errors += MessageAbout(path, "not a trueSpace file (" + why + ")");
}
