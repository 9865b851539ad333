// convert --json: one document saying what became of every input, for
// programs to read instead of the lines.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class ConvertResult { kWritten, kFailed, kSkipped };

struct ConvertedFile {
  std::string input;
  std::string output;  // empty when skipped
  ConvertResult result = ConvertResult::kFailed;
  bool gltf = false;  // the output is glTF
  // Why it failed or was skipped: its last line on standard error, or the
  // skip's reason.
  std::string reason;
};

// {"files": [{"input", "output", "status": "written", "failed" or
// "skipped", "reason", "contents"}...], "summary": {"files", "written",
// "failed", "skipped"}}. A written file's contents are counted from it
// (objects, materials and keys of a trueSpace file; nodes, meshes,
// materials and animations of glTF); null otherwise. otherFiles are the
// files of walked folders no input extension matches, counted as skipped;
// refusedNames the named folders that gave no file, counted as failed.
std::string ConvertJson(const std::vector<ConvertedFile>& files, size_t otherFiles,
                        size_t refusedNames);

// The entry for a file converted by ConvertFile to output (glTF when gltf):
// its status and the lines it said on standard error.
ConvertedFile ConvertedEntry(const std::string& input, const std::string& output, bool gltf,
                             int status, const std::string& errors);
