// The project's scripts run from a test: the glTF validator and the
// renderer (scripts/validate.sh, scripts/render.sh).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

inline std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a script of the project with these arguments, after the variable
// assignments given (NAME=value, or none); its exit status, and what it
// printed in *printed.
inline int RunScript(const std::string& script, const std::vector<std::string>& arguments,
                     std::string* printed, const std::string& assignments = "") {
  std::string command = assignments + (assignments.empty() ? "" : " ") + "bash " +
                        Quoted(std::string(COB_SOURCE_DIR) + "/scripts/" + script);
  for (const std::string& argument : arguments) command += " " + Quoted(argument);
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) printed->append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
