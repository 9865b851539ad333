/*
 * Builds the lines for standard error on top of kMessageStart; only the name is escaped, while the
 * text is appended exactly as the caller gives it.
 */
#include "tools/cobtool/output/message_line.h"

#include "tools/cobtool/output/text_escape.h"

std::string MessageLine(std::string_view text) {
  std::string line(kMessageStart);
  line.append(text).push_back('\n');
  return line;
}

std::string MessagePrefix(std::string_view name) {
  std::string prefix(kMessageStart);
  prefix.append(EscapedName(name)).append(": ");
  return prefix;
}

std::string MessageAbout(std::string_view name, std::string_view text) {
  std::string line = MessagePrefix(name);
  line.append(text).push_back('\n');
  return line;
}
