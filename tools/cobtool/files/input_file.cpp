#include "tools/cobtool/files/input_file.h"

#include <filesystem>
#include <system_error>

#include "host/types.h"

std::unique_ptr<FileStream> OpenInputFile(const std::string& path, std::string* errors) {
  // Said here because the platforms' C libraries disagree on directories.
  namespace fs = std::filesystem;
  std::error_code ignored;
  const fs::file_status status = fs::status(path, ignored);
  if (fs::is_directory(status)) {
    *errors += "cobtool: " + path + ": is a directory, not a file\n";
    return nullptr;
  }
  // A device such as /dev/zero never ends; a pipe does and is read.
  if (fs::is_character_file(status) || fs::is_block_file(status) || fs::is_socket(status)) {
    *errors += "cobtool: " + path + ": is a device, not a file\n";
    return nullptr;
  }
  std::string error;
  std::unique_ptr<FileStream> stream = FileStream::Open(path, FileStream::Mode::kRead, &error);
  if (!stream) *errors += "cobtool: " + error + "\n";
  return stream;
}

const char* SeverityWord(int severity) {
  return severity == kSeverityWarning ? "warning" : "error";
}

void ReportMessages(const std::string& path, const std::vector<ReportedMessage>& messages,
                    std::string* errors) {
  for (const ReportedMessage& message : messages) {
    *errors +=
        "cobtool: " + path + ": " + SeverityWord(message.severity) + ": " + message.text + "\n";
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
  *errors += "cobtool: " + path + ": not a trueSpace file (" + why + ")\n";
}
