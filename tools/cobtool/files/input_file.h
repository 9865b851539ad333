// Opening the file a command reads, and telling what went wrong with it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "refhost/file_stream.h"
#include "refhost/ref_services.h"
#include "tools/cobtool/files/inputs.h"

// The file (or, named, a pipe) opened for reading; null, with the reason
// added to *errors, when it cannot be, or is a folder or a device.
std::unique_ptr<FileStream> OpenInputFile(const std::string& path, std::string* errors,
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
